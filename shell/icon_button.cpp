#include "shell/icon_button.h"

#include "core/registered_messages.h"
#include "platform/control_id.h"
#include "platform/shell_open.h"
#include "platform/window_message.h"
#include "shell/message_parent.h"

#include <QMenu>
#include <QPainter>
#include <QStyleOptionButton>

namespace {
constexpr int IconSize = 32;
constexpr int Gap = 4;
} // namespace

CIconButton::CIconButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

bool CIconButton::Create(const QString &caption, const QRect &rect, QWidget *parent, int id)
{
    if (!parent)
        return false;
    setParent(parent);
    setText(caption);
    setGeometry(rect);
    platform::setControlId(this, id);
    show();
    return true;
}

void CIconButton::SetIcon(const QIcon &normal, const QIcon &hover)
{
    icon_ = normal;
    hoverIcon_ = hover;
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

void CIconButton::SetMenu(QMenu *menu, QObject *target)
{
    menu_ = menu;
    menuTarget_ = target;
}

void CIconButton::OnClicked()
{
    setFocus();
    platform::PostMessage(MessageParent(this), WM_REFRESHTRANSPARENTWINDOW, WPARAM(this), LPARAM(PageIndex));
    if (menu_) {
        if (QAction *chosen = menu_->exec(mapToGlobal(rect().bottomLeft())); chosen && menuTarget_)
            QMetaObject::invokeMethod(menuTarget_, [chosen] { chosen->trigger(); }, Qt::QueuedConnection);
    } else if (!Address.isEmpty()) {
        platform::shellOpen(Address);
    }
}

void CIconButton::enterEvent(QEnterEvent *event)
{
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CIconButton::leaveEvent(QEvent *event)
{
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    // Flat buttons show a border only under the mouse; standard ones always, pressed in when down.
    if (!Flat || hover_ || isDown()) {
        const bool sunken = isDown();
        p.setPen(sunken ? palette().color(QPalette::Dark) : palette().color(QPalette::Light));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(sunken ? palette().color(QPalette::Light) : palette().color(QPalette::Dark));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    const QIcon &icon = hover_ && !hoverIcon_.isNull() ? hoverIcon_ : icon_;
    const QSize iconSize = icon.isNull() ? QSize() : icon.actualSize(QSize(IconSize, IconSize));
    p.setFont(Font.ToQFont());
    p.setPen(Font.Color());
    const QRect inner = r.adjusted(Gap, Gap, -Gap, -Gap);
    QRect textRect = inner;
    if (!iconSize.isEmpty()) {
        QRect iconRect(QPoint(), iconSize);
        if (IconAlign == IconAbove) {
            iconRect.moveTopLeft(QPoint(inner.center().x() - iconSize.width() / 2, inner.top()));
            textRect.setTop(iconRect.bottom() + Gap);
        } else if (IconAlign == IconRight) {
            iconRect.moveTopRight(QPoint(inner.right(), inner.center().y() - iconSize.height() / 2));
            textRect.setRight(iconRect.left() - Gap);
        } else {
            iconRect.moveTopLeft(QPoint(inner.left(), inner.center().y() - iconSize.height() / 2));
            textRect.setLeft(iconRect.right() + Gap);
        }
        icon.paint(&p, iconRect);
    }
    p.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, text());
}
