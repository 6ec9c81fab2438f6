#pragma once

#include "core/log_font.h"
#include "core/object.h"
#include "reports/model/report_rect.h"

#include <QString>

// What a report cell shows; the fill evaluates each kind its own way.
namespace ReportCellKind {
enum : qint32 {
    Text = 0,
    Field = 1,         // field value by name
    FieldName = 2,     // field name by column index
    FieldByIndex = 3,  // field value by column index
    RowColumn = 4,     // field value at a row and column
    Line = 5,
    Date = 6,
    DateTime = 7,
    Time = 8,
    PageNumber = 9,
    PageCount = 10,
    GrandTotal = 11,
    GrandAverage = 12,
    Image = 13,
    Query = 14,
    PageTotal = 15,
    PageAverage = 16,
    Barcode = 17,
    RecordNumber = 18,
};
}

// The symbology of a barcode cell, kept in its format.
namespace ReportBarcodeKind {
enum : qint32 {
    Ean13 = 0,
    Code128 = 1,
};
}

// The designer's name of a cell kind ("文本", "字段" ...); empty for kinds it
// does not offer.
QString ReportCellKindLabel(qint32 kind);

// One box of a report: in a design relative to its band's top left corner, in a
// filled page where it stands on the sheet (0.01 mm, y upward). Archived field
// by field in declaration order, the run-time flag excepted.
class CReportCell : public CObject {
    VESK_DECLARE_SERIAL(CReportCell)
public:
    // Borders on all sides, centred, white on black borders, 2 decimals, no
    // reference row or column, a "宋体" font of height -328 and weight 400.
    CReportCell();
    CReportCell(const CReportCell &) = delete;
    // Copies every field but the font and the run-time flag.
    CReportCell &operator=(const CReportCell &other);

    void Serialize(CArchive &ar) override;

    QString CellText; // also the name the display rule calls the value by ("?" + text)
    // Design: relative to the band; filled page: on the sheet. Between filling
    // and writing the Contents document it holds x, y, width and height.
    ReportRect Rect;
    qint32 BackColor = 0xFFFFFF;
    qint32 BorderColor = 0;
    qint32 CellKind = ReportCellKind::Text;
    QString CellSource; // the data set the cell reads
    QString FieldName;
    qint32 RefRow = -1;
    qint32 RefColumn = -1;
    // Dates: 0 date, 1 date and time, 2 time; byte columns: 2 picture; totals:
    // 1 Chinese money amount, 2 Chinese capital digits; barcodes: the symbology.
    qint32 Format = 0;
    qint32 Decimals = 2;
    qint32 HAlign = 1; // 0 left, 1 centre, 2 right
    qint32 VAlign = 1; // 0 top, 1 centre, 2 bottom
    qint32 LeftBorder = 1;
    qint32 TopBorder = 1;
    qint32 RightBorder = 1;
    qint32 BottomBorder = 1;
    QString ValueText; // design: an image cell's picture; filled: the evaluated text
    QString DisplayRule;
    QString Query;
    CLogFont Font;
    qint32 RuntimeFlag = 0; // the designer's selection mark
};
