#pragma once

#include "core/log_font.h"
#include "data/pic_ex.h"

#include <QAbstractButton>
#include <QBitmap>
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QPointer>

class QMenu;

// The owner-drawn button of the system: an icon or a masked bitmap beside or above
// its caption, a hover look, flat (a border only while hovered or pressed) or
// raised, optionally painted over a copy of its parent's background so that it
// looks transparent. A click tells the parent (refresh notice), then a check button
// toggles, a button with a menu opens it, and a button with a web address opens
// that. Panels' command buttons and the icon board's buttons derive from it.
class CIconButton : public QAbstractButton {
public:
    enum Alignment { IconLeft = 0, IconAbove = 1, IconRight = 2 };
    // The second image of SetIcon: none, or a grey copy of the first.
    enum SecondImage { NoSecondImage, GreySecondImage };

    explicit CIconButton(QWidget *parent = nullptr);
    ~CIconButton() override;

    // Caption, rectangle, parent and control id, as the button window is made.
    bool Create(const QString &caption, const QRect &rect, QWidget *parent, int id);

    // `in` shows while pressed (and while hovered, on a push button), `out`
    // otherwise; a null `out` leaves `in` in every state.
    void SetIcon(const QIcon &in, const QIcon &out = QIcon());
    void SetIcon(const QIcon &in, SecondImage out);
    // The icon shown when not pressed; null for a button with a bitmap or nothing.
    QIcon Icon() const { return in_.icon; }
    // Masked bitmaps instead of icons: a mask pixel set keeps the button's background.
    void SetBitmaps(const QPixmap &in, const QBitmap &inMask, const QPixmap &out = QPixmap(),
                    const QBitmap &outMask = QBitmap());
    void SetTooltipText(const QString &text, bool activate = true);
    void SetFontAndColor(const CLogFont &font, quint32 color);
    // A menu tracked below the button on a click (of a BCMenu with popups, its
    // first sub-menu). The chosen action is triggered once, by the menu: its
    // receivers are the command's target.
    void SetMenu(QMenu *menu);
    // A web or mail address opened on a click (at most 260 characters are kept).
    void SetURL(const QString &url);
    void SetSound(const QString &name, bool on);
    // Works as a check button (BM_SETCHECK / BM_GETCHECK), or as a push button.
    void SetCheckBox(bool checkBox);
    void SetCheck(int check);
    int GetCheck() const { return Check; }
    // The dialog's default button (BM_SETSTYLE with the default push button type).
    void SetDefault(bool isDefault);
    void SetColors(const QColor &hoverBack, const QColor &hoverText, const QColor &normalBack,
                   const QColor &focusBack);

    // The click: refresh notice to the parent, then check, menu or address.
    virtual void OnClicked();

    // The image whose size a 32 x 32 button icon is drawn at.
    static constexpr int IconSize = 32;
    // Every pixel that is not black as its grey value; alpha kept.
    static QPixmap GreyCopy(const QPixmap &pixmap);
    // Whether a web address may be opened: http, https or mailto only.
    static bool IsOpenableURL(const QString &url, QString *address = nullptr);

    int Flat = 1;
    int MouseOnButton = 0;
    int DrawTransparent = 0;
    int IsDefault = 0;
    int IsCheckBox = 0;
    int Check = 0;
    int Align = IconLeft;
    int DrawBorder = 1;
    int DrawFlatFocus = 0;
    int AlwaysTrack = 1;
    int SoundOn = 0;
    int GrayDisabledBitmap = 1;
    int MenuShown = 0;
    // The second parameter of the refresh notice (a navigation button's page).
    int RefreshParam = 0;
    QString SoundName;
    QString URL;
    QString Tooltip;
    QColor HoverBackColor, HoverTextColor, NormalBackColor, NormalTextColor, FocusBackColor, FocusTextColor;
    CLogFont Font;
    // The animated picture derived buttons may show; released with the button.
    CPicEx AnimatedPicture;

    QSize sizeHint() const override { return QSize(80, 30); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // What derived buttons may draw differently.
    virtual void OnDrawBackground(QPainter &painter, const QRect &rect);
    virtual void OnDrawBorder(QPainter &painter, const QRect &rect);

    // Clears the hover state of a flat button and repaints.
    void ClearHover();

private:
    struct Image {
        QIcon icon;
        QPixmap bitmap;
        QBitmap mask;
        bool IsNull() const { return icon.isNull() && bitmap.isNull(); }
        QSize Size() const;
    };

    void DrawImage(QPainter &painter, const Image &image, const QRect &rect, bool disabled) const;
    void CaptureParentBackground();

    Image in_;
    Image out_;
    QPixmap background_;
    bool capturing_ = false;
    QPointer<QMenu> menu_;
};
