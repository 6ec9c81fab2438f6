/*
 * Gives band kinds their designer labels and archives a band: its fields in a fixed order, then
 * its cells. Reading refuses a cell list that has an empty slot.
 */
#include "reports/model/report_band.h"

#include "core/archive.h"

VESK_IMPLEMENT_SERIAL(CReportBand, CObject, 0)

QString ReportBandKindLabel(qint32 kind)
{
    switch (kind) {
    case ReportBandKind::PageHeader: return QStringLiteral("页头");
    case ReportBandKind::ReportHeader: return QStringLiteral("表头");
    case ReportBandKind::GroupHeader: return QStringLiteral("明细头");
    case ReportBandKind::Detail: return QStringLiteral("明细");
    case ReportBandKind::GroupFooter: return QStringLiteral("明细尾");
    case ReportBandKind::ReportFooter: return QStringLiteral("表尾");
    case ReportBandKind::PageFooter: return QStringLiteral("页尾");
    default: break;
    }
    // Kinds 7 to 9 and every negative kind reach this point and get no label.
    if (kind <= 9)
        return QString();
    // Above 9, the tens give the group and the last digit the role. For example, 23 is group 2
    // with role 3, the detail label followed by 2, while 17 or 20 give an empty label.
    const qint32 group = kind / 10;
    switch (kind % 10) {
    case ReportBandKind::GroupHeader: return QStringLiteral("明细头%1").arg(group);
    case ReportBandKind::Detail: return QStringLiteral("明细%1").arg(group);
    case ReportBandKind::GroupFooter: return QStringLiteral("明细尾%1").arg(group);
    default: return QString();
    }
}

void CReportBand::Serialize(CArchive &ar)
{
    // Storing and loading share this order, so reordering these fields breaks archives that are
    // already stored.
    ar.Field(BandKind);
    ar.Field(BandHeight);
    Rect.Serialize(ar);
    ar.Field(BandSource);
    ar.Field(KeySwitch);
    ar.Field(DetailSwitch);
    ar.Field(BandOption);
    ar.Field(PageNumber);
    if (ar.IsStoring()) {
        ar.WriteObArray(Cells);
        return;
    }
    ar.ReadObArray(Cells, &CReportCell::classCReportCell);
    // Every reader walks the cells as records: a hole is a damaged page.
    for (const auto &cell : Cells) {
        if (!cell)
            throw CArchiveException(CArchiveException::badIndex);
    }
}
