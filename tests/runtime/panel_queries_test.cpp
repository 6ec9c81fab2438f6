// The commands other panels and controls query and fill a panel with, on each
// engine: the fuzzy query reloads the record by the filled condition (quotes in a
// typed value stay a value) and refuses an empty pattern; the value, detail-grid,
// data-source and query-source documents; the namesakes cleared but the sender's
// value kept; one input-assist window per panel.
#include "panel_engine_fixture.h"

#include "runtime/control_command.h"
#include "runtime/input_assist_window.h"
#include "runtime/placeholder_grid.h"
#include "runtime/sheet_form_view.h"

#include "core/result_rows.h"
#include "platform/message_target.h"
#include "platform/window_registry.h"

namespace vesk::test {
namespace {

class PanelQueriesTest : public LocalPanelTest {
protected:
    std::unique_ptr<CMyLog> OpenedDialog(const QString &sql)
    {
        EXPECT_NO_FATAL_FAILURE(StoreCustomerPanel(kCustomerNode, 2, 0, sql));
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(kCustomerNode);
        EXPECT_TRUE(dialog->LoadPanel());
        dialog->RequestData(true);
        return dialog;
    }

    static LRESULT Command(PanelHost &host, int code, ControlCommandRecord &record)
    {
        return SendDataChange(host.HostWindow(), code, &record);
    }

    static LRESULT Command(PanelHost &host, int code, const QString &value, QString *answer = nullptr)
    {
        ControlCommandRecord record;
        record.value = value;
        const LRESULT result = Command(host, code, record);
        if (answer)
            *answer = record.value;
        return result;
    }

    static PlaceholderGrid *Grid(const PanelHost &host)
    {
        return dynamic_cast<PlaceholderGrid *>(host.Controls[9].Value.data());
    }
};

TEST_P(PanelQueriesTest, TheFuzzyQueryReloadsTheRecordByTheFilledCondition)
{
    auto dialog = OpenedDialog(QStringLiteral("select * from 客户 order by ID"));
    ASSERT_EQ(dialog->GetControlValue(QStringLiteral("客户名称")), QStringLiteral("华北贸易"));

    // The typed text is a value: its quote is doubled inside the pattern.
    dialog->SetControlValue(QStringLiteral("电话"), QStringLiteral("O'Brien"));
    const QString condition = QStringLiteral("客户名称 like '%?电话%'");
    EXPECT_EQ(Command(*dialog, CMD_FUZZY_FILTER, condition), 1);
    EXPECT_EQ(dialog->RequestExtraText, QStringLiteral("客户名称 like '%O''Brien%'"));
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("客户名称")), QStringLiteral("O'Brien 商行"));
    EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("2"));
    EXPECT_EQ(boxes.count(), 0);

    // An empty control leaves "%%": refused, nothing reloaded.
    dialog->SetControlValue(QStringLiteral("电话"), QString());
    EXPECT_EQ(Command(*dialog, CMD_FUZZY_FILTER, condition), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("模糊查询不能为空")});
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("电话")), QString());
    EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("2"));

    // A "?" in the typed text is the user's own, no parameter left unfilled: the
    // record it names is found.
    exec(QStringLiteral("insert into 客户(ID,客户名称) values(3,'谁? 商行')"));
    dialog->SetControlValue(QStringLiteral("电话"), QStringLiteral("谁?"));
    EXPECT_EQ(Command(*dialog, CMD_FUZZY_FILTER, condition), 1);
    EXPECT_EQ(boxes.count(), 1) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(dialog->RequestExtraText, QStringLiteral("客户名称 like '%谁?%'"));
    EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("3"));
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("客户名称")), QStringLiteral("谁? 商行"));
    dialog->SetControlValue(QStringLiteral("电话"), QStringLiteral("O'Brien"));
    EXPECT_EQ(Command(*dialog, CMD_FUZZY_FILTER, condition), 1);

    // A parameter no control answers stays in the condition, which then cannot run.
    boxes.clear();
    EXPECT_EQ(Command(*dialog, CMD_FUZZY_FILTER, QStringLiteral("客户名称 like '%?无此控件%'")), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("SQL语句参数不全,退出访问!")});
    EXPECT_EQ(dialog->RequestExtraText, QStringLiteral("客户名称 like '%O''Brien%'"));

    // A condition without parameters reloads as it stands.
    boxes.clear();
    EXPECT_EQ(Command(*dialog, CMD_FUZZY_FILTER, QStringLiteral("ID=1")), 1);
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("客户名称")), QStringLiteral("华北贸易"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(PanelQueriesTest, TheQueryDocumentsOfBothHosts)
{
    const QString sql = QStringLiteral("select * from 客户 where Filter() and ID=1");
    auto dialog = OpenedDialog(sql);
    ASSERT_EQ(dialog->CurrentKeyValue, QStringLiteral("1"));

    // Code 28: the values of the named controls under their keys, in list order.
    QString answer;
    EXPECT_EQ(Command(*dialog, CMD_COLLECT_VALUES, QStringLiteral("客户名称=名称;电话=电话号;备注"), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("<Contents>\r\n<ITEM KEY=\"名称\">华北贸易</ITEM>\r\n"
                                     "<ITEM KEY=\"电话号\">010-65432100</ITEM>\r\n<ITEM KEY=\"\">老客户</ITEM>\r\n"
                                     "</Contents>\r\n"));
    answer = QStringLiteral("x");
    EXPECT_EQ(Command(*dialog, CMD_COLLECT_VALUES, QString(), &answer), 0);
    EXPECT_TRUE(answer.isEmpty());

    // Code 39: table, key column and key value, with the key column's type.
    EXPECT_EQ(Command(*dialog, CMD_DESCRIBE_DATA_SOURCE, QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("<Contents>\r\n<LIST>客户</LIST>\r\n<KEY>ID</KEY>\r\n<VAL TYPE=\"3\">1</VAL>\r\n"
                                     "</Contents>\r\n"));

    // Code 29: only a grid of a detail relation qualifies.
    PlaceholderGrid *grid = Grid(*dialog);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Command(*dialog, CMD_DESCRIBE_DETAIL_GRID, QStringLiteral("联系人"), &answer), 0);
    EXPECT_TRUE(answer.isEmpty());
    grid->Source.GridType = 1;
    grid->Source.LevelRelationDealWith = 1;
    grid->Source.RelationRegulation = QStringLiteral("ID=客户ID");
    grid->Source.DataList = QStringLiteral("联系人");
    grid->Source.DataKeyField = QStringLiteral("编号");
    grid->Source.CurrentKeyValue = QStringLiteral("7");
    grid->Source.SQLText = QStringLiteral("select * from 联系人 where Filter()");
    grid->Source.FilterText = QStringLiteral("姓名 like '%王%'");
    grid->Source.ParamDocument = QStringLiteral("<Contents><ITEM KEY=\"客户ID\">1</ITEM><ITEM KEY=\"类\">a&amp;b</ITEM>"
                                                "</Contents>");
    EXPECT_EQ(Command(*dialog, CMD_DESCRIBE_DETAIL_GRID, QStringLiteral("联系人"), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("<Contents>\r\n<ID>101</ID>\r\n<CTRLNAME>联系人</CTRLNAME>\r\n"
                                     "<DATALIST>联系人</DATALIST>\r\n<FIELDITEM>\r\n<ITEM KEY=\"客户ID\">1</ITEM>\r\n"
                                     "<ITEM KEY=\"类\">a&amp;b</ITEM>\r\n</FIELDITEM>\r\n</Contents>\r\n"));
    grid->Source.ParamDocument = QStringLiteral("<Contents>");
    EXPECT_EQ(Command(*dialog, CMD_DESCRIBE_DETAIL_GRID, QStringLiteral("联系人"), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("<Contents>\r\n<ID>101</ID>\r\n<CTRLNAME>联系人</CTRLNAME>\r\n"
                                     "<DATALIST>联系人</DATALIST>\r\n<FIELDITEM/>\r\n</Contents>\r\n"));
    for (const char *name : {"客户名称", "无此控件", ""}) {
        answer = QStringLiteral("x");
        EXPECT_EQ(Command(*dialog, CMD_DESCRIBE_DETAIL_GRID, QString::fromUtf8(name), &answer), 0) << name;
        EXPECT_TRUE(answer.isEmpty()) << name;
    }

    // Code 43: the panel itself, a detail grid, a plain grid, anything else.
    const auto source = [&](PanelHost &host, const QString &target, QString *document) {
        ControlCommandRecord record;
        record.target = target;
        const LRESULT result = Command(host, CMD_QUERY_SOURCE, record);
        *document = record.value;
        return result;
    };
    EXPECT_EQ(source(*dialog, dialog->Name, &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("<Contents>\r\n<SQL>%1</SQL>\r\n<FILTER/>\r\n<DATALIST>客户</DATALIST>\r\n"
                                     "<DATAKEY>ID</DATAKEY>\r\n<DATAKEYVAL>1</DATAKEYVAL>\r\n<RELATION/>\r\n"
                                     "</Contents>\r\n")
                          .arg(dialog->SQLText.toHtmlEscaped()));
    // A detail grid's query as designed, its filter condition apart.
    EXPECT_EQ(source(*dialog, QStringLiteral("联系人"), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("<Contents>\r\n<SQL>select * from 联系人 where Filter()</SQL>\r\n"
                                     "<FILTER/>\r\n<DATALIST>联系人</DATALIST>\r\n<DATAKEY>编号</DATAKEY>\r\n"
                                     "<DATAKEYVAL>7</DATAKEYVAL>\r\n<RELATION>ID=客户ID</RELATION>\r\n"
                                     "<CONDITION>姓名 like '%王%'</CONDITION>\r\n</Contents>\r\n"));
    grid->Source.GridType = 0;
    grid->Source.LoadedSql = QStringLiteral("select * from 联系人 where 客户ID=1 and Filter()");
    grid->Source.FilterText.clear();
    EXPECT_EQ(source(*dialog, QStringLiteral("联系人"), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("<Contents>\r\n<SQL>select * from 联系人 where 客户ID=1 and (1=1)</SQL>\r\n"
                                     "<FILTER/>\r\n<DATALIST>联系人</DATALIST>\r\n<DATAKEY>编号</DATAKEY>\r\n"
                                     "<DATAKEYVAL>7</DATAKEYVAL>\r\n<RELATION/>\r\n</Contents>\r\n"));
    grid->Source.FilterText = QStringLiteral("姓名='李'");
    EXPECT_EQ(source(*dialog, QStringLiteral("联系人"), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("<Contents>\r\n<SQL>select * from 联系人 where 客户ID=1 and (姓名='李')</SQL>\r\n"
                                     "<FILTER>姓名='李'</FILTER>\r\n<DATALIST>联系人</DATALIST>\r\n"
                                     "<DATAKEY>编号</DATAKEY>\r\n<DATAKEYVAL>7</DATAKEYVAL>\r\n<RELATION/>\r\n"
                                     "</Contents>\r\n"));
    for (const char *name : {"客户名称", "无此控件"}) {
        EXPECT_EQ(source(*dialog, QString::fromUtf8(name), &answer), 1) << name;
        EXPECT_EQ(answer, QStringLiteral("<Contents/>\r\n")) << name;
    }
    EXPECT_EQ(source(*dialog, QString(), &answer), 0);

    // The tab form answers its own name with the query as stored, "Filter()" in it.
    CSheetFormView form(nullptr);
    form.resize(800, 500);
    SheetTabItem sheet{kCustomerNode, QStringLiteral("× 客户"), 0, 0, 0, QString()};
    platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
    ASSERT_EQ(form.CurrentKeyValue, QStringLiteral("1"));
    EXPECT_EQ(source(form, form.Name, &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("<Contents>\r\n<SQL>%1</SQL>\r\n<FILTER/>\r\n<DATALIST>客户</DATALIST>\r\n"
                                     "<DATAKEY>ID</DATAKEY>\r\n<DATAKEYVAL>1</DATAKEYVAL>\r\n<RELATION/>\r\n"
                                     "</Contents>\r\n")
                          .arg(sql));
    EXPECT_EQ(boxes.count(), 0);
}

// A detail list takes its master's values as the database holds them: a
// number its edit shows with the program's two decimals goes with every digit
// it has (1234.5678, never the 1234.57 shown, which finds no line), a date
// with its time; a value the user changed goes as typed.
TEST_P(PanelQueriesTest, ADetailListTakesItsMastersValuesAsHeld)
{
    ASSERT_NO_FATAL_FAILURE(UseSoftPrecision(2));
    const auto design = CustomerPanel();
    AddControl(*design, 3, {420, 84, 180, 22}, QStringLiteral("余额"));
    StorePanel(db, ModelNodeRow{kCustomerNode, 0, QStringLiteral("客户资料"), 2, 0}, design.get());
    CMyLog dialog;
    dialog.SetNodeID(kCustomerNode);
    ASSERT_TRUE(dialog.LoadPanel());
    dialog.RequestData(true);
    ASSERT_EQ(dialog.GetControlValue(QStringLiteral("余额")), QStringLiteral("1234.57"));
    QString answer;
    EXPECT_EQ(Command(dialog, CMD_COLLECT_VALUES, QStringLiteral("余额=余额;建档日期=日期"), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("<Contents>\r\n<ITEM KEY=\"余额\">1234.5678</ITEM>\r\n"
                                     "<ITEM KEY=\"日期\">2023-05-06 08:30:00</ITEM>\r\n</Contents>\r\n"));
    dialog.SetControlValue(QStringLiteral("余额"), QStringLiteral("99.5"));
    EXPECT_EQ(Command(dialog, CMD_COLLECT_VALUES, QStringLiteral("余额=余额"), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("<Contents>\r\n<ITEM KEY=\"余额\">99.5</ITEM>\r\n</Contents>\r\n"));
}

// A panel opened with this record's values takes them as the record holds
// them, as documents carry them: its statements find what this record holds.
TEST_P(PanelQueriesTest, AnOpenedPanelTakesTheValuesAsHeld)
{
    ASSERT_NO_FATAL_FAILURE(UseSoftPrecision(2));
    const auto design = CustomerPanel();
    AddControl(*design, 3, {420, 84, 180, 22}, QStringLiteral("余额"));
    StorePanel(db, ModelNodeRow{kCustomerNode, 0, QStringLiteral("客户资料"), 2, 0}, design.get());
    CMyLog dialog;
    dialog.SetNodeID(kCustomerNode);
    ASSERT_TRUE(dialog.LoadPanel());
    dialog.RequestData(true);
    ASSERT_EQ(dialog.GetControlValue(QStringLiteral("余额")), QStringLiteral("1234.57"));
    // The main window notes the parameters each node is opened with.
    class Opener : public QWidget, public platform::MessageTarget {
    public:
        Opener() : platform::MessageTarget(this) {}
        LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM) override
        {
            if (msg != WM_BTNPRESSED)
                return 0;
            params.append(wParam ? *reinterpret_cast<const QString *>(wParam) : QString());
            return 1;
        }
        QStringList params;
    } opener;
    SetMainWindow(platform::hwndOf(&opener));
    EXPECT_EQ(Command(dialog, CMD_OPEN_WINDOW, QStringLiteral("16@余额=?余额;日期=建档日期;名称=客户名称")), 1);
    SetMainWindow(0);
    ASSERT_EQ(opener.params.size(), 1);
    QList<QPair<QString, QString>> items;
    ASSERT_TRUE(ReadKeyedItems(opener.params[0], QStringLiteral("KEY"), &items)) << qPrintable(opener.params[0]);
    EXPECT_EQ(items, (QList<QPair<QString, QString>>{{QStringLiteral("余额"), QStringLiteral("1234.5678")},
                                                     {QStringLiteral("日期"), QStringLiteral("2023-05-06 08:30:00")},
                                                     {QStringLiteral("名称"), QStringLiteral("华北贸易")}}));
}

TEST_P(PanelQueriesTest, NamesakesAreClearedButTheSenderKeepsItsValue)
{
    auto design = PanelDesign(QSize(400, 200), QStringLiteral("同名"), QStringLiteral("同名面板"), 2);
    for (int i = 0; i < 3; ++i)
        AddControl(*design, 3, {10, 10 + 30 * i, 150, 22}, QStringLiteral("金额"));
    CDlgFile &group = AddControl(*design, 2, {200, 10, 180, 120}, QStringLiteral("分组"));
    AddControl(group, 3, {10, 30, 120, 22}, QStringLiteral("金额"));
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kOrderNode, 0, QStringLiteral("同名"), 2, 0}, design.get()));
    CMyLog dialog;
    dialog.SetNodeID(kOrderNode);
    ASSERT_TRUE(dialog.LoadPanel());
    dialog.SetControlValue(QStringLiteral("金额"), QStringLiteral("12.5"));
    QList<PlaceholderControl *> amounts;
    for (PlaceholderControl *control : Placeholders(dialog))
        if (control && control->ControlName() == QStringLiteral("金额"))
            amounts.append(control);
    ASSERT_EQ(amounts.size(), 4);

    ControlCommandRecord record;
    record.target = QStringLiteral("金额");
    record.param = amounts[1];
    EXPECT_EQ(Command(dialog, CMD_CLEAR_NAMESAKES, record), 1);
    QStringList values;
    for (const PlaceholderControl *control : amounts)
        values << control->Value();
    // The one inside the group box is left alone.
    EXPECT_EQ(values, (QStringList{QString(), "12.5", QString(), "12.5"}));
}

TEST_P(PanelQueriesTest, OnePanelHasOneInputAssistWindow)
{
    int made = 0;
    QPointer<QWidget> window;
    SetInputAssistMaker([&](QWidget *host) {
        ++made;
        return new QWidget(host, Qt::Tool);
    });
    {
        auto dialog = OpenedDialog(QStringLiteral("select * from 客户 where ID=1"));
        ControlCommandRecord first, second;
        EXPECT_EQ(Command(*dialog, CMD_INPUT_ASSIST, first), 1);
        EXPECT_EQ(Command(*dialog, CMD_INPUT_ASSIST, second), 1);
        ASSERT_NE(first.param.data(), nullptr);
        EXPECT_EQ(first.param.data(), second.param.data());
        EXPECT_EQ(made, 1);
        window = qobject_cast<QWidget *>(first.param.data());
    }
    // Deleted with its panel.
    EXPECT_TRUE(window.isNull());
    SetInputAssistMaker(nullptr);
}

VESK_DATABASE_TEST_SUITE(PanelQueriesTest);

} // namespace
} // namespace vesk::test
