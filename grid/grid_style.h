#pragma once

#include <QtGlobal>

// How a grid looks and what the user may do with it: its colours (0x00BBGGRR)
// and its switches. The colours of text and background start as the desktop's.
struct GridStyle {
    GridStyle();

    quint32 TextColor;      // normal cells
    quint32 TextBkColor;    // normal cells' background
    quint32 BkColor;        // the area beyond the last row and column
    quint32 FixedTextColor;
    quint32 FixedBkColor;
    quint32 GridLineColor = 0x00C0C0C0;
    int GridLines = 3; // 0 none, 1 horizontal, 2 vertical, 3 both
    int Editable = 1;
    int DragAndDrop = 0;
    int ListMode = 0;
    int SingleRowSelection = 0;
    int AllowDraw = 1;
    int EnableSelection = 1;
    int SortOnClick = 1;
    int HandleTabKey = 1;
    int TitleTips = 1;
    int AllowRowResize = 1;
    int AllowColumnResize = 1;
    int ResizeCaptureRange = 3;
    int AutoScrollInterval = 25;
    int MouseWheelLines; // the desktop's lines per wheel notch (-1 scrolls by pages)
};
