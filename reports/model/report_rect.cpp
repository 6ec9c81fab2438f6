/*
 * Archives the rectangle as four int32 values: left, top, right, bottom.
 */
#include "reports/model/report_rect.h"

#include "core/archive.h"

void ReportRect::Serialize(CArchive &ar)
{
    ar.Field(left);
    ar.Field(top);
    ar.Field(right);
    ar.Field(bottom);
}
