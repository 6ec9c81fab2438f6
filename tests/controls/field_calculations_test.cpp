// Field calculations of a panel with its real controls, on both engines: codes 17
// and 18 fill a new record from script, SQL and marker calculations; the twelve
// markers write what they stand for; after every fill the dialog and the tab form
// both run the SQL calculations and the markers that need no other control; and a
// network client runs them through the application server.
#include "control_test_support.h"

#include "../runtime/panel_engine_fixture.h"
#include "server/server_fixture.h"
#include "support/grab_png.h"

#include "controls/register_controls.h"
#include "runtime/control_command.h"
#include "runtime/my_log.h"
#include "runtime/sheet_form_view.h"

#include "core/chinese_numbers.h"
#include "core/date_text.h"
#include "core/xml_doc.h"
#include "data/ado_connection.h"
#include "data/debug_message_sink.h"
#include "shell/sheet_tab_item.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>

namespace vesk::test {
namespace {

constexpr int kOrderNode = 421;
constexpr int kCustomerNode = 422;

// One calculation of a panel's list.
struct Calc {
    const char *result;
    int engine;
    const char *formula;
};

QString CalculationList(std::initializer_list<Calc> calculations)
{
    CXmlDoc list;
    list.AddSiblingElement(QStringLiteral("Contents"));
    for (const Calc &c : calculations) {
        list.AddChildElement(QStringLiteral("ITEM"), QString::fromUtf8(c.formula));
        list.SetChildAttribute(QStringLiteral("RESULT"), QString::fromUtf8(c.result));
        list.SetChildAttribute(QStringLiteral("ENGINE"), QString::number(c.engine));
        list.SetChildAttribute(QStringLiteral("NAME"), QString::fromUtf8(c.result));
    }
    return list.GetDocText();
}

// Edits one under another, each optional, a check box that is "1" when ticked.
std::unique_ptr<CDlgFile> FormPanel(const QString &caption, const QStringList &edits, const QString &calculations,
                                    const QString &sql = QString())
{
    const int rows = int(edits.size()) + 1;
    auto root = PanelDesign(QSize(420, 40 + 26 * ((rows + 1) / 2)), caption, QStringLiteral("面板"), 2);
    if (!sql.isEmpty()) {
        root->Str3 = sql;
        root->Str4 = QStringLiteral("客户");
        root->Str5 = QStringLiteral("ID");
    }
    SlotS(*root, 10) = calculations;
    int index = 0;
    const auto place = [&index]() {
        const QRect rect(10 + 205 * (index % 2), 10 + 26 * (index / 2), 195, 22);
        ++index;
        return rect;
    };
    for (const QString &name : edits) {
        CDlgFile &edit = AddControl(*root, 3, place(), name);
        SlotI(edit, 4) = -1;
        SlotE(edit, 0) = -1; // no input assist
        SlotE(edit, 1) = 1;  // may stay empty
    }
    CDlgFile &check = AddControl(*root, 5, place(), QStringLiteral("已审核"), QStringLiteral("已审核"));
    SlotI(check, 4) = -1;
    SlotI(check, 6) = 1;
    SlotS(check, 2) = QStringLiteral("1");
    SlotS(check, 3) = QString();
    return root;
}

LRESULT Calculate(PanelHost &host, int code, const QString &name)
{
    ControlCommandRecord record;
    record.target = host.Name;
    record.value = name;
    return SendDataChange(host.HostWindow(), code, &record);
}

QString Today()
{
    return FormatDateTime(QDateTime::currentDateTime(), DateOnlyFormat());
}

class FieldCalculationsTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterControls();
        SetDebugMessageSink([this](const QString &text) { debugLines << text; });
    }

    void TearDown() override
    {
        SetDebugMessageSink({});
        LocalPanelTest::TearDown();
    }

    void Store(int node, const CDlgFile &design)
    {
        StorePanel(db, ModelNodeRow{node, 0, design.Caption, 2, 1}, &design);
    }

    QStringList debugLines;
};

TEST_P(FieldCalculationsTest, CodesSeventeenAndEighteenFillANewRecord)
{
    const auto design = FormPanel(
        QStringLiteral("订单"),
        {QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("合计"), QStringLiteral("客户号"),
         QStringLiteral("客户名"), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("和"), QStringLiteral("名称"),
         QStringLiteral("找到"), QStringLiteral("空格")},
        CalculationList({{"合计", 0, "?数量*?单价"},
                         {"客户名", 1, "select 客户名称 from 客户 where ID=?客户号"},
                         {"客户名", 1, "select 电话,客户名称 from 客户 where ID=?客户号 or ID=1 order by ID desc"},
                         {"和", 0, "?a+?ab"},
                         {"找到", 1, "select ID from 客户 where 客户名称='?名称'"},
                         {"空格", 0, "?数量 > 10 ? '大' : '小'"}}));
    Store(kOrderNode, *design);
    CMyLog dialog;
    dialog.SetNodeID(kOrderNode);
    dialog.OnInitDialog();
    ASSERT_EQ(dialog.Controls.GetSize(), 12);

    // A script over two controls.
    dialog.SetControlValue(QStringLiteral("数量"), QStringLiteral("3"));
    dialog.SetControlValue(QStringLiteral("单价"), QStringLiteral("2.5"));
    EXPECT_EQ(Calculate(dialog, CMD_CALC_BY_NAME, QStringLiteral("合计")), 1);
    // The script's number as the script engine writes a fraction.
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("合计")), QStringLiteral("7.500000"));

    // An empty parameter stops the command without a word; nothing is written.
    dialog.SetControlValue(QStringLiteral("客户名"), QStringLiteral("旧"));
    EXPECT_EQ(Calculate(dialog, CMD_CALC_BY_NAME, QStringLiteral("客户名")), 0);
    EXPECT_EQ(Calculate(dialog, CMD_CALC_BY_PARAM, QStringLiteral("客户号")), 0);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("客户名")), QStringLiteral("旧"));
    EXPECT_TRUE(debugLines.isEmpty()) << qPrintable(debugLines.join(u'|'));

    // Code 17 runs the first calculation of the result only; code 18 every one that
    // uses the parameter, in order, the later one overwriting; an SQL result is the
    // first column of the first row.
    dialog.SetControlValue(QStringLiteral("客户号"), QStringLiteral("2"));
    EXPECT_EQ(Calculate(dialog, CMD_CALC_BY_NAME, QStringLiteral("客户名")), 1);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("客户名")), QStringLiteral("O'Brien 商行"));
    EXPECT_EQ(Calculate(dialog, CMD_CALC_BY_PARAM, QStringLiteral("客户号")), 1);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("客户名")), QStringLiteral("021-5550101"));

    // "?a" inside "?ab": code 18 puts each value in its own word; code 17 replaces
    // plain text, so "?ab" becomes "1b" and the script fails to the empty text.
    dialog.SetControlValue(QStringLiteral("a"), QStringLiteral("1"));
    dialog.SetControlValue(QStringLiteral("ab"), QStringLiteral("20"));
    EXPECT_EQ(Calculate(dialog, CMD_CALC_BY_PARAM, QStringLiteral("a")), 1);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("和")), QStringLiteral("21"));
    EXPECT_EQ(Calculate(dialog, CMD_CALC_BY_NAME, QStringLiteral("和")), 1);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("和")), QString());

    // Values stay values: quoted inside a literal, and outside one only a number.
    dialog.SetControlValue(QStringLiteral("名称"), QStringLiteral("O'Brien 商行"));
    EXPECT_EQ(Calculate(dialog, CMD_CALC_BY_NAME, QStringLiteral("找到")), 1);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("找到")), QStringLiteral("2"));
    dialog.SetControlValue(QStringLiteral("名称"), QStringLiteral("x' or '1'='1"));
    EXPECT_EQ(Calculate(dialog, CMD_CALC_BY_NAME, QStringLiteral("找到")), 1);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("找到")), QStringLiteral("2")); // no row: kept
    dialog.SetControlValue(QStringLiteral("客户号"), QStringLiteral("0 or 1=1"));
    EXPECT_EQ(Calculate(dialog, CMD_CALC_BY_NAME, QStringLiteral("客户名")), 0);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("客户名")), QStringLiteral("021-5550101"));
    ASSERT_EQ(debugLines.size(), 1);
    EXPECT_EQ(debugLines[0], QStringLiteral("参数不全:select 客户名称 from 客户 where ID=?客户号"));

    // A "?" that no name follows is the script's own: a conditional operator.
    EXPECT_EQ(Calculate(dialog, CMD_CALC_BY_NAME, QStringLiteral("空格")), 1);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("空格")), QStringLiteral("小"));
    EXPECT_EQ(debugLines.size(), 1) << qPrintable(debugLines.join(u'|'));
    // A name no calculation has does nothing.
    EXPECT_EQ(Calculate(dialog, CMD_CALC_BY_NAME, QStringLiteral("无此控件")), 1);
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

// An SQL calculation takes the login's words with the controls' values, once: a
// value's own "CurUser()" reaches the statement as typed, by code 17 and code 18.
TEST_P(FieldCalculationsTest, AValuesOwnCurUserStaysAsTypedInAnSqlCalculation)
{
    const auto design = FormPanel(
        QStringLiteral("订单"), {QStringLiteral("名称"), QStringLiteral("结果")},
        CalculationList({{"结果", 1, "select '?名称' || '/' || 'CurUser()' from 客户 where ID=1"}}));
    Store(kOrderNode, *design);
    CMyLog dialog;
    dialog.SetNodeID(kOrderNode);
    dialog.OnInitDialog();
    for (const int code : {CMD_CALC_BY_NAME, CMD_CALC_BY_PARAM}) {
        dialog.SetControlValue(QStringLiteral("结果"), QString());
        dialog.SetControlValue(QStringLiteral("名称"), QStringLiteral("CurUser()的客户"));
        EXPECT_EQ(Calculate(dialog, code, code == CMD_CALC_BY_NAME ? QStringLiteral("结果") : QStringLiteral("名称")), 1);
        EXPECT_EQ(dialog.GetControlValue(QStringLiteral("结果")), QStringLiteral("CurUser()的客户/管理员")) << code;
    }
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

TEST_P(FieldCalculationsTest, TheTwelveMarkersWriteWhatTheyStandFor)
{
    const struct {
        const char *result, *formula, *preset, *expected;
    } cases[] = {
        {"大写", "$^?金额", "", "壹仟零壹元整"},
        {"空额", "$^?无额", "旧", ""}, // an empty source is converted all the same
        {"数字大写", "$0^?数字", "", "叁点壹肆"},
        {"数字小写", "%^?数字", "", "三点一四"},
        {"拼音", "@^pym(?名称)", "", "HBMY"},
        {"经办人", "@^CurUser()", "旧", "管理员"},
        {"录入人", "@^nullcuruser()", "", "管理员"},
        {"复核人", "@^nullcuruser()", "  ", "  "}, // blanks are a value on demand
        {"已审核", "@^nulltrue", "", "1"},
        {"作废", "@^nullfalse", "", "0"},
        {"交货日期", "#^nulldate()", "2024-01-02", "2024-01-02"},
        {"签名", "#^date() @^curuser()", "", "管理员"}, // the date first, then the user over it
    };
    QList<Calc> calculations;
    QStringList edits{QStringLiteral("金额"), QStringLiteral("无额"), QStringLiteral("数字"), QStringLiteral("名称"), QStringLiteral("今天"),
                      QStringLiteral("空日期"), QStringLiteral("此刻"), QStringLiteral("空时刻")};
    for (const auto &c : cases) {
        calculations.append({c.result, 2, c.formula});
        if (QString::fromUtf8(c.result) != QStringLiteral("已审核"))
            edits << QString::fromUtf8(c.result);
    }
    calculations.append({"今天", 2, "#^Date()"});
    calculations.append({"空日期", 2, "#^NullDate()"});
    calculations.append({"此刻", 2, "#^datetime()"});
    calculations.append({"空时刻", 2, "#^nulldatetime()"});
    CXmlDoc list;
    list.AddSiblingElement(QStringLiteral("Contents"));
    for (const Calc &c : calculations) {
        list.AddChildElement(QStringLiteral("ITEM"), QString::fromUtf8(c.formula));
        list.SetChildAttribute(QStringLiteral("RESULT"), QString::fromUtf8(c.result));
        list.SetChildAttribute(QStringLiteral("ENGINE"), QStringLiteral("2"));
    }
    const auto design = FormPanel(QStringLiteral("标记"), edits, list.GetDocText());
    Store(kOrderNode, *design);
    CMyLog dialog;
    dialog.SetNodeID(kOrderNode);
    dialog.OnInitDialog();
    dialog.SetControlValue(QStringLiteral("金额"), QStringLiteral("1001"));
    dialog.SetControlValue(QStringLiteral("数字"), QStringLiteral("3.14"));
    dialog.SetControlValue(QStringLiteral("名称"), QStringLiteral("华北贸易"));
    for (const auto &c : cases) {
        const QString result = QString::fromUtf8(c.result);
        dialog.SetControlValue(result, QString::fromUtf8(c.preset));
        EXPECT_EQ(Calculate(dialog, CMD_CALC_BY_NAME, result), 1) << c.result;
        EXPECT_EQ(dialog.GetControlValue(result), QString::fromUtf8(c.expected)) << c.formula;
    }
    // The clock's markers, in any letter case; a "null" one only into an empty control.
    const QString today = Today();
    for (const char *name : {"今天", "空日期", "此刻", "空时刻"})
        EXPECT_EQ(Calculate(dialog, CMD_CALC_BY_NAME, QString::fromUtf8(name)), 1);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("今天")), today);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("空日期")), today);
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    for (const char *name : {"此刻", "空时刻"}) {
        const QString value = dialog.GetControlValue(QString::fromUtf8(name));
        EXPECT_TRUE(stamp.match(value).hasMatch() && value.startsWith(today.left(7))) << qPrintable(value);
    }
    dialog.SetControlValue(QStringLiteral("空时刻"), QStringLiteral("2020-02-02 02:02:02"));
    EXPECT_EQ(Calculate(dialog, CMD_CALC_BY_NAME, QStringLiteral("空时刻")), 1);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("空时刻")), QStringLiteral("2020-02-02 02:02:02"));

    // Code 18 reaches a marker through its parameter.
    dialog.SetControlValue(QStringLiteral("金额"), QStringLiteral("-12.3"));
    EXPECT_EQ(Calculate(dialog, CMD_CALC_BY_PARAM, QStringLiteral("金额")), 1);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("大写")), QStringLiteral("负壹拾贰元叁角"));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

// The customer panel on record 1 with calculations that run whenever it is filled.
std::unique_ptr<CDlgFile> LoadedCustomerPanel()
{
    auto design = FormPanel(
        QStringLiteral("客户"),
        {QStringLiteral("客户名称"), QStringLiteral("电话"), QStringLiteral("客户类别"), QStringLiteral("地区"),
         QStringLiteral("建档日期"), QStringLiteral("备注"), QStringLiteral("余额"), QStringLiteral("客户数"),
         QStringLiteral("录入人"), QStringLiteral("经办人"), QStringLiteral("客户号")},
        CalculationList({{"建档日期", 2, "#^date()"},          // replaced on every load
                         {"地区", 2, "#^nulldate()"},          // the loaded value stays
                         {"客户数", 1, "select count(*) from 客户"},
                         {"电话", 1, "select 电话 from 客户 where ID=2"}, // after the record's values
                         {"余额", 1, "selectnothing"},                     // no blank: not a statement
                         {"备注", 1, "select 客户名称 from 客户 where ID=?客户号"}, // takes a value: not on load
                         {"客户类别", 2, "$^?余额"},                                 // needs a control: not on load
                         {"录入人", 2, "@^nullcuruser()"}}),                     // blanks count as empty
        QStringLiteral("select * from 客户 where ID=1"));
    for (qsizetype i = 0; i < design->Children.GetSize(); ++i) {
        CDlgFile *child = design->Child(i);
        if (child && child->Name == QStringLiteral("录入人"))
            SlotS(*child, 1) = QStringLiteral("   "); // the text the edit starts with
    }
    design->String(14) = CalculationList({{"经办人", 2, "@^curuser()"}}); // S13: initial calculations
    return design;
}

void ExpectLoadCalculations(PanelHost &host)
{
    EXPECT_EQ(host.CurrentKeyValue, QStringLiteral("1"));
    EXPECT_EQ(host.GetControlValue(QStringLiteral("客户名称")), QStringLiteral("华北贸易"));
    EXPECT_EQ(host.GetControlValue(QStringLiteral("建档日期")), Today());
    EXPECT_EQ(host.GetControlValue(QStringLiteral("地区")), QStringLiteral("北京"));
    EXPECT_EQ(host.GetControlValue(QStringLiteral("客户数")), QStringLiteral("2"));
    EXPECT_EQ(host.GetControlValue(QStringLiteral("电话")), QStringLiteral("021-5550101"));
    EXPECT_EQ(host.GetControlValue(QStringLiteral("余额")), QStringLiteral("1235")); // no decimals set
    EXPECT_EQ(host.GetControlValue(QStringLiteral("备注")), QStringLiteral("老客户"));
    EXPECT_EQ(host.GetControlValue(QStringLiteral("客户类别")), QStringLiteral("批发"));
    EXPECT_EQ(host.GetControlValue(QStringLiteral("录入人")), QStringLiteral("管理员"));
    EXPECT_EQ(host.GetControlValue(QStringLiteral("经办人")), QStringLiteral("管理员"));
}

TEST_P(FieldCalculationsTest, BothHostsRunTheLoadCalculationsAfterEveryFill)
{
    const auto design = LoadedCustomerPanel();
    Store(kCustomerNode, *design);
    {
        CMyLog dialog;
        dialog.SetNodeID(kCustomerNode);
        dialog.OnInitDialog();
        ASSERT_NO_FATAL_FAILURE(ExpectLoadCalculations(dialog));
        // A reload fills again, and the markers run again.
        dialog.SetControlValue(QStringLiteral("建档日期"), QStringLiteral("2001-01-01"));
        dialog.SetControlValue(QStringLiteral("录入人"), QStringLiteral("张三"));
        ControlCommandRecord reload;
        SendDataChange(&dialog, CMD_RELOAD, &reload);
        EXPECT_EQ(dialog.GetControlValue(QStringLiteral("建档日期")), Today());
        EXPECT_EQ(dialog.GetControlValue(QStringLiteral("录入人")), QStringLiteral("张三"));
    }
    CSheetFormView form(nullptr);
    form.resize(420, 200);
    SheetTabItem sheet{kCustomerNode, QStringLiteral("× 客户"), 0, 0, 0, QString()};
    platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
    ASSERT_NO_FATAL_FAILURE(ExpectLoadCalculations(form));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    grabToPng(&form, QStringLiteral("field-calculations-form-%1").arg(onPostgres() ? "pg" : "sqlite"));
}

VESK_DATABASE_TEST_SUITE(FieldCalculationsTest);

// A network client: the record, the load calculations and an SQL calculation on
// demand all come from the application server.
class NetworkFieldCalculationsTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        RegisterPanelEngine();
        RegisterControls();
        const bool postgres = GetParam() == platform::db::Engine::Postgres;
        exec(QStringLiteral("create table 客户(ID integer primary key,客户名称 varchar(50),电话 varchar(30),"
                            "客户类别 varchar(20),地区 varchar(20),建档日期 %1,备注 varchar(200),余额 numeric(12,4))")
                 .arg(postgres ? "timestamp" : "datetime"));
        exec(QStringLiteral("insert into 客户 values(1,'华北贸易','010-65432100','批发','北京','2023-05-06 08:30:00',"
                            "'老客户',1234.5678)"));
        exec(QStringLiteral("insert into 客户 values(2,'O''Brien 商行','021-5550101','零售','上海','2024-01-02 00:00:00',"
                            "'引号',NULL)"));
        CADOConnection db;
        ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        const auto design = LoadedCustomerPanel();
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kCustomerNode, 0, QStringLiteral("客户"), 2, 0}, design.get()));
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(logIn());
    }

    void TearDown() override
    {
        SetMainWindow(0);
        ServerTest::TearDown();
    }
};

TEST_P(NetworkFieldCalculationsTest, TheTabFormsCalculationsComeFromTheServer)
{
    CSheetFormView form(nullptr);
    form.resize(420, 200);
    SheetTabItem sheet{kCustomerNode, QStringLiteral("× 客户"), 0, 0, 0, QString()};
    platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
    // The record arrives later; the calculations run after it.
    ASSERT_TRUE(waitUntil([&] { return form.GetControlValue(QStringLiteral("客户数")) == QStringLiteral("2"); }));
    const LoginState login = CurrentLogin();
    EXPECT_EQ(form.GetControlValue(QStringLiteral("电话")), QStringLiteral("021-5550101"));
    EXPECT_EQ(form.GetControlValue(QStringLiteral("建档日期")), Today());
    EXPECT_EQ(form.GetControlValue(QStringLiteral("录入人")), login.UserName);

    // On demand the calculation that takes a value runs, through the server too.
    form.SetControlValue(QStringLiteral("客户号"), QStringLiteral("2"));
    EXPECT_EQ(Calculate(form, CMD_CALC_BY_PARAM, QStringLiteral("客户号")), 1);
    EXPECT_EQ(form.GetControlValue(QStringLiteral("备注")), QStringLiteral("O'Brien 商行"));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

VESK_SERVER_TEST_SUITE(NetworkFieldCalculationsTest);

} // namespace
} // namespace vesk::test
