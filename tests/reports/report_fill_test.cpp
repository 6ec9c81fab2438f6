// Report requests (command 6) filled from a fixture order book on each engine,
// in process and through the application server.
#include "core/base64.h"
#include "core/dlg_file.h"
#include "core/get_data.h"
#include "core/object_encoding.h"
#include "core/split_head.h"
#include "core/ole_file.h"
#include "core/protocol_socket.h"
#include "core/xml_doc.h"
#include "report_fill_fixture.h"

#include <QDir>
#include <QRegularExpression>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using vesk::test::AddBand;
using vesk::test::AddCell;
using vesk::test::CellsOf;
using vesk::test::PageValues;
using vesk::test::ReportFillTest;

class ReportRequestTest : public ReportFillTest {
protected:
    // The same request in local mode and through the server: both documents
    // must be the golden one.
    void expectGoldenEverywhere(const CSendData &sent)
    {
        useLocal();
        const auto here = submit(sent);
        ASSERT_TRUE(here);
        ASSERT_EQ(here->Status, 1) << qPrintable(here->Message);
        expectGolden(here->ResultXml);

        startServer();
        logIn();
        const auto remote = submit(sent);
        ASSERT_TRUE(remote);
        ASSERT_EQ(remote->Status, 1) << qPrintable(remote->Message);
        EXPECT_EQ(remote->ResultXml, here->ResultXml);
    }

    // The document of a report filled in local mode.
    QString fillHere(const CSendData &sent)
    {
        useLocal();
        const auto reply = submit(sent);
        EXPECT_TRUE(reply && reply->Status == 1) << (reply ? qPrintable(reply->Message) : "no reply");
        return reply ? reply->ResultXml : QString();
    }

    // The per-order report stored as node 101, and its request: one section per
    // order below 3 of the master query, each with its items.
    CSendData perOrderRequest()
    {
        storeReport(101, *vesk::test::PerOrderReportDesign());
        CSendData sent = fillRequest(101);
        sent.Text10 = QStringLiteral("select * from orders order by OrderID");
        sent.Text16 = QStringLiteral("OrderID<3");
        sent.SqlText = QStringLiteral("select Product,Qty,Price from items where OrderID=?oid order by ItemID");
        sent.Text17 = QStringLiteral("OrderID=oid");
        return sent;
    }
};
VESK_SERVER_TEST_SUITE(ReportRequestTest);

TEST_P(ReportRequestTest, ListReport)
{
    storeReport(100, *vesk::test::ListReportDesign());
    expectGoldenEverywhere(fillRequest(100));
}

TEST_P(ReportRequestTest, PerOrderReport)
{
    expectGoldenEverywhere(perOrderRequest());
}

// A "?" that no name follows is the master query's own text too: the sections
// are those of the query without it.
TEST_P(ReportRequestTest, AQuestionMarkThatNoNameFollowsIsTheMasterQuerysOwnText)
{
    CSendData sent = perOrderRequest();
    const QString plain = fillHere(sent);
    ASSERT_FALSE(CellsOf(plain, ReportCellKind::Field).filter(QStringLiteral("Product:")).isEmpty());
    sent.Text10 = QStringLiteral("select * from orders where Customer<>'?' order by OrderID");
    EXPECT_EQ(fillHere(sent), plain);
}

// The master query comes filled (the statement a grid loaded): a "?" inside one
// of its literals is a value's own, no parameter left, in process and through
// the server.
TEST_P(ReportRequestTest, AValuesQuestionMarkInTheMasterQueryIsNoParameter)
{
    CSendData sent = perOrderRequest();
    const QString plain = fillHere(sent);
    ASSERT_FALSE(CellsOf(plain, ReportCellKind::Field).filter(QStringLiteral("Product:")).isEmpty());
    sent.Text10 = QStringLiteral("select * from orders where Customer<>'a?b' and Customer<>'Filter()' and Filter() "
                                 "order by OrderID");
    EXPECT_EQ(fillHere(sent), plain);
    startServer();
    logIn();
    const auto remote = submit(sent);
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->ResultXml, plain);
    // A word left in the code still stops it.
    sent.Text10 = QStringLiteral("select * from orders where OrderID=?oid");
    EXPECT_TRUE(CellsOf(fillHere(sent), ReportCellKind::Field).filter(QStringLiteral("Product:")).isEmpty());
}

// A detail list's filter condition comes apart from its query: the fill fills the
// query's words from the master record first, and only then puts the condition,
// which holds the user's values, in place of the query's "Filter()".
TEST_P(ReportRequestTest, ADetailListsFilterGoesInAfterItsWordsAreFilled)
{
    storeReport(100, *vesk::test::ListReportDesign());
    exec(QStringLiteral("update items set Product='?cust' where Product='产品28'"));
    const struct {
        const char *sql;
        const char *filter;
        QStringList products;
    } cases[] = {
        {"select ItemID,OrderID,Product,Qty,Price from items where OrderID in "
         "(select OrderID from orders where Customer='?cust') and Filter() order by ItemID",
         "Product<>'产品26' and Product<>'US$'", {"Product:产品27", "Product:?cust"}},
        {"select ItemID,OrderID,Product,Qty,Price from items where OrderID in "
         "(select OrderID from orders where Customer='?cust') and Filter() order by ItemID",
         "Product<>'?cust' and Product<>'Filter()'", {"Product:产品26", "Product:产品27"}},
        {"select ItemID,OrderID,Product,Qty,Price from items where Filter() order by ItemID", "Product like '%?cust%'",
         {"Product:?cust"}},
        {"select ItemID,OrderID,Product,Qty,Price from items where Filter() order by ItemID", "",
         {"Product:产品26", "Product:产品27", "Product:?cust"}},
    };
    for (const auto &c : cases) {
        CSendData sent = fillRequest(100, QStringLiteral("2"));
        sent.SqlText = QString::fromUtf8(c.sql);
        sent.Text17 = QStringLiteral("Customer=cust");
        if (!QString::fromUtf8(c.sql).contains(QStringLiteral("?cust")))
            sent.Text17 = QStringLiteral("OrderID=OrderID");
        sent.Text13 = JoinWholeValues({QString::fromUtf8(c.filter)}, QStringLiteral("$"));
        EXPECT_EQ(CellsOf(fillHere(sent), ReportCellKind::Field).filter(QStringLiteral("Product:")), c.products)
            << c.sql << " / " << c.filter;
    }
}

// The report lists of a node answer alike in process and through the server.
TEST_P(ReportRequestTest, ReportListsAnswerAlikeEverywhere)
{
    storeReport(100, *vesk::test::ListReportDesign());
    storeReport(101, *vesk::test::PerOrderReportDesign());
    CSendData children = request(RequestCommand::ReportNodesUnder);
    children.Number1 = 1;
    CSendData one = request(RequestCommand::ReportNode);
    one.Number1 = 101;
    useLocal();
    const auto childrenHere = submit(children), oneHere = submit(one);
    ASSERT_TRUE(childrenHere && oneHere);
    EXPECT_EQ(childrenHere->Status, 1);
    EXPECT_EQ(childrenHere->ResultXml,
              QStringLiteral("<Contents>\r\n<ROW NODENAME=\"报表100\" ROWLISTCTRL=\"订单\" ATTACHLISTCTRL=\"明细\">100</ROW>\r\n"
                             "<ROW NODENAME=\"报表101\" ROWLISTCTRL=\"订单\" ATTACHLISTCTRL=\"明细\">101</ROW>\r\n</Contents>\r\n"));
    EXPECT_EQ(oneHere->Status, 1);
    startServer();
    logIn();
    for (const auto &[sent, here] : {std::pair{&children, childrenHere.get()}, std::pair{&one, oneHere.get()}}) {
        const auto remote = submit(*sent);
        ASSERT_TRUE(remote);
        EXPECT_EQ(remote->Status, here->Status);
        EXPECT_EQ(remote->ResultXml, here->ResultXml);
    }
}

TEST_P(ReportRequestTest, NodesWithoutAReportDesignAreNotFilled)
{
    storeNode(5, 1, 4, QStringLiteral("空"), QByteArray());
    storeNode(6, 1, 4, QStringLiteral("坏"), QByteArrayLiteral("\x01\x02"));
    useLocal();
    for (int node : {4, 5, 6}) {
        const auto reply = submit(fillRequest(node));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Status, 0) << node;
        EXPECT_TRUE(reply->ResultXml.isEmpty()) << node;
    }
}

TEST_P(ReportRequestTest, OtherReportTypesGiveNoPages)
{
    auto design = vesk::test::ListReportDesign();
    design->ReportType = 2;
    storeReport(100, *design);
    EXPECT_EQ(fillHere(fillRequest(100)),
              QStringLiteral("<Contents>\r\n<PAGEWIDTH>210</PAGEWIDTH>\r\n<PAGEHEIGHT>290</PAGEHEIGHT>\r\n"
                             "<REPORTTYPE>2</REPORTTYPE>\r\n</Contents>\r\n"));
}

// Order 3 has no items: its group shows neither header nor footer; the group
// on the master record still shows.
TEST_P(ReportRequestTest, GroupWithoutRecordsShowsNothing)
{
    storeReport(100, *vesk::test::ListReportDesign());
    const QList<QStringList> pages = PageValues(fillHere(fillRequest(100, QStringLiteral("3"))));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_FALSE(pages[0].contains(QStringLiteral("序号")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("合计")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("李四")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("客户:李四")));
}

// The request names the master record; only plain names and one value are
// taken, so nothing in them changes the statement.
TEST_P(ReportRequestTest, MasterRecordRequestCannotChangeTheStatement)
{
    storeReport(100, *vesk::test::ListReportDesign());
    // The customer of the master record shows in the page header of both
    // pages and in the report header.
    const auto customerShown = [&](const CSendData &sent) {
        return CellsOf(fillHere(sent), ReportCellKind::Field).filter(QStringLiteral("张三")).size();
    };
    EXPECT_EQ(customerShown(fillRequest(100)), 3);
    for (const char *value : {"1 or 1=1", "1' or '1'='1", "0 or OrderID=1"})
        EXPECT_EQ(customerShown(fillRequest(100, QString::fromUtf8(value))), 0) << value;
    CSendData sent = fillRequest(100);
    sent.Text6 = QStringLiteral("orders where 1=1; delete from items; select * from orders");
    EXPECT_EQ(customerShown(sent), 0);
    sent = fillRequest(100);
    sent.Text7 = QStringLiteral("OrderID=OrderID or 1");
    EXPECT_EQ(customerShown(sent), 0);
    useLocal();
    const auto rows = submit(request(RequestCommand::Query, QStringLiteral("select count(*) as N from items")));
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->ResultXml.contains(QStringLiteral("<N>28</N>"))) << qPrintable(rows->ResultXml);
}

// A master record keyed by a text column is found by its key as the panel
// tells it, quote and all, and its detail rows follow it by the linked column.
TEST_P(ReportRequestTest, AMasterRecordKeyedByTextIsFoundByItsKey)
{
    storeReport(100, *vesk::test::ListReportDesign());
    CSendData sent = fillRequest(100, QStringLiteral("O'Brien"));
    sent.Text7 = QStringLiteral("Customer");
    const auto pages = fillHere(sent);
    // On its one page: in the page header and the report header.
    EXPECT_EQ(CellsOf(pages, ReportCellKind::Field).filter(QStringLiteral("O'Brien")).size(), 2);
    EXPECT_EQ(CellsOf(pages, ReportCellKind::Field).filter(QStringLiteral("Product:")),
              (QStringList{"Product:产品26", "Product:产品27", "Product:产品28"}));
}

// The detail data set follows the master record (order 2, "O'Brien"): its
// "?name" values go into the statement as literals, or its rows are filtered
// by the linked columns, texts compared as texts. A value that cannot stand
// where its word is, or a word the conditions do not fill, leaves it empty.
TEST_P(ReportRequestTest, DataSetsFollowTheMasterRecord)
{
    storeReport(100, *vesk::test::ListReportDesign());
    const QStringList orderTwo{"Product:产品26", "Product:产品27", "Product:产品28"};
    const struct {
        const char *sql;
        const char *conditions;
        QStringList products;
    } cases[] = {
        {"select ItemID,OrderID,Product,Qty,Price from items where OrderID in "
         "(select OrderID from orders where Customer='?cust') order by ItemID",
         "Customer=cust", orderTwo},
        {"select o.Customer as Who, i.Product, i.Qty, i.Price from items i, orders o "
         "where i.OrderID=o.OrderID order by i.ItemID",
         "Customer=Who", orderTwo},
        {"select ItemID,OrderID,Product,Qty,Price from items where OrderID=?cust", "Customer=cust", {}},
        {"select ItemID,OrderID,Product,Qty,Price from items where OrderID=?other", "OrderID=oid", {}},
        // A "?" that no name follows is the query's own: the link filter still holds,
        // and a "?name" beside it is still filled.
        {"select ItemID,OrderID,Product,Qty,Price from items where Product<>'?' order by ItemID", "OrderID=OrderID",
         orderTwo},
        {"select ItemID,OrderID,Product,Qty,Price from items where Product<>'?' and OrderID in "
         "(select OrderID from orders where Customer='?cust') order by ItemID",
         "Customer=cust", orderTwo},
    };
    for (const auto &c : cases) {
        CSendData sent = fillRequest(100, QStringLiteral("2"));
        sent.SqlText = QString::fromUtf8(c.sql);
        sent.Text17 = QString::fromUtf8(c.conditions);
        EXPECT_EQ(CellsOf(fillHere(sent), ReportCellKind::Field).filter(QStringLiteral("Product:")), c.products)
            << c.sql;
    }
}

// A data set takes the master record's values whole: a real with seven
// decimals (never the six a row shows, which is the neighbouring line's) and a
// fixed-width code without its padding (PostgreSQL pads "AB" of a char(6)),
// by its words and by its link filter alike.
TEST_P(ReportRequestTest, DataSetsTakeTheMastersValuesWhole)
{
    storeReport(100, *vesk::test::ListReportDesign());
    const QString real = GetParam() == platform::db::Engine::Postgres ? QStringLiteral("double precision")
                                                                      : QStringLiteral("double");
    exec(QStringLiteral("alter table orders add Code char(6)\r\ngo\r\nalter table orders add Rate %1\r\ngo\r\n"
                        "update orders set Code='AB', Rate=0.1234567 where OrderID=2\r\ngo\r\n"
                        "create table lines(Code varchar(6), Rate %1, Product varchar(40))\r\ngo\r\n"
                        "insert into lines values('AB', 0.1234567, 'whole')\r\ngo\r\n"
                        "insert into lines values('AB', 0.123457, 'cut')")
             .arg(real));
    const struct {
        const char *sql;
        const char *conditions;
        QStringList products;
    } cases[] = {
        {"select Product as \"Product\" from lines where Code='?code' and Rate=?rate", "Code=code;Rate=rate",
         {"Product:whole"}},
        {"select Code, Rate, Product as \"Product\" from lines", "Code=Code;Rate=Rate", {"Product:whole"}},
    };
    const auto expectLines = [&cases, this](const char *where) {
        for (const auto &c : cases) {
            CSendData sent = fillRequest(100, QStringLiteral("2"));
            sent.SqlText = QString::fromUtf8(c.sql);
            sent.Text17 = QString::fromUtf8(c.conditions);
            const auto reply = submit(sent);
            ASSERT_TRUE(reply) << where;
            ASSERT_EQ(reply->Status, 1) << where << ": " << qPrintable(reply->Message);
            EXPECT_EQ(CellsOf(reply->ResultXml, ReportCellKind::Field).filter(QStringLiteral("Product:")), c.products)
                << where << ": " << c.sql;
        }
    };
    useLocal();
    expectLines("in process");
    startServer();
    logIn();
    expectLines("through the server");
}

// The detail statements and their link conditions travel as one list each, the
// statements whole: a "$" of a statement's own ("US$") cuts nothing, in process and
// through the server.
TEST_P(ReportRequestTest, ADetailStatementHoldingTheListsSeparatorKeepsItsItems)
{
    storeReport(100, *vesk::test::ListReportDesign());
    CSendData sent = fillRequest(100, QStringLiteral("2"));
    sent.SqlText = JoinWholeValues({QStringLiteral("select ItemID,OrderID,Product,Qty,Price from items "
                                                   "where Product<>'US$' order by ItemID")},
                                   QStringLiteral("$"));
    sent.Text17 = JoinWholeValues({QStringLiteral("OrderID=OrderID")}, QStringLiteral("$"));
    const QStringList orderTwo{"Product:产品26", "Product:产品27", "Product:产品28"};
    const QString here = fillHere(sent);
    EXPECT_EQ(CellsOf(here, ReportCellKind::Field).filter(QStringLiteral("Product:")), orderTwo);
    startServer();
    logIn();
    const auto remote = submit(sent);
    ASSERT_TRUE(remote);
    ASSERT_EQ(remote->Status, 1) << qPrintable(remote->Message);
    EXPECT_EQ(remote->ResultXml, here);
}

// Display rules get row values as script literals and see nothing of the host.
TEST_P(ReportRequestTest, DisplayRulesAreScriptsOverEscapedValues)
{
    CReportPage design;
    design.MasterSource = QStringLiteral("订单");
    CReportBand &header = AddBand(design, ReportBandKind::ReportHeader, 10, QStringLiteral("订单"));
    CReportCell &quoted = AddCell(header, ReportCellKind::Field, 0, 100, QStringLiteral("Customer"), QStringLiteral("订单"));
    quoted.CellText = QStringLiteral("c");
    quoted.DisplayRule = QStringLiteral("\"[\"+'?c'+\"]\"+`?c`.length");
    CReportCell &bare = AddCell(header, ReportCellKind::Field, 100, 100, QStringLiteral("Customer"), QStringLiteral("订单"));
    bare.CellText = QStringLiteral("c");
    bare.DisplayRule = QStringLiteral("?c");
    CReportCell &host = AddCell(header, ReportCellKind::Text, 200, 100);
    host.CellText = QStringLiteral("t");
    host.DisplayRule = QStringLiteral("[typeof print, typeof console, typeof Qt, typeof XMLHttpRequest].join()");
    storeReport(100, design);
    EXPECT_EQ(PageValues(fillHere(fillRequest(100, QStringLiteral("2")))),
              (QList<QStringList>{{QStringLiteral("[O'Brien]7"), QString(),
                                   QStringLiteral("undefined,undefined,undefined,undefined")}}));
}

// A grand total in the detail band is computed once for the data set, and
// computing it leaves the walk over the records where it was.
TEST_P(ReportRequestTest, TotalsInTheDetailBandKeepTheWalk)
{
    CReportPage design;
    design.MasterSource = QStringLiteral("订单");
    design.DetailSources = QStringLiteral("明细");
    CReportBand &detail = AddBand(design, ReportBandKind::Detail, 5, QStringLiteral("明细"));
    AddCell(detail, ReportCellKind::RecordNumber, 0, 100, {}, QStringLiteral("明细"));
    AddCell(detail, ReportCellKind::GrandTotal, 100, 100, QStringLiteral("Qty"), QStringLiteral("明细")).Decimals = 0;
    AddCell(detail, ReportCellKind::GrandAverage, 200, 100, QStringLiteral("Price"), QStringLiteral("明细"));
    storeReport(100, design);
    const QString document = fillHere(fillRequest(100, QStringLiteral("2")));
    EXPECT_EQ(PageValues(document),
              (QList<QStringList>{{"1", "14", "33.75", "2", "14", "33.75", "3", "14", "33.75"}}));
}

// Field cells on byte columns show pictures: with format 2 the stored file of
// an attachment record, as Base64.
TEST_P(ReportRequestTest, ByteColumnsBecomePictures)
{
    exec(GetParam() == platform::db::Engine::Postgres ? QStringLiteral("alter table items add Photo bytea")
                                                      : QStringLiteral("alter table items add Photo LongBinary"));
    const QByteArray picture = QByteArrayLiteral("\x89PNG\r\n\x1a\n picture bytes");
    ASSERT_TRUE(vesk::test::WriteWholeFile(folder.file(QStringLiteral("UserData/p1.png")), picture));
    COleFile attachment;
    attachment.First = QStringLiteral("照片.png");
    attachment.Second = QStringLiteral("p1.png");
    {
        CADOConnection db;
        ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        platform::db::Error error;
        ASSERT_TRUE(db.GetConnection()->execute(
            QStringLiteral("update items set Photo=%1 where OrderID=2").arg(db.GetConnection()->placeholder(1)),
            {platform::db::Value::fromBytes(ObjectToBytes(&attachment))}, nullptr, nullptr, nullptr, &error))
            << qPrintable(error.description);
    }
    CReportPage design;
    design.MasterSource = QStringLiteral("订单");
    design.DetailSources = QStringLiteral("明细");
    CReportBand &detail = AddBand(design, ReportBandKind::Detail, 5, QStringLiteral("明细"));
    AddCell(detail, ReportCellKind::Field, 0, 100, QStringLiteral("Photo"), QStringLiteral("明细")).Format = 2;
    AddCell(detail, ReportCellKind::Field, 100, 100, QStringLiteral("Photo"), QStringLiteral("明细")).Format = 1;
    storeReport(100, design);
    CSendData sent = fillRequest(100, QStringLiteral("2"));
    sent.SqlText = QStringLiteral("select * from items order by ItemID");
    const QString document = fillHere(sent);
    const QString base64 = BytesToBase64(picture);
    EXPECT_EQ(CellsOf(document, ReportCellKind::Image), QStringList(3, QStringLiteral("Photo:") + base64));
    EXPECT_EQ(CellsOf(document, ReportCellKind::Field), QStringList(3, QStringLiteral("Photo:照片.png")));
}

// Row-and-column cells: a cell naming neither field nor column gives none;
// a row outside the records gives an empty one.
TEST_P(ReportRequestTest, RowAndColumnCells)
{
    CReportPage design;
    design.MasterSource = QStringLiteral("订单");
    design.DetailSources = QStringLiteral("明细");
    CReportBand &header = AddBand(design, ReportBandKind::GroupHeader, 5);
    const auto cell = [&](qint32 row, qint32 column, const QString &field) {
        CReportCell &c = AddCell(header, ReportCellKind::RowColumn, 0, 100, field);
        c.RefRow = row;
        c.RefColumn = column;
    };
    cell(1, -1, QString());                  // no cell
    cell(-1, 0, QStringLiteral("Product"));  // empty
    cell(2, 0, QStringLiteral("Product"));   // third record by name
    cell(1, 2, QString());                   // second record, third column
    cell(5, 0, QStringLiteral("Product"));   // past the records: empty
    AddBand(design, ReportBandKind::Detail, 5, QStringLiteral("明细"));
    storeReport(100, design);
    EXPECT_EQ(PageValues(fillHere(fillRequest(100, QStringLiteral("2")))),
              (QList<QStringList>{{"", "产品28", "产品27", ""}}));
}

// Dates and times are the moment the fill ran; barcodes carry their text and
// their symbology.
TEST_P(ReportRequestTest, ClockAndBarcodeCells)
{
    CReportPage design;
    CReportBand &header = AddBand(design, ReportBandKind::PageHeader, 10);
    AddCell(header, ReportCellKind::Date, 0, 100);
    AddCell(header, ReportCellKind::DateTime, 100, 100);
    AddCell(header, ReportCellKind::Time, 200, 100);
    CReportCell &code = AddCell(header, ReportCellKind::Barcode, 300, 100);
    code.CellText = QStringLiteral("6901028157643");
    code.Format = ReportBarcodeKind::Code128;
    storeReport(100, design);
    const QString document = fillHere(fillRequest(100));
    const QList<QStringList> pages = PageValues(document);
    ASSERT_EQ(pages.size(), 1);
    ASSERT_EQ(pages[0].size(), 4);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$")).match(pages[0][0]).hasMatch()) << qPrintable(pages[0][0]);
    EXPECT_TRUE(pages[0][1].startsWith(pages[0][0] + u' '));
    EXPECT_TRUE(pages[0][1].endsWith(pages[0][2]));
    EXPECT_EQ(pages[0][3], QStringLiteral("6901028157643"));
    EXPECT_TRUE(document.contains(QStringLiteral("T=\"17\" D=\"1\""))) << qPrintable(document);
}

// A band taller than the page's content area is placed all the same: its
// cells keep their size and place, over the page footer and below it, and the
// next band starts a new page.
TEST_P(ReportRequestTest, OverTallBandsRunOnOverThePageFooter)
{
    CReportPage design;
    design.MasterSource = QStringLiteral("订单");
    CReportBand &pageFooter = AddBand(design, ReportBandKind::PageFooter, 10);
    AddCell(pageFooter, ReportCellKind::Text, 0, 100).CellText = QStringLiteral("页尾");
    CReportBand &tall = AddBand(design, ReportBandKind::ReportHeader, 300, QStringLiteral("订单"));
    AddCell(tall, ReportCellKind::Text, 0, 100).CellText = QStringLiteral("高");
    CReportCell &below = AddCell(tall, ReportCellKind::Text, 100, 100);
    below.CellText = QStringLiteral("底");
    below.Rect.top = -26000;
    CReportBand &footer = AddBand(design, ReportBandKind::ReportFooter, 10);
    AddCell(footer, ReportCellKind::Text, 0, 100).CellText = QStringLiteral("尾");
    storeReport(100, design);
    const QString document = fillHere(fillRequest(100));
    EXPECT_EQ(PageValues(document),
              (QList<QStringList>{{"页尾", "高", "底"}, {"页尾", "尾"}}));
    // The page footer starts at -26000.
    EXPECT_TRUE(document.contains(QStringLiteral("X=\"2000\" Y=\"-2000\" W=\"100\" H=\"-30000\""))) << qPrintable(document);
    EXPECT_TRUE(document.contains(QStringLiteral("X=\"2100\" Y=\"-28000\" W=\"100\" H=\"-4000\""))) << qPrintable(document);
}


// A clerk's per-order report over 200 orders whose detail statement holds
// 5,000 words and whose link conditions hold 10,000 pairs: each word is
// looked up, not compared with every pair for every order, and the fill stops
// at the request's time, so that the clerk's next request (one turn) is
// answered at once.
TEST_P(ReportRequestTest, AReportsWordsAreLookedUpAndItsFillStopsAtTheRequestsTime)
{
    exec(GetParam() == platform::db::Engine::Postgres
             ? QStringLiteral("insert into orders(OrderID,Customer) select i, 'c' from generate_series(4, 203) as g(i)")
             : QStringLiteral("insert into orders(OrderID,Customer) with recursive n(i) as (select 4 union all "
                              "select i+1 from n where i < 203) select i, 'c' from n"));
    addClerk();
    CSendData sent = perOrderRequest();
    sent.Text16.clear();
    QStringList words, pairs{QStringLiteral("OrderID=oid")};
    for (int i = 0; i < 5000; ++i)
        words << QStringLiteral("'?p%1'").arg(i, 5, 10, QLatin1Char('0'));
    for (int i = 0; i < 10000; ++i)
        pairs << QStringLiteral("OrderID=q%1").arg(i, 5, 10, QLatin1Char('0'));
    sent.SqlText = QStringLiteral("select Product,Qty,Price from items where OrderID=?oid and Product not in (%1)")
                       .arg(words.join(u','));
    sent.Text17 = pairs.join(u';');
    settings.RequestTimeoutMs = 1000;
    settings.RequestsPerUser = 1;
    startServer();
    logInAsClerk();
    const auto start = std::chrono::steady_clock::now();
    const auto filled = submit(sent);
    const auto next = submit(request(RequestCommand::Query, QStringLiteral("select Customer from orders where OrderID=1")));
    const long long tookMs = vesk::test::ElapsedMs(start);
    ASSERT_TRUE(filled);
    if (filled->Status != 1) {
        EXPECT_TRUE(filled->Message.contains(QStringLiteral("请求执行超过1000毫秒"))) << qPrintable(filled->Message);
    }
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Status, 1) << qPrintable(next->Message);
    std::printf("the next request answered %lld ms after the report was asked\n", tookMs);
    EXPECT_LT(tookMs, 10000);
}

} // namespace

namespace {

// A clerk's list report whose master query gives 5,000 records, each filling
// a detail band of 20 cells: the filled document is counted against the reply
// budget as it grows, and a report past it is refused with the budget's words
// rather than answered whole.
TEST_P(ReportRequestTest, AFilledReportCountsAgainstTheReplyBudget)
{
    CReportPage design;
    design.MasterSource = QStringLiteral("订单");
    CReportBand &detail = AddBand(design, ReportBandKind::Detail, 1, design.MasterSource);
    for (int i = 0; i < 20; ++i)
        AddCell(detail, ReportCellKind::Field, i * 500, 500, QStringLiteral("OrderID"), design.MasterSource);
    storeReport(102, design);
    addClerk();
    const auto many = [this](int records) {
        CSendData sent = fillRequest(102);
        sent.Text10 = GetParam() == platform::db::Engine::Postgres
                          ? QStringLiteral("select i as OrderID from generate_series(1, %1) as g(i)").arg(records)
                          : QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i < %1) "
                                           "select i as OrderID from n")
                                .arg(records);
        return sent;
    };
    limits.MemoryBudgetBytes = 8 << 20;
    settings.RequestTimeoutMs = 60000;
    startServer();
    SetServerWaitTimeout(120000);
    logInAsClerk();
    const auto refused = submit(many(5000));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Status, 0) << refused->ResultXml.size();
    EXPECT_TRUE(refused->Message.contains(QStringLiteral("内存预算(8MB)"))) << qPrintable(refused->Message);
    EXPECT_TRUE(refused->ResultXml.isEmpty());

    // A few records fit.
    const auto fits = submit(many(3));
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->Status, 1) << qPrintable(fits->Message);
    EXPECT_EQ(CellsOf(fits->ResultXml, ReportCellKind::Field).size(), 60);
}

// The process's peak resident memory (the server runs in it) in MiB, since
// the last reset.
long peakMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    }
    return -1;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// What the allocator and the engines keep beside what the budget counts.
constexpr long kRoomMiB = 32;

// A clerk's rows of the engine's own making: `count` of them, each the row of `columns`.
QString generatedRows(platform::db::Engine engine, int count, const QString &columns)
{
    return engine == platform::db::Engine::Postgres
               ? QStringLiteral("select %2 from generate_series(1, %1) as g(i)").arg(count).arg(columns)
               : QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i < %1) "
                                "select %2 from n")
                     .arg(count)
                     .arg(columns);
}

// A page header of 300 cells over 2,000 records of one page each: every page
// holds a copy of the header, and what they make of the document counts as
// it grows, so that the report is refused with the budget's words, the
// server's peak within the budget, where it was answered whole.
TEST_P(ReportRequestTest, APageHeaderCountsOnEveryPageItIsCopiedTo)
{
    CReportPage design;
    design.MasterSource = QStringLiteral("订单");
    CReportBand &header = AddBand(design, ReportBandKind::PageHeader, 10);
    for (int i = 0; i < 300; ++i)
        AddCell(header, ReportCellKind::Text, (i % 30) * 600, 600).CellText = QStringLiteral("页眉%1").arg(i);
    CReportBand &detail = AddBand(design, ReportBandKind::Detail, 250, design.MasterSource);
    AddCell(detail, ReportCellKind::Field, 0, 5000, QStringLiteral("OrderID"), design.MasterSource);
    storeReport(103, design);
    addClerk();
    const auto pages = [this](int records) {
        CSendData sent = fillRequest(103);
        sent.Text10 = generatedRows(GetParam(), records, QStringLiteral("i as OrderID"));
        return sent;
    };
    limits.MemoryBudgetBytes = 8 << 20;
    settings.RequestTimeoutMs = 120000;
    startServer();
    SetServerWaitTimeout(120000);
    logInAsClerk();
    // Three records fit, each page with its header (what a first fill sets
    // up once, fonts among it, is no request's).
    const auto fits = submit(pages(3));
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->Status, 1) << qPrintable(fits->Message);
    const qsizetype headers = CellsOf(fits->ResultXml, ReportCellKind::Text).size();
    EXPECT_TRUE(headers >= 900 && headers % 300 == 0) << headers;
    EXPECT_EQ(CellsOf(fits->ResultXml, ReportCellKind::Field).size(), 3);

    const CSendData many = pages(2000);
    resetPeak();
    const long before = peakMiB();
    const auto refused = submit(many);
    const long grown = peakMiB() - before;
    std::printf("the peak grew %ld MiB (budget 8 MiB)\n", grown);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Status, 0) << refused->ResultXml.size();
    EXPECT_TRUE(refused->Message.contains(QStringLiteral("内存预算(8MB)"))) << qPrintable(refused->Message);
    EXPECT_LE(grown, 8 + kRoomMiB);
}

// A report whose master query, or whose detail data set, the request's own
// budget refused stops with that refusal, said to the user, rather than
// coming back as done over an empty page or orders without their lines; a
// statement of the design that fails still leaves its cells empty.
TEST_P(ReportRequestTest, AReportWhoseDataTheBudgetRefusedSaysSo)
{
    CReportPage design;
    design.MasterSource = QStringLiteral("订单");
    CReportBand &detail = AddBand(design, ReportBandKind::Detail, 5, design.MasterSource);
    AddCell(detail, ReportCellKind::Field, 0, 5000, QStringLiteral("OrderID"), design.MasterSource);
    storeReport(104, design);
    addClerk();
    const CSendData perOrder = perOrderRequest();
    limits.MemoryBudgetBytes = 8 << 20;
    settings.RequestTimeoutMs = 120000;
    startServer();
    SetServerWaitTimeout(120000);
    logInAsClerk();
    const QString wide = GetParam() == platform::db::Engine::Postgres ? QStringLiteral("repeat('x', 100000)")
                                                                      : QStringLiteral("printf('%.*c', 100000, 'x')");
    // 100 MB of master records.
    CSendData listed = fillRequest(104);
    listed.Text10 = generatedRows(GetParam(), 1000, QStringLiteral("i as OrderID, %1 as Wide").arg(wide));
    const auto master = submit(listed);
    ASSERT_TRUE(master);
    EXPECT_EQ(master->Status, 0) << qPrintable(master->ResultXml.left(300));
    EXPECT_TRUE(master->Message.contains(QStringLiteral("内存预算(8MB)"))) << qPrintable(master->Message);

    // Each order's lines, 100 MB of them.
    CSendData lines = perOrder;
    lines.SqlText = QStringLiteral("select Product,Qty,Price,%1 as Wide from items, (%2) as g where OrderID=?oid")
                        .arg(wide, generatedRows(GetParam(), 1000, QStringLiteral("i")));
    const auto detailed = submit(lines);
    ASSERT_TRUE(detailed);
    EXPECT_EQ(detailed->Status, 0) << qPrintable(detailed->ResultXml.left(300));
    EXPECT_TRUE(detailed->Message.contains(QStringLiteral("内存预算(8MB)"))) << qPrintable(detailed->Message);

    // A master query that fails leaves the report's cells empty, as before.
    CSendData failing = fillRequest(104);
    failing.Text10 = QStringLiteral("select OrderID from no_such_table");
    const auto empty = submit(failing);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Status, 1) << qPrintable(empty->Message);
    EXPECT_TRUE(CellsOf(empty->ResultXml, ReportCellKind::Field).isEmpty());

    // The same reports over records that fit are filled.
    listed.Text10 = generatedRows(GetParam(), 3, QStringLiteral("i as OrderID, %1 as Wide").arg(wide));
    const auto few = submit(listed);
    ASSERT_TRUE(few);
    EXPECT_EQ(few->Status, 1) << qPrintable(few->Message);
    EXPECT_EQ(CellsOf(few->ResultXml, ReportCellKind::Field).size(), 3);
}

} // namespace
