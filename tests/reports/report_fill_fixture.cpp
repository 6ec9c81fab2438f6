/*
 * Builds the fixture for the report-fill tests. SetUp creates an orders and items book in the
 * dialect of each engine and fills it. AddBand and AddCell assemble designs, which storeReport
 * serializes into a model node's ShowObject. fillRequest then builds a fill command that names
 * that node, the master record and the detail statement, and expectGolden compares the reply with
 * a stored file or rewrites it. A design must be stored before its fill request is submitted.
 */
#include "report_fill_fixture.h"

#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "core/xml_doc.h"
#include "data/ado_connection.h"
#include "reports/fill/report_fill_registration.h"
#include "reports/model/report_design.h"
#include "support/model_node_rows.h"

#include <QFile>
#include <QProcessEnvironment>

namespace vesk::test {

CReportBand &AddBand(CReportPage &page, qint32 kind, qint32 heightMm, const QString &source)
{
    // The page takes ownership through the unique_ptr; the reference taken before the move stays
    // valid as long as the page does, because moving the pointer does not move the band.
    auto band = std::make_unique<CReportBand>();
    band->BandKind = kind;
    band->BandHeight = heightMm;
    band->BandSource = source;
    CReportBand &added = *band;
    page.AddBand(std::move(band));
    return added;
}

CReportCell &AddCell(CReportBand &band, qint32 kind, qint32 left, qint32 width, const QString &field,
                     const QString &source)
{
    auto cell = std::make_unique<CReportCell>();
    cell->CellKind = kind;
    // Heights are in millimetres and rectangles in 0.01 mm with y growing negative downward, so a
    // 10 mm band gives a cell from top 0 to bottom -1000.
    cell->Rect = {left, 0, left + width, -band.BandHeight * 100};
    cell->FieldName = field;
    cell->CellSource = source;
    CReportCell &added = *cell;
    band.AddCell(std::move(cell));
    return added;
}

void ReportFillTest::SetUp()
{
    ServerTest::SetUp();
    // Stops when the base setup skipped the test or failed fatally, so no table is created on a
    // database that is not there.
    if (IsSkipped() || HasFatalFailure())
        return;
    RegisterReportFill();
    // Column types differ by engine: PostgreSQL uses varchar, timestamp and double precision,
    // while the other branch uses Text, DateTime and Double.
    const bool postgres = GetParam() == platform::db::Engine::Postgres;
    exec(postgres ? QStringLiteral("create table orders(OrderID int primary key, Customer varchar(40), "
                                   "OrderDate timestamp, Note varchar(100))")
                  : QStringLiteral("create table orders(OrderID int primary key, Customer Text(40), "
                                   "OrderDate DateTime, Note Text(100))"));
    exec(postgres ? QStringLiteral("create table items(ItemID int primary key, OrderID int, Product varchar(40), "
                                   "Qty int, Price double precision)")
                  : QStringLiteral("create table items(ItemID int primary key, OrderID int, Product Text(40), "
                                   "Qty int, Price Double)"));
    // The statements are joined by "go" lines into one exec call. The doubled quote stores the
    // name O'Brien, and order 3 gets an empty note.
    exec(QStringLiteral("insert into orders values(1,'张三','2024-03-01 08:30:00','加急')\r\ngo\r\n"
                        "insert into orders values(2,'O''Brien','2024-03-02 00:00:00','普通')\r\ngo\r\n"
                        "insert into orders values(3,'李四','2024-03-05 17:00:00','')"));
    QStringList items;
    // Items 1–25 belong to order 1 and items 26–28 to order 2, while order 3 has none. Qty is
    // i%7+1 (item 26 gives 6) and Price is i*1.25 (item 28 gives 35).
    for (int i = 1; i <= 28; ++i) {
        items << QStringLiteral("insert into items values(%1,%2,'产品%1',%3,%4)")
                     .arg(i)
                     .arg(i <= 25 ? 1 : 2)
                     .arg(i % 7 + 1)
                     .arg(i * 1.25);
    }
    exec(items.join(QStringLiteral("\r\ngo\r\n")));
}

void ReportFillTest::storeNode(int id, int parent, int nodeType, const QString &name, const QByteArray &showObject)
{
    CADOConnection db;
    // A failing ASSERT returns only from this helper, so callers should check HasFatalFailure if
    // they must stop.
    ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
    const QString error = InsertModelNode(*db.GetConnection(), id, parent, nodeType, name, showObject);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
}

void ReportFillTest::storeReport(int id, const CReportPage &design, int parent, int nodeType)
{
    // The page is converted to a dialog tree before serialization, and the stored node is named
    // "报表" followed by its id.
    const std::unique_ptr<CDlgFile> tree = ReportPageToDesign(design);
    storeNode(id, parent, nodeType, QStringLiteral("报表%1").arg(id), ObjectToBytes(tree.get()));
}

CSendData ReportFillTest::fillRequest(int nodeId, const QString &orderId)
{
    // Number1 selects the stored node. Text6, Text7 and Text8 give the master table, key column
    // and key value. SqlText is the detail statement, and Text17 pairs a master column with a
    // detail column or "?word".
    CSendData r = request(RequestCommand::FillReport);
    r.Number1 = nodeId;
    r.Text6 = QStringLiteral("orders");
    r.Text7 = QStringLiteral("OrderID");
    r.Text8 = orderId;
    // Quoted, the name keeps its case on PostgreSQL too: a field-name cell
    // shows the column name as the engine gives it.
    r.SqlText = QStringLiteral("select ItemID,OrderID,Product as \"Product\",Qty,Price from items order by ItemID");
    r.Text17 = QStringLiteral("OrderID=OrderID");
    return r;
}

void ReportFillTest::expectGolden(const QString &document)
{
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The last segment of the suite name drops the instantiation prefix, and the first segment of
    // the test name drops the parameter suffix. For example, "ListReport/0" becomes "ListReport",
    // so every engine is checked against one golden file.
    const QString suite = QString::fromUtf8(test->test_suite_name()).section(u'/', -1);
    const QString name = QString::fromUtf8(test->name()).section(u'/', 0, 0);
    const QString path = QStringLiteral(VESK_SOURCE_DIR "/tests/reports/golden/%1.%2.xml").arg(suite, name);
    QFile file(path);
    // In update mode the document overwrites the golden file and nothing is compared.
    if (QProcessEnvironment::systemEnvironment().value(QStringLiteral("VESK_UPDATE_GOLDEN")) == QLatin1String("1")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
        file.write(document.toUtf8());
        return;
    }
    // A missing golden file fails the test instead of passing silently.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no golden file " << qPrintable(path);
    EXPECT_EQ(document, QString::fromUtf8(file.readAll())) << "differs from " << qPrintable(path);
}

std::unique_ptr<CReportPage> ListReportDesign()
{
    auto page = std::make_unique<CReportPage>();
    page->MasterSource = QStringLiteral("订单");
    page->DetailSources = QStringLiteral("明细");
    const QString order = QStringLiteral("订单"), item = QStringLiteral("明细");

    // The page header repeats on every page, so its Customer field appears once per page.
    CReportBand &pageHeader = AddBand(*page, ReportBandKind::PageHeader, 15, order);
    AddCell(pageHeader, ReportCellKind::Text, 0, 8000).CellText = QStringLiteral("订单明细表");
    AddCell(pageHeader, ReportCellKind::Field, 8000, 4000, QStringLiteral("Customer"), order);
    AddCell(pageHeader, ReportCellKind::PageNumber, 12000, 2000);
    AddCell(pageHeader, ReportCellKind::PageCount, 14000, 3000);

    CReportBand &header = AddBand(*page, ReportBandKind::ReportHeader, 10, order);
    header.DetailSwitch = item;
    AddCell(header, ReportCellKind::Text, 0, 3000).CellText = QStringLiteral("订单号");
    AddCell(header, ReportCellKind::Field, 3000, 3000, QStringLiteral("OrderID"), order);
    AddCell(header, ReportCellKind::Field, 6000, 4000, QStringLiteral("OrderDate"), order).Format = 0;
    CReportCell &ordered = AddCell(header, ReportCellKind::GrandTotal, 10000, 3000, QStringLiteral("Qty"), item);
    ordered.Decimals = 0;
    CReportCell &customer = AddCell(header, ReportCellKind::Field, 13000, 4000, QStringLiteral("Customer"), order);
    customer.CellText = QStringLiteral("客户");
    // The cell text "客户" is the word under which the rule's "?客户" receives the field value, so
    // order 3 shows "客户:李四".
    customer.DisplayRule = QStringLiteral("'客户:'+'?客户'");

    // This band has no source of its own. As the order-3 test checks, it and the group footer
    // disappear when the order has no items.
    CReportBand &groupHeader = AddBand(*page, ReportBandKind::GroupHeader, 8);
    AddCell(groupHeader, ReportCellKind::Text, 0, 2000).CellText = QStringLiteral("序号");
    // RefColumn 2 picks the third column of the detail statement, which is "Product" in
    // fillRequest's query; its quoted alias keeps that case on every engine.
    AddCell(groupHeader, ReportCellKind::FieldName, 2000, 5000, {}, item).RefColumn = 2;
    AddCell(groupHeader, ReportCellKind::Text, 7000, 3000).CellText = QStringLiteral("数量");
    AddCell(groupHeader, ReportCellKind::Text, 13000, 4000).CellText = QStringLiteral("金额");

    CReportBand &detail = AddBand(*page, ReportBandKind::Detail, 10, item);
    AddCell(detail, ReportCellKind::RecordNumber, 0, 2000, {}, item);
    AddCell(detail, ReportCellKind::Field, 2000, 5000, QStringLiteral("Product"), item);
    AddCell(detail, ReportCellKind::Field, 7000, 3000, QStringLiteral("Qty"), item).Decimals = 0;
    CReportCell &many = AddCell(detail, ReportCellKind::Field, 10000, 3000, QStringLiteral("Qty"), item);
    many.CellText = QStringLiteral("q");
    // The field value is bound to "q", so the rule shows '多' for Qty above 5 and '少' otherwise.
    many.DisplayRule = QStringLiteral("?q>5?'多':'少'");
    many.FieldName = QStringLiteral("Qty");
    CReportCell &price = AddCell(detail, ReportCellKind::Field, 13000, 4000, QStringLiteral("Price"), item);
    price.HAlign = 2;

    CReportBand &groupFooter = AddBand(*page, ReportBandKind::GroupFooter, 10);
    AddCell(groupFooter, ReportCellKind::Text, 0, 7000).CellText = QStringLiteral("合计");
    AddCell(groupFooter, ReportCellKind::GrandAverage, 7000, 3000, QStringLiteral("Qty"));
    AddCell(groupFooter, ReportCellKind::GrandTotal, 10000, 7000, QStringLiteral("Price")).Format = 1;

    CReportBand &second = AddBand(*page, 13, 10, order);
    second.KeySwitch = 1;
    AddCell(second, ReportCellKind::Field, 0, 8000, QStringLiteral("Note"), order);
    // The field name is set, so the record at RefRow 0 (the first) is read by name rather than by
    // RefColumn.
    CReportCell &firstRow = AddCell(second, ReportCellKind::RowColumn, 8000, 9000, QStringLiteral("Customer"), order);
    firstRow.RefRow = 0;
    firstRow.RefColumn = 0;

    CReportBand &pageFooter = AddBand(*page, ReportBandKind::PageFooter, 10);
    AddCell(pageFooter, ReportCellKind::Text, 0, 7000).CellText = QStringLiteral("本页合计");
    AddCell(pageFooter, ReportCellKind::PageTotal, 7000, 3000, QStringLiteral("Qty")).Decimals = 0;
    AddCell(pageFooter, ReportCellKind::PageAverage, 10000, 3000, QStringLiteral("Qty")).Decimals = 1;

    CReportBand &footer = AddBand(*page, ReportBandKind::ReportFooter, 10, order);
    AddCell(footer, ReportCellKind::Text, 0, 3000).CellText = QStringLiteral("备注");
    AddCell(footer, ReportCellKind::Field, 3000, 7000, QStringLiteral("Note"));
    // A Query cell runs its own statement, which counts all 28 seeded items whatever the master
    // record is.
    CReportCell &count = AddCell(footer, ReportCellKind::Query, 10000, 7000);
    count.Query = QStringLiteral("select count(*) from items");
    count.Decimals = 0;
    return page;
}

std::unique_ptr<CReportPage> PerOrderReportDesign()
{
    auto page = std::make_unique<CReportPage>();
    // Each master record of the request's Text10 query gets its own section, as perOrderRequest
    // sets up.
    page->ReportType = ReportTypeCode::PerMasterRecord;
    page->MasterSource = QStringLiteral("订单");
    page->DetailSources = QStringLiteral("明细");
    const QString order = QStringLiteral("订单"), item = QStringLiteral("明细");

    CReportBand &pageHeader = AddBand(*page, ReportBandKind::PageHeader, 10);
    AddCell(pageHeader, ReportCellKind::Text, 0, 12000).CellText = QStringLiteral("订单汇总");
    AddCell(pageHeader, ReportCellKind::PageNumber, 12000, 5000);

    CReportBand &header = AddBand(*page, ReportBandKind::ReportHeader, 12, order);
    AddCell(header, ReportCellKind::Field, 0, 3000, QStringLiteral("OrderID"), order);
    CReportCell &customer = AddCell(header, ReportCellKind::Field, 3000, 7000, QStringLiteral("Customer"), order);
    customer.CellText = QStringLiteral("客户");
    customer.DisplayRule = QStringLiteral("'客户:'+'?客户'");
    AddCell(header, ReportCellKind::Field, 10000, 7000, QStringLiteral("OrderDate"), order).Format = 1;

    CReportBand &groupHeader = AddBand(*page, ReportBandKind::GroupHeader, 8);
    AddCell(groupHeader, ReportCellKind::Text, 0, 17000).CellText = QStringLiteral("产品");

    CReportBand &detail = AddBand(*page, ReportBandKind::Detail, 10, item);
    AddCell(detail, ReportCellKind::Field, 0, 7000, QStringLiteral("Product"), item);
    AddCell(detail, ReportCellKind::Field, 7000, 3000, QStringLiteral("Qty"), item).Decimals = 0;
    AddCell(detail, ReportCellKind::Field, 10000, 7000, QStringLiteral("Price"), item);

    CReportBand &groupFooter = AddBand(*page, ReportBandKind::GroupFooter, 8);
    // The total is taken over the items of each order's section.
    AddCell(groupFooter, ReportCellKind::GrandTotal, 10000, 7000, QStringLiteral("Price"), item);

    CReportBand &footer = AddBand(*page, ReportBandKind::ReportFooter, 10, order);
    AddCell(footer, ReportCellKind::Field, 0, 17000, QStringLiteral("Customer"), order);
    return page;
}

} // namespace vesk::test
