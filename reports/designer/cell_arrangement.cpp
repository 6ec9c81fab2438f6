/*
 * Moves and resizes report cells in place by editing the four edges of their rectangles. The
 * commands align cells to a reference's edge, size them to its width or height, spread them evenly
 * along an axis, or chain them end to start. Each command skips null entries and takes the cells
 * in list order, and that order decides where cells go when spreading or chaining. Both spread
 * directions go through one helper, given the edge members and a sign.
 */
#include "reports/designer/cell_arrangement.h"

#include "reports/model/report_cell.h"

#include <algorithm>

namespace {

// Moves the cell without resizing it, because both edges on each axis get the same offset.
void shift(CReportCell &cell, qint32 dx, qint32 dy)
{
    cell.Rect.left += dx;
    cell.Rect.right += dx;
    cell.Rect.top += dy;
    cell.Rect.bottom += dy;
}

} // namespace

void AlignCells(const QList<CReportCell *> &cells, const CReportCell &reference, CellAlignment alignment)
{
    const ReportRect &to = reference.Rect;
    for (CReportCell *cell : cells) {
        if (!cell)
            continue;
        const ReportRect &r = cell->Rect;
        // If the reference is also in the list, it gets a zero offset and stays where it is.
        switch (alignment) {
        case CellAlignment::Left: shift(*cell, to.left - r.left, 0); break;
        case CellAlignment::Right: shift(*cell, to.right - r.right, 0); break;
        case CellAlignment::Top: shift(*cell, 0, to.top - r.top); break;
        case CellAlignment::Bottom: shift(*cell, 0, to.bottom - r.bottom); break;
        }
    }
}

void SizeCells(const QList<CReportCell *> &cells, const CReportCell &reference, CellSizing sizing)
{
    const qint32 width = reference.Rect.right - reference.Rect.left;
    const qint32 height = reference.Rect.bottom - reference.Rect.top;
    for (CReportCell *cell : cells) {
        if (!cell)
            continue;
        // Width only rewrites the right edge, Height only the bottom, and Both rewrites both. The
        // reference's height is negative, so the new bottom stays below the top.
        if (sizing != CellSizing::Height)
            cell->Rect.right = cell->Rect.left + width;
        if (sizing != CellSizing::Width)
            cell->Rect.bottom = cell->Rect.top + height;
    }
}

namespace {

// Spreads along one axis: `start` and `end` are the cell's first and last edge
// in the direction of travel, `sign` 1 rightward, -1 downward (y grows upward),
// so that both directions are the same walk over signed coordinates.
void spreadCells(const QList<CReportCell *> &cells, qint32 ReportRect::*start, qint32 ReportRect::*end, int sign)
{
    QList<CReportCell *> spread;
    std::copy_if(cells.begin(), cells.end(), std::back_inserter(spread), [](const CReportCell *c) { return c; });
    // The gap divides by the count less one.
    if (spread.size() < 2)
        return;
    qint64 first = 100000, last = 0, lengths = 0;
    for (const CReportCell *cell : spread) {
        first = std::min<qint64>(first, qint64(sign) * (cell->Rect.*start));
        last = std::max<qint64>(last, qint64(sign) * (cell->Rect.*end));
        lengths += qint64(sign) * (qint64(cell->Rect.*end) - cell->Rect.*start);
    }
    // Example, horizontal: cells [0,100], [150,200] and [400,500] give first 0, last 500, lengths
    // 250 and gap (500-250-0)/2 = 125. The walk below then puts them at 0, 225 and 400.
    const qint64 gap = (last - lengths - first) / (spread.size() - 1);
    qint64 at = first;
    for (CReportCell *cell : spread) {
        const qint64 length = qint64(sign) * (qint64(cell->Rect.*end) - cell->Rect.*start);
        // at is a signed coordinate, and multiplying it back by sign gives the real edge.
        // Vertically, the cell's top therefore lands at -at.
        const qint32 delta = qint32(qint64(sign) * at - cell->Rect.*start);
        cell->Rect.*start += delta;
        cell->Rect.*end += delta;
        at += length + gap;
    }
}

} // namespace

void SpreadCellsHorizontally(const QList<CReportCell *> &cells)
{
    spreadCells(cells, &ReportRect::left, &ReportRect::right, 1);
}

void SpreadCellsVertically(const QList<CReportCell *> &cells)
{
    spreadCells(cells, &ReportRect::top, &ReportRect::bottom, -1);
}

void ChainCells(const QList<CReportCell *> &cells)
{
    const CReportCell *previous = nullptr;
    for (CReportCell *cell : cells) {
        if (!cell)
            continue;
        // Each offset is taken from the previous cell after that cell has moved, so the chain
        // builds up from the first cell, which never moves.
        if (previous)
            shift(*cell, previous->Rect.right - cell->Rect.left, previous->Rect.top - cell->Rect.top);
        previous = cell;
    }
}
