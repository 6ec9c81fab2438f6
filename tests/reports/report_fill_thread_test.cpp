// The fill thread: a report request filled on a thread of its own, locally on
// a data service of its own and as a network client through the application
// server, its pages written to table Report under a run id of their own.
#include "report_run_fixture.h"

#include "core/request_environment.h"
#include "core/server_addresses.h"
#include "data/ado_connection.h"
#include "reports/fill/report_table.h"
#include "reports/model/report_band.h"
#include "support/event_wait.h"

#include <QCoreApplication>

namespace vesk::test {
namespace {

class ReportFillThreadTest : public ReportRunTest {};
VESK_SERVER_TEST_SUITE(ReportFillThreadTest);

// The cell texts of a stored page, in order.
QStringList pageTexts(ReportTable &table, qint32 runId, qint32 page)
{
    QStringList texts;
    const auto band = table.LoadPage(runId, page);
    if (band) {
        for (qsizetype i = 0; i < band->CellCount(); ++i)
            texts << band->Cell(i)->ValueText;
    }
    return texts;
}

TEST_P(ReportFillThreadTest, PagesAreWrittenUnderARunOfTheirOwnLocallyAndThroughTheServer)
{
    storeReport(200, *ItemPagesDesign());
    // A table as older clients made it, without run ids, with a page they left.
    exec(QStringLiteral("drop table Report"));
    exec(GetParam() == platform::db::Engine::Postgres
             ? QStringLiteral("create table Report(AutoID serial primary key,Page int,Contents bytea)")
             : QStringLiteral("create table Report(AutoID integer primary key autoincrement,Page int,Contents blob)"));
    exec(QStringLiteral("insert into Report(Page) values(1)"));

    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "local");
        useMode(network);
        FillReceiver receiver;
        const auto ticket = fillAndWait(ItemPagesRequest(200), receiver);
        ASSERT_EQ(receiver.counts, QList<int>{3});
        ASSERT_NE(ticket->RunId, 0) << qPrintable(ticket->Error);
        EXPECT_EQ(ticket->PageCount, 3);
        EXPECT_EQ(ticket->PageWidth, 210);
        EXPECT_EQ(ticket->PageHeight, 290);
        EXPECT_EQ(reportRows(ticket->RunId), 3);

        ReportTable table;
        ASSERT_TRUE(table.Open(database->connectionString())) << qPrintable(table.Error());
        for (qint32 page = 1; page <= 3; ++page) {
            const auto band = table.LoadPage(ticket->RunId, page);
            ASSERT_TRUE(band) << page;
            EXPECT_EQ(band->PageNumber, page);
            const QStringList texts = pageTexts(table, ticket->RunId, page);
            EXPECT_TRUE(texts.contains(QStringLiteral("第%1页").arg(page))) << texts.join(u'|').toStdString();
            EXPECT_TRUE(texts.contains(QStringLiteral("共3页")));
            EXPECT_TRUE(texts.contains(kEan13));
        }
        EXPECT_FALSE(table.LoadPage(ticket->RunId, 4));
        // Items 1 to 11 on page 1: quantities i % 7 + 1.
        int total = 0;
        for (int i = 1; i <= 11; ++i)
            total += i % 7 + 1;
        EXPECT_TRUE(pageTexts(table, ticket->RunId, 1).contains(QString::number(total)));
        // The row an older client left is gone; closing the window takes the run's rows.
        EXPECT_EQ(reportRows(-1), 0);
        const qint32 runId = ticket->RunId;
        ticket->Close();
        EXPECT_EQ(reportRows(runId), 0);
    }
}

TEST_P(ReportFillThreadTest, OverlappingFillsKeepTheirPagesApart)
{
    storeReport(200, *ItemPagesDesign());
    std::unique_ptr<CReportPage> single = ItemPagesDesign();
    single->Band(0)->Cell(0)->CellText = QStringLiteral("另一张报表");
    storeReport(201, *single);
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "local");
        useMode(network);
        FillReceiver first, second;
        auto one = std::make_shared<ReportFillTicket>(), two = std::make_shared<ReportFillTicket>();
        StartReportFill(ItemPagesRequest(200), first.hwnd(), one);
        CSendData fewer = ItemPagesRequest(201);
        fewer.Text10 = QStringLiteral("select ItemID,Product as \"Product\",Qty,Price from items where ItemID<=5");
        StartReportFill(fewer, second.hwnd(), two);
        ASSERT_TRUE(waitUntil([&] { return !first.counts.isEmpty() && !second.counts.isEmpty(); }));
        EXPECT_EQ(first.counts, QList<int>{3});
        EXPECT_EQ(second.counts, QList<int>{1});
        ASSERT_NE(one->RunId, two->RunId);
        EXPECT_EQ(reportRows(one->RunId), 3);
        EXPECT_EQ(reportRows(two->RunId), 1);
        ReportTable table;
        ASSERT_TRUE(table.Open(database->connectionString()));
        EXPECT_TRUE(pageTexts(table, one->RunId, 1).contains(QStringLiteral("订单明细表")));
        EXPECT_TRUE(pageTexts(table, two->RunId, 1).contains(QStringLiteral("另一张报表")));
        EXPECT_TRUE(pageTexts(table, two->RunId, 1).contains(QStringLiteral("共1页")));
        one->Close();
        two->Close();
        EXPECT_EQ(reportRows(), 0);
    }
}

TEST_P(ReportFillThreadTest, AFailedFillReportsWhyAndWritesNothing)
{
    storeReport(200, *ItemPagesDesign());
    FillReceiver receiver;
    const auto done = fillAndWait(ItemPagesRequest(200), receiver);
    ASSERT_EQ(receiver.counts, QList<int>{3});

    // A node without a report: the failure comes back, the earlier run stays whole.
    const auto failed = fillAndWait(ItemPagesRequest(999), receiver);
    EXPECT_EQ(receiver.counts.last(), -1);
    EXPECT_EQ(failed->RunId, 0);
    EXPECT_EQ(failed->PageCount, -1);
    EXPECT_FALSE(failed->Error.isEmpty());
    EXPECT_EQ(reportRows(), 3);

    // As a network client without a server to answer.
    SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), 1});
    SetNetworkMode(1);
    const auto unreachable = fillAndWait(ItemPagesRequest(200), receiver);
    EXPECT_EQ(receiver.counts.last(), -1);
    EXPECT_FALSE(unreachable->Error.isEmpty());
    EXPECT_EQ(reportRows(), 3);
}

TEST_P(ReportFillThreadTest, AWindowThatClosedBeforeTheFillEndedGetsNothingAndLeavesNoRows)
{
    storeReport(200, *ItemPagesDesign());
    auto receiver = std::make_unique<FillReceiver>();
    const HWND window = receiver->hwnd();
    auto ticket = std::make_shared<ReportFillTicket>();
    StartReportFill(ItemPagesRequest(200), window, ticket);
    ticket->Close();
    receiver.reset();
    ASSERT_TRUE(WaitForReportFills(vesk::test::kPatienceMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(reportRows(), 0);
    EXPECT_EQ(ticket->RunId, 0);
}

} // namespace
} // namespace vesk::test
