/*
 * Gives a new grid style the desktop's text, background and wheel-line settings, and a fixed
 * colour beyond the cells.
 */
#include "grid/grid_style.h"

#include "platform/system_colors.h"

#include <QApplication>

GridStyle::GridStyle()
    : TextColor(GetSysColor(COLOR_WINDOWTEXT))
    , TextBkColor(GetSysColor(COLOR_WINDOW))
    , BkColor(0x00FFFF80)
    , FixedTextColor(GetSysColor(COLOR_WINDOWTEXT))
    , FixedBkColor(GetSysColor(COLOR_BTNFACE))
    , MouseWheelLines(QApplication::wheelScrollLines())
{
}
