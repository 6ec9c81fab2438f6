// Commands on a grid's rows take the rows the grid shows, on both engines, on the
// client's own database and through the application server: "群发短信" and
// "导出Word" take the lines a search or the master row left in the grid, and
// lines imported through a grid of one order's lines are that order's lines.
#include "grid_binding_fixture.h"
#include "both_sides_fixture.h"
#include "../rights/modal_dialogs.h"

#include "controls/edit_list_ctrl.h"
#include "grid/input_excel.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/sms_outbox.h"
#include "platform/db/driver.h"
#include "platform/shell_open_recorder.h"
#include "platform/xlsx_writer.h"
#include "reports/fill/report_fill_registration.h"
#include "reports/model/report_design.h"
#include "reports/model/report_page.h"
#include "runtime/panel_report_choice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace vesk::test {
namespace {

constexpr int kOverviewNode = 161;

// The orders above and, below, the lines of the order chosen: a detail grid whose
// query names no parameter, so that its master's values go beside the query.
std::unique_ptr<CDlgFile> OverviewPanel()
{
    auto root = PanelDesign(QSize(640, 520), QStringLiteral("订单总览"), QStringLiteral("订单总览"), 2);
    CDlgFile &orders = AddControl(*root, 8, {10, 10, 620, 150}, QStringLiteral("订单表"));
    orders.String(2) = QStringLiteral("select * from 订单 order by ID");
    orders.String(3) = QStringLiteral("订单");
    orders.String(4) = QStringLiteral("ID");
    orders.String(9) = QStringLiteral("明细");
    SetGridTips(orders);
    CDlgFile &lines = AddControl(*root, 8, {10, 170, 620, 330}, QStringLiteral("明细"));
    lines.String(2) = QStringLiteral("select * from 订单明细 order by ID");
    lines.String(3) = QStringLiteral("订单明细");
    lines.String(4) = QStringLiteral("ID");
    lines.String(9) = QStringLiteral("ID=订单");
    lines.String(10) = QStringLiteral("明细-141");
    lines.String(15) = QStringLiteral("订单表");
    lines.String(28) = QStringLiteral("明细-141");
    SetGridTips(lines);
    lines.Integer(5) = 30;
    lines.Integer(7) = 1; // loaded by its master
    return root;
}

template <class Base>
class ShownRowsTest : public BothSidesTest<Base> {
protected:
    // Order 2 with one line beside order 1's 65; both panels stored.
    void StoreOrders()
    {
        this->exec(QStringLiteral("insert into 订单 values(2,'华南贸易','待发')"));
        this->exec(QStringLiteral("insert into 订单明细(订单,品名,数量,单价) values(2,'13900139000',1,1)"));
        const auto order = OrderPanel(false);
        const auto overview = OverviewPanel();
        ASSERT_NO_FATAL_FAILURE(this->Store({{kOrderPanelNode, QStringLiteral("订单"), order.get()},
                                             {kOverviewNode, QStringLiteral("订单总览"), overview.get()}}));
    }

    // The order panel on order 1, its first page of lines in.
    static CGridCtrl *OpenOrder(CMyLog &dialog)
    {
        dialog.SetNodeID(kOrderPanelNode);
        dialog.SetParameter(kFirstOrder);
        dialog.OnInitDialog();
        auto *grid = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
        EXPECT_TRUE(grid && waitUntil([&] { return grid->GetRowCount() == 31 && grid->LoadBusy == 0; }));
        return grid;
    }

    // The overview with order 2 chosen above: the lines grid shows its `count` lines.
    static CGridCtrl *OpenOverviewOnOrderTwo(CMyLog &dialog, int count)
    {
        dialog.SetNodeID(kOverviewNode);
        dialog.OnInitDialog();
        auto *orders = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("订单表")));
        auto *lines = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
        if (!orders || !lines || !waitUntil([&] { return orders->GetRowCount() == 3 && lines->LoadBusy == 0; })) {
            ADD_FAILURE() << "the overview did not load";
            return nullptr;
        }
        orders->SetFocusCell(orders->FindRowByKey(QStringLiteral("2")), 1);
        EXPECT_TRUE(waitUntil([&] { return lines->LoadBusy == 0 && lines->GetRowCount() == count + 1; }));
        return lines;
    }

    static LRESULT Command(CGridCtrl &grid, int code, const QString &value)
    {
        ControlCommandRecord record;
        record.target = grid.ControlName;
        record.value = value;
        return SendDataChange(&grid, code, &record);
    }

    // The numbers the outbox holds, in the order queued; emptied after reading.
    static QStringList TakeQueuedNumbers()
    {
        CADOConnection outbox;
        EXPECT_TRUE(outbox.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + SmsOutboxPath()));
        QStringList numbers;
        CADORecordset queued(outbox);
        if (queued.OpenQuery(QStringLiteral("select Mbno from OutBox order by ID")))
            for (; !queued.IsEof(); queued.MoveNext())
                numbers << queued.GetFieldTextAt(0, 6, 1);
        EXPECT_TRUE(outbox.Execute(QStringLiteral("delete from OutBox")));
        return numbers;
    }

    // "群发短信" of the grid; what it said once the reply came.
    QString GroupMessage(CGridCtrl &grid)
    {
        this->boxes.clear();
        EXPECT_EQ(Command(grid, CMD_BULK_SMS, QStringLiteral("品名@货已发出")), 0);
        EXPECT_TRUE(waitUntil([&] { return this->boxes.count() > 0; }));
        return this->boxes.texts().join(u'|');
    }

    // A search showing one line of order 1, and order 2 chosen as the master:
    // each group message reaches the numbers of the lines shown, and no other.
    // Before, the grid sent its query without the filter and the master's
    // values it loaded with, and every number of the unfiltered query got the
    // message ("共3条…" after a search showing one line).
    void AGroupMessageGoesToTheLinesShown()
    {
        // The message program with its outbox; its start is only recorded.
        platform::ShellOpenRecorder started;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(SmsServerPath()).path()));
        QFile program(SmsServerPath());
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.close();
        QFile::remove(SmsOutboxPath());
        {
            platform::db::Error error;
            ASSERT_TRUE(platform::db::createSqliteDatabase(SmsOutboxPath(), &error)) << qPrintable(error.description);
            CADOConnection made;
            ASSERT_TRUE(made.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + SmsOutboxPath()));
            ASSERT_TRUE(made.Execute(QStringLiteral("create table OutBox(ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                                    "Mbno Text(50), Msg Memo, Report int)")));
        }
        this->exec(QStringLiteral("update 订单明细 set 品名='1380013800'||ID where ID<=3"));
        ASSERT_NO_FATAL_FAILURE(StoreOrders());

        CMyLog order;
        CGridCtrl *lines = OpenOrder(order);
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(GroupMessage(*lines), QStringLiteral("共3条短信已推送到发送平台"));
        EXPECT_EQ(TakeQueuedNumbers().size(), 3);
        ASSERT_EQ(Command(*lines, CMD_FUZZY_FILTER, QStringLiteral(" ID=2 ")), 1);
        ASSERT_TRUE(waitUntil([&] { return lines->LoadBusy == 0 && lines->GetRowCount() == 2; }));
        EXPECT_EQ(GroupMessage(*lines), QStringLiteral("共1条短信已推送到发送平台"));
        EXPECT_EQ(TakeQueuedNumbers(), QStringList{QStringLiteral("13800138002")});

        CMyLog overview;
        CGridCtrl *orderTwo = OpenOverviewOnOrderTwo(overview, 1);
        ASSERT_NE(orderTwo, nullptr);
        EXPECT_EQ(GroupMessage(*orderTwo), QStringLiteral("共1条短信已推送到发送平台"));
        EXPECT_EQ(TakeQueuedNumbers(), QStringList{QStringLiteral("13900139000")});
    }

    // A workbook of one sheet, header row first.
    static QString Workbook(const QString &path, const QList<QStringList> &rows)
    {
        platform::XlsxWriter writer;
        EXPECT_TRUE(writer.begin(path, {platform::XlsxSheet{QStringLiteral("明细"), false}}, 0));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                EXPECT_TRUE(writer.writeText(0, r, c, rows[r][c]));
        EXPECT_TRUE(writer.close()) << qPrintable(writer.errorString());
        return path;
    }

    // "导入EXCEL" of the grid with the sheet's columns mapped onto the table's
    // fields (订单, 品名, 数量, 单价 in the mapping list's order); what it said.
    QStringList Import(CGridCtrl &grid, const QString &path, const QStringList &choices)
    {
        this->boxes.clear();
        ModalDialogs<CInputExcel> answer([&](CInputExcel &dialog) {
            ASSERT_TRUE(dialog.OpenWorkbook(path));
            dialog.SheetBox()->setCurrentIndex(0);
            dialog.FirstRowHeader()->click();
            for (int row = 0; row < choices.size(); ++row)
                dialog.MappingList()->SetItemText(row, 1, choices[row]);
            dialog.OnOK();
            if (dialog.isVisible())
                dialog.reject();
        });
        EXPECT_EQ(Command(grid, CMD_IMPORT_EXCEL, QString()), 1);
        EXPECT_TRUE(waitUntil([&] { return grid.LoadBusy == 0; }));
        return this->boxes.texts();
    }

    // Lines imported through the grid of order 1's lines (its opening value)
    // and through the grid of order 2's lines (its master row) are stored as
    // those orders' lines and shown there; an order the sheet gives itself
    // stands. Before, the import sent only the sheet's columns: the lines were
    // stored without an order, "数据导入成功", and the reloaded grid showed none.
    void ImportedLinesAreTheShownOrdersLines()
    {
        ASSERT_NO_FATAL_FAILURE(StoreOrders());
        QTemporaryDir folder;
        const QString sheet = Workbook(folder.filePath(QStringLiteral("明细.xlsx")),
                                       {{QStringLiteral("品名"), QStringLiteral("数量"), QStringLiteral("单价")},
                                        {QStringLiteral("导1"), QStringLiteral("2"), QStringLiteral("3")},
                                        {QStringLiteral("导2"), QStringLiteral("4"), QStringLiteral("5")}});
        const QString ordered = Workbook(folder.filePath(QStringLiteral("带订单.xlsx")),
                                         {{QStringLiteral("订单"), QStringLiteral("品名")},
                                          {QStringLiteral("2"), QStringLiteral("导3")}});
        const QString ok = QStringLiteral("数据导入成功");

        CMyLog order;
        CGridCtrl *lines = OpenOrder(order);
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(Import(*lines, sheet, {QString(), QStringLiteral("品名"), QStringLiteral("数量"), QStringLiteral("单价")}),
                  QStringList{ok});
        EXPECT_EQ(this->ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=1 and 品名 in ('导1','导2')")),
                  QStringLiteral("2"));
        EXPECT_TRUE(waitUntil([&] { return lines->RecordCount == 67; })) << lines->RecordCount;

        EXPECT_EQ(Import(*lines, ordered, {QStringLiteral("订单"), QStringLiteral("品名")}), QStringList{ok});
        EXPECT_EQ(this->ValueOf(QStringLiteral("select 订单 from 订单明细 where 品名='导3'")), QStringLiteral("2"));
        EXPECT_EQ(lines->RecordCount, 67);

        CMyLog overview;
        // Order 2's own line and 导3.
        CGridCtrl *orderTwo = OpenOverviewOnOrderTwo(overview, 2);
        ASSERT_NE(orderTwo, nullptr);
        EXPECT_EQ(Import(*orderTwo, sheet, {QString(), QStringLiteral("品名")}), QStringList{ok});
        EXPECT_EQ(this->ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=2")), QStringLiteral("4"));
        EXPECT_TRUE(waitUntil([&] { return orderTwo->LoadBusy == 0 && orderTwo->GetRowCount() == 5; }));
    }

    // The rows "导出Word" of the panel's grid `ctrl` is filled with: the grid's
    // description as the export sends it, its data asked for; the row count the
    // data give and the first column's values.
    static std::pair<QString, QStringList> WordRows(CMyLog &panel, const QString &ctrl)
    {
        CXmlDoc description;
        EXPECT_TRUE(description.SetDocText(QStringLiteral("<Word><GRID FIELD=\"品名\" CTRL=\"%1\" DOT=\"\" "
                                                          "Related=\"\" SPLIT=\"0\" FOCUS=\"0\"/></Word>")
                                               .arg(ctrl)));
        EXPECT_TRUE(panel.PrepareWordExport(description));
        CSendData request;
        request.Command = RequestCommand::WordOutputData;
        request.TableName = description.GetDocText();
        CGetData reply;
        EXPECT_EQ(SubmitRequest(reply, request), 1);
        EXPECT_EQ(reply.Status, 1) << qPrintable(reply.Message);
        CXmlDoc data;
        if (!data.SetDocText(reply.Text2) || !data.FindElement() || !data.FindChildElement(QStringLiteral("GRID"))) {
            ADD_FAILURE() << qPrintable(reply.Text2);
            return {};
        }
        const QString count = data.GetChildAttribute(QStringLiteral("RCNT"));
        QStringList names;
        data.EnterElement();
        while (data.FindChildElement(QStringLiteral("ROW"))) {
            data.EnterElement();
            data.FindChildElement(QStringLiteral("COL"));
            data.EnterElement();
            data.FindChildElement();
            names << data.GetChildText();
            data.LeaveElement();
            data.LeaveElement();
        }
        return {count, names};
    }

    // "导出Word" of the order's lines after a search, and of the lines grid
    // below the orders on order 2: the rows the document is filled with are
    // the lines shown. Before, the grid named its query without the search's
    // filter, and every line of the order filled the document; a detail grid
    // named its query without its master's values, and every order's lines did.
    void AWordExportTakesTheLinesShown()
    {
        ASSERT_NO_FATAL_FAILURE(StoreOrders());
        CMyLog order;
        CGridCtrl *lines = OpenOrder(order);
        ASSERT_NE(lines, nullptr);
        ASSERT_EQ(Command(*lines, CMD_FUZZY_FILTER, QStringLiteral(" ID=2 or ID=5 ")), 1);
        ASSERT_TRUE(waitUntil([&] { return lines->LoadBusy == 0 && lines->GetRowCount() == 3; }));
        EXPECT_EQ(WordRows(order, QStringLiteral("明细")),
                  std::make_pair(QStringLiteral("2"), QStringList{QStringLiteral("品2"), QStringLiteral("品5")}));

        CMyLog overview;
        ASSERT_NE(OpenOverviewOnOrderTwo(overview, 1), nullptr);
        EXPECT_EQ(WordRows(overview, QStringLiteral("明细")),
                  std::make_pair(QStringLiteral("1"), QStringList{QStringLiteral("13900139000")}));
    }

    // A report whose rows are the lines grid below the orders, on order 2: its
    // rows are order 2's lines. Before, the grid described its query without
    // the master's values that went beside it, and the report listed every
    // order's lines.
    void AReportOfTheGridsRowsTakesTheLinesShown()
    {
        RegisterReportFill();
        constexpr int kReportNode = 162;
        // A list of the lines' names, its rows those of the grid "明细".
        CReportPage page;
        page.MasterSource = QStringLiteral("明细");
        auto band = std::make_unique<CReportBand>();
        band->BandKind = ReportBandKind::Detail;
        band->BandHeight = 10;
        band->BandSource = page.MasterSource;
        auto cell = std::make_unique<CReportCell>();
        cell->CellKind = ReportCellKind::Field;
        cell->Rect = {0, 0, 6000, -1000};
        cell->FieldName = QStringLiteral("品名");
        cell->CellSource = page.MasterSource;
        band->AddCell(std::move(cell));
        page.AddBand(std::move(band));
        const std::unique_ptr<CDlgFile> report = ReportPageToDesign(page);
        ASSERT_NO_FATAL_FAILURE(this->StoreNode({kReportNode, kOverviewNode, QStringLiteral("明细报表"), 4, 0}, report.get()));
        ASSERT_NO_FATAL_FAILURE(StoreOrders());

        CMyLog overview;
        ASSERT_NE(OpenOverviewOnOrderTwo(overview, 1), nullptr);
        CSendData request = BuildPanelReportRequest(overview, QString::number(kReportNode), QString());
        CGetData reply;
        ASSERT_EQ(SubmitRequest(reply, request), 1);
        ASSERT_EQ(reply.Status, 1) << qPrintable(reply.Message);
        // The texts of the report's cells: order 2's one line, no other.
        QStringList cells;
        static const QRegularExpression cellText(QStringLiteral("<I [^>]*>([^<]*)</I>"));
        for (auto it = cellText.globalMatch(reply.ResultXml); it.hasNext();)
            cells << it.next().captured(1);
        EXPECT_EQ(cells, QStringList{QStringLiteral("13900139000")}) << qPrintable(reply.ResultXml.left(2000));
    }

    // A search whose condition holds an "or" shows only lines of the master row
    // or opening value the grid stands on: a detail grid whose master's values
    // go beside its query, and a grid whose query puts "Filter()" after its
    // opening value. Before, the condition was joined to the master's values
    // (or put in place of "Filter()") without its own parentheses, so that
    // "订单=2 and ID=66 or ID=5" showed order 1's line 5 among order 2's lines,
    // and "订单=1 and ID=5 or ID=66" order 2's line among order 1's.
    void ASearchShowsOnlyTheOrdersLines()
    {
        this->exec(QStringLiteral("insert into 订单 values(2,'华南贸易','待发')"));
        this->exec(QStringLiteral("insert into 订单明细(订单,品名,数量,单价) values(2,'南1',1,1)"));
        // The order panel opened with "订单", which its lines grid compares
        // before its "Filter()" (the opening values fill it on the first load).
        auto order = OrderPanel(false);
        order->Str3 = QStringLiteral("select * from 订单 where ID=?订单");
        for (qsizetype i = 0; i < order->Children.GetSize(); ++i) {
            if (order->Child(i)->Name == QStringLiteral("明细"))
                order->Child(i)->String(2) =
                    QStringLiteral("select * from 订单明细 where 订单=?订单 and Filter() order by ID");
        }
        const auto overviewDesign = OverviewPanel();
        ASSERT_NO_FATAL_FAILURE(this->Store({{kOrderPanelNode, QStringLiteral("订单"), order.get()},
                                             {kOverviewNode, QStringLiteral("订单总览"), overviewDesign.get()}}));
        // Line 5 is order 1's, line 66 order 2's: the condition's last part
        // names the other order's line.
        const auto search = [&](CGridCtrl &grid, const QString &either) {
            EXPECT_EQ(Command(grid, CMD_FUZZY_FILTER, either), 1);
            EXPECT_TRUE(waitUntil([&] { return grid.LoadBusy == 0; }));
            QStringList names;
            for (int row = 1; row < grid.GetRowCount(); ++row)
                names << grid.GetTextByHeader(QStringLiteral("品名"), row);
            return names;
        };

        CMyLog overview;
        CGridCtrl *orderTwo = OpenOverviewOnOrderTwo(overview, 1);
        ASSERT_NE(orderTwo, nullptr);
        EXPECT_EQ(search(*orderTwo, QStringLiteral(" ID=66 or ID=5 ")), QStringList{QStringLiteral("南1")});
        EXPECT_EQ(orderTwo->RecordCount, 1);

        CMyLog panel;
        panel.SetNodeID(kOrderPanelNode);
        panel.SetParameter(QStringLiteral("<Contents><ITEM KEY=\"订单\">1</ITEM></Contents>"));
        panel.OnInitDialog();
        auto *orderOne = dynamic_cast<CGridCtrl *>(PanelControl(panel, QStringLiteral("明细")));
        ASSERT_TRUE(orderOne && waitUntil([&] { return orderOne->GetRowCount() == 31 && orderOne->LoadBusy == 0; }));
        EXPECT_EQ(search(*orderOne, QStringLiteral(" ID=5 or ID=66 ")), QStringList{QStringLiteral("品5")});
        EXPECT_EQ(orderOne->RecordCount, 1);
    }
};

class ShownRowsLocalTest : public ShownRowsTest<GridBindingFixture> {};
VESK_DATABASE_TEST_SUITE(ShownRowsLocalTest);
class ShownRowsServerTest : public ShownRowsTest<NetworkOrderTest> {};
VESK_SERVER_TEST_SUITE(ShownRowsServerTest);

TEST_P(ShownRowsLocalTest, AGroupMessageGoesToTheLinesShown) { AGroupMessageGoesToTheLinesShown(); }
TEST_P(ShownRowsServerTest, AGroupMessageGoesToTheLinesShown) { AGroupMessageGoesToTheLinesShown(); }
TEST_P(ShownRowsLocalTest, ImportedLinesAreTheShownOrdersLines) { ImportedLinesAreTheShownOrdersLines(); }
TEST_P(ShownRowsServerTest, ImportedLinesAreTheShownOrdersLines) { ImportedLinesAreTheShownOrdersLines(); }
TEST_P(ShownRowsLocalTest, AWordExportTakesTheLinesShown) { AWordExportTakesTheLinesShown(); }
TEST_P(ShownRowsServerTest, AWordExportTakesTheLinesShown) { AWordExportTakesTheLinesShown(); }
TEST_P(ShownRowsLocalTest, ASearchShowsOnlyTheOrdersLines) { ASearchShowsOnlyTheOrdersLines(); }
TEST_P(ShownRowsServerTest, ASearchShowsOnlyTheOrdersLines) { ASearchShowsOnlyTheOrdersLines(); }
TEST_P(ShownRowsLocalTest, AReportOfTheGridsRowsTakesTheLinesShown) { AReportOfTheGridsRowsTakesTheLinesShown(); }
TEST_P(ShownRowsServerTest, AReportOfTheGridsRowsTakesTheLinesShown) { AReportOfTheGridsRowsTakesTheLinesShown(); }

} // namespace
} // namespace vesk::test
