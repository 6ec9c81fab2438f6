#pragma once

#include <QPoint>
#include <QRect>

class CDlgFile;

// The designed rectangle of a record moved by `offset`, unscaled, cut to what a
// widget can take: a stored design may claim any coordinates, and adding them
// up as ints would overflow.
QRect DesignedRect(const CDlgFile &record, QPoint offset = {});
// A coordinate or extent cut to what a widget can take.
int ClampToWidgetRange(qint64 value);
