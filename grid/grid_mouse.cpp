// The mouse on the grid: pressing selects rows (Shift from the focus row, Ctrl
// adding to the selection), dragging extends the selection with the auto-scroll
// timer running, borders in the fixed cells size rows and columns (a double click
// auto-sizes them), a press on a selected cell may start a drag, and a click on a
// heading asks the data binding to reload sorted by that column.
#include "grid/grid_ctrl.h"

#include "runtime/control_command.h"

#include "core/registered_messages.h"
#include "platform/window_message.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int kAutoScrollTimer = 0x201;

} // namespace

bool CGridCtrl::MouseOverColumnResizeArea(const QPoint &point) const
{
    if (point.y() >= GetFixedRowHeight())
        return false;
    const GridCellID cell = CellFromPoint(point, true);
    QPoint origin;
    if (!IsValid(cell.row, cell.col) || !GetCellOrigin(cell.row, cell.col, &origin))
        return false;
    const int right = origin.x() + GetColumnWidth(cell.col);
    return (point.x() - origin.x() <= ResizeCaptureRange && cell.col != 0) || right - point.x() <= ResizeCaptureRange;
}

bool CGridCtrl::MouseOverRowResizeArea(const QPoint &point) const
{
    if (point.x() >= GetFixedColumnWidth())
        return false;
    const GridCellID cell = CellFromPoint(point, true);
    QPoint origin;
    if (!IsValid(cell.row, cell.col) || !GetCellOrigin(cell.row, cell.col, &origin))
        return false;
    const int bottom = origin.y() + GetRowHeight(cell.row);
    return (point.y() - origin.y() <= ResizeCaptureRange && cell.row != 0) || bottom - point.y() <= ResizeCaptureRange;
}

int CGridCtrl::BorderIndex(const QPoint &point, Qt::Orientation orientation) const
{
    const GridCellID cell = CellFromPoint(point, true);
    QPoint origin;
    if (!IsValid(cell.row, cell.col) || !GetCellOrigin(cell.row, cell.col, &origin))
        return -1;
    // On the near edge of a cell the border is the one of the cell before.
    if (orientation == Qt::Horizontal)
        return point.x() - origin.x() <= ResizeCaptureRange ? std::max(0, cell.col - 1) : cell.col;
    return point.y() - origin.y() <= ResizeCaptureRange ? std::max(0, cell.row - 1) : cell.row;
}

void CGridCtrl::SetMouseMode(int mode)
{
    MouseMode = mode;
    // What the cursor shows for a mode; while sizing or dragging it keeps its shape.
    switch (mode) {
    case 6: viewport()->setCursor(Qt::SizeVerCursor); break;
    case 8: viewport()->setCursor(Qt::SizeHorCursor); break;
    case 7:
    case 9:
    case 12: break;
    default: viewport()->setCursor(Qt::ArrowCursor); break;
    }
}

void CGridCtrl::SetTrackingLine(int position)
{
    // The line is drawn inverted over the cells by the paint; both the old and the
    // new place are repainted.
    const QRect client = viewport()->rect();
    const auto area = [&](int at) {
        return m_TrackingVertical ? QRect(at, 0, 2, client.height()) : QRect(0, at, client.width(), 2);
    };
    if (m_TrackingLine >= 0)
        viewport()->update(area(m_TrackingLine));
    m_TrackingLine = position;
    if (m_TrackingLine >= 0)
        viewport()->update(area(m_TrackingLine));
}

void CGridCtrl::DrawTrackingLine(QPainter &painter)
{
    if (m_TrackingLine < 0)
        return;
    const QRect client = viewport()->rect();
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.fillRect(m_TrackingVertical ? QRect(m_TrackingLine, 0, 2, client.height())
                                        : QRect(0, m_TrackingLine, client.width(), 2),
                     Qt::black);
    painter.restore();
}

void CGridCtrl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    OnLButtonDown(event->position().toPoint(), event->modifiers());
    event->accept();
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    OnLButtonUp(event->position().toPoint());
    event->accept();
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    OnLButtonDblClk(event->position().toPoint());
    event->accept();
}

void CGridCtrl::mouseMoveEvent(QMouseEvent *event)
{
    OnMouseMove(event->position().toPoint(), event->buttons());
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CGridCtrl::OnLButtonDown(const QPoint &point, Qt::KeyboardModifiers modifiers)
{
    const bool hadFocus = hasFocus();
    m_LeftClickDownPoint = point;
    m_LeftClickDownCell = CellFromPoint(point, true);
    if (!IsValid(m_LeftClickDownCell.row, m_LeftClickDownCell.col))
        return;
    const GridCellID down = m_LeftClickDownCell;
    m_idSelectionStart = (modifiers & Qt::ShiftModifier) ? m_idCurrentCell : down;
    setFocus();
    if (down == m_idCurrentCell) {
        SetMouseMode(10);
        return;
    }
    // The selection this press adds to: the present one with Ctrl, else none. It is
    // taken before the focus moves, which would replace the present selection.
    m_PrevSelectedCellMap.clear();
    if (modifiers & Qt::ControlModifier)
        m_PrevSelectedCellMap = m_SelectedCellMap;
    if (MouseMode != 6 && MouseMode != 8)
        SetFocusCell(std::max(down.row, m_nFixedRows), std::max(down.col, m_nFixedCols));
    if (DragAndDrop && hadFocus && (GetItemState(down.row, down.col) & GridCellState::Selected)) {
        SetMouseMode(11);
        return;
    }
    if (MouseMode == 0) {
        if (AllowColumnResize && MouseOverColumnResizeArea(point))
            SetMouseMode(8);
        else if (AllowRowResize && MouseOverRowResizeArea(point))
            SetMouseMode(6);
    }
    if (MouseMode == 8) {
        SetMouseMode(9);
        m_ResizeIndex = BorderIndex(point, Qt::Horizontal);
        m_TrackingVertical = true;
        SetTrackingLine(point.x());
    } else if (MouseMode == 6) {
        SetMouseMode(7);
        m_ResizeIndex = BorderIndex(point, Qt::Vertical);
        m_TrackingVertical = false;
        SetTrackingLine(point.y());
    } else {
        if (down.col < m_nFixedCols)
            OnFixedColumnClick(down);
        else
            SetMouseMode(ListMode ? 3 : 4);
        SetTimer(kAutoScrollTimer, AutoScrollInterval);
    }
    m_LastMousePoint = point;

    // A heading click reloads the rows sorted by the column: descending first, then
    // ascending, each column keeping its own turn.
    if (down.row < m_nFixedRows && down.col > 0 && MouseMode != 9 && m_nRows >= 2 && !IsUniteSave) {
        CGridCellItem *heading = GetCell(0, down.col);
        if (heading) {
            SortOnTrial = SortTrial{down.col, CurrentSortText};
            heading->SetSortDescending(heading->SortDescending() ? 0 : 1);
            CurrentSortText = SortTextOf(heading->Text, heading->SortDescending() != 0);
            ReloadFlag = 1;
            LoadFromSql();
        }
    }
}

QString CGridCtrl::SortTextOf(const QString &column, bool descending)
{
    // A name the sort would read in pieces (a blank, a comma, a bracket or a
    // quote in it) stands in brackets, or in quotes when it holds a bracket.
    QString field = column;
    static const QRegularExpression pieces(QStringLiteral("[\\s,\\[\\]\"]"));
    if (field.isEmpty() || field.contains(pieces))
        field = field.contains(u']') && !field.contains(u'"') ? QLatin1Char('"') + field + QLatin1Char('"')
                                                               : QLatin1Char('[') + field + QLatin1Char(']');
    return descending ? field + QStringLiteral(" desc") : field;
}

void CGridCtrl::OnMouseMove(const QPoint &point, Qt::MouseButtons buttons)
{
    if (MouseMode != 12 && !viewport()->rect().contains(point))
        return;
    if ((buttons & Qt::LeftButton) && MouseMode != 0) {
        if (IsValid(m_LeftClickDownCell.row, m_LeftClickDownCell.col)) {
            switch (MouseMode) {
            case 2:
            case 3:
            case 4: {
                const GridCellID cell = CellFromPoint(point, true);
                if (IsValid(cell.row, cell.col) && cell != m_idCurrentCell && cell.row >= m_nFixedRows &&
                    cell.col >= m_nFixedCols)
                    SetFocusCell(cell.row, cell.col);
                break;
            }
            case 7:
                SetTrackingLine(std::max(point.y(), SizedEdge()));
                break;
            case 9:
                SetTrackingLine(std::max(point.x(), SizedEdge()));
                break;
            case 11:
                OnBeginDrag();
                break;
            default:
                break;
            }
        }
    } else if (!(buttons & Qt::LeftButton)) {
        HoverBorders(point);
        if (!HoverOperationImages(point) && MouseMode == 0 && TitleTips)
            ShowTitleTip(point);
    }
    m_LastMousePoint = point;
}

void CGridCtrl::HoverBorders(const QPoint &point)
{
    if (AllowColumnResize && MouseOverColumnResizeArea(point))
        SetMouseMode(8);
    else if (AllowRowResize && MouseOverRowResizeArea(point))
        SetMouseMode(6);
    else if (MouseMode != 0)
        SetMouseMode(0);
}

int CGridCtrl::SizedEdge() const
{
    // The sized row's or column's near edge: the line (and the release) cannot
    // pass it, as the cursor could not.
    QPoint origin;
    if (MouseMode == 9 && GetCellOrigin(0, m_ResizeIndex, &origin))
        return origin.x();
    if (MouseMode == 7 && GetCellOrigin(m_ResizeIndex, 0, &origin))
        return origin.y();
    return 0;
}

void CGridCtrl::OnLButtonUp(const QPoint &point)
{
    KillTimer(kAutoScrollTimer);
    if (MouseMode == 9 || MouseMode == 7) {
        const bool columns = MouseMode == 9;
        const int edge = SizedEdge();
        SetTrackingLine(-1);
        if (point != m_LeftClickDownPoint) {
            const int size = std::max(0, (columns ? point.x() : point.y()) - edge);
            if (columns)
                SetColumnWidth(m_ResizeIndex, size);
            else
                SetRowHeight(m_ResizeIndex, size);
            ResetScrollBars();
            viewport()->update();
        }
    }
    SetMouseMode(0);
    // Freeing the pointer places it anew, as a move would: over a border the
    // sizing mode is back for a double click that follows.
    if (viewport()->rect().contains(point))
        HoverBorders(point);
    if (!IsValid(m_LeftClickDownCell.row, m_LeftClickDownCell.col))
        return;
    const GridCellID cell = CellFromPoint(point, true);
    if (cell.col == 0 && cell.row > 0 && HoverOperation >= 0 && HoverOperation < Operations.size()) {
        // The event runs later: the row clicked is found again by its key then.
        PostedRow = MarkRow(HoverRow > 0 && HoverRow < m_nRows ? HoverRow : cell.row);
        platform::PostMessage(this, WM_DYNSENDMESSAGE, 3, 0);
    }
    for (int row = 0; row < m_nRows; ++row)
        InvalidateCellRect(GridCellID{row, 0});
}

void CGridCtrl::OnLButtonDblClk(const QPoint &point)
{
    if (MouseMode == 8 || MouseMode == 6) {
        const bool columns = MouseMode == 8;
        const int index = BorderIndex(point, columns ? Qt::Horizontal : Qt::Vertical);
        if (index < 0)
            return;
        if (columns)
            AutoSizeColumn(index);
        else
            AutoSizeRow(index);
        viewport()->update();
    } else if (MouseMode == 0 && ListMode) {
        const GridCellID cell = CellFromPoint(point, true);
        if (!IsValid(cell.row, cell.col))
            return;
    }
    // The row is activated: the grid's own command 57 (the data binding opens it).
    ControlCommandRecord record;
    record.target = ControlName;
    SendDataChange(this, CMD_GRID_57, &record);
}

void CGridCtrl::OnTimer(int id)
{
    // A tick of a timer stopped meanwhile, already on its way, does nothing.
    if (id != kAutoScrollTimer || !hasTimer(kAutoScrollTimer))
        return;
    // The press that started the timer is over once the button is up, wherever it
    // was released (on a box the press's row change showed), or once another
    // window is modal: the timer scrolls nothing more.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton) || UnderAnotherModal()) {
        EndPointerCapture();
        return;
    }
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    const QRect client = viewport()->rect();
    if (point.y() > client.bottom())
        OnKeyDown(Qt::Key_Down, Qt::NoModifier);
    else if (point.y() < GetFixedRowHeight())
        OnKeyDown(Qt::Key_Up, Qt::NoModifier);
    if (point.x() > client.right())
        OnKeyDown(Qt::Key_Right, Qt::NoModifier);
    else if (point.x() < GetFixedColumnWidth())
        OnKeyDown(Qt::Key_Left, Qt::NoModifier);
}

bool CGridCtrl::UnderAnotherModal() const
{
    const QWidget *modal = QApplication::activeModalWidget();
    return modal && modal != window() && !modal->isAncestorOf(this);
}

void CGridCtrl::EndPointerCapture()
{
    // What a release on the grid ends, without what the release does: no column
    // or row takes a size, no operation runs.
    KillTimer(kAutoScrollTimer);
    if (MouseMode == 7 || MouseMode == 9)
        SetTrackingLine(-1);
    if (MouseMode != 0 && MouseMode != 12)
        SetMouseMode(0);
}

void CGridCtrl::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (hasTimer(kAutoScrollTimer) || MouseMode == 7 || MouseMode == 9)
        EndPointerCapture();
}

void CGridCtrl::OnFixedColumnClick(const GridCellID &cell)
{
    if (IsValid(cell.row, cell.col))
        SetMouseMode(cell.row < m_nFixedRows ? 1 : 3);
}

void CGridCtrl::OnFixedRowClick(const GridCellID &cell)
{
    if (!IsValid(cell.row, cell.col))
        return;
    if (!SortOnClick) {
        SetMouseMode(cell.col < m_nFixedCols ? 1 : 2);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (cell.col == SortColumn) {
        SortAscending = !SortAscending;
    } else {
        SortColumn = cell.col;
        SortAscending = 1;
    }
    SortByColumn(SortColumn, SortAscending);
    QApplication::restoreOverrideCursor();
    viewport()->update();
}
