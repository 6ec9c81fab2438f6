#pragma once

#include "platform/window_types.h"

// Notifications the grid sends its parent.
enum GridNotifyCode : int {
    GRID_FOCUS_CHANGING = -100,
    GRID_FOCUS_CHANGED = -101,
    GRID_BEGIN_DRAG = -109,
    GRID_CELL_EMPTYING = -175,
    GRID_CELL_EMPTIED = -176,
};

// What a notification carries: the sending grid, its control id, the code, and
// the cell.
struct GridNotifyRecord {
    HWND hwndFrom = 0;
    int idFrom = 0;
    int code = 0;
    int row = -1;
    int col = -1;
};

// The message a notification arrives in.
constexpr UINT WM_NOTIFY = 0x004E;
