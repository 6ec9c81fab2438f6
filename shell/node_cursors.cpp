#include "shell/node_cursors.h"

std::optional<QCursor> LoadCursorResource(int id)
{
    switch (id) {
    case IDC_HAND_LINK:
        return QCursor(Qt::PointingHandCursor);
    case IDC_DRAG_VIEW:
        return QCursor(Qt::SizeAllCursor);
    default:
        return std::nullopt;
    }
}
