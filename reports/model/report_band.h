#pragma once

#include "core/ob_array.h"
#include "core/object.h"
#include "reports/model/report_cell.h"
#include "reports/model/report_rect.h"

#include <QString>

#include <memory>

// The role of a band. Kinds above 9 are bands of numbered detail groups: the
// decimal text is the group number followed by the role digit (12, 13, 14
// header, detail and footer of group 1). 7, 8 and 9 are not used.
namespace ReportBandKind {
enum : qint32 {
    PageHeader = 0,   // top of every page
    ReportHeader = 1, // once at the start; in a type 1 report once per master record
    GroupHeader = 2,  // header of detail group 0
    Detail = 3,       // once per record of detail group 0
    GroupFooter = 4,  // footer of detail group 0
    ReportFooter = 5, // once at the end
    PageFooter = 6,   // bottom of every page
};
}

// The designer's name of a band kind ("页头", "明细头2" ...); empty for 7 to 9
// and negative kinds.
QString ReportBandKindLabel(qint32 kind);

// A horizontal section of a report design, or, filled, one printed page; it
// owns its cells in order.
class CReportBand : public CObject {
    VESK_DECLARE_SERIAL(CReportBand)
public:
    CReportBand() = default;

    void Serialize(CArchive &ar) override;

    qsizetype CellCount() const { return Cells.GetSize(); }
    CReportCell *Cell(qsizetype index) const { return static_cast<CReportCell *>(Cells.GetAt(index)); }
    void AddCell(std::unique_ptr<CReportCell> cell) { Cells.Add(std::move(cell)); }

    qint32 BandKind = ReportBandKind::PageHeader;
    qint32 BandHeight = 16; // mm
    ReportRect Rect;        // on the design canvas; filling does not read it
    QString BandSource;     // the data set the band reads
    // A detail band on the master source: not 0 reads the master record by its
    // key, 0 the request's master query.
    qint32 KeySwitch = 0;
    QString DetailSwitch; // named detail data sets the band uses, ";"-separated
    qint32 BandOption = 0;
    qint32 PageNumber = -1; // -1 in a design; a filled page's number from 1
    // Only CReportCell records (read back refuses anything else).
    CObArray Cells;
};
