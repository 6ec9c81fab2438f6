/*
 * Archives a report as its band list alone. Reading throws badIndex if that list holds a null
 * entry.
 */
#include "reports/model/report_page.h"

#include "core/archive.h"

VESK_IMPLEMENT_SERIAL(CReportPage, CObject, 0)

void CReportPage::Serialize(CArchive &ar)
{
    if (ar.IsStoring()) {
        ar.WriteObArray(Bands);
        return;
    }
    ar.ReadObArray(Bands, &CReportBand::classCReportBand);
    for (const auto &band : Bands) {
        if (!band)
            throw CArchiveException(CArchiveException::badIndex);
    }
}
