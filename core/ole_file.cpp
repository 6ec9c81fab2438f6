/*
 * Archives COleFile's two texts, First then Second, under schema 1.
 */
#include "core/ole_file.h"

#include "core/archive.h"

VESK_IMPLEMENT_SERIAL(COleFile, CObject, 1)

void COleFile::Serialize(CArchive &ar)
{
    ar.Field(First);
    ar.Field(Second);
}
