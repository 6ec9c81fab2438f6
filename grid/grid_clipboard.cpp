// The grid's text exchange: copying the selected cells, cutting the editable ones,
// the paste and drop hook (which takes nothing), dragging the selection out and the
// drop target's highlight.
#include "grid/grid_ctrl.h"
#include "grid/grid_notify.h"

#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>

#include <memory>

namespace {

// The class library's standard edit command ids.
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_SELECT_ALL = 57642;

} // namespace

// Walks the selection's bounding range and joins cells with tabs and rows with newlines.
// Unselected cells add only their separators, and a selected empty cell adds one space. For
// example, a 2×2 range with only "a" top-left and an empty cell bottom-right selected gives
// "a\t\n\t ". The result is null without a valid selection.
std::unique_ptr<QMimeData> CGridCtrl::CopyTextFromGrid() const
{
    const GridCellRange range = GetSelectedCellRange();
    if (!range.IsValid())
        return nullptr;
    QString text;
    for (int row = range.minRow; row <= range.maxRow; ++row) {
        for (int col = range.minCol; col <= range.maxCol; ++col) {
            if (GetItemState(row, col) & GridCellState::Selected) {
                const QString cell = GetItemText(row, col);
                text += cell.isEmpty() ? QStringLiteral(" ") : cell;
            }
            if (col < range.maxCol)
                text += QLatin1Char('\t');
        }
        if (row < range.maxRow)
            text += QLatin1Char('\n');
    }
    // Unicode text: every character of every row survives, whatever the locale.
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

QString CGridCtrl::CopiedText(const QMimeData &data)
{
    return data.text();
}

// Copies the map's values first, because EmptyCell removes entries from the map during the loop.
void CGridCtrl::CutSelectedText()
{
    if (!IsEditable())
        return;
    const QList<GridCellID> cells = m_SelectedCellMap.values();
    for (const GridCellID &id : cells) {
        if (!IsCellEditable(id.row, id.col))
            continue;
        SendNotify(id.row, id.col, GRID_CELL_EMPTYING);
        if (!GetItemText(id.row, id.col).isEmpty())
            NoteCellChangedOnScreen(id.row);
        // The value as read is kept before the text is emptied, and the modified mark is set after
        // EmptyCell, since EmptyCell zeroes the whole state.
        KeepValueAsRead(id.row, id.col);
        EmptyCell(GetCell(id.row, id.col), id.row, id.col);
        SetModified(true, id.row, id.col);
        SendNotify(id.row, id.col, GRID_CELL_EMPTIED);
    }
    viewport()->update();
}

// Always gives false, so OnEditPaste and OnDrop always report that nothing was pasted.
bool CGridCtrl::PasteTextToGrid(int, int, const QMimeData *)
{
    return false;
}

void CGridCtrl::OnEditCopy()
{
    // The clipboard takes ownership of the released QMimeData.
    if (std::unique_ptr<QMimeData> data = CopyTextFromGrid())
        QGuiApplication::clipboard()->setMimeData(data.release());
}

void CGridCtrl::OnEditCut()
{
    if (!IsEditable())
        return;
    // The copy goes first so the clipboard holds the text before the cells are emptied.
    OnEditCopy();
    CutSelectedText();
}

bool CGridCtrl::OnEditPaste()
{
    if (!IsEditable())
        return false;
    GridCellID target = m_idCurrentCell;
    // Without a valid current cell, the paste targets the first non-fixed cell.
    if (!IsValid(target.row, target.col))
        target = GridCellID{m_nFixedRows, m_nFixedCols};
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!IsValid(target.row, target.col) || !data)
        return false;
    return PasteTextToGrid(target.row, target.col, data);
}

bool CGridCtrl::IsEditCommandEnabled(int commandId) const
{
    const GridCellRange range = GetSelectedCellRange();
    switch (commandId) {
    case ID_EDIT_SELECT_ALL:
        return EnableSelection;
    case ID_EDIT_COPY:
        return range.IsValid();
    case ID_EDIT_CUT:
        return IsEditable() && range.IsValid();
    case ID_EDIT_PASTE: {
        const GridCellID focus = m_idCurrentCell;
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        // Paste is offered only for an editable focused cell while the clipboard holds text.
        // Unknown command ids give false.
        return IsValid(focus.row, focus.col) && IsCellEditable(focus.row, focus.col) && data && data->hasText();
    }
    default:
        return false;
    }
}

void CGridCtrl::OnBeginDrag()
{
    if (!DragAndDrop)
        return;
    std::unique_ptr<QMimeData> data = CopyTextFromGrid();
    if (!data)
        return;
    const GridCellRange range = GetSelectedCellRange();
    SendNotify(range.minRow, range.minCol, GRID_BEGIN_DRAG);
    SetMouseMode(12);
    auto *drag = new QDrag(this);
    drag->setMimeData(data.release());
    const QPixmap image = CreateDragImage();
    if (!image.isNull())
        drag->setPixmap(image);
    // exec blocks until the drop ends. A move result makes FinishDrag cut the dragged cells from
    // this grid.
    FinishDrag(drag->exec(Qt::CopyAction | Qt::MoveAction));
}

void CGridCtrl::FinishDrag(Qt::DropAction done)
{
    SetMouseMode(0);
    if (done == Qt::MoveAction)
        CutSelectedText();
}

// Only the focused cell is drawn, into a pixmap of its own size at the origin. The const_cast is
// needed because DrawCell is not const.
QPixmap CGridCtrl::CreateDragImage() const
{
    QRect rect;
    const GridCellID focus = m_idCurrentCell;
    if (!IsValid(focus.row, focus.col) || !GetCellRect(focus.row, focus.col, &rect) || rect.isEmpty())
        return QPixmap();
    QPixmap image(rect.size());
    QPainter painter(&image);
    const_cast<CGridCtrl *>(this)->DrawCell(painter, focus.row, focus.col, QRect(QPoint(0, 0), rect.size()));
    return image;
}

// At most one cell carries DropHighlighted: the old one is cleared and redrawn before the new one
// is marked. An id that names no cell only removes the highlight.
void CGridCtrl::SetDropCell(const GridCellID &cell)
{
    if (cell == m_idDropCell)
        return;
    if (CGridCellItem *old = GetCell(m_idDropCell.row, m_idDropCell.col)) {
        old->State &= ~GridCellState::DropHighlighted;
        RedrawCell(m_idDropCell.row, m_idDropCell.col);
    }
    m_idDropCell = cell;
    if (CGridCellItem *now = GetCell(cell.row, cell.col)) {
        now->State |= GridCellState::DropHighlighted;
        RedrawCell(cell.row, cell.col);
    }
}

// Unlike OnDragOver, this does not check IsEditable, and it clears the highlight over a cell that
// is not editable.
Qt::DropAction CGridCtrl::OnDragEnter(const QPoint &point, const QMimeData *data, bool copy)
{
    if (!DragAndDrop || !data || !data->hasText())
        return Qt::IgnoreAction;
    const GridCellID cell = CellFromPoint(point, false);
    if (!IsValid(cell.row, cell.col) || !IsCellEditable(cell.row, cell.col)) {
        SetDropCell(GridCellID{});
        return Qt::IgnoreAction;
    }
    SetDropCell(cell);
    return copy ? Qt::CopyAction : Qt::MoveAction;
}

Qt::DropAction CGridCtrl::OnDragOver(const QPoint &point, const QMimeData *data, bool copy)
{
    if (!DragAndDrop || !IsEditable() || !data || !data->hasText())
        return Qt::IgnoreAction;
    const GridCellID cell = CellFromPoint(point, false);
    if (!IsValid(cell.row, cell.col)) {
        SetDropCell(GridCellID{});
        return Qt::IgnoreAction;
    }
    // Over a cell that is not editable, the previous highlight stays.
    if (!IsCellEditable(cell.row, cell.col))
        return Qt::IgnoreAction;
    SetDropCell(cell);
    return copy ? Qt::CopyAction : Qt::MoveAction;
}

void CGridCtrl::OnDragLeave()
{
    SetDropCell(GridCellID{});
}

// Pastes at the highlighted cell, not at the drop point.
bool CGridCtrl::OnDrop(const QPoint &, const QMimeData *data)
{
    const GridCellID cell = m_idDropCell;
    if (!DragAndDrop || !IsEditable() || !IsCellEditable(cell.row, cell.col))
        return false;
    SetMouseMode(0);
    SetDropCell(GridCellID{});
    return PasteTextToGrid(cell.row, cell.col, data);
}

void CGridCtrl::dragEnterEvent(QDragEnterEvent *event)
{
    if (!DragAndDrop || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // Accepted for the moves that follow; where a cell refuses, the moves say so.
    const Qt::DropAction action = OnDragEnter(event->position().toPoint(), event->mimeData(),
                                              event->modifiers() & Qt::ControlModifier);
    if (action != Qt::IgnoreAction)
        event->setDropAction(action);
    event->accept();
}

void CGridCtrl::dragMoveEvent(QDragMoveEvent *event)
{
    const Qt::DropAction action = OnDragOver(event->position().toPoint(), event->mimeData(),
                                             event->modifiers() & Qt::ControlModifier);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void CGridCtrl::dragLeaveEvent(QDragLeaveEvent *event)
{
    OnDragLeave();
    event->accept();
}

void CGridCtrl::dropEvent(QDropEvent *event)
{
    // Since PasteTextToGrid gives false, every drop takes the refusing path below.
    if (OnDrop(event->position().toPoint(), event->mimeData())) {
        event->acceptProposedAction();
        return;
    }
    // Refused: the source keeps its cells.
    SetDropCell(GridCellID{});
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}
