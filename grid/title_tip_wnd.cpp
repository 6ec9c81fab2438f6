/*
 * Shows a cell's full text in a borderless window over the cell and routes input so the window
 * stays out of the way. Show measures the text and shows the window only when the text overflows
 * the cell. It then grabs the mouse and installs an application-wide event filter, and Hide undoes
 * both. While the tip is shown, a move out of the hit rectangle hides it and reposts the move to
 * the window under the pointer. Button events are sent to the window under the pointer, the wheel
 * goes to the parent, and a key press hides the tip.
 */
#include "grid/title_tip_wnd.h"

#include "grid/system_colors.h"

#include "platform/color_ref.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// The tip's border: its client area starts one pixel in.
constexpr int kBorder = 1;

} // namespace

// The highlight colours are read once here; later palette changes do not reach them unless they
// are set again.
TitleTipWnd::TitleTipWnd()
    : HighlightBack(platform::colorFromColorRef(GetSysColor(COLOR_HIGHLIGHT)))
    , HighlightText(platform::colorFromColorRef(GetSysColor(COLOR_HIGHLIGHTTEXT)))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Holding the mouse, the tip sees every move, also without a button down.
    setMouseTracking(true);
}

TitleTipWnd::~TitleTipWnd()
{
    Hide();
}

bool TitleTipWnd::Create(QWidget *parent)
{
    if (!parent)
        return false;
    parent_ = parent;
    setParent(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    hide();
    // A null new focus widget means the application has lost the keyboard focus, so the tip goes
    // away.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now)
            Hide();
    });
    return true;
}

QFont TitleTipWnd::ShownFont() const
{
    // The font order is the highlight font, then the tip's own font, then the parent's font.
    if (HighlightFont)
        return *HighlightFont;
    if (TipFont)
        return *TipFont;
    return parent_ ? parent_->font() : font();
}

void TitleTipWnd::Show(const QRect &rect, const QString &text, int offset)
{
    if (!parent_ || !QApplication::focusWidget())
        return;
    // Example: offset 4 and a 100×20 cell give a hit rectangle from x -4 to 95 and y 0 to 19.
    hitRect_ = QRect(-offset, 0, rect.width(), rect.height());
    const QPoint screen = parent_->mapToGlobal(rect.topLeft());
    const QFont font = ShownFont();
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    // Example: with offset 4 and a 100-pixel cell, the limit is 100 - 8 - 2 = 90, so a 90-pixel
    // text fits and gets no tip.
    if (textWidth <= rect.width() - 2 * offset - 2)
        return;
    text_ = text;
    setFont(font);
    // Starting Margin to the left puts the text at the cell's left + offset, one border pixel in;
    // the width covers the text, both margins and both border pixels.
    setGeometry(screen.x() + offset - Margin, screen.y(), textWidth + 2 * Margin + 2, rect.height());
    show();
    update();
    // Grabbing the mouse makes moves outside the tip arrive here, so leaving the hit rectangle can
    // be noticed.
    grabMouse();
    // filtering_ keeps the filter installed once however often Show is called, and lets Hide
    // remove it exactly once.
    if (!filtering_) {
        qApp->installEventFilter(this);
        filtering_ = true;
    }
}

void TitleTipWnd::Hide()
{
    if (filtering_) {
        qApp->removeEventFilter(this);
        filtering_ = false;
    }
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    if (isVisible())
        hide();
}

void TitleTipWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect client = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    painter.setPen(Qt::black);
    // The rectangle is shrunk by one pixel so its right and bottom edges fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (HighlightFont) {
        painter.fillRect(client, HighlightBack);
        painter.setPen(HighlightText);
    } else {
        painter.fillRect(client, platform::colorFromColorRef(GetSysColor(COLOR_INFOBK)));
        painter.setPen(Qt::black);
    }
    painter.setFont(font());
    // The baseline sits one ascent below the top border; the text is not centred vertically.
    painter.drawText(QPoint(kBorder + Margin, kBorder + painter.fontMetrics().ascent()), text_);
}

QWidget *TitleTipWnd::WindowUnder(const QPoint &global) const
{
    QWidget *under = QApplication::widgetAt(global);
    // While the tip still covers the point, the event goes to the parent instead of back to the
    // tip.
    if (!under || under == this)
        return parent_;
    return under;
}

void TitleTipWnd::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint client = event->position().toPoint() - QPoint(kBorder, kBorder);
    if (hitRect_.contains(client))
        return;
    // Hiding first lets the receiver show a new tip at once. The move is posted, so it is handled
    // after this event, and it carries no button of its own.
    Hide();
    const QPoint global = event->globalPosition().toPoint();
    if (QWidget *under = WindowUnder(global)) {
        QCoreApplication::postEvent(under, new QMouseEvent(QEvent::MouseMove, under->mapFromGlobal(global), global,
                                                           Qt::NoButton, event->buttons(), event->modifiers()));
    }
}

void TitleTipWnd::PassButton(QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    QWidget *under = WindowUnder(global);
    if (!under) {
        Hide();
        return;
    }
    QMouseEvent passed(event->type(), under->mapFromGlobal(global), global, event->button(), event->buttons(),
                       event->modifiers());
    // The event is sent synchronously. Afterwards, if the tip is still shown and nothing holds the
    // mouse, the grab is taken back.
    QCoreApplication::sendEvent(under, &passed);
    if (isVisible() && !QWidget::mouseGrabber())
        grabMouse();
}

void TitleTipWnd::mousePressEvent(QMouseEvent *event)
{
    PassButton(event);
}

void TitleTipWnd::mouseReleaseEvent(QMouseEvent *event)
{
    PassButton(event);
}

void TitleTipWnd::mouseDoubleClickEvent(QMouseEvent *event)
{
    PassButton(event);
}

void TitleTipWnd::wheelEvent(QWheelEvent *event)
{
    // The wheel belongs to the window the tip covers.
    if (!parent_)
        return;
    // Only the parent receives the wheel, whatever window lies under the pointer.
    QWheelEvent passed(parent_->mapFromGlobal(event->globalPosition()), event->globalPosition(), event->pixelDelta(),
                       event->angleDelta(), event->buttons(), event->modifiers(), event->phase(), event->inverted());
    QCoreApplication::sendEvent(parent_, &passed);
}

bool TitleTipWnd::eventFilter(QObject *watched, QEvent *event)
{
    // A key hides the tip and goes on to the window with the focus.
    if (event->type() == QEvent::KeyPress && isVisible())
        Hide();
    // The filter never consumes the event, so the key still reaches the window with the focus.
    return QWidget::eventFilter(watched, event);
}
