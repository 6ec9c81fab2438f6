// The focus cell and the selection, which always spans whole rows.
#include "grid/grid_ctrl.h"
#include "grid/grid_notify.h"

#include <algorithm>

// Returns the cell that had the focus in every case: asking for the same cell again does nothing,
// and a row at or past m_nRows only clears CurrentKeyValue. A negative row is accepted and leaves
// no valid focus cell.
GridCellID CGridCtrl::SetFocusCell(int row, int col)
{
    const GridCellID previous = m_idCurrentCell;
    if (previous == GridCellID{row, col})
        return previous;
    if (row >= m_nRows) {
        CurrentKeyValue.clear();
        return previous;
    }
    // The focus moves before the data part runs: the controls it reloads ask this
    // grid for the values of its current row, which must be the new one.
    m_idCurrentCell = GridCellID{row, col};
    // Moving to (-1, -1) clears the focus without a row change reaching the data part.
    if (row != previous.row && row >= 0)
        OnFocusRowChange(row);
    SelectCells(row, col);

    // GRID_FOCUS_CHANGING reaches its listeners after m_idCurrentCell already names the new cell.
    if (IsValid(previous.row, previous.col)) {
        SendNotify(previous.row, previous.col, GRID_FOCUS_CHANGING);
        if (CGridCellItem *cell = GetCell(previous.row, previous.col))
            cell->State &= ~GridCellState::Focused;
        RedrawCell(previous.row, previous.col);
        // The old headings lose their bold look.
        if (previous.col != col)
            for (int fixedRow = 0; fixedRow < m_nFixedRows; ++fixedRow)
                RedrawCell(fixedRow, previous.col);
        if (previous.row != row)
            for (int fixedCol = 0; fixedCol < m_nFixedCols; ++fixedCol)
                RedrawCell(previous.row, fixedCol);
    }
    if (IsValid(row, col)) {
        if (CGridCellItem *cell = GetCell(row, col))
            cell->State |= GridCellState::Focused;
        RedrawCell(row, col);
        if (previous.col != col)
            for (int fixedRow = 0; fixedRow < m_nFixedRows; ++fixedRow)
                RedrawCell(fixedRow, col);
        if (previous.row != row)
            for (int fixedCol = 0; fixedCol < m_nFixedCols; ++fixedCol)
                RedrawCell(row, fixedCol);
        SendNotify(row, col, GRID_FOCUS_CHANGED);
    }
    return previous;
}

void CGridCtrl::SelectCells(int row, int col)
{
    // Fixed rows and cells outside the grid never start a selection. The column only has to be
    // valid, because the range always covers every non-fixed column.
    if (!EnableSelection || row < m_nFixedRows || !IsValid(row, col))
        return;
    int first = row;
    int last = row;
    if (!(ListMode && SingleRowSelection)) {
        // A start that no longer exists (rows were removed) selects from here.
        const int start = m_idSelectionStart.row >= m_nFixedRows && m_idSelectionStart.row < m_nRows
                              ? m_idSelectionStart.row
                              : row;
        // With the start on row 5 and row 2 passed, rows 2 to 5 are selected.
        first = std::min(start, row);
        last = std::max(start, row);
    }
    SetSelectedRange(first, m_nFixedCols, last, m_nCols - 1);
}

GridCellRange CGridCtrl::GetSelectedCellRange() const
{
    // Starts inverted, so an empty or wholly stale map gives minRow m_nRows and maxRow -1, a range
    // whose minimum exceeds its maximum.
    GridCellRange range{m_nRows, m_nCols, -1, -1};
    for (const GridCellID &id : m_SelectedCellMap) {
        if (!IsValid(id.row, id.col))
            continue;
        range.minRow = std::min(range.minRow, id.row);
        range.minCol = std::min(range.minCol, id.col);
        range.maxRow = std::max(range.maxRow, id.row);
        range.maxCol = std::max(range.maxCol, id.col);
    }
    return range;
}

bool CGridCtrl::IsCellEditable(int row, int col) const
{
    // ReadOnly in the cell's state blocks editing even when the grid as a whole is editable.
    return IsEditable() && IsValid(row, col) && !(GetItemState(row, col) & GridCellState::ReadOnly);
}

void CGridCtrl::OnEditSelectAll()
{
    // Goes past SelectCells, so ListMode's single-row rule does not limit it.
    if (EnableSelection)
        SetSelectedRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1);
}
