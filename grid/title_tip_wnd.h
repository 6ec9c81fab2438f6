#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

// A small borderless window that shows the whole text of a cell whose text does
// not fit, laid over the cell while the pointer rests there. While it shows it
// holds the mouse, so that it never gets in the way: leaving the covered
// rectangle hides it and passes the move on to the window under the pointer (which
// may show the next tip at once), clicks reach the window under them at the right
// place, and a key hides it and goes on to the window with the focus.
class TitleTipWnd : public QWidget {
public:
    TitleTipWnd();
    ~TitleTipWnd() override;

    // Makes the tip a hidden window of `parent`, whose client coordinates Show takes
    // and whose font it writes in unless it has one of its own. False without a parent.
    virtual bool Create(QWidget *parent);
    // Lays the tip over `rect` (parent client coordinates) when `text` is wider than
    // the rectangle less `offset` on each side and 2 pixels; the text then starts at
    // the rectangle's left + offset. Nothing while no window has the keyboard focus.
    void Show(const QRect &rect, const QString &text, int offset = 0);
    // Lets go of the mouse and hides.
    void Hide();

    // The tip's own font; the parent's when empty.
    std::optional<QFont> TipFont;
    // When set, the tip is painted in the highlight colours with this font.
    std::optional<QFont> HighlightFont;
    QColor HighlightBack;
    QColor HighlightText;
    int Margin = 2;

    // The covered rectangle in the tip's client coordinates, right and bottom outside.
    QRect HitRect() const { return hitRect_; }
    QString Text() const { return text_; }
    QWidget *ParentWindow() const { return parent_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window under a screen point that a passed-on event goes to.
    QWidget *WindowUnder(const QPoint &global) const;
    void PassButton(QMouseEvent *event);
    QFont ShownFont() const;

    QPointer<QWidget> parent_;
    QRect hitRect_;
    QString text_;
    bool filtering_ = false;
};
