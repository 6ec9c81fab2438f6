#pragma once

#include <QCursor>

#include <optional>

// The program's cursors by resource id.
enum NodeCursorId {
    IDC_HAND_LINK = 3010, // over links and node buttons
    IDC_DRAG_VIEW = 184,  // while the diagram is dragged; over a tracker's inside
    IDC_SIZE_NWSE = 182,  // over a tracker's top-left and bottom-right handles
    IDC_SIZE_NESW = 183,  // over its top-right and bottom-left handles
    IDC_SIZE_NS = 188,    // over its top and bottom handles
    IDC_SIZE_WE = 208,    // over its left and right handles
};

// The cursor with that id; none for an id the program does not have.
std::optional<QCursor> LoadCursorResource(int id);
