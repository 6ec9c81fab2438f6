/*
 * Builds a record's widget rectangle by adding position and offset in 64 bits, then clamping each
 * coordinate and extent to ±QWIDGETSIZE_MAX.
 */
#include "core/designed_rect.h"

#include "core/dlg_file.h"

#include <QWidget>

int ClampToWidgetRange(qint64 value)
{
    return int(qBound(-qint64(QWIDGETSIZE_MAX), value, qint64(QWIDGETSIZE_MAX)));
}

QRect DesignedRect(const CDlgFile &record, QPoint offset)
{
    return QRect(ClampToWidgetRange(qint64(record.Left) + offset.x()),
                 ClampToWidgetRange(qint64(record.Top) + offset.y()), ClampToWidgetRange(record.Width),
                 ClampToWidgetRange(record.Height));
}
