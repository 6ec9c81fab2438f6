// A panel asks for its record: the query's parameters from the opener's text or a
// parameter panel, user values only ever as literals, the macros of the login, the
// request as sent, and the reply filling every control. Both hosts, both engines.
#include "panel_engine_fixture.h"

#include "support/grab_png.h"

#include "runtime/control_command.h"
#include "runtime/my_log.h"
#include "runtime/placeholder_grid.h"
#include "runtime/sheet_form_view.h"

#include "core/request_command.h"
#include "core/result_rows.h"
#include "core/settings_file.h"
#include "data/ado_recordset.h"
#include "data/debug_message_sink.h"
#include "shell/sheet_tab_item.h"


namespace vesk::test {
namespace {

constexpr int kParameterNode = 105;
constexpr int kTypedNode = 106;

const QString kByNumber = QStringLiteral("select * from 客户 where ID=?客户编号");

QString Parameter(const QString &key, const QString &value)
{
    return QStringLiteral("<Contents><ITEM KEY=\"%1\">%2</ITEM></Contents>").arg(key, value.toHtmlEscaped());
}

class DataRequestTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        recording = std::make_shared<RecordingExecutor>(service);
        SetLocalExecutor(recording);
        SetDebugMessageSink([this](const QString &text) { debugLines << text; });
        // The parameter panel: one edit for the customer's number.
        auto parameters = PanelDesign(QSize(300, 120), QStringLiteral("客户参数"), QStringLiteral("参数"), 1);
        AddControl(*parameters, 3, {20, 20, 160, 22}, QStringLiteral("客户编号"));
        ASSERT_NO_FATAL_FAILURE(vesk::test::StorePanel(
            db, ModelNodeRow{kParameterNode, 0, QStringLiteral("客户参数"), 3, 1}, parameters.get()));
    }

    void TearDown() override
    {
        SetDebugMessageSink({});
        SetMainWindow(0);
        LocalPanelTest::TearDown();
    }

    // The customer panel with its key field's edit and an edit for the balance.
    void StorePanel(int nodeId, const QString &sql, const std::function<void(CDlgFile &)> &change = {})
    {
        auto design = CustomerPanel(sql);
        AddControl(*design, 3, {330, 84, 100, 22}, QStringLiteral("ID"));
        AddControl(*design, 3, {440, 84, 160, 22}, QStringLiteral("余额"));
        if (change)
            change(*design);
        ASSERT_NO_FATAL_FAILURE(
            vesk::test::StorePanel(db, ModelNodeRow{nodeId, 0, QStringLiteral("客户资料"), 2, 0}, design.get()));
    }

    // The data requests (command 2) sent after the design was read.
    QStringList DataQueries() const
    {
        QStringList queries = recording->SqlOf(RequestCommand::Query);
        queries.removeIf([](const QString &sql) { return sql.startsWith(QLatin1String("select NodeType,ShowObject")); });
        return queries;
    }

    int CustomerCount()
    {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select count(*) as N from 客户"))) << qPrintable(rs.GetLastErrorText());
        int count = -1;
        EXPECT_TRUE(rs.GetFieldInt(0, count));
        return count;
    }

    std::shared_ptr<RecordingExecutor> recording;
    QStringList debugLines;
};

// What customer 1 shows, by control name.
const QList<QPair<QString, QString>> kCustomerOne = {
    {QStringLiteral("客户名称"), QStringLiteral("华北贸易")}, {QStringLiteral("电话"), QStringLiteral("010-65432100")},
    {QStringLiteral("客户类别"), QStringLiteral("批发")},     {QStringLiteral("地区"), QStringLiteral("北京")},
    {QStringLiteral("建档日期"), QStringLiteral("2023-05-06 08:30:00")},
    {QStringLiteral("备注"), QStringLiteral("老客户")},       {QStringLiteral("余额"), QStringLiteral("1234.57")},
};

TEST_P(DataRequestTest, BothHostsRequestRecordOneWithItsParametersAndFillEveryControl)
{
    ASSERT_NO_FATAL_FAILURE(StorePanel(kCustomerNode, kByNumber));
    ASSERT_NO_FATAL_FAILURE(UseSoftPrecision(2));

    CMyLog dialog;
    dialog.SetNodeID(kCustomerNode);
    dialog.SetParameter(Parameter(QStringLiteral("客户编号"), QStringLiteral("1")));
    dialog.OnInitDialog();

    ASSERT_EQ(DataQueries(), QStringList{QStringLiteral("select * from 客户 where ID=1")});
    const auto sent = std::find_if(recording->requests.cbegin(), recording->requests.cend(), [](const auto &r) {
        return r->Command == RequestCommand::Query && r->SqlText == QStringLiteral("select * from 客户 where ID=1");
    });
    ASSERT_NE(sent, recording->requests.cend());
    EXPECT_EQ((*sent)->Number1, kCustomerNode);
    EXPECT_EQ((*sent)->FileName, QStringLiteral("客户面板"));
    EXPECT_EQ((*sent)->Number3, 1);
    EXPECT_EQ((*sent)->WantLongBinary, 0);
    for (const auto &[name, value] : kCustomerOne)
        EXPECT_EQ(dialog.GetControlValue(name), value) << qPrintable(name);
    // The dialog shows the key in its control too; the key is the record's.
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("ID")), QStringLiteral("1"));
    EXPECT_EQ(dialog.CurrentKeyValue, QStringLiteral("1"));
    ASSERT_EQ(dialog.Columns.size(), 8);
    EXPECT_EQ(dialog.Columns[0].Name, QStringLiteral("ID"));
    EXPECT_EQ(dialog.Columns[7].Name, QStringLiteral("余额"));
    // The parameter text is used up; what it filled in is the parameter document.
    EXPECT_TRUE(dialog.ParameterText.isEmpty());
    QList<QPair<QString, QString>> items;
    ASSERT_TRUE(ReadKeyedItems(dialog.ParamDocument, QStringLiteral("KEY"), &items));
    EXPECT_EQ(items, (QList<QPair<QString, QString>>{{QStringLiteral("客户编号"), QStringLiteral("1")}}));
    auto *grid = dynamic_cast<PlaceholderGrid *>(dialog.Controls[9].Value.data());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Loads, 1);
    EXPECT_TRUE(grid->ParameterText.isEmpty()); // handed the used-up text
    dialog.show();
    QCoreApplication::processEvents();
    grabToPng(&dialog, QStringLiteral("runtime-dialog-filled-%1").arg(onPostgres() ? "pg" : "sqlite"));

    // The tab form: the same record, but the key stays out of its control.
    CSheetFormView form(nullptr);
    form.resize(800, 500);
    SheetTabItem sheet{kCustomerNode, QStringLiteral("× 客户"), 0, 0, 0, Parameter(QStringLiteral("客户编号"), "1")};
    platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
    for (const auto &[name, value] : kCustomerOne)
        EXPECT_EQ(form.GetControlValue(name), value) << qPrintable(name);
    EXPECT_TRUE(form.GetControlValue(QStringLiteral("ID")).isEmpty());
    EXPECT_EQ(form.CurrentKeyValue, QStringLiteral("1"));
    auto *formGrid = dynamic_cast<PlaceholderGrid *>(form.Controls[9].Value.data());
    ASSERT_NE(formGrid, nullptr);
    EXPECT_EQ(formGrid->Loads, 1);
    EXPECT_EQ(formGrid->LoadPending, 0); // set to 1 before its load, which cleared it
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(DataRequestTest, AParameterPanelAsksForWhatTheOpenerDidNotGive)
{
    // Its node written as name and number, and as the number alone.
    const struct {
        int node;
        QString parWndId;
    } panels[] = {{kCustomerNode, QStringLiteral("客户参数-105")}, {kTypedNode, QStringLiteral("105")}};
    for (const auto &[node, parWndId] : panels) {
        SCOPED_TRACE(qPrintable(parWndId));
        recording->requests.clear();
        ASSERT_NO_FATAL_FAILURE(StorePanel(node, kByNumber, [&](CDlgFile &root) { SetDesignS(root, 5, parWndId); }));
        ModalPanels user([](CMyLog &panel) {
            // The user types 2 into the parameter panel and confirms.
            panel.ValuesDocument = QStringLiteral("<Contents><客户编号>2</客户编号></Contents>");
            panel.EndDialog(platform::IDOK);
        });
        CMyLog dialog;
        dialog.SetNodeID(node);
        dialog.OnInitDialog();
        EXPECT_EQ(user.nodes, QList<int>{kParameterNode});
        EXPECT_EQ(DataQueries(), QStringList{QStringLiteral("select * from 客户 where ID=2")});
        EXPECT_EQ(dialog.GetControlValue(QStringLiteral("客户名称")), QStringLiteral("O'Brien 商行"));
        // A null number comes from the database layer as 0, shown with no decimals here.
        EXPECT_EQ(dialog.GetControlValue(QStringLiteral("余额")), QStringLiteral("0"));

        // A reload sends the query as it was resolved, without asking again.
        ControlCommandRecord record;
        EXPECT_EQ(SendDataChange(&dialog, CMD_RELOAD, &record), 1);
        EXPECT_EQ(user.nodes.size(), 1);
        EXPECT_EQ(DataQueries().size(), 2);
        EXPECT_EQ(DataQueries().value(1), QStringLiteral("select * from 客户 where ID=2"));
    }

    // Cancelled: no query, and the panel closes itself.
    recording->requests.clear();
    RecordingMainWindow main;
    SetMainWindow(main.hwnd());
    ModalPanels cancel([](CMyLog &panel) { panel.EndDialog(platform::IDCANCEL); });
    CSheetFormView form(nullptr);
    SheetTabItem sheet{kCustomerNode, QStringLiteral("× 客户"), 0, 0, 0, {}};
    platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
    EXPECT_EQ(cancel.nodes, QList<int>{kParameterNode});
    QCoreApplication::processEvents();
    EXPECT_EQ(main.removed, 1);
    EXPECT_TRUE(DataQueries().isEmpty());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(DataRequestTest, AQueryLeftWithAParameterIsNotSentAndItsPanelCloses)
{
    // A parameter text that does not parse, and one that names another parameter;
    // then no parameter text and a design that names no parameter panel: the
    // panel it names, which is none, opens empty, and whether it is ended with
    // OK or cancelled nothing is sent.
    ASSERT_NO_FATAL_FAILURE(StorePanel(kCustomerNode, kByNumber));
    const struct {
        QString parameter;
        int answer; // how the parameter panel is ended, when one opens
        QList<int> panels;
        bool told;
    } cases[] = {
        {QStringLiteral("<Contents><ITEM"), platform::IDOK, {}, true},
        {Parameter("别的", "1"), platform::IDOK, {}, true},
        {QString(), platform::IDOK, {0}, true},
        {QString(), platform::IDCANCEL, {0}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.parameter + QStringLiteral(" / ") + QString::number(c.answer)));
        boxes.clear();
        debugLines.clear();
        CMyLog dialog;
        dialog.SetNodeID(kCustomerNode);
        dialog.SetParameter(c.parameter);
        QList<int> panels;
        ModalPanels user([&](CMyLog &panel) {
            if (&panel == &dialog)
                return;
            panels << panel.NodeID;
            EXPECT_TRUE(panel.Controls.IsEmpty());
            panel.EndDialog(c.answer);
        });
        EXPECT_EQ(dialog.DoModal(), 0); // closed by its own command
        EXPECT_EQ(panels, c.panels);
        EXPECT_EQ(boxes.texts(), c.told ? QStringList{QStringLiteral("参数不全,不能访问数据源.请检查参数设置")}
                                        : QStringList());
        EXPECT_EQ(debugLines, c.told ? QStringList{QStringLiteral("参数不全:") + kByNumber} : QStringList());
        EXPECT_TRUE(DataQueries().isEmpty());
    }
}

TEST_P(DataRequestTest, UserValuesFillLiteralsAndNeverChangeTheStatement)
{
    const QString byName = QStringLiteral("select * from 客户 where 客户名称='?名称'");
    const struct {
        QString sql, key, value;
        QString sent;     // empty: nothing may be sent
        QString shown;    // 客户名称 afterwards
    } cases[] = {
        {byName, QStringLiteral("名称"), QStringLiteral("O'Brien 商行"),
         QStringLiteral("select * from 客户 where 客户名称='O''Brien 商行'"), QStringLiteral("O'Brien 商行")},
        {byName, QStringLiteral("名称"), QStringLiteral("x' or '1'='1"),
         QStringLiteral("select * from 客户 where 客户名称='x'' or ''1''=''1'"), QString()},
        {byName, QStringLiteral("名称"), QStringLiteral("'; delete from 客户; --"),
         QStringLiteral("select * from 客户 where 客户名称='''; delete from 客户; --'"), QString()},
        // A "?" in a value is the user's own, no parameter left unfilled.
        {byName, QStringLiteral("名称"), QStringLiteral("谁?"), QStringLiteral("select * from 客户 where 客户名称='谁?'"),
         QString()},
        // Outside quotes a value stands only as a number.
        {kByNumber, QStringLiteral("客户编号"), QStringLiteral("1 or 1=1"), QString(), QString()},
        {kByNumber, QStringLiteral("客户编号"), QStringLiteral("2; delete from 客户"), QString(), QString()},
        {kByNumber, QStringLiteral("客户编号"), QStringLiteral(" 2 "), QStringLiteral("select * from 客户 where ID=2"),
         QStringLiteral("O'Brien 商行")},
        // A "?" that no name follows is the statement's own text.
        {kByNumber + QStringLiteral(" and 备注<>'?'"), QStringLiteral("客户编号"), QStringLiteral("2"),
         QStringLiteral("select * from 客户 where ID=2 and 备注<>'?'"), QStringLiteral("O'Brien 商行")},
    };
    int node = 400;
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.value));
        ASSERT_NO_FATAL_FAILURE(StorePanel(++node, c.sql));
        recording->requests.clear();
        boxes.clear();
        CMyLog dialog;
        dialog.SetNodeID(node);
        dialog.SetParameter(Parameter(c.key, c.value));
        dialog.OnInitDialog();
        EXPECT_EQ(DataQueries(), c.sent.isEmpty() ? QStringList() : QStringList{c.sent});
        EXPECT_EQ(dialog.GetControlValue(QStringLiteral("客户名称")), c.shown);
        EXPECT_EQ(boxes.count(), c.sent.isEmpty() ? 1 : 0);
    }
    EXPECT_EQ(CustomerCount(), 2);

    // The user's own name goes in as a literal too.
    SetLoginState(LoginState{7, QStringLiteral("O'Neil"), QStringLiteral("0'1"), QStringLiteral("0"), {}});
    ASSERT_NO_FATAL_FAILURE(StorePanel(++node, QStringLiteral("select * from 客户 where 备注<>'CurUser()' and "
                                                               "地区<>'CurLevel()' and ID=1")));
    recording->requests.clear();
    CMyLog dialog;
    dialog.SetNodeID(node);
    dialog.OnInitDialog();
    EXPECT_EQ(DataQueries(),
              QStringList{QStringLiteral("select * from 客户 where 备注<>'O''Neil' and 地区<>'0''1' and ID=1")});
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("客户名称")), QStringLiteral("华北贸易"));

    // With the values in one pass: a value's own "CurUser()" or "Filter()" is its
    // text, in the query sent and in the reload that sends it again.
    ASSERT_NO_FATAL_FAILURE(StorePanel(++node, QStringLiteral("select * from 客户 where 备注<>'CurUser()' and "
                                                               "客户名称<>'?名称' and Filter() and ID=1")));
    for (const QString &typed : {QStringLiteral("CurUser()的客户"), QStringLiteral("Filter()")}) {
        recording->requests.clear();
        CMyLog typedDialog;
        typedDialog.SetNodeID(node);
        typedDialog.SetParameter(Parameter(QStringLiteral("名称"), typed));
        typedDialog.OnInitDialog();
        const QString sent = QStringLiteral("select * from 客户 where 备注<>'O''Neil' and 客户名称<>'%1' and (1=1) "
                                            "and ID=1")
                                 .arg(typed);
        EXPECT_EQ(DataQueries(), QStringList{sent});
        EXPECT_EQ(typedDialog.GetControlValue(QStringLiteral("客户名称")), QStringLiteral("华北贸易"));
        recording->requests.clear();
        typedDialog.RequestData(false);
        EXPECT_EQ(DataQueries(), QStringList{sent});
    }
}

TEST_P(DataRequestTest, FilterMacroStaticValuesAndPanelsWithoutAQuery)
{
    // "Filter()" means no filter in a dialog; a tab form sends it as it is.
    const QString filtered = QStringLiteral("select * from 客户 where Filter() and ID=1");
    ASSERT_NO_FATAL_FAILURE(StorePanel(kCustomerNode, filtered));
    CMyLog dialog;
    dialog.SetNodeID(kCustomerNode);
    dialog.OnInitDialog();
    EXPECT_EQ(DataQueries(), QStringList{QStringLiteral("select * from 客户 where (1=1) and ID=1")});
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("客户名称")), QStringLiteral("华北贸易"));
    recording->requests.clear();
    {
        CSheetFormView form(nullptr);
        SheetTabItem sheet{kCustomerNode, QStringLiteral("× 客户"), 0, 0, 0, {}};
        platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
        EXPECT_EQ(DataQueries(), QStringList{filtered});
    }
    boxes.clear(); // what the database said of the function it does not know

    // Panel type 1 takes its record from the values document and the opener's text.
    ASSERT_NO_FATAL_FAILURE(StorePanel(kTypedNode, kByNumber, [](CDlgFile &root) { root.Page = 1; }));
    recording->requests.clear();
    CMyLog fixed;
    fixed.SetNodeID(kTypedNode);
    fixed.ValuesDocument = QStringLiteral("<Contents><LIST>客户表</LIST><KEY>ID</KEY><VALUE>7</VALUE>"
                                          "<ITEM KEY=\"客户名称\">静态</ITEM><ITEM KEY=\"地区\">西安</ITEM></Contents>");
    fixed.SetParameter(Parameter(QStringLiteral("地区"), QStringLiteral("兰州")));
    fixed.OnInitDialog();
    EXPECT_TRUE(DataQueries().isEmpty());
    EXPECT_EQ(fixed.DataList, QStringLiteral("客户表"));
    EXPECT_EQ(fixed.CurrentKeyValue, QStringLiteral("7"));
    EXPECT_EQ(fixed.GetControlValue(QStringLiteral("ID")), QStringLiteral("7"));
    EXPECT_EQ(fixed.GetControlValue(QStringLiteral("客户名称")), QStringLiteral("静态"));
    EXPECT_EQ(fixed.GetControlValue(QStringLiteral("地区")), QStringLiteral("兰州"));

    // A query panel without a query shows what it was opened with.
    ASSERT_NO_FATAL_FAILURE(StorePanel(kTypedNode + 1, QString()));
    CMyLog empty;
    empty.SetNodeID(kTypedNode + 1);
    empty.SetParameter(Parameter(QStringLiteral("电话"), QStringLiteral("12345")));
    empty.OnInitDialog();
    EXPECT_TRUE(DataQueries().isEmpty());
    EXPECT_EQ(empty.GetControlValue(QStringLiteral("电话")), QStringLiteral("12345"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(DataRequestTest, ValuesAreReadAndSetByNameAndPart)
{
    ASSERT_NO_FATAL_FAILURE(StorePanel(kCustomerNode, QString(), [](CDlgFile &root) {
        AddControl(root, 3, {20, 360, 100, 22}, QStringLiteral("电话")); // a namesake, registered later
    }));
    CMyLog dialog;
    dialog.SetNodeID(kCustomerNode);
    ASSERT_TRUE(dialog.LoadPanel());
    const QList<PlaceholderControl *> controls = Placeholders(dialog);
    PlaceholderControl *phone = controls[3];
    PlaceholderControl *namesake = controls.last();

    // A set reaches every control of the name, split at "-"; a ":" is part of the name.
    dialog.SetControlValue(QStringLiteral("电话-分机"), QStringLiteral("8001"));
    EXPECT_EQ(phone->Value(), QStringLiteral("8001"));
    EXPECT_EQ(namesake->Value(), QStringLiteral("8001"));
    EXPECT_EQ(phone->Part(), QStringLiteral("分机"));
    dialog.SetControlValue(QStringLiteral("电话:分机"), QStringLiteral("无人"));
    EXPECT_EQ(phone->Value(), QStringLiteral("8001"));

    // A get asks the first of the name, with the part after ":" or the name as part.
    dialog.SetControlValue(QStringLiteral("备注"), QStringLiteral("甲"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("备注:段")), QStringLiteral("甲"));
    EXPECT_EQ(dialog.GetTopLevelControlValue(QStringLiteral("备注")), QStringLiteral("甲"));
    EXPECT_TRUE(dialog.GetControlValue(QStringLiteral("无此控件")).isEmpty());
    ControlCommandRecord set;
    set.target = QStringLiteral("电话");
    set.value = QStringLiteral("只给后者");
    SendDataChange(namesake, CMD_SET_VALUE, &set);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("电话")), QStringLiteral("8001"));

    // The host's own code 22 sets the values a document names; 31 answers a value.
    ControlCommandRecord document;
    document.value = QStringLiteral("<Contents><ITEM KEY=\"客户名称\">乙</ITEM><ITEM KEY=\"地区\">丙</ITEM></Contents>");
    EXPECT_EQ(SendDataChange(&dialog, CMD_SET_VALUE, &document), 1);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("地区")), QStringLiteral("丙"));
    document.value = QStringLiteral("<Contents");
    EXPECT_EQ(SendDataChange(&dialog, CMD_SET_VALUE, &document), 0);
    ControlCommandRecord get;
    get.target = QStringLiteral("客户名称");
    EXPECT_EQ(SendDataChange(&dialog, CMD_GET_VALUE, &get), 1);
    EXPECT_EQ(get.value, QStringLiteral("乙"));

    // A control that is gone answers nothing, and the namesake after it is not asked.
    delete phone;
    EXPECT_TRUE(dialog.GetControlValue(QStringLiteral("电话")).isEmpty());
}

VESK_DATABASE_TEST_SUITE(DataRequestTest);

} // namespace
} // namespace vesk::test
