#include "runtime/panel_geometry.h"

#include "runtime/design_slots.h"
#include "core/designed_rect.h"

#include <QWidget>

#include <cmath>

namespace {

// Widgets cannot be larger than this; designs that claim more are cut here instead
// of overflowing.
constexpr double kLimit = QWIDGETSIZE_MAX;

// Cut toward zero, as a conversion to int does, within what a widget can take.
int Trunc(double value)
{
    if (std::isnan(value))
        return 0;
    return int(std::trunc(qBound(-kLimit, value, kLimit)));
}

} // namespace

PanelScale FormScale(QSize design, QSize client, QSize *scrollSize)
{
    const int W = design.width();
    const int H = design.height();
    const int CW = client.width();
    const int CH = client.height();
    // The stored height counts the caption bar; taken off in 64 bits, since a
    // stored design may claim any height.
    const qint64 H25 = qint64(H) - 25;
    PanelScale scale;
    scale.scaled = true;
    int sizeW = W;
    int sizeH = ClampToWidgetRange(H25);
    // Only a design with a size to stretch is stretched: a width of 0 or a height of
    // 25 or less would divide by nothing or turn the design upside down.
    if (CW > W && W > 0) {
        scale.sx = float(CW) / float(W);
        sizeW = CW;
    }
    if (CH > H25 && H25 > 0) {
        scale.sy = float(CH) / float(H25);
        sizeH = CH;
    }
    const float scaledW = float(W) * scale.sx;
    const float scaledH = float(H) * scale.sy;
    scale.dx = float(CW) >= scaledW ? Trunc((float(CW) - scaledW) * 0.5f) : 0;
    scale.dy = float(CH) >= scaledH ? Trunc((float(CH) - scaledH) * 0.5f) : 0;
    if (scrollSize)
        *scrollSize = QSize(qMax(0, sizeW), qMax(0, sizeH));
    return scale;
}

QRect ControlRect(const CDlgFile &record, const PanelScale &scale)
{
    if (!scale.scaled)
        return DesignedRect(record);
    const qint64 left = DesignI(record, 0);
    const qint64 top = DesignI(record, 1);
    const qint64 width = DesignI(record, 2);
    const qint64 height = DesignI(record, 3);
    // Single-precision products, cut toward zero, as the design was laid out.
    const int l = Trunc(scale.sx * float(scale.dx + left));
    const int t = Trunc(scale.sy * float(scale.dy + top));
    const int r = ClampToWidgetRange(qint64(l) + Trunc(scale.sx * float(width)));
    const int b = ClampToWidgetRange(qint64(t) + Trunc(scale.sy * float(height)));
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

QRect DropDownRect(const QRect &rect)
{
    return QRect(rect.left(), rect.top(), rect.width(), ClampToWidgetRange(qint64(rect.height()) * 4));
}
