#pragma once

#include <QList>

class CReportCell;

// The report designer's align, size and spread commands on band-relative cell
// rectangles (0.01 mm, y upward: tops above bottoms, heights negative). They
// work on the cells in the order given, the order the user picked them in.

enum class CellAlignment {
    Left,   // left edges on the reference's
    Right,  // right edges on the reference's
    Top,    // top edges on the reference's
    Bottom, // bottom edges on the reference's
};

enum class CellSizing {
    Width,  // the reference's width
    Height, // the reference's height
    Both,
};

// Each cell shifted so that the edge lines up with the reference's edge.
void AlignCells(const QList<CReportCell *> &cells, const CReportCell &reference, CellAlignment alignment);

// Each cell resized from its left or top edge to the reference's measure.
void SizeCells(const QList<CReportCell *> &cells, const CReportCell &reference, CellSizing sizing);

// Spreads the cells between the smallest left and the largest right edge with
// equal gaps (whole units, cut toward zero), placed one after another in the
// order given. Fewer than two cells stay where they are.
void SpreadCellsHorizontally(const QList<CReportCell *> &cells);
// The same downward, between the highest top and the lowest bottom edge.
void SpreadCellsVertically(const QList<CReportCell *> &cells);

// Each cell after the first moves so that it starts at the right edge of the
// one before it, on the same top line. Fewer than two cells stay.
void ChainCells(const QList<CReportCell *> &cells);
