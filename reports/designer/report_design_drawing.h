#pragma once

#include <QString>

class CReportBand;
class CReportCell;
class CReportPage;
class HiMetricPainter;
struct ReportRect;

// The report designer's canvas, drawn in report units (0.01 mm, y upward,
// the sheet's top left corner at 0, 0) through the same painter that prints
// and previews filled pages.

// The sheet: a 2 mm dark grey shadow, the white page and, unless all four
// margins are 0, a dotted L-shaped mark at each corner of the margins.
void DrawDesignSheet(HiMetricPainter &painter, const CReportPage &page);

// One band: its label on its top edge at x = 5 mm ("明细->", "明细1->" ...;
// none for kinds without a name), its dotted red outline and its cells.
// `current` is the designer's current cell (null for none).
void DrawDesignBand(HiMetricPainter &painter, const CReportBand &band, const CReportCell *current);

// One cell of a band at its place on the canvas: the background, the borders
// whose flags are set in the border colour and those whose flags are not set
// as light grey guides (a marked cell shows them thick, red for the current
// cell, orange for the others, its unset borders red), then what the cell
// shows in the designer. Borders run only inside the band and are not drawn on
// the band's own edges.
void DrawDesignCell(HiMetricPainter &painter, const CReportCell &cell, const ReportRect &bandRect, bool current);

// What a cell shows on the canvas by its kind: its text, its field name, the
// current date or time, "第1页", "共1页", a query's value; empty for lines,
// pictures and queries without a value yet.
QString DesignCellText(const CReportCell &cell);

// A query cell that has a query and no value yet: the designer runs its query
// once, away from painting, and keeps the first value as the cell's value.
bool QueryCellWantsValue(const CReportCell &cell);
