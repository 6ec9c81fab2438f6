#include "runtime/placeholder_grid.h"

#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"

#include <QPainter>

PlaceholderGrid::PlaceholderGrid(const CDlgFile &record, QWidget *parent)
    : PlaceholderControl(record, parent, CONTROL_GRID)
{
}

bool PlaceholderGrid::LoadsWithPanel() const
{
    // Design integer I7 at 0 makes the grid load with its panel; any other value means it does
    // not.
    return DesignI(DesignRecord(), 7) == 0;
}

void PlaceholderGrid::LoadFromSql()
{
    ++Loads;
    LoadPending = 0;
}

void PlaceholderGrid::paintEvent(QPaintEvent *event)
{
    PlaceholderControl::paintEvent(event);
    // Faint rows and columns under the label, so a grid reads as one.
    QPainter painter(this);
    painter.setPen(QColor(0xC9, 0xD2, 0xDE));
    const int rowHeight = 20;
    for (int y = rowHeight; y < height() - 1; y += rowHeight)
        painter.drawLine(1, y, width() - 2, y);
    for (int x = 80; x < width() - 1; x += 80)
        painter.drawLine(x, rowHeight, x, height() - 2);
}
