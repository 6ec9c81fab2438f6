// Where the grid's cells lie at the current scroll position. The non-fixed cells
// start after the fixed rows and columns with the top-left non-fixed cell of the
// scroll position; every lookup goes through the running sums of the sizes.
#include "grid/grid_ctrl.h"
#include "grid/grid_scroll_code.h"

#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

// The first entry shown at a scroll position: sizes are added from the first
// non-fixed entry until they reach the position, stopping at the last entry.
int FirstScrolledIn(const ExtentList &sizes, int fixed, int count, int position)
{
    // A position of zero or less, or no non-fixed entry after the fixed ones, gives the first
    // non-fixed entry.
    if (position <= 0 || fixed >= count - 1)
        return fixed;
    // Before(fixed) is where the non-fixed entries begin, so adding the scroll position gives an
    // absolute pixel target. The clamp keeps a position past the total on the last entry.
    const int reached = sizes.LowerBound(sizes.Before(fixed) + position);
    return std::clamp(reached, fixed, count - 1);
}

// The last entry shown from `first` on in `client` pixels that start after
// `fixedSize` ones: the entry that crosses the edge counts, unless `wholly`. Also
// the edge the shown entries reach, capped at the client size.
std::pair<int, int> LastShown(const ExtentList &sizes, int first, int count, int fixedSize, int client, bool wholly)
{
    // With no entry from `first` on, only the fixed part is covered.
    if (first >= count)
        return {count - 1, std::min(fixedSize, client)};
    // The room is 64-bit, so large sizes added to it cannot overflow int.
    const qint64 room = qint64(client) - fixedSize;
    const int reached = sizes.LowerBound(sizes.Before(first) + room);
    // Every remaining entry fits, so the edge is where they really end. With fixed 20, three rows
    // of 25 and a client of 200, the edge is 95.
    if (reached > count)
        return {count - 1, int(std::min<qint64>(fixedSize + sizes.Span(first, count), client))};
    // The last shown entry is at least `first`, so a single entry wider than the client still
    // counts.
    int last = std::max(reached - 1, first);
    if (wholly && fixedSize + sizes.Span(first, last + 1) > client)
        last = std::max(last - 1, 0);
    return {last, client};
}

// The entry that holds `offset` pixels after the start of entry `first`; -1 when
// the offset lies beyond the last entry (or before `first`).
int EntryAt(const ExtentList &sizes, int first, int count, qint64 offset)
{
    if (offset < 0 || first >= count)
        return -1;
    // The result is the entry before the bound found for offset+1. An index outside first..count-1
    // gives -1, so a point past the last row or column gives -1 there.
    const int next = sizes.LowerBound(sizes.Before(first) + offset + 1);
    const int entry = next - 1;
    return entry >= first && entry < count ? entry : -1;
}

} // namespace

int CGridCtrl::GetFixedRowHeight() const
{
    // The height is the sum of the heights before the first non-fixed row. The min keeps a fixed
    // count above the list's size within range.
    return int(m_arRowHeights.Before(std::min(m_nFixedRows, m_arRowHeights.Count())));
}

int CGridCtrl::GetFixedColumnWidth() const
{
    return int(m_arColWidths.Before(std::min(m_nFixedCols, m_arColWidths.Count())));
}

int CGridCtrl::GetScrollPos(Qt::Orientation orientation) const
{
    return orientation == Qt::Vertical ? verticalScrollBar()->value() : horizontalScrollBar()->value();
}

// Worked out again from the scroll bars on every call; nothing is cached.
GridCellID CGridCtrl::GetTopLeftNonFixedCell() const
{
    return GridCellID{FirstScrolledIn(m_arRowHeights, m_nFixedRows, m_nRows, GetScrollPos(Qt::Vertical)),
                      FirstScrolledIn(m_arColWidths, m_nFixedCols, m_nCols, GetScrollPos(Qt::Horizontal))};
}

// Rows and columns are measured separately. `covered` reaches the client's edge unless every
// remaining entry fits inside it.
GridCellRange CGridCtrl::VisibleRange(bool wholly, QRect *covered) const
{
    const QRect client = viewport()->rect();
    const GridCellID topLeft = GetTopLeftNonFixedCell();
    const auto [maxRow, bottom] =
        LastShown(m_arRowHeights, topLeft.row, m_nRows, GetFixedRowHeight(), client.height(), wholly);
    const auto [maxCol, right] =
        LastShown(m_arColWidths, topLeft.col, m_nCols, GetFixedColumnWidth(), client.width(), wholly);
    if (covered)
        *covered = QRect(0, 0, right, bottom);
    return GridCellRange{topLeft.row, topLeft.col, maxRow, maxCol};
}

GridCellRange CGridCtrl::GetVisibleNonFixedCellRange(QRect *covered) const
{
    return VisibleRange(false, covered);
}

GridCellRange CGridCtrl::GetFullyVisibleCellRange() const
{
    return VisibleRange(true, nullptr);
}

bool CGridCtrl::GetCellOrigin(int row, int col, QPoint *origin) const
{
    if (!IsValid(row, col))
        return false;
    const GridCellID topLeft = GetTopLeftNonFixedCell();
    // Fixed cells keep their place whatever the scroll. Non-fixed cells before the top-left one
    // are scrolled out, so there is no origin for them.
    if ((col >= m_nFixedCols && col < topLeft.col) || (row >= m_nFixedRows && row < topLeft.row))
        return false;
    // A non-fixed x is the fixed width plus the widths from the top-left column up to `col`. With
    // fixed width 40, top-left column 5 and widths 60 and 70, column 7 starts at 170.
    const qint64 x = col < m_nFixedCols ? m_arColWidths.Before(col)
                                        : GetFixedColumnWidth() + m_arColWidths.Span(topLeft.col, col);
    const qint64 y = row < m_nFixedRows ? m_arRowHeights.Before(row)
                                        : GetFixedRowHeight() + m_arRowHeights.Span(topLeft.row, row);
    if (origin)
        *origin = QPoint(int(std::min<qint64>(x, INT_MAX / 2)), int(std::min<qint64>(y, INT_MAX / 2)));
    return true;
}

bool CGridCtrl::GetCellRect(int row, int col, QRect *rect) const
{
    QPoint origin;
    if (!GetCellOrigin(row, col, &origin))
        return false;
    if (rect)
        *rect = QRect(origin, QSize(GetColumnWidth(col), GetRowHeight(row)));
    return true;
}

bool CGridCtrl::GetTextRect(int row, int col, QRect *rect) const
{
    QRect cell;
    if (!GetCellRect(row, col, &cell))
        return false;
    const int image = GetItemImage(row, col);
    // Only an image index that lies within m_ImageList moves the left edge, by the image's width
    // plus m_nMargin.
    if (image >= 0 && image < m_ImageList.size())
        cell.setLeft(cell.left() + m_ImageList[image].width() + m_nMargin);
    if (rect)
        *rect = cell;
    return true;
}

bool CGridCtrl::IsCellVisible(int row, int col) const
{
    QPoint origin;
    if (!windowCreated_ || !GetCellOrigin(row, col, &origin))
        return false;
    const QRect client = viewport()->rect();
    // A cell counts as visible when its origin is inside the client, even if only part of it shows
    // at the right or bottom.
    return origin.x() < client.width() && origin.y() < client.height();
}

GridCellID CGridCtrl::CellFromPoint(const QPoint &point, bool includeFixed) const
{
    // A negative point gives a default GridCellID.
    if (point.x() < 0 || point.y() < 0)
        return GridCellID{};
    const GridCellID topLeft = GetTopLeftNonFixedCell();
    const int fixedWidth = GetFixedColumnWidth();
    const int fixedHeight = GetFixedRowHeight();
    int col;
    // Points in the fixed band are looked up among the fixed entries from 0. Other points are
    // measured past the band, from the top-left non-fixed entry.
    if (point.x() < fixedWidth) {
        if (!includeFixed)
            return GridCellID{};
        col = EntryAt(m_arColWidths, 0, m_nFixedCols, point.x());
    } else {
        col = EntryAt(m_arColWidths, topLeft.col, m_nCols, point.x() - fixedWidth);
    }
    int row;
    if (point.y() < fixedHeight) {
        if (!includeFixed)
            return GridCellID{};
        row = EntryAt(m_arRowHeights, 0, m_nFixedRows, point.y());
    } else {
        row = EntryAt(m_arRowHeights, topLeft.row, m_nRows, point.y() - fixedHeight);
    }
    return GridCellID{row, col};
}

bool CGridCtrl::InvalidateCellRect(const GridCellID &cell)
{
    // Only the cell's own rectangle is repainted. False when drawing is off, there is no window
    // yet, or the cell is not visible.
    if (!AllowDraw || !windowCreated_ || !IsCellVisible(cell.row, cell.col))
        return false;
    QRect rect;
    if (!GetCellRect(cell.row, cell.col, &rect))
        return false;
    viewport()->update(rect);
    return true;
}

void CGridCtrl::EnsureVisible(int row, int col)
{
    // ApplyScrollBars comes first so the visible range matches the current scroll ranges.
    ApplyScrollBars();
    const GridCellRange visible = GetVisibleNonFixedCellRange();
    // One line is scrolled for each column or row the cell lies beyond the range taken before
    // scrolling. A visible maxCol of 8 and a col of 11 give three scrolls right.
    for (int i = visible.maxCol; i < col; ++i)
        OnHScroll(SB_LINERIGHT);
    for (int i = col; i < visible.minCol; ++i)
        OnHScroll(SB_LINELEFT);
    for (int i = visible.maxRow; i < row; ++i)
        OnVScroll(SB_LINEDOWN);
    for (int i = row; i < visible.minRow; ++i)
        OnVScroll(SB_LINEUP);
    QRect rect;
    // A cell still crossing the right or bottom edge gets one more line.
    if (GetCellRect(row, col, &rect)) {
        const QRect client = viewport()->rect();
        if (rect.right() > client.width())
            OnHScroll(SB_LINERIGHT);
        if (rect.bottom() > client.height())
            OnVScroll(SB_LINEDOWN);
    }
}
