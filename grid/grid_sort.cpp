// The grid's own sort of whole rows by the text of one column.
#include "grid/grid_ctrl.h"

#include <algorithm>
#include <numeric>

bool CGridCtrl::SortByColumn(int col, bool ascending)
{
    ClearSelection();
    SetFocusCell(-1, -1);
    return SortTextItems(col, ascending, m_nFixedRows, -1);
}

bool CGridCtrl::SortTextItems(int col, bool ascending, int low, int high)
{
    if (col < 0 || col >= m_nCols)
        return false;
    if (high == -1)
        high = m_nRows - 1;
    if (low < 0 || high >= m_nRows || low >= high)
        return false;
    // A stable sort by UTF-16 code units: rows with equal texts keep their order,
    // and no depth of recursion grows with the row count.
    const auto text = [this, col](int row) {
        const CGridCellItem *cell = GetCell(row, col);
        return cell ? cell->Text : QString();
    };
    std::vector<int> order(size_t(high - low + 1));
    std::iota(order.begin(), order.end(), low);
    std::vector<QString> keys(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        keys[i] = text(order[i]);
    std::stable_sort(order.begin(), order.end(), [&keys, low, ascending](int a, int b) {
        const QString &left = keys[size_t(a - low)];
        const QString &right = keys[size_t(b - low)];
        return ascending ? left < right : right < left;
    });
    std::vector<Row> rows(order.size());
    std::vector<int> heights(order.size());
    const int focusRow = m_idCurrentCell.row;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == focusRow)
            m_idCurrentCell.row = low + int(i); // the focus stays on its cell
        rows[i] = std::move(m_RowData[size_t(order[i])]);
        heights[i] = m_arRowHeights.At(order[i]);
    }
    for (size_t i = 0; i < order.size(); ++i) {
        m_RowData[size_t(low) + i] = std::move(rows[i]);
        m_arRowHeights.Set(low + int(i), heights[i]);
    }
    // Selection marks moved with their cells; the map follows them.
    m_SelectedCellMap.clear();
    for (int row = low; row <= high; ++row) {
        for (int c = 0; c < m_nCols; ++c) {
            if (GetItemState(row, c) & GridCellState::Selected)
                m_SelectedCellMap.insert(CellKey(row, c), GridCellID{row, c});
        }
    }
    Relayout();
    return true;
}
