/*
 * Maps the program's cursor ids onto Qt's built-in cursor shapes, so no cursor file is loaded.
 */
#include "shell/node_cursors.h"

std::optional<QCursor> LoadCursorResource(int id)
{
    switch (id) {
    case IDC_HAND_LINK:
        return QCursor(Qt::PointingHandCursor);
    case IDC_DRAG_VIEW:
        return QCursor(Qt::SizeAllCursor);
    case IDC_SIZE_NWSE:
        return QCursor(Qt::SizeFDiagCursor);
    case IDC_SIZE_NESW:
        return QCursor(Qt::SizeBDiagCursor);
    case IDC_SIZE_NS:
        return QCursor(Qt::SizeVerCursor);
    case IDC_SIZE_WE:
        return QCursor(Qt::SizeHorCursor);
    // Any other id, 0 included, gives std::nullopt.
    default:
        return std::nullopt;
    }
}
