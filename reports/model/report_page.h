#pragma once

#include "core/ob_array.h"
#include "core/object.h"
#include "reports/model/report_band.h"

#include <QString>

#include <memory>

// How a report walks its data.
namespace ReportTypeCode {
enum : qint32 {
    List = 0,            // one list of the data sets
    PerMasterRecord = 1, // the report header and the groups once per master record
};
}

// A report: as a design its paper, margins, data sources and bands in order;
// as a filled report the holder of its pages (one band each). Only the bands
// are archived: the other fields travel in the design record and, filled, in
// the Contents document.
class CReportPage : public CObject {
    VESK_DECLARE_SERIAL(CReportPage)
public:
    CReportPage() = default;

    void Serialize(CArchive &ar) override;

    qsizetype BandCount() const { return Bands.GetSize(); }
    CReportBand *Band(qsizetype index) const { return static_cast<CReportBand *>(Bands.GetAt(index)); }
    void AddBand(std::unique_ptr<CReportBand> band) { Bands.Add(std::move(band)); }

    qint32 ReportType = ReportTypeCode::List;
    qint32 PageWidth = 210;  // mm
    qint32 PageHeight = 290; // mm
    qint32 LeftMargin = 20;
    qint32 RightMargin = 20;
    qint32 TopMargin = 20;
    qint32 BottomMargin = 20;
    QString MasterSource;  // the panel control whose record is the master data set
    QString DetailSources; // the named detail data sets, ";"-separated
    // Only CReportBand records (read back refuses anything else).
    CObArray Bands;
};
