#pragma once

#include <QCursor>

#include <optional>

// The program's cursors by resource id.
enum NodeCursorId {
    IDC_HAND_LINK = 3010, // over links and node buttons
    IDC_DRAG_VIEW = 184,  // while the diagram is dragged
};

// The cursor with that id; none for an id the program does not have.
std::optional<QCursor> LoadCursorResource(int id);
