#pragma once

#include "platform/workbook_reader.h"

#include <QByteArray>
#include <QString>

// The records of a binary .xls workbook, looked at before any library reads it.
// A reader sizes a sheet's cells by the dimensions the sheet declares, and a few
// kilobytes can declare the largest sheet hundreds of times over; the file is
// walked here (the compound file's sectors, then the workbook stream's records)
// and the declared sizes summed against the limits, so that such a file is
// refused with a reason before anything is allocated for it.

namespace platform {

struct XlsDeclaredSize {
    int sheets = 0;        // worksheet entries of the workbook
    qint64 cells = 0;      // rows x columns declared, summed over every sheet
    qint64 strings = 0;    // entries the shared string table declares
};

// Walks the file's bytes; false with the reason (in the program's words) when
// they are no workbook, or when what they declare breaks the limits. The sizes
// found go to *declared when it is given.
bool checkXlsRecords(const QByteArray &file, const SheetLimits &limits, QString *error,
                     XlsDeclaredSize *declared = nullptr);

} // namespace platform
