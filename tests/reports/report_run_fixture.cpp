/*
 * Builds a sample item-list report design and its fill request, and gives fill-running tests their
 * helpers. FillReceiver logs the lParam of each refresh message it gets. fillAndWait starts a fill
 * toward that receiver and returns once one more entry has arrived. reportRows counts rows of the
 * Report table by RunID. TearDown waits for fills still running before the base fixture's
 * teardown.
 */
#include "report_run_fixture.h"

#include "core/registered_messages.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "reports/fill/report_table.h"
#include "support/event_wait.h"

namespace vesk::test {

std::unique_ptr<CReportPage> ItemPagesDesign()
{
    // The page has three bands: a page header with title, page number, page count and an EAN-13
    // barcode; a detail band bound to kItemList; and a footer with a page total of Qty. Each cell
    // starts where the previous one ends, e.g. 8000 + 2500 = 10500.
    auto page = std::make_unique<CReportPage>();
    page->MasterSource = kItemList;
    CReportBand &header = AddBand(*page, ReportBandKind::PageHeader, 30);
    CReportCell &title = AddCell(header, ReportCellKind::Text, 0, 8000);
    title.CellText = QStringLiteral("订单明细表");
    title.Font.SetHeight(-600);
    title.Font.SetWeight(700);
    title.LeftBorder = title.TopBorder = title.RightBorder = title.BottomBorder = 0;
    AddCell(header, ReportCellKind::PageNumber, 8000, 2500).Font.SetHeight(-400);
    AddCell(header, ReportCellKind::PageCount, 10500, 2500).Font.SetHeight(-400);
    CReportCell &barcode = AddCell(header, ReportCellKind::Barcode, 13000, 5000);
    barcode.CellText = kEan13;
    barcode.Format = ReportBarcodeKind::Ean13;
    barcode.LeftBorder = barcode.TopBorder = barcode.RightBorder = barcode.BottomBorder = 0;

    CReportBand &detail = AddBand(*page, ReportBandKind::Detail, 18, kItemList);
    AddCell(detail, ReportCellKind::RecordNumber, 0, 2000, {}, kItemList);
    AddCell(detail, ReportCellKind::Field, 2000, 6000, QStringLiteral("Product"), kItemList).Font.SetHeight(-450);
    AddCell(detail, ReportCellKind::Field, 8000, 4000, QStringLiteral("Qty"), kItemList).Decimals = 0;
    CReportCell &price = AddCell(detail, ReportCellKind::Field, 12000, 5000, QStringLiteral("Price"), kItemList);
    price.HAlign = 2;

    CReportBand &footer = AddBand(*page, ReportBandKind::PageFooter, 12);
    AddCell(footer, ReportCellKind::Text, 0, 8000).CellText = QStringLiteral("本页合计");
    CReportCell &total = AddCell(footer, ReportCellKind::PageTotal, 8000, 4000, QStringLiteral("Qty"));
    total.Decimals = 0;
    total.Font.SetHeight(-450);
    return page;
}

CSendData ItemPagesRequest(int nodeId)
{
    CSendData r;
    r.Command = RequestCommand::FillReport;
    r.Number1 = nodeId;
    // The quoted alias keeps the column named exactly "Product", the field the detail cell reads.
    r.Text10 = QStringLiteral("select ItemID,OrderID,Product as \"Product\",Qty,Price from items order by ItemID");
    return r;
}

LRESULT FillReceiver::OnMessage(UINT msg, WPARAM, LPARAM lParam)
{
    // Every other message is ignored.
    if (msg == WM_REFRESHPRINTWINDOW)
        counts.append(int(lParam));
    return 0;
}

void ReportRunTest::TearDown()
{
    // Fills are awaited first, so none is still running while the base fixture tears down.
    EXPECT_TRUE(WaitForReportFills(vesk::test::kPatienceMs));
    ReportFillTest::TearDown();
}

void ReportRunTest::useMode(bool network)
{
    if (!network) {
        useLocal();
        return;
    }
    // One server is started on first use and kept for later calls.
    if (!server)
        startServer();
    useNetwork();
    logIn();
}

std::shared_ptr<ReportFillTicket> ReportRunTest::fillAndWait(const CSendData &request, FillReceiver &receiver)
{
    auto ticket = std::make_shared<ReportFillTicket>();
    // The count is taken before the fill starts, so an earlier entry is not mistaken for this
    // fill's.
    const qsizetype before = receiver.counts.size();
    StartReportFill(request, receiver.hwnd(), ticket);
    // On timeout the failure is recorded, but the ticket is still returned.
    EXPECT_TRUE(waitUntil([&] { return receiver.counts.size() > before; })) << "the fill never reported";
    return ticket;
}

qint64 ReportRunTest::reportRows(qint32 runId)
{
    CADOConnection db;
    EXPECT_TRUE(db.Open(database->connectionString()));
    CADORecordset rs(db.GetConnection());
    // A positive runId counts that run's rows. A negative one counts rows without a RunID. Zero
    // counts rows with any RunID.
    const QString sql = runId > 0   ? QStringLiteral("select count(*) as N from Report where RunID=%1").arg(runId)
                        : runId < 0 ? QStringLiteral("select count(*) as N from Report where RunID is null")
                                    : QStringLiteral("select count(*) as N from Report where RunID is not null");
    EXPECT_TRUE(rs.Open(sql, db.GetConnection())) << qPrintable(rs.GetLastErrorText());
    // If the text is not a number, toLongLong gives 0.
    return qint64(rs.GetFieldText(QStringLiteral("N"), 0, 0).toLongLong());
}

} // namespace vesk::test
