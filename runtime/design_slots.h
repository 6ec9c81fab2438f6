#pragma once

#include "core/dlg_file.h"

#include <memory>

// The slots of a design record as the engine names them, counted from 0 in
// archive order: I0 to I17 (I0 left, I1 top, I2 width, I3 height), S0 to S34 (S0
// the name, S1 the caption) and E0 to E5.
inline qint32 DesignI(const CDlgFile &record, int n)
{
    return const_cast<CDlgFile &>(record).Integer(n + 1);
}
inline const QString &DesignS(const CDlgFile &record, int n)
{
    return const_cast<CDlgFile &>(record).String(n + 1);
}
inline qint32 DesignE(const CDlgFile &record, int n)
{
    return const_cast<CDlgFile &>(record).Trailing(n + 1);
}

// A copy of the record with its children, equal to it byte for byte when stored;
// null when the record cannot be stored.
std::unique_ptr<CDlgFile> CopyDesignRecord(const CDlgFile &record);
