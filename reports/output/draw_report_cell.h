#pragma once

class CReportCell;
class HiMetricPainter;

// Draws one filled cell, as the screen, the printer and images show it: the
// background (none for white, 0xFFFFFF), the borders whose flags are set (one
// device pixel wide), then the content over them. The painter's pen, brush and
// font are left as they were.
void DrawReportCell(HiMetricPainter &painter, const CReportCell &cell);

// The content step: a picture for kind 13, a barcode for kind 17, the value
// text for every other kind. A text wider than the cell wraps from the top
// left; one that fits stands on one line with the cell's alignment; an
// alignment outside 0 to 2 draws no text. Paper takes the face, height and
// weight of the cell's font; with `wholeFont` (the designer's canvas) its
// italic, underline and strike-out count as well.
void DrawCellContent(const CReportCell &cell, HiMetricPainter &painter, bool wholeFont = false);

// The value text as Base64 of an image file, fitted with its proportions into
// the cell's whole millimetres, centred, and drawn 0.3 mm wider and taller to
// the right and downward (a square in a 40 x 20 mm cell is 20.3 mm square);
// nothing for an empty, undecodable or empty-sized image.
void DrawCellPicture(const CReportCell &cell, HiMetricPainter &painter);

// The value text as a barcode of the symbology the cell's format names; a
// text the symbology refuses is drawn as plain text.
void DrawCellBarcode(const CReportCell &cell, HiMetricPainter &painter);
