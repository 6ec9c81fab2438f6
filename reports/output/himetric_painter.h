#pragma once

#include "reports/model/report_rect.h"

#include <QPointF>
#include <QRectF>

class QPainter;

// A painter that takes report units: 0.01 mm, x to the right, y upward, the
// sheet's top left corner at (0, 0), so every point on the sheet has y of 0 or
// less. The screen, the printer and images draw the same pages through it at
// their own scale; text stays upright, since only positions are mapped and
// fonts are sized in device pixels.
class HiMetricPainter {
public:
    // `pixelsPerMm`: device pixels per millimetre of the sheet in each
    // direction; `sheetOrigin`: where the sheet's top left corner lies on the
    // device.
    HiMetricPainter(QPainter &painter, double pixelsPerMmX, double pixelsPerMmY, QPointF sheetOrigin = {});

    QPainter &Painter() const { return painter_; }
    // Device pixels per report unit.
    double ScaleX() const { return scaleX_; }
    double ScaleY() const { return scaleY_; }

    QPointF Map(double x, double y) const { return {origin_.x() + x * scaleX_, origin_.y() - y * scaleY_}; }
    // The device rectangle of a report rectangle, whichever way round its
    // corners are given.
    QRectF Map(const ReportRect &rect) const;
    // A height in report units as device pixels (the sign kept).
    double MapHeight(double height) const { return height * scaleY_; }

private:
    QPainter &painter_;
    double scaleX_;
    double scaleY_;
    QPointF origin_;
};

// The sheet size of a report in mm, with the default sheet for sizes that are
// 0 or less.
struct SheetSize {
    int Width = 210;
    int Height = 290;
};
SheetSize ValidSheetSize(int widthMm, int heightMm);
