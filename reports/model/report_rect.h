#pragma once

#include <QtGlobal>

class CArchive;

// A rectangle of report units (0.01 mm, y upward) as reports archive it: left,
// top, right and bottom as four int32.
struct ReportRect {
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;

    bool operator==(const ReportRect &) const = default;
    void Serialize(CArchive &ar);
};
