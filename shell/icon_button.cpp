/*
 * Draws and runs a button that paints itself: raised or flat, filled with a colour or with the
 * parent's captured background, and showing one or two images and a word-wrapped caption. A click
 * first posts a refresh message to the parent window. It then toggles the check state, pops up the
 * attached menu, or opens the stored URL if that is a web or mail address. For flat buttons,
 * enter, leave, focus and activation events keep MouseOnButton current, and paintEvent combines it
 * with isDown, Check and MenuShown to choose colours, border and image. background_ caches the
 * captured background and is dropped on a move, resize or palette change.
 */
#include "shell/icon_button.h"

#include "shell/bc_menu.h"

#include "core/registered_messages.h"
#include "data/debug_message_sink.h"
#include "platform/control_id.h"
#include "platform/program_folder.h"
#include "platform/shell_open.h"
#include "platform/sound_player.h"
#include "platform/window_message.h"
#include "shell/message_parent.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QUrl>

namespace {

constexpr int kMaxUrlLength = 260;
constexpr int kImageMargin = 3;

} // namespace

// A bitmap wins over an icon; an icon reports its size at IconSize, and an empty image gives an
// empty QSize.
QSize CIconButton::Image::Size() const
{
    if (!bitmap.isNull())
        return bitmap.size();
    return icon.isNull() ? QSize() : icon.actualSize(QSize(IconSize, IconSize));
}

CIconButton::CIconButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    Font.SetFaceNameStr(QStringLiteral("黑体"));
    Font.SetHeight(-18);
    const QColor face = palette().color(QPalette::Button);
    const QColor text = palette().color(QPalette::ButtonText);
    // Every state starts with the palette's button colours, so an unstyled button looks like an
    // ordinary one until SetColors is called.
    HoverBackColor = NormalBackColor = FocusBackColor = face;
    HoverTextColor = NormalTextColor = FocusTextColor = text;
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

CIconButton::~CIconButton() = default;

bool CIconButton::Create(const QString &caption, const QRect &rect, QWidget *parent, int id)
{
    // Without a parent, false is returned and the button stays unplaced and hidden.
    if (!parent)
        return false;
    setParent(parent);
    setText(caption);
    setGeometry(rect);
    platform::setControlId(this, id);
    show();
    return true;
}

void CIconButton::SetIcon(const QIcon &in, const QIcon &out)
{
    in_ = Image{in, {}, {}};
    out_ = Image{out, {}, {}};
    update();
}

void CIconButton::SetIcon(const QIcon &in, SecondImage out)
{
    QIcon grey;
    // The grey image is made from the first image at its own size; with any other SecondImage the
    // second image stays empty, so paintEvent always shows the first.
    if (out == GreySecondImage && !in.isNull()) {
        const QSize size = in.actualSize(QSize(IconSize, IconSize));
        grey = QIcon(GreyCopy(in.pixmap(size)));
    }
    SetIcon(in, grey);
}

void CIconButton::SetBitmaps(const QPixmap &in, const QBitmap &inMask, const QPixmap &out, const QBitmap &outMask)
{
    in_ = Image{{}, in, inMask};
    out_ = Image{{}, out, outMask};
    update();
}

void CIconButton::SetTooltipText(const QString &text, bool activate)
{
    Tooltip = text;
    setToolTip(activate ? text : QString());
}

void CIconButton::SetFontAndColor(const CLogFont &font, quint32 color)
{
    CopyFontAndColor(font, Font);
    Font.TextColor = color;
    setFont(Font.ToQFont());
    update();
}

void CIconButton::SetMenu(QMenu *menu)
{
    menu_ = menu;
}

void CIconButton::SetURL(const QString &url)
{
    URL = url.left(kMaxUrlLength);
}

void CIconButton::SetSound(const QString &name, bool on)
{
    SoundName = name;
    SoundOn = on ? 1 : 0;
}

void CIconButton::SetCheckBox(bool checkBox)
{
    IsCheckBox = checkBox ? 1 : 0;
    update();
}

void CIconButton::SetCheck(int check)
{
    if (!IsCheckBox)
        return; // push buttons have no check state
    Check = (check == 1 || check == 2) ? 1 : 0;
    update();
}

void CIconButton::SetDefault(bool isDefault)
{
    IsDefault = isDefault ? 1 : 0;
    update();
}

void CIconButton::SetColors(const QColor &hoverBack, const QColor &hoverText, const QColor &normalBack,
                            const QColor &focusBack)
{
    HoverBackColor = hoverBack;
    HoverTextColor = hoverText;
    NormalBackColor = normalBack;
    FocusBackColor = focusBack;
    update();
}

bool CIconButton::IsOpenableURL(const QString &url, QString *address)
{
    QString text = url.trimmed();
    // "www.example.com" is a web address written without its scheme.
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        text.prepend(QLatin1String("http://"));
    const QUrl parsed(text, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty();
    const bool mail = scheme == QLatin1String("mailto") && !parsed.path().isEmpty();
    if (!parsed.isValid() || !(web || mail))
        return false;
    if (address)
        *address = text;
    return true;
}

void CIconButton::OnClicked()
{
    // Focus is taken first, so the focus colours apply after the click; the refresh message,
    // carrying this button and RefreshParam, goes out before any branch below.
    setFocus();
    platform::PostMessage(MessageParent(this), WM_REFRESHTRANSPARENTWINDOW, WPARAM(this), LPARAM(RefreshParam));
    if (IsCheckBox) {
        // A check button only toggles; it never opens a menu or a URL.
        Check = Check ? 0 : 1;
        update();
        return;
    }
    if (menu_) {
        MenuShown = 1;
        // repaint rather than update, so the pressed look is drawn before exec blocks in its own
        // event loop until the menu closes.
        repaint();
        // An owner-drawn menu pops up its first sub-menu.
        QMenu *popup = menu_;
        if (const auto *owned = dynamic_cast<const BCMenu *>(popup); owned && owned->FirstSubMenu())
            popup = owned->FirstSubMenu();
        popup->exec(mapToGlobal(rect().bottomLeft()));
        MenuShown = 0;
        update();
        return;
    }
    if (URL.isEmpty())
        return;
    // Only a web or mail address is opened: a stored text never starts a program.
    QString address;
    if (IsOpenableURL(URL, &address))
        platform::shellOpen(address);
    else
        SendDebugMessage(QStringLiteral("按钮的链接不是网址或邮件地址,未打开:") + URL);
}

void CIconButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // Hover is tracked only for flat buttons, and a button already hovered is not entered twice.
    if (!Flat || MouseOnButton)
        return;
    // A drag that arrives with the left button held does not light the button.
    if ((QApplication::mouseButtons() & Qt::LeftButton) && !MouseOnButton)
        return;
    // Unless AlwaysTrack is set, hover shows only while one of the application's windows is
    // active.
    if (!AlwaysTrack && !QApplication::activeWindow())
        return;
    MouseOnButton = 1;
    update();
    // The sound is looked up as Res\<name>.wav in the program folder and played without blocking.
    if (SoundOn && !SoundName.isEmpty())
        platform::playWaveFileAsync(platform::programPath(QStringLiteral("Res\\") + SoundName + QStringLiteral(".wav")));
}

void CIconButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    ClearHover();
}

void CIconButton::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    ClearHover();
}

void CIconButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // Losing the enabled state or window activation clears the hover, just as leaving does.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        ClearHover(); // Qt has passed the focus on to the next control
    else if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        ClearHover();
    else if (event->type() == QEvent::PaletteChange)
        background_ = QPixmap(); // system colours changed: capture again
}

void CIconButton::moveEvent(QMoveEvent *event)
{
    QAbstractButton::moveEvent(event);
    // The cached image shows what lay behind the old position, so it is dropped and captured again
    // on the next paint; resizeEvent does the same for the old size.
    background_ = QPixmap();
}

void CIconButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    background_ = QPixmap();
}

void CIconButton::ClearHover()
{
    if (!Flat || !MouseOnButton)
        return;
    MouseOnButton = 0;
    update();
}

void CIconButton::CaptureParentBackground()
{
    QWidget *parent = parentWidget();
    // With no overlap nothing is captured; background_ stays null and the next paint tries again.
    if (!parent || !parent->rect().intersects(geometry()))
        return;
    // The parent alone, without its children (this button among them).
    QPixmap pixmap(size());
    pixmap.fill(Qt::transparent);
    capturing_ = true;
    // render takes the button's rectangle in parent coordinates and places it at the pixmap's
    // origin; only DrawWindowBackground is passed, so child widgets are left out.
    parent->render(&pixmap, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    capturing_ = false;
    background_ = pixmap;
}

void CIconButton::OnDrawBackground(QPainter &painter, const QRect &rect)
{
    const bool pressed = isDown() || Check || MenuShown;
    QColor color = NormalBackColor;
    // Hovered and pressed share HoverBackColor; FocusBackColor applies only to an idle button with
    // focus, and NormalBackColor to any other.
    if (MouseOnButton || pressed)
        color = HoverBackColor;
    else if (hasFocus())
        color = FocusBackColor;
    painter.fillRect(rect, color);
}

void CIconButton::OnDrawBorder(QPainter &painter, const QRect &rect)
{
    const bool pressed = isDown() || (IsCheckBox && Check) || (menu_ && MenuShown);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const QColor topLeft = pressed ? shadow : light;
    const QColor bottomRight = pressed ? light : shadow;
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

QPixmap CIconButton::GreyCopy(const QPixmap &pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            // Black pixels are kept whatever their alpha; every other pixel takes the standard
            // luma in all three channels, e.g. pure red (255,0,0) gives int(76.245) = 76, with
            // alpha unchanged.
            if ((c & 0xFFFFFF) == 0)
                continue; // black stays black
            const int grey = qBound(0, int(0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c)), 255);
            line[x] = qRgba(grey, grey, grey, qAlpha(c));
        }
    }
    return QPixmap::fromImage(image);
}

void CIconButton::DrawImage(QPainter &painter, const Image &image, const QRect &rect, bool disabled) const
{
    if (!image.icon.isNull()) {
        image.icon.paint(&painter, rect, Qt::AlignCenter, disabled ? QIcon::Disabled : QIcon::Normal);
        return;
    }
    QPixmap pixmap = image.bitmap;
    if (!image.mask.isNull() && image.mask.size() == pixmap.size())
        pixmap.setMask(image.mask);
    // A disabled bitmap is greyed only when GrayDisabledBitmap is set; an icon always uses its own
    // Disabled mode.
    if (disabled && GrayDisabledBitmap) {
        QStyleOption option;
        option.initFrom(this);
        pixmap = style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
    }
    painter.drawPixmap(rect.topLeft(), pixmap);
}

void CIconButton::paintEvent(QPaintEvent *)
{
    // Returns at once while CaptureParentBackground renders the parent.
    if (capturing_)
        return;
    QPainter p(this);
    // A check button counts as pressed while it is checked; a push button while it is held down or
    // its menu is open. Only push buttons shift their content by one pixel.
    const bool pressed = IsCheckBox ? (isDown() || Check) : (isDown() || (menu_ && MenuShown));
    const bool focused = hasFocus();
    const bool disabled = !isEnabled();
    const bool pushPressed = pressed && !IsCheckBox;
    QRect item = rect();

    // A raised button with focus or default status gets a black frame, and everything else is
    // drawn one pixel inside it.
    if (!Flat && (focused || IsDefault)) {
        p.setPen(Qt::black);
        p.drawRect(item.adjusted(0, 0, -1, -1));
        item.adjust(1, 1, -1, -1);
    }

    if (DrawTransparent) {
        if (background_.isNull())
            CaptureParentBackground();
        p.drawPixmap(item.topLeft(), background_, QRect(item.topLeft(), item.size()));
    } else {
        OnDrawBackground(p, item);
    }

    const QRect edge = item.adjusted(0, 0, -1, -1);
    if (!pressed && !Flat) {
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(edge.topLeft(), edge.topRight());
        p.drawLine(edge.topLeft(), edge.bottomLeft());
        p.setPen(palette().color(QPalette::Midlight));
        p.drawLine(edge.topLeft() + QPoint(1, 1), edge.topRight() + QPoint(-1, 1));
        p.drawLine(edge.topLeft() + QPoint(1, 1), edge.bottomLeft() + QPoint(1, -1));
        p.setPen(palette().color(QPalette::Shadow));
        p.drawLine(edge.bottomLeft(), edge.bottomRight());
        p.drawLine(edge.topRight(), edge.bottomRight());
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(edge.bottomLeft() + QPoint(1, -1), edge.bottomRight() + QPoint(-1, -1));
        p.drawLine(edge.topRight() + QPoint(-1, 1), edge.bottomRight() + QPoint(-1, -1));
    } else if (!pressed && Flat && MouseOnButton && DrawBorder) {
        OnDrawBorder(p, edge);
    } else if (pressed && !Flat) {
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(edge);
    } else if (pressed && Flat && DrawBorder) {
        OnDrawBorder(p, edge);
    }

    // The second image while not pressed, on a check button or when not hovered.
    const Image &image = (!out_.IsNull() && !pressed && (IsCheckBox || !MouseOnButton)) ? out_ : in_;
    const QString caption = text();
    QRect captionRect = item;
    if (!image.IsNull()) {
        const QSize size = image.Size();
        QRect imageRect(QPoint(), size);
        const int centreX = item.left() + (item.width() - size.width()) / 2;
        const int centreY = item.top() + (item.height() - size.height()) / 2;
        // With a caption, IconAbove puts the image 3 pixels below the top with the caption beneath
        // it; IconRight puts it 3 pixels from the right with the caption to its left; any other
        // Align puts it 3 pixels from the left, so a 16-pixel image leaves the caption starting at
        // item.left() + 22. Without a caption the image is centred, except under IconRight, which
        // keeps it at the top.
        if (Align == IconAbove) {
            if (caption.isEmpty()) {
                imageRect.moveTopLeft(QPoint(centreX, centreY));
            } else {
                imageRect.moveTopLeft(QPoint(centreX, item.top() + kImageMargin));
                captionRect.setTop(imageRect.top() + size.height());
            }
        } else if (Align == IconRight) {
            if (caption.isEmpty()) {
                imageRect.moveTopLeft(QPoint(centreX, item.top()));
            } else {
                imageRect.moveTopLeft(QPoint(rect().right() - kImageMargin - size.width() + 1, centreY));
                captionRect.setLeft(item.left() + kImageMargin);
                captionRect.setRight(imageRect.left() - 1);
            }
        } else if (caption.isEmpty()) {
            imageRect.moveTopLeft(QPoint(centreX, centreY));
        } else {
            imageRect.moveTopLeft(QPoint(item.left() + kImageMargin, centreY));
            captionRect.setLeft(imageRect.left() + size.width() + kImageMargin);
        }
        if (pushPressed)
            imageRect.translate(1, 1);
        DrawImage(p, image, imageRect, disabled);
    }

    if (!caption.isEmpty()) {
        if (pushPressed)
            captionRect.translate(1, 1);
        p.setFont(font());
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        // A disabled caption is drawn twice, first light and offset by one pixel, then dark, which
        // gives an engraved look.
        if (disabled) {
            p.setPen(palette().color(QPalette::Light));
            p.drawText(captionRect.translated(1, 1), flags, caption);
            p.setPen(palette().color(QPalette::Dark));
        } else if (MouseOnButton || pressed) {
            p.setPen(HoverTextColor);
        } else {
            p.setPen(Font.Color());
        }
        p.drawText(captionRect, flags, caption);
    }

    // The focus rectangle is inset 3 pixels inside item; flat buttons show it only when
    // DrawFlatFocus is set.
    if (focused && (!Flat || DrawFlatFocus)) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = item.adjusted(kImageMargin, kImageMargin, -kImageMargin, -kImageMargin);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}
