// Report designs come from the database: whatever the bytes, a design is read
// (and writes back to the same design) or refused; one that is read is drawn on
// the designer's canvas, filled on a database of its own as the report fill
// fills it, and its filled pages read back and drawn as the preview draws them.
#include "core/dlg_file.h"
#include "core/get_data.h"
#include "core/object_encoding.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "reports/designer/report_design_drawing.h"
#include "reports/fill/report_contents.h"
#include "reports/fill/report_fill.h"
#include "reports/model/report_design.h"
#include "reports/model/report_page.h"
#include "reports/output/draw_report_cell.h"
#include "reports/output/himetric_painter.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_system_database.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kNode = 1;

void drawDesign(const CReportPage &page)
{
    QImage canvas(300, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    HiMetricPainter paper(painter, 0.5, 0.5, QPointF(10, 10));
    DrawDesignSheet(paper, page);
    for (qsizetype b = 0; b < page.BandCount() && b < 16; ++b) {
        const CReportBand &band = *page.Band(b);
        DrawDesignBand(paper, band, band.CellCount() > 0 ? band.Cell(0) : nullptr);
        for (qsizetype c = 0; c < band.CellCount() && c < 64; ++c) {
            DrawDesignCell(paper, *band.Cell(c), band.Rect, c == 0);
            DesignCellText(*band.Cell(c));
        }
    }
}

void fillAndDraw(FuzzSystemDatabase &database, const QByteArray &design)
{
    if (!database.storeNodeDesign(kNode, 4, design))
        return;
    CSendData request;
    request.Command = RequestCommand::FillReport;
    request.Number1 = kNode;
    request.Text10 = QStringLiteral("select 1 as A, 'x' as B union all select 2, '二'");
    CGetData reply;
    if (!FillReportRequest(database.service(), request, reply)) {
        FUZZ_REQUIRE(!reply.Message.isEmpty());
        return;
    }
    ReportContents contents;
    FUZZ_REQUIRE(ReadReportContents(reply.ResultXml, &contents));
    QImage sheet(300, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&sheet);
    HiMetricPainter paper(painter, 0.5, 0.5);
    for (qsizetype p = 0; p < contents.Pages->BandCount() && p < 4; ++p) {
        const CReportBand &page = *contents.Pages->Band(p);
        for (qsizetype c = 0; c < page.CellCount() && c < 64; ++c)
            DrawReportCell(paper, *page.Cell(c));
    }
}

} // namespace

FUZZ_IGNORE_FONTCONFIG_LEAKS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApplication<QApplication>();
    static FuzzSystemDatabase database(QStringLiteral("report"), false);
    if (size > (1 << 16))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::unique_ptr<CDlgFile> root = ObjectCast<CDlgFile>(BytesToObject(bytes));
    if (!root)
        return 0;
    const std::unique_ptr<CReportPage> page = ReportPageFromDesign(*root);
    if (!page)
        return 0;
    // A design read writes back to a design that reads as the same page.
    const std::unique_ptr<CDlgFile> again = ReportPageToDesign(*page);
    const std::unique_ptr<CReportPage> reread = ReportPageFromDesign(*again);
    FUZZ_REQUIRE(reread && ObjectToBytes(ReportPageToDesign(*reread).get()) == ObjectToBytes(again.get()));
    drawDesign(*page);
    fillAndDraw(database, bytes);
    return 0;
}
