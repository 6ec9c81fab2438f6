#include "core/designed_rect.h"

#include "core/dlg_file.h"

#include <QWidget>

namespace {

int Clamp(qint64 value)
{
    return int(qBound(-qint64(QWIDGETSIZE_MAX), value, qint64(QWIDGETSIZE_MAX)));
}

} // namespace

QRect DesignedRect(const CDlgFile &record, QPoint offset)
{
    return QRect(Clamp(qint64(record.Left) + offset.x()), Clamp(qint64(record.Top) + offset.y()), Clamp(record.Width),
                 Clamp(record.Height));
}
