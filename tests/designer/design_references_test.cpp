// Every name of a control in a design (the panel's bound detail grids, a master
// grid's reloaded controls, a detail grid's master, a chart's grid, messages and
// their parameters, field calculations, an edit's lookup, a grid's totals, a
// statement's words) is held by the control while the designer is open and
// written under the name the control bears when the design is saved; a report
// node and a reminder that name the panel's controls follow in the same save.
// Controls that trade names keep every binding, a deleted control takes what
// names it along (or the deletion says what it leaves pointing at nothing), and
// a control placed later under a freed name inherits nothing. Each test then
// runs the panel as its user does. The designer saves through the application
// server on its real socket, on both engines.
#include "grid_settings_fixture.h"

#include "automation/automation_registration.h"
#include "automation/work_flow.h"
#include "designer/editors/sql_cal_dlg.h"
#include "designer/editors/trigger_dlg.h"
#include "designer/properties/edit_property.h"
#include "designer/properties/panel_property.h"

#include "controls/edit_ch.h"
#include "controls/wb_button.h"
#include "grid/grid_ctrl.h"
#include "runtime/control_command.h"
#include "runtime/panel_steps.h"
#include "server/application_server.h"
#include "shell/transaction_run_code.h"

#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "core/protocol_socket.h"
#include "core/request_workers.h"
#include "core/server_addresses.h"
#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "data/system_schema.h"
#include "core/registered_messages.h"
#include "core/request_environment.h"
#include "platform/window_registry.h"
#include "shell/open_node_request.h"

namespace vesk::test {
namespace {

constexpr int kOrdersNode = 130;
constexpr int kGoodsFormNode = 131;

// A record of a stored design by its name, at any depth.
CDlgFile *StoredRecordNamed(CDlgFile &record, const QString &name)
{
    if (record.Name == name)
        return &record;
    for (qsizetype i = 0; i < record.Children.GetSize(); ++i)
        if (CDlgFile *child = record.Child(i))
            if (CDlgFile *found = StoredRecordNamed(*child, name))
                return found;
    return nullptr;
}

// The control of a running panel with that name.
template <class C>
C *RunningControl(const PanelHost &host, const QString &name)
{
    for (const KeyValueItem &item : host.Controls)
        if (item.Name == name)
            return dynamic_cast<C *>(item.Value.data());
    return nullptr;
}

// The items of a list document: the attribute's value, ":" and the item's text.
QStringList Items(const QString &list, const QString &attribute)
{
    QStringList items;
    CXmlDoc doc;
    if (!doc.SetDocText(list) || !doc.FindElement())
        return items;
    while (doc.FindChildElement(QStringLiteral("ITEM")))
        items << doc.GetChildAttribute(attribute) + u':' + doc.GetChildText();
    return items;
}

// One message of a list as the designer's dialogs write it.
QString OneMessageText(const QString &accept, int type, const QString &parameter, bool button)
{
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("Contents"));
    doc.AddChildElement(QStringLiteral("ITEM"), button ? parameter : QString());
    doc.SetChildAttribute(QStringLiteral("ACCEPT"), accept);
    doc.SetChildAttribute(QStringLiteral("SENDCON"), QStringLiteral("0"));
    doc.SetChildAttribute(QStringLiteral("MESSAGETYPE"), QString::number(type));
    if (!button) {
        doc.SetChildAttribute(QStringLiteral("MESSAGEPAR"), parameter);
        doc.SetChildAttribute(QStringLiteral("EXPRESSIONPAR"), QString());
    }
    return doc.GetDocText();
}

// The main window as an opening message (message 8) reaches it: the nodes it
// is asked to open and the parameters each opening hands on.
class NodeOpener : public QWidget, public platform::MessageTarget {
public:
    NodeOpener() : platform::MessageTarget(this) {}
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg != WM_BTNPRESSED)
            return 0;
        nodes.append(reinterpret_cast<const OpenNodeRequest *>(lParam)->NodeID);
        params.append(wParam ? *reinterpret_cast<const QString *>(wParam) : QString());
        return 1;
    }
    QList<int> nodes;
    QStringList params;
};

class DesignReferencesTest : public GridSettingsTest {
protected:
    void SetUp() override
    {
        GridSettingsTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(QStringLiteral("create table 订单(ID integer primary key,客户 varchar(50))"));
        exec(QStringLiteral("create table 订单明细(ID integer primary key,订单 integer,品名 varchar(50))"));
        exec(QStringLiteral("insert into 订单 values(1,'甲商行')"));
        exec(QStringLiteral("insert into 订单 values(2,'乙商行')"));
        exec(QStringLiteral("insert into 订单明细 values(1,1,'甲品')"));
        exec(QStringLiteral("insert into 订单明细 values(2,2,'乙品')"));
        exec(QStringLiteral("insert into 订单明细 values(3,2,'乙品二')"));
        ASSERT_NO_FATAL_FAILURE(ThroughServer());
    }

    void TearDown() override
    {
        RegisterRuleEditors(nullptr, nullptr);
        WaitForRequestWorkers(vesk::test::kPatienceMs);
        SetNetworkMode(0);
        if (server)
            server->Stop();
        server.reset();
        SetServerAddresses(ServerAddresses{});
        GridSettingsTest::TearDown();
    }

    // The client as a network client of the application server on this test's
    // database, logged in as the administrator.
    void ThroughServer()
    {
        ApplicationServer::Settings settings;
        settings.ConnectionString = connectionString();
        settings.ListenAddress = QStringLiteral("127.0.0.1");
        settings.Limits.WaitTimeoutMs = 5000;
        server = std::make_unique<ApplicationServer>(settings);
        ASSERT_TRUE(server->Start()) << qPrintable(server->errorText());
        SetServerWaitTimeout(10000);
        SetNetworkMode(1);
        SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), server->port()});
        CSendData login;
        login.Command = RequestCommand::Login;
        login.FileName = QStringLiteral("管理员");
        login.KeyValue = DefaultPasswordDigest();
        CGetData reply;
        ASSERT_EQ(SubmitRequest(reply, login), 1);
        ASSERT_EQ(reply.Status, 1) << qPrintable(reply.Message);
        LoginState state{reply.Number1, login.FileName, QStringLiteral("00"), QStringLiteral("0"), {}};
        state.PasswordDigest = login.KeyValue;
        SetLoginState(state);
    }

    // The orders with their lines below: the orders grid Grid0 reloads the lines
    // grid Grid1 and the chart when its row changes; the lines name their
    // master; the panel binds the lines.
    void StoreOrdersPanel()
    {
        auto root = PanelDesign(QSize(660, 520), QStringLiteral("订单总览"), QStringLiteral("总览"), 2);
        root->Str9 = QStringLiteral("Grid1");
        CDlgFile &orders = AddControl(*root, CONTROL_GRID, {10, 10, 400, 150}, QStringLiteral("Grid0"));
        orders.String(2) = QStringLiteral("select * from 订单");
        orders.String(3) = QStringLiteral("订单");
        orders.String(4) = QStringLiteral("ID");
        orders.String(9) = QStringLiteral("Grid1;Chart0");
        orders.Integer(5) = 30;
        CDlgFile &lines = AddControl(*root, CONTROL_GRID, {10, 170, 400, 200}, QStringLiteral("Grid1"));
        lines.String(2) = QStringLiteral("select * from 订单明细 where 订单=?订单");
        lines.String(3) = QStringLiteral("订单明细");
        lines.String(4) = QStringLiteral("ID");
        lines.String(9) = QStringLiteral("ID=订单"); // columns, not controls: the master's key is the line's order
        lines.String(15) = QStringLiteral("Grid0");
        lines.Integer(5) = 30;
        lines.Integer(7) = 1; // loaded by its master
        lines.Integer(8) = 1; // a detail grid
        lines.Trailing(4) = 1;
        AddControl(*root, CONTROL_CHART, {420, 10, 220, 150}, QStringLiteral("Chart0")).String(2) = QStringLiteral("Grid0");
        Store(kOrdersNode, *root);
    }

    // A grid of the canvas renamed in its sheet ("确定" must pass).
    void RenameGridIn(CDlgView &view, QWidget *grid, const QString &to)
    {
        WhenModal<CGridPropertySet> user([&](CGridPropertySet &sheet) {
            sheet.FindPage<CGridBaseSet>()->NameEdit->setText(to);
            // A query with parameters asks for a parameter window: not now.
            boxes.answerWith(platform::IDNO);
            sheet.OkButton()->click();
            EXPECT_FALSE(sheet.isVisible()) << qPrintable(boxes.texts().join(u'|'));
            if (sheet.isVisible())
                sheet.reject();
        });
        const int modified = view.Modified;
        Click(view, view.CanvasRect(grid).center());
        ASSERT_EQ(view.Selected.data(), grid);
        view.Modified = modified;
        view.OnCommand(ID_CONTROL_PROPERTIES);
        ASSERT_EQ(user.Met(), 1);
    }

    // A property dialog of class D on a control, or on the panel (null): its
    // name edit set to `to`, then "确定".
    template <class D>
    void RenameIn(CDlgView &view, QWidget *control, const QString &to)
    {
        WhenModal<D> user([&](D &dialog) {
            dialog.NameEdit->setText(to);
            dialog.OkButton()->click();
            if (dialog.isVisible())
                dialog.reject();
        });
        Click(view, control ? view.CanvasRect(control).center() : QPoint(view.Panel->width() - 10, view.Panel->height() - 10));
        ASSERT_EQ(view.Selected.data(), control ? control : view.Panel.data());
        view.OnCommand(ID_CONTROL_PROPERTIES);
        ASSERT_EQ(user.Met(), 1);
    }

    void SaveDesign(CDlgView &view)
    {
        boxes.clear();
        ASSERT_TRUE(view.OnSaveDesign()) << qPrintable(boxes.texts().join(u'|'));
        ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    }

    // A control of the tool placed at a point of the panel: its name.
    QString Place(CDlgView &view, int tool, const QPoint &at)
    {
        dynamic_cast<CDlgFrame *>(view.window())->CommandAction(tool)->trigger();
        const qsizetype before = view.Controls.GetSize();
        Click(view, at);
        EXPECT_EQ(view.Controls.GetSize(), before + 1);
        return view.Controls.GetSize() > before ? view.Controls[view.Controls.GetSize() - 1].Name : QString();
    }

    // The control deleted as the user deletes it, the question answered "是";
    // what the question said.
    QString Delete(CDlgView &view, QWidget *control)
    {
        Click(view, QPoint(view.Panel->width() - 10, view.Panel->height() - 10));
        Click(view, view.CanvasRect(control).center());
        EXPECT_EQ(view.Selected.data(), control);
        boxes.clear();
        boxes.answerWith(platform::IDYES);
        view.OnCommand(ID_DELETE_SELECTED);
        return boxes.count() > 0 ? boxes.texts().first() : QString();
    }

    // The panel as its user opens it, on the client's own database.
    std::unique_ptr<CMyLog> RunPanel(int node)
    {
        SetNetworkMode(0);
        boxes.clear();
        auto panel = std::make_unique<CMyLog>();
        panel->SetNodeID(node);
        panel->OnInitDialog();
        panel->show();
        return panel;
    }

    QString Scalar(const QString &sql)
    {
        QList<ResultRow> rows;
        EXPECT_TRUE(QueryRows(sql, &rows)) << qPrintable(sql);
        return rows.isEmpty() ? QStringLiteral("<no row>") : rows.first().begin().value();
    }

    std::unique_ptr<ApplicationServer> server;
};

// The lines grid takes the orders grid's name and the orders grid the lines
// grid's, one after the other: for a moment both bear "Grid0". Every binding
// stays with its grid: the running panel's lines follow the order chosen above.
TEST_P(DesignReferencesTest, MasterAndDetailGridsThatTradeNamesKeepTheirBindings)
{
    ASSERT_NO_FATAL_FAILURE(StoreOrdersPanel());
    CDlgView &view = *Open(kOrdersNode)->GetActiveView();
    QWidget *orders = Control(view, QStringLiteral("Grid0"));
    QWidget *lines = Control(view, QStringLiteral("Grid1"));
    ASSERT_TRUE(orders && lines);
    ASSERT_NO_FATAL_FAILURE(RenameGridIn(view, lines, QStringLiteral("Grid0")));
    ASSERT_NO_FATAL_FAILURE(RenameGridIn(view, orders, QStringLiteral("Grid1")));
    ASSERT_NO_FATAL_FAILURE(SaveDesign(view));

    const std::unique_ptr<CDlgFile> stored = StoredDesign(kOrdersNode);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Str9, QStringLiteral("Grid0"));
    CDlgFile *master = StoredRecordNamed(*stored, QStringLiteral("Grid1"));
    CDlgFile *detail = StoredRecordNamed(*stored, QStringLiteral("Grid0"));
    ASSERT_TRUE(master && detail);
    EXPECT_EQ(master->String(3), QStringLiteral("订单"));
    EXPECT_EQ(master->String(9), QStringLiteral("Grid0;Chart0"));
    EXPECT_EQ(detail->String(15), QStringLiteral("Grid1"));
    EXPECT_EQ(detail->String(9), QStringLiteral("ID=订单"));
    EXPECT_EQ(StoredRecordNamed(*stored, QStringLiteral("Chart0"))->String(2), QStringLiteral("Grid1"));

    const auto panel = RunPanel(kOrdersNode);
    auto *shownOrders = RunningControl<CGridCtrl>(*panel, QStringLiteral("Grid1"));
    auto *shownLines = RunningControl<CGridCtrl>(*panel, QStringLiteral("Grid0"));
    ASSERT_TRUE(shownOrders && shownLines);
    ASSERT_TRUE(waitUntil([&] { return shownOrders->GetRowCount() == 3 && shownLines->GetRowCount() == 2; }))
        << shownOrders->GetRowCount() << " " << shownLines->GetRowCount();
    shownOrders->SetFocusCell(2, 1);
    ASSERT_TRUE(waitUntil([&] { return shownLines->GetRowCount() == 3 && shownLines->LoadBusy == 0; }))
        << shownLines->GetRowCount();
    EXPECT_EQ(shownLines->GetItemText(1, 1), QStringLiteral("乙品"));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

// The orders grid and the lines grid trade names and the designer saves; a
// report under the panel lists the orders with the lines beside them. In the
// running panel the report asks the orders grid, now "Grid1", for its rows.
// Then the lines grid is deleted and a grid placed under its freed name: it is
// nobody's detail, and the report no longer lists it.
TEST_P(DesignReferencesTest, ATradedReportFollowsItsGridsAndAGridUnderAFreedNameIsNobodysDetail)
{
    ASSERT_NO_FATAL_FAILURE(StoreOrdersPanel());
    CDlgFile report;
    report.Name = QStringLiteral("Grid0");
    report.Caption = QStringLiteral("Grid1");
    StorePanel(db, ModelNodeRow{kOrdersNode + 10, kOrdersNode, QStringLiteral("订单报表"), 4}, &report);
    {
        CDlgView &view = *Open(kOrdersNode)->GetActiveView();
        QWidget *orders = Control(view, QStringLiteral("Grid0"));
        QWidget *lines = Control(view, QStringLiteral("Grid1"));
        ASSERT_TRUE(orders && lines);
        ASSERT_NO_FATAL_FAILURE(RenameGridIn(view, lines, QStringLiteral("Grid0")));
        ASSERT_NO_FATAL_FAILURE(RenameGridIn(view, orders, QStringLiteral("Grid1")));
        ASSERT_NO_FATAL_FAILURE(SaveDesign(view));
        grabToPng(view.window(), QStringLiteral("design-references-traded-%1").arg(pick("sqlite", "pg")));
    }
    const std::unique_ptr<CDlgFile> reportStored = StoredDesign(kOrdersNode + 10);
    ASSERT_TRUE(reportStored);
    EXPECT_EQ(reportStored->Name, QStringLiteral("Grid1"));
    EXPECT_EQ(reportStored->Caption, QStringLiteral("Grid0"));

    {
        const auto panel = RunPanel(kOrdersNode);
        auto *orders = RunningControl<CGridCtrl>(*panel, QStringLiteral("Grid1"));
        auto *lines = RunningControl<CGridCtrl>(*panel, QStringLiteral("Grid0"));
        ASSERT_TRUE(orders && lines);
        ASSERT_TRUE(waitUntil([&] { return orders->GetRowCount() == 3 && lines->GetRowCount() == 2; }));
        orders->SetFocusCell(2, 1);
        ASSERT_TRUE(waitUntil([&] { return lines->GetRowCount() == 3 && lines->LoadBusy == 0; }));
        grabToPng(panel.get(), QStringLiteral("design-references-order-chosen-%1").arg(pick("sqlite", "pg")));
        ControlCommandRecord rows;
        rows.target = reportStored->Name;
        SendDataChange(panel.get(), CMD_QUERY_SOURCE, &rows);
        EXPECT_TRUE(rows.value.contains(QStringLiteral("<SQL>select * from 订单</SQL>"))) << qPrintable(rows.value);
        panel->close();
    }

    CDlgView &view = *Open(kOrdersNode)->GetActiveView();
    Delete(view, Control(view, QStringLiteral("Grid0")));
    EXPECT_EQ(Place(view, ID_TOOL_GRID, QPoint(200, 450)), QStringLiteral("Grid0"));
    ASSERT_NO_FATAL_FAILURE(SaveDesign(view));
    const std::unique_ptr<CDlgFile> stored = StoredDesign(kOrdersNode);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Str9, QString());
    EXPECT_EQ(StoredRecordNamed(*stored, QStringLiteral("Grid1"))->String(9), QStringLiteral("Chart0"));
    EXPECT_EQ(StoredRecordNamed(*stored, QStringLiteral("Chart0"))->String(2), QStringLiteral("Grid1"));
    EXPECT_EQ(StoredDesign(kOrdersNode + 10)->Caption, QString());
}

// The goods form: an edit whose value asks the panel ("Dlg0") to compute what
// takes it, two calculations into unbound edits, a button that saves the
// record. The panel is renamed, a receiving edit renamed, the other deleted, and
// two edits placed: they take the freed names Edit0 and Edit1.
TEST_P(DesignReferencesTest, ARenamedPanelStillSavesAndComputesAndAFreedNameReceivesNothing)
{
    auto root = PanelDesign(QSize(520, 300), QStringLiteral("货品单"));
    root->Str3 = QStringLiteral("select * from 货品 where ID=1");
    root->Str4 = QStringLiteral("货品");
    root->Str5 = QStringLiteral("ID");
    root->Str11 = QStringLiteral("<Contents><ITEM NAME=\"金额\" RESULT=\"Edit0\" ENGINE=\"0\">?数量*?单价</ITEM>"
                                 "<ITEM NAME=\"加一\" RESULT=\"Edit1\" ENGINE=\"0\">?数量+1</ITEM></Contents>");
    AddControl(*root, CONTROL_EDIT, {10, 10, 100, 22}, QStringLiteral("数量")).String(5) =
        OneMessageText(QStringLiteral("Dlg0"), CMD_CALC_BY_PARAM, QStringLiteral("数量"), false);
    AddControl(*root, CONTROL_EDIT, {120, 10, 100, 22}, QStringLiteral("单价"));
    AddControl(*root, CONTROL_EDIT, {10, 50, 100, 22}, QStringLiteral("Edit0"));
    AddControl(*root, CONTROL_EDIT, {120, 50, 100, 22}, QStringLiteral("Edit1"));
    AddControl(*root, CONTROL_BUTTON, {10, 100, 90, 30}, QStringLiteral("Button0"), QStringLiteral("保存")).String(8) =
        OneMessageText(QStringLiteral("Dlg0"), CMD_SAVE, QString(), true);
    Store(kGoodsFormNode, *root);
    exec(QStringLiteral("update 货品 set 单价=2 where ID=1"));

    CDlgView &view = *Open(kGoodsFormNode)->GetActiveView();
    ASSERT_NO_FATAL_FAILURE(RenameIn<CDlgProperty>(view, nullptr, QStringLiteral("货品单")));
    ASSERT_NO_FATAL_FAILURE(RenameIn<CEditProperty>(view, Control(view, QStringLiteral("Edit0")), QStringLiteral("金额")));
    EXPECT_EQ(Delete(view, Control(view, QStringLiteral("Edit1"))), QStringLiteral("真的要删除所选控件吗?"));
    EXPECT_EQ(Place(view, ID_TOOL_EDIT, QPoint(300, 200)), QStringLiteral("Edit0"));
    EXPECT_EQ(Place(view, ID_TOOL_EDIT, QPoint(300, 240)), QStringLiteral("Edit1"));
    ASSERT_NO_FATAL_FAILURE(SaveDesign(view));

    const std::unique_ptr<CDlgFile> stored = StoredDesign(kGoodsFormNode);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Name, QStringLiteral("货品单"));
    EXPECT_EQ(Items(stored->Str11, QStringLiteral("RESULT")), QStringList{QStringLiteral("金额:?数量*?单价")});
    EXPECT_EQ(StoredRecordNamed(*stored, QStringLiteral("数量"))->String(5),
              OneMessageText(QStringLiteral("货品单"), CMD_CALC_BY_PARAM, QStringLiteral("数量"), false));
    EXPECT_EQ(StoredRecordNamed(*stored, QStringLiteral("Button0"))->String(8),
              OneMessageText(QStringLiteral("货品单"), CMD_SAVE, QString(), true));

    // The user types a quantity: the amount is computed into the renamed edit,
    // and neither edit placed since receives anything.
    const auto panel = RunPanel(kGoodsFormNode);
    ASSERT_TRUE(waitUntil([&] { return panel->GetControlValue(QStringLiteral("数量")) == u"4"; }));
    auto *quantity = RunningControl<CEditCh>(*panel, QStringLiteral("数量"));
    ASSERT_NE(quantity, nullptr);
    quantity->SetValue(QStringLiteral("3"));
    SendControlMessages(quantity->MessageQueue, quantity);
    EXPECT_EQ(panel->GetControlValue(QStringLiteral("金额")), QStringLiteral("6"));
    EXPECT_EQ(panel->GetControlValue(QStringLiteral("Edit0")), QString());
    EXPECT_EQ(panel->GetControlValue(QStringLiteral("Edit1")), QString());
    // "保存" is pressed: the record is stored.
    auto *save = RunningControl<CWBButton>(*panel, QStringLiteral("Button0"));
    ASSERT_NE(save, nullptr);
    boxes.clear();
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return Scalar(QStringLiteral("select 数量 from 货品 where ID=1")) == u"3"; }))
        << qPrintable(boxes.texts().join(u'|'));
}

// Deleting an edit that a lookup, a grid's totals, a button's messages and a
// button's statement name: what names it in a list or a message goes with it;
// the statement's word cannot, so the question says so, and no control placed
// afterwards takes the name the word still bears.
TEST_P(DesignReferencesTest, ADeletionTakesAlongWhatNamesTheControlAndSaysWhatItLeavesEmpty)
{
    auto root = PanelDesign(QSize(520, 320), QStringLiteral("货品单"));
    AddControl(*root, CONTROL_EDIT, {10, 10, 100, 22}, QStringLiteral("Edit0"));
    AddControl(*root, CONTROL_EDIT, {120, 10, 100, 22}, QStringLiteral("数量")).String(8) =
        QStringLiteral("Edit0=品名;数量=数量");
    CDlgFile &grid = AddControl(*root, CONTROL_GRID, {10, 40, 400, 150}, QStringLiteral("Grid0"));
    grid.String(2) = QStringLiteral("select ID,品名,数量 from 货品");
    grid.String(7) = QStringLiteral("品名-Edit0;数量-数量");
    CDlgFile &button = AddControl(*root, CONTROL_BUTTON, {10, 200, 90, 30}, QStringLiteral("Button0"));
    button.String(3) = QStringLiteral("update 货品 set 品名='?Edit0' where ID=1");
    button.String(8) = QStringLiteral("<Contents><ITEM ACCEPT=\"Grid0\" SENDCON=\"0\" MESSAGETYPE=\"55\">Edit0@数量</ITEM>"
                                      "<ITEM ACCEPT=\"Edit0\" SENDCON=\"0\" MESSAGETYPE=\"15\">已改</ITEM></Contents>");
    Store(kGoodsFormNode, *root);

    CDlgView &view = *Open(kGoodsFormNode)->GetActiveView();
    EXPECT_EQ(Delete(view, Control(view, QStringLiteral("Edit0"))),
              QStringLiteral("真的要删除所选控件吗?\r\n删除后,以下设置中对它们的引用将为空:\r\nButton0: Edit0"));
    ASSERT_EQ(Control(view, QStringLiteral("Edit0")), nullptr);
    EXPECT_EQ(Place(view, ID_TOOL_EDIT, QPoint(300, 250)), QStringLiteral("Edit1"));
    ASSERT_NO_FATAL_FAILURE(SaveDesign(view));

    const std::unique_ptr<CDlgFile> stored = StoredDesign(kGoodsFormNode);
    ASSERT_TRUE(stored);
    EXPECT_EQ(StoredRecordNamed(*stored, QStringLiteral("数量"))->String(8), QStringLiteral("数量=数量"));
    EXPECT_EQ(StoredRecordNamed(*stored, QStringLiteral("Grid0"))->String(7), QStringLiteral("数量-数量"));
    EXPECT_EQ(StoredRecordNamed(*stored, QStringLiteral("Button0"))->String(8), QString());
    EXPECT_EQ(StoredRecordNamed(*stored, QStringLiteral("Button0"))->String(3),
              QStringLiteral("update 货品 set 品名='?Edit0' where ID=1"));
}

// A report under the panel lists the rows of its grid with a further grid's
// beside them, and a reminder opens the panel handing a value to its edit. The
// grid and the edit are renamed and the further grid deleted: with the save
// the report prints the renamed grid's rows and the reminder fills the edit.
TEST_P(DesignReferencesTest, AReportAndAReminderFollowTheControlsTheyName)
{
    auto root = PanelDesign(QSize(520, 420), QStringLiteral("货品单"));
    CDlgFile &goods = AddControl(*root, CONTROL_GRID, {10, 10, 400, 120}, QStringLiteral("Grid0"));
    goods.String(2) = QStringLiteral("select ID,品名 from 货品");
    goods.String(3) = QStringLiteral("货品");
    goods.String(4) = QStringLiteral("ID");
    AddControl(*root, CONTROL_GRID, {10, 140, 400, 120}, QStringLiteral("Grid1")).String(2) =
        QStringLiteral("select ID from 货品");
    AddControl(*root, CONTROL_GRID, {10, 270, 400, 80}, QStringLiteral("Grid2")).String(2) =
        QStringLiteral("select 品名 from 货品");
    AddControl(*root, CONTROL_EDIT, {420, 10, 80, 22}, QStringLiteral("Edit0"));
    Store(kGoodsFormNode, *root);
    CDlgFile report;
    report.Name = QStringLiteral("Grid0");
    report.Caption = QStringLiteral("Grid1;Grid2");
    CDlgFile &band = AddControl(report, 0, {}, QStringLiteral("Grid0"));
    AddControl(band, 1, {}, QStringLiteral("Grid0"), QStringLiteral("品名"));
    StorePanel(db, ModelNodeRow{kGoodsFormNode + 10, kGoodsFormNode, QStringLiteral("货品报表"), 4}, &report);
    const QString parameter = QStringLiteral("<Contents><no>7</no><nm>x</nm></Contents>");
    exec(QStringLiteral("insert into Auto(TransactionName,TransactionType,RunCode,Parameter) values('提醒',0,%1,%2)")
             .arg(SqlQuoted(QStringLiteral("%1@Edit0=no;Grid9=nm").arg(kGoodsFormNode)), SqlQuoted(parameter)));

    CDlgView &view = *Open(kGoodsFormNode)->GetActiveView();
    ASSERT_NO_FATAL_FAILURE(RenameGridIn(view, Control(view, QStringLiteral("Grid0")), QStringLiteral("货品表")));
    ASSERT_NO_FATAL_FAILURE(RenameIn<CEditProperty>(view, Control(view, QStringLiteral("Edit0")), QStringLiteral("编号")));
    Delete(view, Control(view, QStringLiteral("Grid2")));
    ASSERT_NO_FATAL_FAILURE(SaveDesign(view));

    // The report's structure as the panel asks for it, and the rows the panel
    // then hands the report for its row list.
    CSendData children;
    children.Command = RequestCommand::ReportNodesUnder;
    children.Number1 = kGoodsFormNode;
    CGetData reply;
    ASSERT_EQ(SubmitRequest(reply, children), 1);
    ASSERT_EQ(reply.Status, 1) << qPrintable(reply.Message);
    CXmlDoc reports;
    ASSERT_TRUE(reports.SetDocText(reply.ResultXml) && reports.FindElement() && reports.FindChildElement(QStringLiteral("ROW")));
    EXPECT_EQ(reports.GetChildAttribute(QStringLiteral("ROWLISTCTRL")), QStringLiteral("货品表"));
    EXPECT_EQ(reports.GetChildAttribute(QStringLiteral("ATTACHLISTCTRL")), QStringLiteral("Grid1"));
    const std::unique_ptr<CDlgFile> stored = StoredDesign(kGoodsFormNode + 10);
    ASSERT_TRUE(stored && stored->Child(0) && stored->Child(0)->Child(0));
    EXPECT_EQ(stored->Child(0)->Name, QStringLiteral("货品表"));
    EXPECT_EQ(stored->Child(0)->Child(0)->Name, QStringLiteral("货品表"));
    const auto panel = RunPanel(kGoodsFormNode);
    ControlCommandRecord rows;
    rows.target = reports.GetChildAttribute(QStringLiteral("ROWLISTCTRL"));
    SendDataChange(panel.get(), CMD_QUERY_SOURCE, &rows);
    EXPECT_TRUE(rows.value.contains(QStringLiteral("<SQL>select ID,品名 from 货品</SQL>"))) << qPrintable(rows.value);

    // The reminder opens the panel with its value in the renamed edit.
    const QString runCode = Scalar(QStringLiteral("select RunCode from Auto"));
    EXPECT_EQ(runCode, QStringLiteral("%1@编号=no;Grid9=nm").arg(kGoodsFormNode));
    const RunCodeTarget target = ResolveRunCode(runCode, parameter);
    ASSERT_EQ(target.NodeID, kGoodsFormNode);
    CMyLog reminded;
    reminded.SetNodeID(target.NodeID);
    reminded.SetParameter(target.Parameter);
    reminded.OnInitDialog();
    EXPECT_EQ(reminded.GetControlValue(QStringLiteral("编号")), QStringLiteral("7"));
}

// Another panel opens the goods form and hands values to its edits by name
// (message 8, "node@edit=value"): from a button, from a grid's operation
// inside a group box, and from a tree's row messages. In the goods form's designer one edit is renamed, two
// trade names, one is deleted (the question names the other panel) and a new
// edit takes a freed name. With the save the other panel's openings follow: its button hands each value to the
// edit it was meant for, the deleted edit's value goes nowhere, and the new
// edit receives nothing.
TEST_P(DesignReferencesTest, AnotherPanelsOpeningsFollowTheControlsTheyFill)
{
    constexpr int kOpenerNode = 132;
    auto goods = PanelDesign(QSize(520, 320), QStringLiteral("货品单"));
    for (int i = 0; i < 4; ++i)
        AddControl(*goods, CONTROL_EDIT, {10 + 110 * i, 10, 100, 22}, QStringLiteral("Edit%1").arg(i));
    Store(kGoodsFormNode, *goods);
    const QString opening = QStringLiteral("%1@Edit0=甲;Edit1=乙;Edit2=丙;Edit3=丁").arg(kGoodsFormNode);
    auto opener = PanelDesign(QSize(520, 320), QStringLiteral("开单"), QStringLiteral("开单"));
    AddControl(*opener, CONTROL_BUTTON, {10, 10, 90, 30}, QStringLiteral("Button0")).String(8) =
        OneMessageText(QStringLiteral("开单"), CMD_OPEN_WINDOW, opening, true);
    CDlgFile &box = AddControl(*opener, CONTROL_GROUPBOX, {10, 50, 420, 220}, QStringLiteral("Group0"));
    const auto operations = [](const QString &messages) {
        return QStringLiteral("<Contents><ITEM><IMAGENUM>1</IMAGENUM><MESSAGE>%1</MESSAGE></ITEM></Contents>")
            .arg(CXmlDoc::EscapeText(messages, false));
    };
    AddControl(box, CONTROL_GRID, {10, 20, 400, 180}, QStringLiteral("Grid0")).String(32) =
        operations(OneMessageText(QStringLiteral("开单"), CMD_OPEN_WINDOW, opening, true));
    AddControl(*opener, CONTROL_TREE, {440, 10, 70, 200}, QStringLiteral("Tree0")).String(11) =
        OneMessageText(QStringLiteral("开单"), CMD_OPEN_WINDOW, opening, false);
    Store(kOpenerNode, *opener);

    CDlgView &view = *Open(kGoodsFormNode)->GetActiveView();
    QWidget *first = Control(view, QStringLiteral("Edit1"));
    QWidget *second = Control(view, QStringLiteral("Edit2"));
    ASSERT_NO_FATAL_FAILURE(RenameIn<CEditProperty>(view, Control(view, QStringLiteral("Edit0")), QStringLiteral("编号")));
    ASSERT_NO_FATAL_FAILURE(RenameIn<CEditProperty>(view, first, QStringLiteral("临时")));
    ASSERT_NO_FATAL_FAILURE(RenameIn<CEditProperty>(view, second, QStringLiteral("Edit1")));
    ASSERT_NO_FATAL_FAILURE(RenameIn<CEditProperty>(view, first, QStringLiteral("Edit2")));
    EXPECT_EQ(Delete(view, Control(view, QStringLiteral("Edit3"))),
              QStringLiteral("真的要删除所选控件吗?\r\n删除后,以下设置中对它们的引用将为空:\r\n节点%1: Edit3").arg(kOpenerNode));
    const QString placed = Place(view, ID_TOOL_EDIT, QPoint(300, 200));
    EXPECT_TRUE(placed == QStringLiteral("Edit0") || placed == QStringLiteral("Edit3")) << qPrintable(placed);
    ASSERT_NO_FATAL_FAILURE(SaveDesign(view));

    const QString followed = QStringLiteral("%1@编号=甲;Edit2=乙;Edit1=丙").arg(kGoodsFormNode);
    const std::unique_ptr<CDlgFile> stored = StoredDesign(kOpenerNode);
    ASSERT_TRUE(stored);
    EXPECT_EQ(StoredRecordNamed(*stored, QStringLiteral("Button0"))->String(8),
              OneMessageText(QStringLiteral("开单"), CMD_OPEN_WINDOW, followed, true));
    EXPECT_EQ(StoredRecordNamed(*stored, QStringLiteral("Grid0"))->String(32),
              operations(OneMessageText(QStringLiteral("开单"), CMD_OPEN_WINDOW, followed, true)));
    EXPECT_EQ(StoredRecordNamed(*stored, QStringLiteral("Tree0"))->String(11),
              OneMessageText(QStringLiteral("开单"), CMD_OPEN_WINDOW, followed, false));

    // The user of the other panel presses its button: the goods form opens
    // with each value in the edit it was meant for.
    const auto panel = RunPanel(kOpenerNode);
    auto *button = RunningControl<CWBButton>(*panel, QStringLiteral("Button0"));
    ASSERT_TRUE(button);
    NodeOpener mainWindow;
    SetMainWindow(platform::hwndOf(&mainWindow));
    QTest::mouseClick(button, Qt::LeftButton);
    SetMainWindow(0);
    ASSERT_EQ(mainWindow.nodes, QList<int>{kGoodsFormNode}) << qPrintable(boxes.texts().join(u'|'));
    CMyLog opened;
    opened.SetNodeID(kGoodsFormNode);
    opened.SetParameter(mainWindow.params.first());
    opened.OnInitDialog();
    EXPECT_EQ(opened.GetControlValue(QStringLiteral("编号")), QStringLiteral("甲"));
    EXPECT_EQ(opened.GetControlValue(QStringLiteral("Edit2")), QStringLiteral("乙"));
    EXPECT_EQ(opened.GetControlValue(QStringLiteral("Edit1")), QStringLiteral("丙"));
    EXPECT_EQ(opened.GetControlValue(placed), QString());
}

// Two designer windows on one panel: the first renames the goods grid and
// saves. The second, which read the design before, stores a trigger and a
// workflow rule for the grid at once, under the name its grid bore: each is
// refused where it is given, and said; nothing is stored. Opened again, the
// window stores the trigger under the grid's name, and the grid keeps it.
TEST_P(DesignReferencesTest, ARuleGivenInAWindowWhoseDesignWasSavedElsewhereIsRefusedAndSaid)
{
    RegisterWorkflowAndSmsEditors();
    CDlgView &first = OpenGoodsPanel();
    CDlgView &second = *Open(kGoodsNode)->GetActiveView();
    ASSERT_NE(&first, &second);
    ASSERT_NO_FATAL_FAILURE(RenameGridIn(first, Control(first, QStringLiteral("货品表")), QStringLiteral("货品清单")));
    ASSERT_NO_FATAL_FAILURE(SaveDesign(first));

    const QString refused = QStringLiteral("窗口的设计在打开后已在别处保存过,请重新打开设计后再修改");
    const auto addTrigger = [&](CDlgView &view, const QString &grid) {
        WhenModal<CTriggerDlg> trigger([](CTriggerDlg &dialog) {
            dialog.NameEdit->setText(QStringLiteral("记日志"));
            dialog.Moments->setCurrentIndex(4);
            dialog.StatementEdit->setPlainText(QStringLiteral("select 1"));
            dialog.OkButton()->click();
        });
        auto sheet = Sheet(view, Grid(view, grid));
        boxes.clear();
        CTriggerList *triggers = sheet->FindPage<CGridCalSet>()->Triggers;
        triggers->AddButton()->click();
        EXPECT_EQ(trigger.Met(), 1);
        const int listed = triggers->List()->RowCount();
        sheet->CancelButton()->click();
        return listed;
    };
    EXPECT_EQ(addTrigger(second, QStringLiteral("货品表")), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请求数据失败:\r\n") + refused});

    WhenModal<CWorkFlowProperty> rule([](CWorkFlowProperty &dialog) {
        Choose(dialog.Moments, QStringLiteral("更新后"));
        Choose(dialog.Engines, QStringLiteral("JavaScript"));
        dialog.ConditionEdit->setPlainText(QStringLiteral("1==1"));
        dialog.OnOK();
    });
    int listed = -1;
    WhenModal<CWorkFlow> workflows([&](CWorkFlow &dialog) {
        boxes.clear();
        dialog.ListBox()->AddButton()->click();
        EXPECT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
        listed = dialog.List()->RowCount();
        dialog.accept();
    });
    {
        auto sheet = Sheet(second, Grid(second, QStringLiteral("货品表")));
        sheet->FindPage<CGridBaseSet>()->WorkflowButton->click();
        sheet->CancelButton()->click();
    }
    ASSERT_EQ(workflows.Met(), 1);
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存失败\r\n") + refused});
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from TheTrigger where ID=%1").arg(kGoodsNode)), QStringLiteral("0"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from WorkFlow where ID=%1").arg(kGoodsNode)), QStringLiteral("0"));

    CDlgView &reopened = *Open(kGoodsNode)->GetActiveView();
    EXPECT_EQ(addTrigger(reopened, QStringLiteral("货品清单")), 1);
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(Scalar(QStringLiteral("select CtrlName from TheTrigger where ID=%1").arg(kGoodsNode)),
              QStringLiteral("货品清单"));
}

// A calculation's receiving control is listed by the name it bears now: after
// two grids traded names, and for a grid placed since the design was saved.
TEST_P(DesignReferencesTest, TheCalculationListShowsEachReceivingControlByItsNameNow)
{
    CDlgView &view = OpenGoodsPanel();
    exec(QStringLiteral("insert into SQLCal(ID,CtrlName,Name,STime,Command,Result,Shift) "
                        "values(%1,'货品表','小计',5,'select 1 as a','货品表','数量=a')")
             .arg(kGoodsNode));
    QWidget *goods = Control(view, QStringLiteral("货品表"));
    QWidget *lines = Control(view, QStringLiteral("明细表"));
    // The lines grid as its sheet confirms it: a table, its key, its master and
    // its relation.
    CGridCtrl *detail = Grid(view, QStringLiteral("明细表"));
    detail->DataList = QStringLiteral("货品");
    detail->DataKeyField = QStringLiteral("ID");
    detail->RelationRegulation = QStringLiteral("ID=ID");
    detail->MastDataName = QStringLiteral("货品表");
    WriteGridDesign(*detail, *view.Designs.RecordOf(lines));
    ASSERT_NO_FATAL_FAILURE(RenameGridIn(view, lines, QStringLiteral("货品表")));
    ASSERT_NO_FATAL_FAILURE(RenameGridIn(view, goods, QStringLiteral("明细表")));
    const QString placed = Place(view, ID_TOOL_GRID, QPoint(450, 480));
    ASSERT_FALSE(placed.isEmpty());
    CGridCtrl *placedGrid = Grid(view, placed);
    placedGrid->SQLText = QStringLiteral("select ID,品名 from 货品");
    WriteGridDesign(*placedGrid, *view.Designs.RecordOf(placedGrid));

    // The goods grid, now 明细表: its calculation writes into itself.
    auto sheet = Sheet(view, dynamic_cast<CGridCtrl *>(goods));
    CSqlCalList *calculations = sheet->FindPage<CGridCalSet>()->Calculations;
    ASSERT_EQ(calculations->List()->RowCount(), 1);
    EXPECT_EQ(calculations->List()->Cell(0, 4), QStringLiteral("明细表"));
    // A calculation into the grid placed since: listed under its name, and
    // offered under it when edited.
    {
        WhenModal<CSqlCalDlg> add([&](CSqlCalDlg &dialog) {
            dialog.NameEdit->setText(QStringLiteral("新算"));
            dialog.StatementEdit->setPlainText(QStringLiteral("select 1 as a"));
            Choose(dialog.Moments, QStringLiteral("保存后"));
            Choose(dialog.Results, placed);
            dialog.Fields->SetItemText(0, 1, QStringLiteral("a"));
            dialog.OkButton()->click();
            EXPECT_FALSE(dialog.isVisible()) << qPrintable(boxes.texts().join(u'|'));
            if (dialog.isVisible())
                dialog.reject();
        });
        calculations->AddButton()->click();
        ASSERT_EQ(add.Met(), 1);
    }
    ASSERT_EQ(calculations->List()->RowCount(), 2);
    EXPECT_EQ(calculations->List()->Cell(1, 4), placed);
    QString offered;
    WhenModal<CSqlCalDlg> edit([&](CSqlCalDlg &dialog) {
        offered = dialog.Results->currentText();
        dialog.CancelButton()->click();
    });
    calculations->List()->SetSelectionMark(1);
    calculations->EditButton()->click();
    ASSERT_EQ(edit.Met(), 1);
    EXPECT_EQ(offered, placed);
    sheet->CancelButton()->click();
    EXPECT_TRUE(Scalar(QStringLiteral("select Result from SQLCal where Name='新算'")).startsWith(u'~'));
}

VESK_DATABASE_TEST_SUITE(DesignReferencesTest);

} // namespace
} // namespace vesk::test
