#include "designer/designed_panel.h"

#include <QPainter>

DesignedPanel::DesignedPanel(QWidget *canvas)
    : CMyLog(canvas)
{
    // A window inside the canvas, not a dialog of its own.
    setWindowFlags(Qt::Widget);
}

void DesignedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
