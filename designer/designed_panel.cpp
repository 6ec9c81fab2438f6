#include "designer/designed_panel.h"

DesignedPanel::DesignedPanel(QWidget *canvas)
    : CMyLog(canvas)
{
    // A window inside the canvas, not a dialog of its own.
    setWindowFlags(Qt::Widget);
    setAutoFillBackground(true);
}
