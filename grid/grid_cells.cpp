// The grid's cells: reading and writing them field by field, resizing, inserting
// and deleting rows and columns, and the selection marks they carry.
#include "grid/grid_ctrl.h"

#include "grid/cell_value_text.h"
#include "grid/shared_text_release.h"

#include "core/date_text.h"

#include <new>
#include <utility>
#include <vector>

CGridCellItem *CGridCtrl::GetCell(int row, int col) const
{
    if (!IsValid(row, col))
        return nullptr;
    const Row &cells = m_RowData[size_t(row)];
    return size_t(col) < cells.size() ? cells[size_t(col)].get() : nullptr;
}

QString CGridCtrl::GetItemText(int row, int col) const
{
    const CGridCellItem *cell = GetCell(row, col);
    return cell ? cell->Text : QString();
}

// Returns false, and so marks nothing modified, keeps no value as read and redraws nothing, when
// the cell is missing or already holds this text.
bool CGridCtrl::SetItemText(int row, int col, const QString &text)
{
    CGridCellItem *cell = GetCell(row, col);
    if (!cell || cell->Text == text)
        return false;
    SetModified(true, row, col);
    // KeepValueAsRead has to run while Text still holds the old value, because it may save that
    // value as the one read from the database.
    KeepValueAsRead(row, col);
    cell->Text = text;
    RedrawCell(row, col);
    return true;
}

// Writes only the fields named in the mask. Unlike SetItemText, it marks nothing modified and
// redraws nothing.
bool CGridCtrl::SetItem(const GridItemRecord *item)
{
    if (!item)
        return false;
    CGridCellItem *cell = GetCell(item->row, item->col);
    if (!cell)
        return false;
    using Mask = GridItemRecord::Mask;
    if ((item->mask & Mask::Text) && cell->Text != item->text) {
        KeepValueAsRead(item->row, item->col);
        cell->Text = item->text;
    }
    if (item->mask & Mask::Param)
        cell->Param = item->param;
    if (item->mask & Mask::Image)
        cell->Image = item->image;
    // This goes through SetItemState instead of a direct write, so the selected-cell map gains or
    // loses this cell together with its Selected bit.
    if (item->mask & Mask::State)
        SetItemState(item->row, item->col, item->state);
    if (item->mask & Mask::Format)
        cell->Format = item->format;
    if (item->mask & Mask::BackColor)
        cell->BackColor = item->backColor;
    if (item->mask & Mask::TextColor)
        cell->TextColor = item->textColor;
    if (item->mask & Mask::Font)
        cell->SetFont(&item->font, m_Logfont);
    return true;
}

bool CGridCtrl::GetItem(GridItemRecord *item) const
{
    if (!item)
        return false;
    const CGridCellItem *cell = GetCell(item->row, item->col);
    if (!cell)
        return false;
    using Mask = GridItemRecord::Mask;
    if (item->mask & Mask::Text)
        item->text = GetItemText(item->row, item->col);
    if (item->mask & Mask::Param)
        item->param = cell->Param;
    if (item->mask & Mask::Image)
        item->image = cell->Image;
    if (item->mask & Mask::State)
        item->state = cell->State;
    if (item->mask & Mask::Format)
        item->format = cell->Format;
    if (item->mask & Mask::BackColor)
        item->backColor = cell->BackColor;
    if (item->mask & Mask::TextColor)
        item->textColor = cell->TextColor;
    // A cell without a font of its own reports the grid's m_Logfont.
    if (item->mask & Mask::Font)
        item->font = cell->Font() ? *cell->Font() : m_Logfont;
    return true;
}

quint32 CGridCtrl::GetItemState(int row, int col) const
{
    const CGridCellItem *cell = GetCell(row, col);
    return cell ? cell->State : 0;
}

// Keeps m_SelectedCellMap in step with the Selected bit. Only a change of that bit touches the
// map, so setting Selected on a cell that already has it inserts nothing twice. It does not
// redraw.
bool CGridCtrl::SetItemState(int row, int col, quint32 state)
{
    CGridCellItem *cell = GetCell(row, col);
    if (!cell)
        return false;
    const bool was = cell->State & GridCellState::Selected;
    const bool is = state & GridCellState::Selected;
    if (!was && is)
        m_SelectedCellMap.insert(CellKey(row, col), GridCellID{row, col});
    else if (was && !is)
        m_SelectedCellMap.remove(CellKey(row, col));
    cell->State = state;
    return true;
}

quint32 CGridCtrl::GetItemFormat(int row, int col) const
{
    const CGridCellItem *cell = GetCell(row, col);
    return cell ? cell->Format : 0;
}

int CGridCtrl::GetItemImage(int row, int col) const
{
    const CGridCellItem *cell = GetCell(row, col);
    return cell ? cell->Image : -1;
}

LOGFONTW CGridCtrl::GetItemFont(int row, int col) const
{
    const CGridCellItem *cell = GetCell(row, col);
    return cell && cell->Font() ? *cell->Font() : m_Logfont;
}

// Checks three sources in order: the kept value, then the spare text of a non-fixed row, then the
// shown text. For example, a cell that shows "1.5" and holds "1.4999" as spare text returns
// "1.4999" while no value is kept.
QString CGridCtrl::ValueAsRead(int row, int col) const
{
    const CGridCellItem *cell = GetCell(row, col);
    if (!cell)
        return QString();
    if (const QString *kept = cell->ValueAsRead())
        return *kept;
    // In fixed rows the spare text holds a date format, not a value, so it is never returned
    // there.
    const QString read = row >= m_nFixedRows ? cell->SpareText() : QString();
    return read.isEmpty() ? cell->Text : read;
}

// Fixed rows and columns give their text as it stands. Otherwise WrittenValue wins when it differs
// from the text. Failing that, a ten-character text in a date column is parsed and written out
// again in the full DateTimeFormat.
QString CGridCtrl::CellValue(int row, int col) const
{
    const QString text = GetItemText(row, col);
    if (row < m_nFixedRows || col < m_nFixedCols)
        return text;
    const QString value = WrittenValue(row, col, text);
    if (value != text)
        return value;
    // A date read at midnight shows as its day and keeps nothing more.
    if (text.size() == 10 && IsDateType(ValueFormatOf(col).type)) {
        double when = 0;
        if (ParseDateText(text, &when))
            return FormatOleDate(when, DateTimeFormat());
    }
    return text;
}

// Saves the cell's current value as the one read, once, before the cell's first change. It then
// clears the spare text so that a later read does not take stale typed text.
void CGridCtrl::KeepValueAsRead(int row, int col)
{
    // Heading cells keep their column's date format in the spare text.
    CGridCellItem *cell = row >= m_nFixedRows ? GetCell(row, col) : nullptr;
    if (!cell)
        return;
    // Only a stored record's row (it has a key and was not added here) has
    // values read from the database.
    if (col >= m_nFixedCols && !cell->ValueAsRead() && RowState(row) != 2) {
        const CGridCellItem *first = GetCell(row, 0);
        if (first && !first->KeyValue().isEmpty())
            cell->SetValueAsRead(ValueAsRead(row, col));
    }
    if (!cell->SpareText().isEmpty())
        cell->SetSpareText(QString());
}

void CGridCtrl::SetTypedValue(int row, int col, const QString &value)
{
    CGridCellItem *cell = row >= m_nFixedRows ? GetCell(row, col) : nullptr;
    if (!cell)
        return;
    const QString shown = FormatCellText(col, value);
    KeepValueAsRead(row, col);
    SetItemText(row, col, shown);
    // A value typed with more than the column shows is written as typed.
    if (ShownLosesValue(ValueFormatOf(col).type, shown, value))
        cell->SetSpareText(value);
}

// For values loaded into the grid. ClearValueAsRead drops whatever SetItemText's KeepValueAsRead
// kept, so the loaded value itself becomes the baseline that ValueAsRead reports.
void CGridCtrl::SetReadValue(int row, int col, const QString &value)
{
    const QString shown = FormatCellText(col, value);
    SetItemText(row, col, shown);
    CGridCellItem *cell = row >= m_nFixedRows ? GetCell(row, col) : nullptr;
    if (!cell)
        return;
    cell->ClearValueAsRead();
    cell->SetSpareText(ShownLosesValue(ValueFormatOf(col).type, shown, value) ? value : QString());
}

// A negative row or column sets only the grid-wide flag. Otherwise the cell's bit is set or
// cleared, and setting it also marks the grid modified. Whenever the grid flag ends false, every
// cell's Modified bit is swept away.
void CGridCtrl::SetModified(bool modified, int row, int col)
{
    if (row < 0 || col < 0) {
        m_bModified = modified;
    } else if (CGridCellItem *cell = GetCell(row, col)) {
        if (modified) {
            cell->State |= GridCellState::Modified;
            m_bModified = true;
        } else {
            cell->State &= ~GridCellState::Modified;
        }
    }
    if (m_bModified)
        return;
    for (Row &cells : m_RowData) {
        for (auto &cell : cells) {
            if (cell)
                cell->State &= ~GridCellState::Modified;
        }
    }
}

// Copies the Format of the cell directly above when that cell exists. Cells in row 0 keep the
// defaults.
std::unique_ptr<CGridCellItem> CGridCtrl::CreateCell(int row, int col)
{
    auto cell = std::make_unique<CGridCellItem>();
    if (row > 0 && col >= 0 && col < m_nCols) {
        if (const CGridCellItem *above = GetCell(row - 1, col))
            cell->Format = above->Format;
    }
    // The cell draws in the grid's font until it is given one of its own.
    return cell;
}

// Clears only the state, including Selected and Modified, and the text. Param, Image, Format and
// the colors stay.
void CGridCtrl::EmptyCell(CGridCellItem *cell, int row, int col)
{
    if (!cell)
        return;
    if (cell->State & GridCellState::Selected)
        m_SelectedCellMap.remove(CellKey(row, col));
    cell->State = 0;
    cell->Text.clear();
}

bool CGridCtrl::SetRowCount(int rows)
{
    return ResizeRows(rows, true);
}

// When shrinking, the dropped rows' cells are emptied before the resize, so selected ones leave
// the selection map. When growing with makeCells false, the new rows are empty vectors, and
// GetCell returns null for all their cells.
bool CGridCtrl::ResizeRows(int rows, bool makeCells)
{
    if (rows < 0)
        return false;
    if (rows == m_nRows)
        return true;
    // Reserving before any member changes means an allocation failure returns false with the grid
    // untouched. A shrink never throws here.
    try {
        m_RowData.reserve(size_t(rows));
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (rows < m_nFixedRows)
        m_nFixedRows = rows;
    for (int row = rows; row < m_nRows; ++row) {
        Row &cells = m_RowData[size_t(row)];
        for (int col = 0; col < int(cells.size()); ++col)
            EmptyCell(cells[size_t(col)].get(), row, col);
    }
    const int old = m_nRows;
    m_nRows = rows;
    m_RowData.resize(size_t(rows));
    m_arRowHeights.Resize(rows, m_nDefCellHeight);
    if (makeCells) {
        // The cells of all new rows take their pool slots a few hundred at a time under this
        // Batch.
        GridCellPool::Batch batch;
        for (int row = old; row < rows; ++row)
            MakeRowCells(row);
    }
    Relayout();
    return true;
}

// Rows must be built in ascending order, so that each one copies formats from the row just made.
// For example, growing from 3 to 5 rows: row 3 copies row 2, then row 4 copies row 3.
void CGridCtrl::MakeRowCells(int row)
{
    // Each cell takes the format of the cell above it, as CreateCell gives it.
    Row cells(static_cast<size_t>(m_nCols));
    const Row *above = row > 0 ? &m_RowData[size_t(row - 1)] : nullptr;
    for (size_t col = 0; col < cells.size(); ++col) {
        void *slot = GridCellPool::Allocate(sizeof(CGridCellItem));
        if (!slot)
            throw std::bad_alloc();
        // Each cell is constructed in place in a pool slot. The row is built in a local vector and
        // moved in only when complete, so a throw leaves m_RowData's row as it was.
        cells[col].reset(::new (slot) CGridCellItem);
        if (above && col < above->size() && (*above)[col])
            cells[col]->Format = (*above)[col]->Format;
    }
    m_RowData[size_t(row)] = std::move(cells);
}

// Mirrors ResizeRows. Cells beyond the new count are emptied, each row's vector is resized, and
// the new columns get cells from CreateCell. Since row 0 takes the defaults and each later row
// copies the new cell above it, a new column ends with the default format throughout.
bool CGridCtrl::SetColumnCount(int cols)
{
    if (cols < 0)
        return false;
    if (cols == m_nCols)
        return true;
    if (cols < m_nFixedCols)
        m_nFixedCols = cols;
    for (int row = 0; row < m_nRows; ++row) {
        Row &cells = m_RowData[size_t(row)];
        for (int col = cols; col < int(cells.size()); ++col)
            EmptyCell(cells[size_t(col)].get(), row, col);
    }
    const int old = m_nCols;
    m_nCols = cols;
    for (Row &cells : m_RowData)
        cells.resize(size_t(cols));
    m_arColWidths.Resize(cols, m_nDefCellWidth);
    for (int row = 0; row < m_nRows; ++row) {
        for (int col = old; col < cols; ++col)
            m_RowData[size_t(row)][size_t(col)] = CreateCell(row, col);
    }
    Relayout();
    return true;
}

// When the fixed count exceeds the rows, rows with cells are added first. If that fails, the fixed
// count is not changed.
bool CGridCtrl::SetFixedRowCount(int fixedRows)
{
    if (fixedRows < 0)
        return false;
    if (fixedRows > m_nRows && !SetRowCount(fixedRows))
        return false;
    m_nFixedRows = fixedRows;
    Relayout();
    return true;
}

bool CGridCtrl::SetFixedColumnCount(int fixedCols)
{
    if (fixedCols < 0)
        return false;
    if (fixedCols > m_nCols && !SetColumnCount(fixedCols))
        return false;
    m_nFixedCols = fixedCols;
    Relayout();
    return true;
}

// Returns the new row's index, or -1. Passing -1 appends, while any other value inserts before an
// existing row, so an empty grid accepts only -1. A grid without columns first gets one.
int CGridCtrl::InsertRow(const QString &heading, int row)
{
    if (row < -1 || row >= m_nRows)
        return -1;
    ClearSelection();
    if (m_nCols == 0 && !SetColumnCount(1))
        return -1;
    const int at = row == -1 ? m_nRows : row;
    // The placeholder goes in first so that CreateCell's row above, at-1, is the row that will sit
    // above the new one.
    m_RowData.insert(m_RowData.begin() + at, Row());
    // A fixed 20 pixels, whatever the font.
    m_arRowHeights.Insert(at, 20);
    ++m_nRows;
    Row cells;
    cells.resize(size_t(m_nCols));
    for (int col = 0; col < m_nCols; ++col)
        cells[size_t(col)] = CreateCell(at, col);
    m_RowData[size_t(at)] = std::move(cells);
    // The heading goes into column 0 through SetItemText, so a non-empty heading marks that cell
    // and the grid modified.
    SetItemText(at, 0, heading);
    if (m_idCurrentCell.row >= at)
        ++m_idCurrentCell.row;
    Relayout();
    return at;
}

// Returns the new column's index, or -1. Passing -1 appends, and an empty grid first gets one row
// to hold the heading.
int CGridCtrl::InsertColumn(const QString &heading, quint32 format, int col)
{
    if (col < -1 || col >= m_nCols)
        return -1;
    ClearSelection();
    if (m_nRows == 0 && !SetRowCount(1))
        return -1;
    const int at = col == -1 ? m_nCols : col;
    // m_nCols grows first so that CreateCell's column check accepts an appended column. For
    // example, with 4 columns, col -1 gives at 4, which passes since 4 < 5.
    ++m_nCols;
    for (int row = 0; row < m_nRows; ++row) {
        Row &cells = m_RowData[size_t(row)];
        cells.insert(cells.begin() + at, CreateCell(row, at));
    }
    m_arColWidths.Insert(at, 0);
    SetItemText(0, at, heading);
    // Whatever format CreateCell copied is overwritten here: every cell of the new column, heading
    // included, takes `format`.
    for (Row &cells : m_RowData)
        cells[size_t(at)]->Format = format;
    m_arColWidths.Set(at, GetTextExtent(heading, true).width());
    if (m_idCurrentCell.col >= at)
        ++m_idCurrentCell.col;
    Relayout();
    return at;
}

// The cells are emptied first so that selected ones leave the selection map. The current cell is
// cleared if it was on this row and moved up if it was below it.
bool CGridCtrl::DeleteRow(int row)
{
    if (row < 0 || row >= m_nRows)
        return false;
    ClearSelection();
    Row &cells = m_RowData[size_t(row)];
    for (int col = 0; col < int(cells.size()); ++col)
        EmptyCell(cells[size_t(col)].get(), row, col);
    m_RowData.erase(m_RowData.begin() + row);
    m_arRowHeights.Remove(row);
    --m_nRows;
    if (row < m_nFixedRows)
        --m_nFixedRows;
    if (m_idCurrentCell.row == row)
        m_idCurrentCell = GridCellID{};
    else if (m_idCurrentCell.row > row)
        --m_idCurrentCell.row;
    Relayout();
    return true;
}

bool CGridCtrl::DeleteNonFixedRows()
{
    // All at once rather than row by row: a reload empties grids of many rows,
    // and each single deletion would lay the grid out again.
    if (m_nRows <= m_nFixedRows)
        return true;
    ClearSelection();
    // A grid without selection keeps its marks: those of the rows that go, go.
    if (!m_SelectedCellMap.isEmpty()) {
        for (auto it = m_SelectedCellMap.begin(); it != m_SelectedCellMap.end();) {
            if (it->row >= m_nFixedRows)
                it = m_SelectedCellMap.erase(it);
            else
                ++it;
        }
    }
    // Removes the rows from the fixed count onward. The loop above has already handled the
    // selection marks, because EraseRows touches none.
    EraseRows(m_nFixedRows, m_nRows);
    m_arRowHeights.Resize(m_nFixedRows, m_nDefCellHeight);
    m_nRows = m_nFixedRows;
    if (m_idCurrentCell.row >= m_nFixedRows)
        m_idCurrentCell = GridCellID{};
    Relayout();
    return true;
}

// Each row's cells end at its swap with an empty Row, while the Batch and `texts` are still alive.
// The erase that follows only removes empty vectors. Since locals end in reverse order, `texts`
// lets its texts go before `batch` ends.
void CGridCtrl::EraseRows(int first, int last)
{
    // Grids of many rows end here: their cells' slots go back to the pool a few
    // hundred at a time, and their texts to their blocks a block at a time.
    GridCellPool::Batch batch;
    SharedTextRelease texts;
    for (int row = first; row < last; ++row) {
        Row &cells = m_RowData[size_t(row)];
        for (const auto &cell : cells) {
            if (cell)
                cell->GiveTextsTo(texts);
        }
        Row().swap(cells);
    }
    m_RowData.erase(m_RowData.begin() + first, m_RowData.begin() + last);
}

// Fewer than two rows gives false. Otherwise this does the same as DeleteNonFixedRows.
bool CGridCtrl::DeleteRowsBelowFixed()
{
    if (m_nRows < 2)
        return false;
    return DeleteNonFixedRows();
}

bool CGridCtrl::DeleteAllItems()
{
    if (windowCreated_)
        setFocus();
    ClearSelection();
    // Every cell ends, and the selection with them (below): nothing is left to empty first.
    EraseRows(0, int(m_RowData.size()));
    m_arRowHeights.Clear();
    m_arColWidths.Clear();
    m_SelectedCellMap.clear();
    m_idCurrentCell = GridCellID{};
    m_nRows = m_nCols = m_nFixedRows = m_nFixedCols = 0;
    Relayout();
    return true;
}

// An index outside the heights array gives -1, not 0.
int CGridCtrl::GetRowHeight(int row) const
{
    return row >= 0 && row < m_arRowHeights.Count() ? m_arRowHeights.At(row) : -1;
}

int CGridCtrl::GetColumnWidth(int col) const
{
    return col >= 0 && col < m_arColWidths.Count() ? m_arColWidths.At(col) : -1;
}

// A height of zero is accepted, and only negative heights or unknown rows are refused.
bool CGridCtrl::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= m_arRowHeights.Count() || height < 0)
        return false;
    m_arRowHeights.Set(row, height);
    Relayout();
    return true;
}

bool CGridCtrl::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= m_arColWidths.Count() || width < 0)
        return false;
    m_arColWidths.Set(col, width);
    Relayout();
    return true;
}

// Scans from left to right, fixed columns included, and returns the first cell whose text matches.
CGridCellItem *CGridCtrl::FindCellInRow(int row, const QString &text) const
{
    if (row < 0 || row >= m_nRows)
        return nullptr;
    for (int col = 0; col < m_nCols; ++col) {
        if (GetItemText(row, col) == text)
            return GetCell(row, col);
    }
    return nullptr;
}

// Headings are matched in row 0 only, and the first match wins. A row outside the grid yields an
// empty string through GetItemText.
QString CGridCtrl::GetTextByHeader(const QString &header, int row) const
{
    for (int col = 0; col < m_nCols; ++col) {
        if (GetItemText(0, col) == header)
            return GetItemText(row, col);
    }
    return QString();
}

// The value is formatted for the column. The result is true even when the text was already equal,
// since SetItemText's result is ignored; false means no heading matched or the row is outside the
// grid.
bool CGridCtrl::SetTextByHeader(const QString &header, int row, const QString &value)
{
    for (int col = 0; col < m_nCols; ++col) {
        if (GetItemText(0, col) != header)
            continue;
        if (!IsValid(row, col))
            return false;
        SetItemText(row, col, FormatCellText(col, value));
        return true;
    }
    return false;
}

// Refuses when there is no focused cell, when the focus is on row 0, or when ROnly is set and the
// focused cell's Param is not negative. The value is written unformatted, and an unchanged value
// gives false.
bool CGridCtrl::SetFocusRowValueByHeader(const QString &header, const QString &value)
{
    const GridCellID focus = m_idCurrentCell;
    const CGridCellItem *focusCell = GetCell(focus.row, focus.col);
    if (!focusCell || focus.row == 0)
        return false;
    if (focusCell->Param >= 0 && ROnly)
        return false;
    for (int col = 0; col < m_nCols; ++col) {
        if (GetItemText(0, col) != header)
            continue;
        if (GetItemText(focus.row, col) == value)
            return false;
        return SetItemText(focus.row, col, value);
    }
    return false;
}

void CGridCtrl::ClearSelection()
{
    SetSelectedRange(-1, -1, -1, -1);
}

// Clears the old selection, restores the marks in m_PrevSelectedCellMap unless SingleRowSelection
// is set, and then selects the range. Negative minimums start at 0 and maximums stop at the grid's
// size. For example, rows 2 to 4 in a 3-row grid select only row 2.
void CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool redrawNow)
{
    if (!EnableSelection)
        return;
    // Outside painting a cell is repainted by invalidating it, so redrawing now and
    // later come to the same.
    Q_UNUSED(redrawNow);
    const GridCellRange range{minRow, minCol, maxRow, maxCol};
    // The map is taken away whole, so Selected bits are cleared directly. SetItemState below
    // rebuilds the map entry by entry, because each of these cells now reads as unselected.
    const QHash<quint64, GridCellID> previous = std::exchange(m_SelectedCellMap, {});
    for (const GridCellID &id : previous) {
        if (CGridCellItem *cell = GetCell(id.row, id.col)) {
            cell->State &= ~GridCellState::Selected;
            if (!range.InRange(id.row, id.col))
                RedrawCell(id.row, id.col);
        }
    }
    if (!SingleRowSelection) {
        for (const GridCellID &id : std::as_const(m_PrevSelectedCellMap)) {
            if (GetCell(id.row, id.col)) {
                SetItemState(id.row, id.col, GetItemState(id.row, id.col) | GridCellState::Selected);
                RedrawCell(id.row, id.col);
            }
        }
    }
    // An invalid range, such as the all -1 one from ClearSelection, stops here, after the earlier
    // marks have been restored.
    if (!range.IsValid())
        return;
    for (int row = qMax(0, minRow); row <= maxRow && row < m_nRows; ++row) {
        for (int col = qMax(0, minCol); col <= maxCol && col < m_nCols; ++col) {
            const quint32 state = GetItemState(row, col);
            // Skips cells that the restore step above has already selected.
            if (state & GridCellState::Selected)
                continue;
            SetItemState(row, col, state | GridCellState::Selected);
            // Only cells that were not selected before are redrawn, because those already marked
            // look the same.
            if (!previous.contains(CellKey(row, col)))
                RedrawCell(row, col);
        }
    }
}
