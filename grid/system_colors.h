#pragma once

#include <QtGlobal>

// The desktop colours the grid and its title tip are drawn with, by the indexes
// the drawing rules name them; read from the application's palette.
enum SystemColorIndex : int {
    COLOR_WINDOW = 5,
    COLOR_WINDOWTEXT = 8,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
};

// The colour as 0x00BBGGRR; black for an index outside the list.
quint32 GetSysColor(int index);
