#include "controls/balloon_tip_wnd.h"

#include "data/data_dialog.h"
#include "platform/font_faces.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace {

// Half the side of the square inscribed in a circle, per unit of radius.
constexpr double kInscribed = 0.7071085623775818;

// The pointer's width on the left of the ellipse.
constexpr int kPointer = 10;

// The region a frame of `width` by `height` pixels takes inside `region`: the part
// that moving the region by that much in any of the four directions uncovers.
QRegion FrameOf(const QRegion &region, int width, int height)
{
    const QRegion inner = region.translated(width, 0) & region.translated(-width, 0) & region.translated(0, height)
                          & region.translated(0, -height) & region;
    return region - inner;
}

} // namespace

BalloonTipWnd::BalloonTipWnd()
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The balloon takes no input: the pointer at its corner stays on the window below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

BalloonTipWnd::~BalloonTipWnd() = default;

bool BalloonTipWnd::Create(QWidget *owner)
{
    if (!owner)
        return false;
    owner_ = owner;
    setParent(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(Width, Height);

    const int w = Width - kPointer;
    const int h = Height;
    const int dx = int(w * 0.5 * kInscribed);
    const int dy = int(h * 0.5 * kInscribed);
    textRect_ = QRect(QPoint(w / 2 - dx + kPointer, h / 2 - dy), QPoint(w / 2 + dx + kPointer - 1, h / 2 + dy - 1));

    const QRegion outline = Outline();
    if (outline.isEmpty()) {
        platform::messageBox(owner, QStringLiteral("ERROR in Combining Region"), ApplicationTitle());
        return false;
    }
    setMask(outline);

    platform::LogicalFontRequest request;
    request.face = QStringLiteral("Arial");
    request.height = 14;
    request.weight = 0;
    font_ = platform::fontForLogicalFont(request);
    hide();
    return true;
}

QRegion BalloonTipWnd::Outline() const
{
    // The balloon's size is fixed, and so is its outline: made once.
    static const QRegion outline = [] {
        const QRegion ellipse(QRect(kPointer, 0, Width - kPointer, Height), QRegion::Ellipse);
        const QPolygon pointer({QPoint(0, Height / 2 - 10), QPoint(15, Height / 2 - 5), QPoint(15, Height / 2 + 5)});
        return ellipse | QRegion(pointer, Qt::OddEvenFill);
    }();
    return outline;
}

bool BalloonTipWnd::FitsOnOneLine() const
{
    return QFontMetrics(font_).horizontalAdvance(text_) < textRect_.width();
}

void BalloonTipWnd::ShowAt(const QPoint &screenPoint)
{
    setGeometry(screenPoint.x(), screenPoint.y(), Width, Height);
    show();
    raise();
}

void BalloonTipWnd::HideBalloon()
{
    if (isVisible())
        hide();
}

void BalloonTipWnd::RelayEvent(QWidget *receiver, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        HideBalloon();
        return;
    case QEvent::MouseButtonPress: {
        const auto button = static_cast<QMouseEvent *>(event)->button();
        if (button == Qt::LeftButton || button == Qt::RightButton)
            HideBalloon();
        return;
    }
    case QEvent::MouseMove:
        break;
    default:
        return;
    }
    if (!QApplication::focusWidget())
        return;
    const QPoint point = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
    if (showing_) {
        if (TrackMouse && isVisible())
            ShowAt(point);
        // The move goes to the window under the pointer (the balloon takes none).
        if (receiver != shownFor_) {
            showing_ = false;
            HideBalloon();
        }
        return;
    }
    const auto found = tools_.constFind(receiver);
    if (found == tools_.constEnd() || !found->Tool)
        return;
    if (TrackMouse && isVisible())
        move(point);
    showing_ = true;
    textColor_ = found->TextColor;
    text_ = found->Text;
    ShowAt(point);
    shownFor_ = found->Tool;
    update();
}

void BalloonTipWnd::paintEvent(QPaintEvent *)
{
    const QRegion outline = Outline();
    if (outline.isEmpty()) {
        platform::messageBox(owner_, QStringLiteral("ERROR in Combining Region"), ApplicationTitle());
        return;
    }
    QPainter painter(this);
    painter.setClipRegion(outline);
    painter.fillRect(rect(), FillColor);
    painter.setClipRegion(FrameOf(outline, 2, 1));
    painter.fillRect(rect(), FrameColor);
    painter.setClipping(false);
    painter.setPen(textColor_);
    painter.setFont(font_);
    if (FitsOnOneLine())
        painter.drawText(textRect_, Qt::AlignCenter | Qt::TextSingleLine, text_);
    else
        painter.drawText(textRect_, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text_);
}
