#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>

class QEvent;

// One window the balloon speaks for: the tip it shows over it, in its colour.
struct BalloonTool {
    QPointer<QWidget> Tool;
    QString Text;
    QColor TextColor;
};

// A small speech balloon (an ellipse with a pointer on its left) that shows a tip
// next to the mouse pointer while the pointer rests on a window it knows. Its
// owner hands it the input it sees (RelayEvent); a key or a click hides it.
//
// The program registers no window with it, so as it stands it never shows: the
// tab page creates one and relays its input to it all the same.
class BalloonTipWnd : public QWidget {
public:
    static constexpr int Width = 100;
    static constexpr int Height = 60;
    static constexpr QRgb FillColor = qRgb(249, 254, 188);
    static constexpr QRgb FrameColor = qRgb(0, 0, 255);

    BalloonTipWnd();
    ~BalloonTipWnd() override;

    // Makes the balloon a hidden popup of `owner`, with its shape and font. False
    // without an owner or when the shape cannot be made (told to the user).
    bool Create(QWidget *owner);

    // One input event of the owner, as the owner is about to handle it; `receiver`
    // is the window it goes to.
    void RelayEvent(QWidget *receiver, QEvent *event);

    // Shows the balloon with its corner at the screen point, over other windows,
    // without taking the focus.
    void ShowAt(const QPoint &screenPoint);

    // A visible balloon follows the pointer.
    int TrackMouse = 0;

    QString Text() const { return text_; }
    // Where the text is written: the rectangle inscribed in the ellipse.
    QRect TextRect() const { return textRect_; }
    // The balloon's outline, the window's shape.
    QRegion Outline() const;
    // Whether the text is written on one line, centred both ways (else word-wrapped).
    bool FitsOnOneLine() const;
    QWidget *Owner() const { return owner_; }

protected:
    void paintEvent(QPaintEvent *event) override;

    // The windows the balloon speaks for, by window.
    QHash<const QWidget *, BalloonTool> tools_;

private:
    void HideBalloon();

    QPointer<QWidget> owner_;
    QFont font_;
    QColor textColor_ = Qt::black;
    QString text_;
    QRect textRect_;
    bool showing_ = false;
    QPointer<QWidget> shownFor_;
};
