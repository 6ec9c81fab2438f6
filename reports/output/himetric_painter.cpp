/*
 * Maps report units to device pixels: the constructor turns pixels per millimetre into pixels per
 * 0.01 mm, and Map flips y about the sheet origin.
 */
#include "reports/output/himetric_painter.h"

HiMetricPainter::HiMetricPainter(QPainter &painter, double pixelsPerMmX, double pixelsPerMmY, QPointF sheetOrigin)
    : painter_(painter)
    , scaleX_(pixelsPerMmX / 100.0)
    , scaleY_(pixelsPerMmY / 100.0)
    , origin_(sheetOrigin)
{
}

QRectF HiMetricPainter::Map(const ReportRect &rect) const
{
    return QRectF(Map(rect.left, rect.top), Map(rect.right, rect.bottom)).normalized();
}

SheetSize ValidSheetSize(int widthMm, int heightMm)
{
    if (widthMm <= 0 || heightMm <= 0)
        return {};
    return {widthMm, heightMm};
}
