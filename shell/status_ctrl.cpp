/*
 * Paints a status pane itself: an icon at 16 by 16 pixels and, 18 pixels in, the help text or else
 * the label's own text, on one line.
 */
#include "shell/status_ctrl.h"

#include "shell/status_resources.h"

#include <QPainter>

CStatusCtrl::CStatusCtrl(QWidget *parent)
    : QLabel(parent)
{
}

bool CStatusCtrl::Create(const QString &text, const QRect &rect, QWidget *parent)
{
    setParent(parent);
    setText(text);
    setGeometry(rect);
    show();
    return true;
}

void CStatusCtrl::SetIcon(int resourceId)
{
    icon_ = LoadStatusIcon(resourceId);
    update();
}

void CStatusCtrl::SetHelpText(const QString &help)
{
    // An unchanged help text skips the repaint.
    if (help == help_)
        return;
    help_ = help;
    update();
}

void CStatusCtrl::paintEvent(QPaintEvent *)
{
    // QLabel's own painting is replaced here, so without an icon the text is not drawn either.
    if (icon_.isNull())
        return;
    QPainter painter(this);
    icon_.paint(&painter, QRect(0, 0, 16, 16));
    const QString shown = ShownText();
    if (!shown.isEmpty()) {
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(18, 0, qMax(0, width() - 18), height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    }
}
