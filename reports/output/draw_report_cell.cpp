/*
 * Draws report cells through a HiMetricPainter. DrawReportCell fills the background, strokes the
 * flagged borders, restores the painter and then calls DrawCellContent. DrawCellContent sets a
 * transparent background, the text colour and the cell's font once, then sends the cell to the
 * picture, barcode or text path by its kind. Both functions save and restore the QPainter around
 * their changes, so callers get it back unchanged. A barcode the symbology refuses comes back
 * through DrawCellContent as a text copy of the cell.
 */
#include "reports/output/draw_report_cell.h"

#include "core/base64.h"
#include "core/fit_rect.h"
#include "data/debug_message_sink.h"
#include "data/picture.h"
#include "platform/color_ref.h"
#include "platform/font_faces.h"
#include "reports/model/report_cell.h"
#include "reports/output/barcode.h"
#include "reports/output/himetric_painter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// The cell's face, height and weight; the height (report units, negative for
// the character height) becomes device pixels at the painter's scale.
QFont cellFont(const CReportCell &cell, const HiMetricPainter &painter, bool wholeFont)
{
    const LOGFONTW &log = cell.Font.LogFont;
    platform::LogicalFontRequest request;
    request.face = cell.Font.FaceName();
    // MapHeight keeps the sign, so a negative character height stays negative in pixels: -400
    // units at 3 px/mm (scale 0.03) becomes -12.
    const double height = painter.MapHeight(log.lfHeight);
    // An lfHeight of 0 takes the fixed height -328 instead, mapped the same way; any other height
    // is rounded to the nearest pixel.
    request.height = log.lfHeight == 0 ? qRound(painter.MapHeight(-328)) : int(std::lround(height));
    // A height too small to round to a pixel becomes one pixel with its sign, so the request never
    // carries 0.
    if (request.height == 0)
        request.height = log.lfHeight < 0 ? -1 : 1;
    request.weight = log.lfWeight;
    if (wholeFont) {
        request.italic = log.lfItalic != 0;
        request.underline = log.lfUnderline != 0;
        request.strikeOut = log.lfStrikeOut != 0;
    }
    return platform::fontForLogicalFont(request);
}

void drawText(const CReportCell &cell, HiMetricPainter &painter, const QRectF &textRect)
{
    if (cell.HAlign < 0 || cell.HAlign > 2 || cell.VAlign < 0 || cell.VAlign > 2)
        return;
    QPainter &p = painter.Painter();
    const QFontMetricsF metrics(p.font(), p.device());
    // The width is measured with the device's metrics, in device pixels like textRect; text wider
    // than the rectangle wraps and ignores the cell's alignment.
    if (metrics.horizontalAdvance(cell.ValueText) > textRect.width()) {
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, cell.ValueText);
        return;
    }
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    p.drawText(textRect, int(horizontal[cell.HAlign] | vertical[cell.VAlign] | Qt::TextSingleLine), cell.ValueText);
}

} // namespace

void DrawReportCell(HiMetricPainter &painter, const CReportCell &cell)
{
    QPainter &p = painter.Painter();
    p.save();
    const QRectF rect = painter.Map(cell.Rect);
    if (quint32(cell.BackColor) != 0xFFFFFF)
        p.fillRect(rect, platform::colorFromColorRef(quint32(cell.BackColor)));
    QPen pen(platform::colorFromColorRef(quint32(cell.BorderColor)));
    pen.setWidth(0); // one device pixel, whatever the scale
    p.setPen(pen);
    const ReportRect &r = cell.Rect;
    if (cell.RightBorder)
        p.drawLine(painter.Map(r.right, r.bottom), painter.Map(r.right, r.top));
    if (cell.TopBorder)
        p.drawLine(painter.Map(r.right, r.top), painter.Map(r.left, r.top));
    if (cell.LeftBorder)
        p.drawLine(painter.Map(r.left, r.top), painter.Map(r.left, r.bottom));
    if (cell.BottomBorder)
        p.drawLine(painter.Map(r.left, r.bottom), painter.Map(r.right, r.bottom));
    // Restored before the content so the border pen does not carry into it; DrawCellContent sets
    // its own pen.
    p.restore();
    DrawCellContent(cell, painter);
}

void DrawCellContent(const CReportCell &cell, HiMetricPainter &painter, bool wholeFont)
{
    QPainter &p = painter.Painter();
    p.save();
    p.setBackgroundMode(Qt::TransparentMode);
    p.setPen(platform::colorFromColorRef(cell.Font.TextColor));
    p.setFont(cellFont(cell, painter, wholeFont));
    if (cell.CellKind == ReportCellKind::Image) {
        DrawCellPicture(cell, painter);
    } else if (cell.CellKind == ReportCellKind::Barcode) {
        DrawCellBarcode(cell, painter);
    } else {
        // The text keeps 0.01 mm off every edge.
        const ReportRect &r = cell.Rect;
        // dx and dy step one unit inward whichever way the corners run: left 0, right 1000, top 0,
        // bottom -500 gives 1 to 999 across and -1 to -499 down.
        const int dx = r.right >= r.left ? 1 : -1, dy = r.top >= r.bottom ? 1 : -1;
        drawText(cell, painter, painter.Map(ReportRect{r.left + dx, r.top - dy, r.right - dx, r.bottom + dy}));
    }
    p.restore();
}

void DrawCellPicture(const CReportCell &cell, HiMetricPainter &painter)
{
    if (cell.ValueText.isEmpty())
        return;
    CPicture picture;
    if (!picture.LoadPictureData(Base64ToBytes(cell.ValueText)) || !picture.HasPicture())
        return;
    const QSize size = picture.Image().size();
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // The largest rectangle of the picture's proportions in the cell's whole
    // millimetres, centred in the cell and drawn 0.3 mm wider and taller, to
    // the right and downward.
    const ReportRect &cellRect = cell.Rect;
    // Integer division truncates to whole millimetres, and y is negated because report y runs
    // upward: a cell 0, 0, 4000, -2000 gives the 40 x 20 mm rectangle 0, 0, 40, 20.
    const int left = cellRect.left / 100;
    const int top = cellRect.top / -100;
    const QRect millimetres(left, top, cellRect.right / 100 - left, cellRect.bottom / -100 - top);
    const QRect fitted = FitRect(millimetres, true, size.width(), size.height());
    const qint64 width = qint64(fitted.width()) * 100;
    const qint64 height = qint64(fitted.height()) * 100;
    // For a 20 mm square fitted in that cell: x = (4000 - 2000) / 2 = 1000 and y = (-2000 + 2000)
    // / 2 = 0, so the target runs to 3030 and -2030.
    const qint64 x = cellRect.left + ((qint64(cellRect.right) - cellRect.left) - width) / 2;
    const qint64 y = cellRect.top + ((qint64(cellRect.bottom) - cellRect.top) + height) / 2;
    const QRectF target = painter.Map(ReportRect{qint32(x), qint32(y), qint32(x + width + 30), qint32(y - height - 30)});
    QPainter &p = painter.Painter();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, picture.Image());
}

void DrawCellBarcode(const CReportCell &cell, HiMetricPainter &painter)
{
    CBarcode barcode(cell.Format);
    if (!barcode.Encode(cell.ValueText)) {
        SendDebugMessage(QStringLiteral("条码无法生成(%1):%2").arg(cell.ValueText, barcode.Error()));
        // A copy of the cell with kind Text takes DrawCellContent's text path with wholeFont
        // false, so the fallback keeps only face, height and weight.
        CReportCell text;
        text = cell;
        text.CellKind = ReportCellKind::Text;
        CopyFontAndColor(cell.Font, text.Font);
        DrawCellContent(text, painter);
        return;
    }
    // ScaleX is pixels per 0.01 mm, so times 100 gives pixels per mm: 3 px/mm arrives as 0.03 and
    // goes back to 3.
    barcode.Draw(painter.Painter(), painter.Map(cell.Rect), painter.ScaleX() * 100);
}
