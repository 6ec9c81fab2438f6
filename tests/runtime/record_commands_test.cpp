// A stored order panel on each engine: its configured messages with their script
// conditions set values and save; the save inserts and then updates by the key the
// database gave; verification tips stop saves and ask before deletes; the open-window
// command passes its parameters; messages that set each other stop; the dialog's OK
// hands its values to the opener; commands of parts not yet there say so.
#include "configured_lists.h"
#include "panel_engine_fixture.h"

#include "runtime/control_command.h"
#include "runtime/control_factory.h"
#include "runtime/design_slots.h"
#include "runtime/panel_steps.h"
#include "runtime/runtime_class.h"

#include "core/xml_doc.h"
#include "data/debug_message_sink.h"
#include "platform/window_registry.h"
#include "shell/open_node_request.h"
#include "support/event_wait.h"
#include "support/recording_executor.h"

#include <QGuiApplication>
#include <QTest>


namespace vesk::test {
namespace {

constexpr int kOrderPanel = 801;

// An edit field that keeps a value and, like the real one, runs its configured
// messages (design S4) whenever a value is set; an empty value is refused at
// validation when the field is required (design I5).
class MessagingEdit : public QWidget, public platform::MessageTarget, public RuntimeClass {
public:
    MessagingEdit(QWidget *parent) : QWidget(parent), platform::MessageTarget(this) {}
    QString GetRuntimeClassName() const override { return QStringLiteral("CEditCh"); }
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        ControlCommandRecord *record = CommandRecordOf(lParam);
        if (msg != WM_DATACHANGE || !record)
            return 0;
        switch (int(wParam)) {
        case CMD_SET_VALUE:
            ++sets;
            Value = record->value;
            SendControlMessages(Messages, this);
            return 1;
        case CMD_GET_VALUE:
            record->value = Value;
            return 1;
        case CMD_VALIDATE:
            record->value = Required && Value.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
            return 1;
        case CMD_ENTER_OR_TAB:
            entered.append(record->target + u'=' + record->value);
            return 1;
        default:
            return 0;
        }
    }
    QString Value;
    QString Messages;
    bool Required = false;
    int sets = 0;
    QStringList entered; // code 41: the record's target and value
};

// The main window as the open-window command sees it: notes each node asked for and
// the parameter text that came with it.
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

class RecordCommandsTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(pick("create table 订单(编号 integer primary key autoincrement,名称 varchar(50),数量 integer,单号 "
                  "varchar(20),备注 varchar(100))",
                  "create table 订单(编号 serial primary key,名称 varchar(50),数量 integer,单号 varchar(20),"
                  "备注 varchar(100))"));
        previousEdit_ = FindControlKind(CONTROL_EDIT);
        ASSERT_TRUE(RegisterControlKind(CONTROL_EDIT, [](const CDlgFile &record, const ControlSite &site) {
            auto *edit = new MessagingEdit(site.Parent);
            edit->setGeometry(site.Rect);
            edit->Messages = DesignS(record, 4);
            edit->Required = DesignI(record, 5) != 0;
            return edit;
        }));
        SetDebugMessageSink([this](const QString &text) { debugLines.append(text); });
    }

    void TearDown() override
    {
        SetDebugMessageSink(nullptr);
        RegisterControlKind(CONTROL_EDIT, previousEdit_);
        LocalPanelTest::TearDown();
    }

    // The order panel: four edits bound to the table's columns and a key field;
    // `messages` on the field 来源, the tips as the panel's list.
    void StoreOrderPanel(const QString &tips = QString(), int panelType = 2, int node = kOrderPanel,
                         const QString &initialCalculations = QString(),
                         const std::function<void(CDlgFile &)> &more = {})
    {
        auto root = PanelDesign(QSize(420, 260), QStringLiteral("订单"), QStringLiteral("订单面板"), panelType);
        SetDesignS(*root, 2, QStringLiteral("select * from 订单 where 1=2"));
        SetDesignS(*root, 3, QStringLiteral("订单"));
        SetDesignS(*root, 4, QStringLiteral("编号"));
        SetDesignS(*root, 9, tips);
        SetDesignS(*root, 13, initialCalculations);
        int y = 0;
        SetDesignS(*root, 6, QStringLiteral("单号"));
        SetDesignS(*root, 7, QStringLiteral("select 'D-' || count(*) from 订单"));
        for (const char *name : {"编号", "名称", "数量", "单号", "备注", "来源"}) {
            AddControl(*root, 1, {10, y += 30, 60, 22}, QStringLiteral("lbl") + QString::fromUtf8(name),
                       QString::fromUtf8(name));
            AddControl(*root, 3, {80, y, 200, 22}, QString::fromUtf8(name));
        }
        if (more)
            more(*root);
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{node, 0, QStringLiteral("订单"), 2, 0}, root.get()));
    }

    std::unique_ptr<CMyLog> OpenedDialog(int node = kOrderPanel)
    {
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(node);
        EXPECT_TRUE(dialog->LoadPanel());
        dialog->RequestData(true);
        return dialog;
    }

    static MessagingEdit *Edit(const PanelHost &host, const char *name)
    {
        for (const KeyValueItem &item : host.Controls)
            if (item.Name == QString::fromUtf8(name))
                return dynamic_cast<MessagingEdit *>(item.Value.data());
        return nullptr;
    }

    static LRESULT Command(PanelHost &host, int code, const QString &value = QString())
    {
        ControlCommandRecord record;
        record.target = host.Name;
        record.value = value;
        return SendToWnd(host.HostWindow(), code, &record);
    }

    QList<ResultRow> Orders()
    {
        CSendData request;
        request.Command = RequestCommand::Query;
        request.SqlText = QStringLiteral("select 编号,名称,数量,单号,备注 from 订单 order by 编号");
        CGetData reply;
        EXPECT_EQ(SubmitRequest(reply, request), 1);
        QList<ResultRow> rows;
        EXPECT_TRUE(ReadResultRows(reply.ResultXml, &rows));
        return rows;
    }

    QStringList debugLines;

private:
    ControlBuilder previousEdit_;
};

TEST_P(RecordCommandsTest, AConditionalMessageListSetsTwoValuesAndSavesThenUpdatesByTheReturnedKey)
{
    ASSERT_NO_FATAL_FAILURE(StoreOrderPanel());
    auto dialog = OpenedDialog();
    ASSERT_EQ(dialog->Columns.size(), 5);
    EXPECT_TRUE(dialog->CurrentKeyValue.isEmpty());
    MessagingEdit *source = Edit(*dialog, "来源");
    ASSERT_NE(source, nullptr);

    // The list a button would run: two values set from the panel's own, then the
    // save when the quantity is over ten. A quote in a value stays a value.
    Edit(*dialog, "名称")->Value = QStringLiteral("O'Brien \"螺丝\"");
    const QString list = List(Message(QStringLiteral("备注"), 0, CMD_SET_VALUE, QStringLiteral("来自 ?名称"))
                              + Message(QStringLiteral("数量"), 0, CMD_SET_VALUE, QStringLiteral("12"))
                              + Message(QStringLiteral("订单面板"), 1, CMD_SAVE, QString(),
                                        QStringLiteral("?数量>10 && '?名称'.length>0")));
    SendControlMessages(list, source);
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功")});
    QList<ResultRow> rows = Orders();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][QStringLiteral("名称")], QStringLiteral("O'Brien \"螺丝\""));
    EXPECT_EQ(rows[0][QStringLiteral("数量")], QStringLiteral("12"));
    EXPECT_EQ(rows[0][QStringLiteral("备注")], QStringLiteral("来自 O'Brien \"螺丝\""));
    // The new record carries the key the database gave it, shown in the dialog.
    const QString key = rows[0][QStringLiteral("编号")];
    EXPECT_FALSE(key.isEmpty());
    EXPECT_EQ(dialog->CurrentKeyValue, key);
    EXPECT_EQ(Edit(*dialog, "编号")->Value, key);

    // A quantity of three: the condition is false and nothing is saved.
    boxes.clear();
    const QString again = List(Message(QStringLiteral("数量"), 0, CMD_SET_VALUE, QStringLiteral("3"))
                               + Message(QStringLiteral("订单面板"), 1, CMD_SAVE, QString(), QStringLiteral("?数量>10")));
    SendControlMessages(again, source);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(Orders()[0][QStringLiteral("数量")], QStringLiteral("12"));
    // SENDCON 2 sends on false: the same row is updated by its key, no second row.
    SendControlMessages(List(Message(QStringLiteral("订单面板"), 2, CMD_SAVE, QString(), QStringLiteral("?数量>10"))),
                        source);
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功")});
    rows = Orders();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][QStringLiteral("数量")], QStringLiteral("3"));
    EXPECT_EQ(rows[0][QStringLiteral("编号")], key);
    // The number generated at the insert was shown and written back unchanged.
    EXPECT_EQ(Edit(*dialog, "单号")->Value, QStringLiteral("D-0"));
    EXPECT_EQ(rows[0][QStringLiteral("单号")], QStringLiteral("D-0"));
}

TEST_P(RecordCommandsTest, ConditionsThatCannotRunStopTheListAndUnansweredParametersAreSentAsTheyAre)
{
    ASSERT_NO_FATAL_FAILURE(StoreOrderPanel());
    auto dialog = OpenedDialog();
    MessagingEdit *source = Edit(*dialog, "来源");
    MessagingEdit *notes = Edit(*dialog, "备注");
    MessagingEdit *name = Edit(*dialog, "名称");

    const struct {
        const char *condition;
        const char *box; // the warning shown, or none
    } stops[] = {
        {"?缺少>1", "参数不全,JS命令无法执行.\r\nJS语句:\r\n?缺少>1"}, // nobody answers
        {"?名称>1", "参数不全,JS命令无法执行.\r\nJS语句:\r\n?名称>1"}, // a text cannot stand as a number
        {"?数量 +", nullptr},                                           // a syntax error
        {"noSuchFunction(?数量)", nullptr},                             // an error while running
    };
    name->Value = QStringLiteral("abc");
    Edit(*dialog, "数量")->Value = QStringLiteral("5");
    for (const auto &stop : stops) {
        boxes.clear();
        debugLines.clear();
        notes->Value.clear();
        // The first item is sent, the second stops the list, the third is not run.
        SendControlMessages(List(Message(QStringLiteral("备注"), 0, CMD_SET_VALUE, QStringLiteral("前"))
                                 + Message(QStringLiteral("名称"), 1, CMD_SET_VALUE, QStringLiteral("x"),
                                           QString::fromUtf8(stop.condition))
                                 + Message(QStringLiteral("备注"), 0, CMD_SET_VALUE, QStringLiteral("后"))),
                            source);
        EXPECT_EQ(notes->Value, QStringLiteral("前")) << stop.condition;
        EXPECT_EQ(name->Value, QStringLiteral("abc")) << stop.condition;
        if (stop.box) {
            ASSERT_EQ(boxes.count(), 1) << stop.condition;
            EXPECT_EQ(boxes.last().text, QString::fromUtf8(stop.box));
            EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
        } else {
            EXPECT_EQ(boxes.count(), 0) << stop.condition;
            EXPECT_FALSE(debugLines.isEmpty()) << stop.condition;
        }
    }

    // SENDCON 0 never looks at its condition; an unanswered parameter goes as it is,
    // and ?A does not touch ?AB.
    boxes.clear();
    SendControlMessages(List(Message(QStringLiteral("备注"), 0, CMD_SET_VALUE, QStringLiteral("?名称/?名称X/?缺少"),
                                     QStringLiteral("?缺少>1"))),
                        source);
    EXPECT_EQ(notes->Value, QStringLiteral("abc/?名称X/?缺少"));
    EXPECT_EQ(boxes.count(), 0);
    // A "?" in a value is the user's own, and a name glued to Chinese text is found.
    name->Value = QStringLiteral("why?");
    SendControlMessages(List(Message(QStringLiteral("备注"), 1, CMD_SET_VALUE, QStringLiteral("您好，?名称。"),
                                     QStringLiteral("'?名称'.length == 4"))),
                        source);
    EXPECT_EQ(notes->Value, QStringLiteral("您好，why?。"));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    // A set-value document gets its values escaped for XML.
    name->Value = QStringLiteral("<a & \"b\">");
    SendControlMessages(List(Message(QStringLiteral("订单面板"), 0, CMD_SET_VALUE,
                                     QStringLiteral("<Contents><ITEM KEY=\"备注\">?名称</ITEM></Contents>"))),
                        source);
    EXPECT_EQ(notes->Value, QStringLiteral("<a & \"b\">"));
    // Other SENDCON values send nothing; lists that are empty or broken do nothing.
    notes->Value.clear();
    for (const QString &broken : {List(Message(QStringLiteral("备注"), 3, CMD_SET_VALUE, QStringLiteral("x"))),
                                  QString(), QStringLiteral("<Contents><ITEM")})
        SendControlMessages(broken, source);
    SendControlMessages(List(Message(QStringLiteral("备注"), 0, CMD_SET_VALUE, QStringLiteral("x"))), nullptr);
    EXPECT_TRUE(notes->Value.isEmpty());
}

// What a message's parameter is to its receiver decides how a typed value goes in:
// a document takes it escaped wherever the document begins, the open-window list
// takes it whole, and a fuzzy filter's condition takes it as a literal.
TEST_P(RecordCommandsTest, AValueGoesIntoAMessageAsItsReceiverReadsIt)
{
    ASSERT_NO_FATAL_FAILURE(StoreOrderPanel());
    auto dialog = OpenedDialog();
    MessagingEdit *source = Edit(*dialog, "来源");
    MessagingEdit *name = Edit(*dialog, "名称");
    MessagingEdit *notes = Edit(*dialog, "备注");
    MessagingEdit *count = Edit(*dialog, "数量");

    // A set-value document after a blank or a line break: the value stays one
    // field's text, whatever it holds.
    for (const QString &lead : {QString(), QStringLiteral(" "), QStringLiteral("\r\n"), QStringLiteral("\n\t ")}) {
        for (const QString &typed : {QStringLiteral("A&B <C>"), QStringLiteral("x</ITEM><ITEM KEY=\"数量\">0")}) {
            SCOPED_TRACE(qPrintable(typed));
            name->Value = typed;
            notes->Value.clear();
            count->Value = QStringLiteral("7");
            SendControlMessages(List(Message(QStringLiteral("订单面板"), 0, CMD_SET_VALUE,
                                             lead + QStringLiteral("<Contents><ITEM KEY=\"备注\">?名称</ITEM></Contents>"))),
                                source);
            EXPECT_EQ(notes->Value, typed);
            EXPECT_EQ(count->Value, QStringLiteral("7"));
        }
    }

    // "打开窗口": each filled value is one value, taken as it is: its ";" and "="
    // split nothing, a value that names a control or begins with "?" is no name.
    NodeOpener opener;
    SetMainWindow(platform::hwndOf(&opener));
    count->Value = QStringLiteral("16");
    name->Value = QStringLiteral("北京;朝阳区 b=1");
    notes->Value = QStringLiteral("x;编号=5");
    Edit(*dialog, "单号")->Value = QStringLiteral("数量");
    Edit(*dialog, "编号")->Value = QStringLiteral("?数量");
    SendControlMessages(List(Message(QStringLiteral("订单面板"), 0, CMD_OPEN_WINDOW,
                                     QStringLiteral("?数量@地址=?名称;说明=?备注;引用=?单号;问号=?编号;直接=数量"))),
                        source);
    ASSERT_EQ(opener.nodes, QList<int>{16});
    QList<QPair<QString, QString>> items;
    ASSERT_TRUE(ReadKeyedItems(opener.params[0], QStringLiteral("KEY"), &items)) << qPrintable(opener.params[0]);
    EXPECT_EQ(items, (QList<QPair<QString, QString>>{{"地址", "北京;朝阳区 b=1"},
                                                     {"说明", "x;编号=5"},
                                                     {"引用", "数量"},
                                                     {"问号", "?数量"},
                                                     {"直接", "16"}}));
    // A node number filled in alone opens that node, with no parameters.
    opener.nodes.clear();
    opener.params.clear();
    count->Value = QStringLiteral("17@a=1");
    SendControlMessages(List(Message(QStringLiteral("订单面板"), 0, CMD_OPEN_WINDOW, QStringLiteral("?数量"))), source);
    EXPECT_EQ(opener.nodes, QList<int>{17});
    EXPECT_EQ(opener.params, QStringList{QString()});
    SetMainWindow(0);

    // A fuzzy filter's condition: the value is a literal of the panel's query, and
    // one that cannot stand where its word is stops the filter.
    name->Value = QStringLiteral("x%' or 名称<>'");
    SendControlMessages(List(Message(QStringLiteral("订单面板"), 0, CMD_FUZZY_FILTER,
                                     QStringLiteral("名称 like '%?名称%'"))),
                        source);
    EXPECT_EQ(dialog->RequestExtraText, QStringLiteral("名称 like '%x%'' or 名称<>''%'"));
    boxes.clear();
    SendControlMessages(List(Message(QStringLiteral("订单面板"), 0, CMD_FUZZY_FILTER, QStringLiteral("编号=?名称"))),
                        source);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("SQL语句参数不全,退出访问!")});
    EXPECT_EQ(dialog->RequestExtraText, QStringLiteral("名称 like '%x%'' or 名称<>''%'"));
}

// A fuzzy filter and a short message fill their words once, at the receiver,
// from the parameter as designed with the sender's values: a value's own "?",
// "%" or "&" is never read again as the designer's.
TEST_P(RecordCommandsTest, AReceiverFillsTheWordsOfAMessageOnce)
{
    ASSERT_NO_FATAL_FAILURE(StoreOrderPanel());
    auto dialog = OpenedDialog();
    MessagingEdit *source = Edit(*dialog, "来源");
    MessagingEdit *name = Edit(*dialog, "名称");
    MessagingEdit *notes = Edit(*dialog, "备注");
    notes->Value = QStringLiteral("zz");
    const QString condition = QStringLiteral("名称 like '%?名称%'");
    const struct {
        const char *typed;
        const char *box;   // the refusal, or none
        const char *extra; // the condition the panel reloads with
    } fuzzy[] = {
        {"what?x", "", "名称 like '%what?x%'"},
        {"?备注", "", "名称 like '%?备注%'"},
        {"50%", "", "名称 like '%50%%'"},
        {"", "模糊查询不能为空", "名称 like '%50%%'"},
    };
    for (const auto &c : fuzzy) {
        boxes.clear();
        name->Value = QString::fromUtf8(c.typed);
        SendControlMessages(List(Message(QStringLiteral("订单面板"), 0, CMD_FUZZY_FILTER, condition)), source);
        EXPECT_EQ(boxes.texts().join(u'|'), QString::fromUtf8(c.box)) << c.typed;
        EXPECT_EQ(dialog->RequestExtraText, QString::fromUtf8(c.extra)) << c.typed;
    }

    // The short message: the text a user typed goes out as typed, "?" and "&"
    // included; a word left unfilled of the designed text still stops it.
    auto recorder = std::make_shared<RecordingExecutor>(service);
    SetLocalExecutor(recorder);
    Edit(*dialog, "数量")->Value = QStringLiteral("13800000001");
    const auto messages = [&] {
        QStringList sent;
        for (const auto &request : recorder->requests)
            if (request->Command == RequestCommand::QueueMessage)
                sent << request->FileName + u'|' + request->TableName;
        recorder->requests.clear();
        return sent;
    };
    for (const char *typed : {"货到了吗?请回电", "A&B ?数量", "?《合同》编号"}) {
        notes->Value = QString::fromUtf8(typed);
        SendControlMessages(List(Message(QStringLiteral("订单面板"), 0, CMD_SEND_SMS, QStringLiteral("?数量&?备注"))),
                            source);
        EXPECT_EQ(messages(), QStringList{QStringLiteral("13800000001|") + QString::fromUtf8(typed)}) << typed;
    }
    SendControlMessages(List(Message(QStringLiteral("订单面板"), 0, CMD_SEND_SMS, QStringLiteral("?数量&?无此控件"))),
                        source);
    EXPECT_TRUE(messages().isEmpty());
    SetLocalExecutor(service);
}

TEST_P(RecordCommandsTest, MessagesThatSetEachOtherStopWithADebugLine)
{
    ASSERT_NO_FATAL_FAILURE(StoreOrderPanel());
    auto dialog = OpenedDialog();
    MessagingEdit *a = Edit(*dialog, "名称");
    MessagingEdit *b = Edit(*dialog, "备注");
    a->Messages = List(Message(QStringLiteral("备注"), 0, CMD_SET_VALUE, QStringLiteral("?名称+")));
    b->Messages = List(Message(QStringLiteral("名称"), 0, CMD_SET_VALUE, QStringLiteral("?备注")));
    SendControlMessages(List(Message(QStringLiteral("名称"), 0, CMD_SET_VALUE, QStringLiteral("x"))),
                        Edit(*dialog, "来源"));
    // The chain went round a bounded number of times and ended with a word why.
    EXPECT_GT(a->sets, 3);
    EXPECT_LT(a->sets, 20);
    ASSERT_EQ(debugLines.size(), 1);
    EXPECT_TRUE(debugLines[0].contains(QStringLiteral("配置消息嵌套"))) << qPrintable(debugLines[0]);
    // Afterwards lists run again from the top.
    debugLines.clear();
    a->Messages.clear();
    SendControlMessages(List(Message(QStringLiteral("名称"), 0, CMD_SET_VALUE, QStringLiteral("y"))),
                        Edit(*dialog, "来源"));
    EXPECT_EQ(a->Value, QStringLiteral("y"));
    EXPECT_TRUE(debugLines.isEmpty());
}

TEST_P(RecordCommandsTest, TipsStopSavesAndAskBeforeDeletes)
{
    ASSERT_NO_FATAL_FAILURE(StoreOrderPanel(List(
        Tip(1, 0, 1, QStringLiteral("?数量>0"), 0, QStringLiteral("数量必须大于零"))
        + Tip(2, 2, 1, QStringLiteral("select 编号 from 订单 where 名称='?名称'"), 1, QStringLiteral("名称重复"))
        + Tip(4, 1, 0, QStringLiteral("?编号>0"), 0, QStringLiteral("确定删除吗?")))));
    auto dialog = OpenedDialog();
    Edit(*dialog, "名称")->Value = QStringLiteral("螺母");

    // A false check warns with its text and nothing is written.
    Edit(*dialog, "数量")->Value = QStringLiteral("-1");
    EXPECT_EQ(Command(*dialog, CMD_SAVE), 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("数量必须大于零"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    EXPECT_TRUE(Orders().isEmpty());

    boxes.clear();
    Edit(*dialog, "数量")->Value = QStringLiteral("4");
    EXPECT_EQ(Command(*dialog, CMD_SAVE), 1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功")});
    ASSERT_EQ(Orders().size(), 1);
    const QString key = dialog->CurrentKeyValue;

    // Another new record of the same name: the SQL check before an insert finds a row.
    boxes.clear();
    EXPECT_EQ(Command(*dialog, CMD_ADD), 1);
    EXPECT_TRUE(dialog->CurrentKeyValue.isEmpty());
    EXPECT_TRUE(Edit(*dialog, "名称")->Value.isEmpty());
    Edit(*dialog, "名称")->Value = QStringLiteral("螺母");
    Edit(*dialog, "数量")->Value = QStringLiteral("1");
    EXPECT_EQ(Command(*dialog, CMD_SAVE), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("名称重复")});
    EXPECT_EQ(Orders().size(), 1);

    // Back on the saved record: delete asks; No keeps the row, Yes removes it.
    dialog->CurrentKeyValue = key;
    Edit(*dialog, "编号")->Value = key;
    boxes.clear();
    boxes.answerWith(platform::IDNO);
    EXPECT_EQ(Command(*dialog, CMD_DELETE), 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("确定删除吗?"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(Orders().size(), 1);
    boxes.clear();
    boxes.answerWith(platform::IDYES);
    EXPECT_EQ(Command(*dialog, CMD_DELETE), 1);
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("确定删除吗?"), QStringLiteral("删除成功")}));
    EXPECT_TRUE(Orders().isEmpty());
    EXPECT_TRUE(dialog->CurrentKeyValue.isEmpty());
    EXPECT_TRUE(Edit(*dialog, "名称")->Value.isEmpty());
}

// A tip's question runs while replies come in: a search sent before it may show
// another record when the user answers. The delete, the save and the master and
// detail save act on the record the question was about, or, when the panel no
// longer shows it, on none. Before, they took the key the panel held after the
// question: the other record was deleted, or given this one's values.
TEST_P(RecordCommandsTest, ACommandActsOnTheRecordItsQuestionAskedAbout)
{
    ASSERT_NO_FATAL_FAILURE(StoreOrderPanel(
        List(Tip(1, 1, 0, QStringLiteral("?数量>0"), 0, QStringLiteral("确定保存吗?"))
             + Tip(4, 1, 0, QStringLiteral("?编号>0"), 0, QStringLiteral("确定删除吗?"))),
        2, kOrderPanel, QString(),
        [](CDlgFile &root) { SetDesignS(root, 2, QStringLiteral("select * from 订单 order by 编号")); }));
    exec(QStringLiteral("insert into 订单(编号,名称,数量) values(1,'螺母',4),(2,'垫圈',9)"));
    const auto names = [this] {
        QStringList lines;
        for (const ResultRow &row : Orders())
            lines << row.value(QStringLiteral("编号")) + u'/' + row.value(QStringLiteral("名称")) + u'/'
                         + row.value(QStringLiteral("数量"));
        return lines;
    };
    const struct {
        const char *name;
        int code;
        QString failure;
    } commands[] = {
        {"delete", CMD_DELETE, QStringLiteral("删除失败\r\n窗口显示的已是另一条记录")},
        {"save", CMD_SAVE, QStringLiteral("数据保存失败\r\n窗口显示的已是另一条记录")},
        {"master and detail save", CMD_MASTER_DETAIL_SAVE, QStringLiteral("保存失败!\r\n窗口显示的已是另一条记录")},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.name);
        auto dialog = OpenedDialog();
        ASSERT_EQ(dialog->CurrentKeyValue, QStringLiteral("1"));
        Edit(*dialog, "名称")->Value = QStringLiteral("螺母甲");
        boxes.clear();
        // Under the question the search brings order 2 into the panel; the user says yes.
        boxes.answerWith([&](const platform::MessageBoxRequest &box) {
            if (box.buttons() == platform::MB_YESNO)
                Command(*dialog, CMD_FUZZY_FILTER, QStringLiteral("编号=2"));
            return platform::IDYES;
        });
        EXPECT_EQ(Command(*dialog, c.code, QStringLiteral("明细")), 0);
        EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("2"));
        EXPECT_EQ(boxes.texts().value(1), c.failure) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_EQ(names(), (QStringList{QStringLiteral("1/螺母/4"), QStringLiteral("2/垫圈/9")}));
        boxes.answerWith(platform::IDYES);
    }

    // Nothing came meanwhile: the record asked about is the one written.
    auto dialog = OpenedDialog();
    Edit(*dialog, "名称")->Value = QStringLiteral("螺母甲");
    boxes.clear();
    EXPECT_EQ(Command(*dialog, CMD_SAVE), 1);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("1/螺母甲/4"), QStringLiteral("2/垫圈/9")}));
    EXPECT_EQ(Command(*dialog, CMD_DELETE), 1);
    EXPECT_EQ(names(), QStringList{QStringLiteral("2/垫圈/9")});
}

TEST_P(RecordCommandsTest, RefusalsByRightsDataSourceAndValidation)
{
    ASSERT_NO_FATAL_FAILURE(StoreOrderPanel());
    auto dialog = OpenedDialog();
    Edit(*dialog, "名称")->Value = QStringLiteral("甲");
    const auto refused = [&](int code, const char *text) {
        boxes.clear();
        EXPECT_EQ(Command(*dialog, code), 0) << text;
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(text)});
    };
    // No-add refuses add and the save of a new record; read-only still saves one.
    dialog->NoAdd = 1;
    refused(CMD_ADD, "您的权限不允许增加");
    refused(CMD_SAVE, "您的权限不允许增加");
    dialog->NoAdd = 0;
    dialog->ROnly = 1;
    boxes.clear();
    EXPECT_EQ(Command(*dialog, CMD_SAVE), 1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功")});
    refused(CMD_SAVE, "您的权限不允许修改数据");
    dialog->NoDelete = 1;
    refused(CMD_DELETE, "您的权限不允许删除");
    dialog->NoDelete = 0;
    dialog->ROnly = 0;

    // A required field that is empty stops the save without a word of the panel's.
    Edit(*dialog, "备注")->Required = true;
    boxes.clear();
    EXPECT_EQ(Command(*dialog, CMD_SAVE), 0);
    EXPECT_EQ(boxes.count(), 0);
    Edit(*dialog, "备注")->Required = false;

    // No columns: nothing to save; no key: nothing to delete; no query: nothing to add.
    dialog->Columns.clear();
    refused(CMD_SAVE, "数据不曾被修改,无需保存");
    dialog->CurrentKeyValue.clear();
    refused(CMD_DELETE, "本对话框无数据可以删除");
    dialog->SQLText.clear();
    refused(CMD_ADD, "本对话框无数据源，无法增加数据");
    EXPECT_EQ(Orders().size(), 1);
}

TEST_P(RecordCommandsTest, OpenWindowPassesItsParametersAndOtherPanelCommands)
{
    ASSERT_NO_FATAL_FAILURE(StoreOrderPanel());
    auto dialog = OpenedDialog();
    NodeOpener opener;
    SetMainWindow(platform::hwndOf(&opener));
    Edit(*dialog, "数量")->Value = QStringLiteral("16");
    Edit(*dialog, "名称")->Value = QStringLiteral("<甲&乙>");

    using Items = QList<QPair<QString, QString>>;
    const struct {
        const char *value;
        int node;
        Items params; // none: an empty parameter text
    } opens[] = {
        {"16@a=1", 16, {{"a", "1"}}},
        {"16", 16, {}},
        {"?数量@b=?名称;c=名称;=x;d", 16, {{"b", "<甲&乙>"}, {"c", "<甲&乙>"}, {"d", ""}}},
        {"abc", 0, {}},
    };
    for (const auto &open : opens) {
        opener.nodes.clear();
        opener.params.clear();
        EXPECT_EQ(Command(*dialog, CMD_OPEN_WINDOW, QString::fromUtf8(open.value)), 1) << open.value;
        ASSERT_EQ(opener.nodes.size(), 1) << open.value;
        EXPECT_EQ(opener.nodes[0], open.node) << open.value;
        if (open.params.isEmpty()) {
            EXPECT_TRUE(opener.params[0].isEmpty()) << open.value;
            continue;
        }
        Items items;
        ASSERT_TRUE(ReadKeyedItems(opener.params[0], QStringLiteral("KEY"), &items)) << qPrintable(opener.params[0]);
        EXPECT_EQ(items, open.params) << open.value;
    }
    // A node named by an empty control opens nothing.
    opener.nodes.clear();
    EXPECT_EQ(Command(*dialog, CMD_OPEN_WINDOW, QStringLiteral("?备注@a=1")), 0);
    EXPECT_TRUE(opener.nodes.isEmpty());
    SetMainWindow(0);

    // The data-source answer: the query always, the key column and the current key
    // only for the part "1".
    dialog->CurrentKeyValue = QStringLiteral("7");
    ControlCommandRecord source;
    source.part = QStringLiteral("1");
    EXPECT_EQ(SendDataChange(dialog.get(), CMD_DATA_SOURCE, &source), 0);
    EXPECT_EQ(source.target, dialog->SQLText);
    EXPECT_EQ(source.part, QStringLiteral("编号"));
    EXPECT_EQ(source.value, QStringLiteral("7"));
    EXPECT_EQ(source.delivered, 1);
    for (const char *part : {"", "2", "1 "}) {
        ControlCommandRecord other;
        other.target = QStringLiteral("旧");
        other.part = QString::fromUtf8(part);
        other.value = QStringLiteral("原值");
        EXPECT_EQ(SendDataChange(dialog.get(), CMD_DATA_SOURCE, &other), 0) << part;
        EXPECT_EQ(other.target, dialog->SQLText) << part;
        EXPECT_EQ(other.part, QString::fromUtf8(part));
        EXPECT_EQ(other.value, QStringLiteral("原值"));
        EXPECT_EQ(other.delivered, 0);
    }
    dialog->CurrentKeyValue.clear();
    boxes.clear();
    EXPECT_EQ(Command(*dialog, CMD_PRINT_PREVIEW), 0);
    EXPECT_EQ(Command(*dialog, CMD_PRINT), 0);
    // A report named is printed as one chosen: without the reports part, not at all.
    EXPECT_EQ(Command(*dialog, CMD_PRINT, QStringLiteral("5")), 0);
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("打印预览")));
    EXPECT_TRUE(boxes.texts()[1].contains(QStringLiteral("打印")));
    EXPECT_EQ(boxes.texts()[2], boxes.texts()[1]);
}

TEST_P(RecordCommandsTest, TheDialogsOkHandsItsValuesToTheOpenerByPanelType)
{
    // Two check boxes and a static text with their I6 (the slot's value) 0 and 1.
    ASSERT_NO_FATAL_FAILURE(StoreOrderPanel(QString(), 1, kOrderPanel, QString(), [](CDlgFile &root) {
        AddControl(root, 5, {300, 30, 80, 22}, QStringLiteral("勾零"), QStringLiteral("勾零"));
        SetDesignI(AddControl(root, 5, {300, 60, 80, 22}, QStringLiteral("勾一"), QStringLiteral("勾一")), 6, 1);
        SetDesignI(AddControl(root, 1, {300, 90, 80, 22}, QStringLiteral("标一"), QStringLiteral("标一")), 6, 1);
    }));
    {
        auto dialog = OpenedDialog();
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get(), vesk::test::kPatienceMs));
        ASSERT_NE(QGuiApplication::focusWindow(), nullptr);
        Edit(*dialog, "名称")->Value = QStringLiteral("甲");
        Edit(*dialog, "数量")->Value = QStringLiteral("2");
        for (const char *name : {"勾零", "勾一", "标一"})
            dialog->SetControlValue(QString::fromUtf8(name), QStringLiteral("v"));
        EXPECT_EQ(Command(*dialog, CMD_OK), 1);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
        // Every edit by name; static texts only with their I6 set, check boxes only
        // without it.
        QList<QPair<QString, QString>> items;
        CXmlDoc values(dialog->ValuesDocument);
        ASSERT_TRUE(values.IsWellFormed()) << qPrintable(dialog->ValuesDocument);
        ASSERT_TRUE(values.FindElement());
        QStringList names;
        while (values.FindChildElement())
            names << values.GetTagNameAt(values.ChildPos()) + u'=' + values.GetChildText();
        EXPECT_EQ(names, (QStringList{"编号=", "名称=甲", "数量=2", "单号=", "备注=", "来源=", "勾零=v", "标一=v"}));
        // Each field that passed its check is given Enter, with the check's record.
        for (const char *name : {"编号", "名称", "来源"})
            EXPECT_EQ(Edit(*dialog, name)->entered, QStringList{QString::fromUtf8(name) + QStringLiteral("=1")}) << name;
    }
    // Panel type 4: validated and stays open.
    ASSERT_NO_FATAL_FAILURE(StoreOrderPanel(QString(), 4, kOrderPanel + 1));
    auto dialog = OpenedDialog(kOrderPanel + 1);
    dialog->show();
    EXPECT_EQ(Command(*dialog, CMD_OK), 0);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->ValuesDocument.isEmpty());

    // A required field left empty stops the OK at its check: it gets no Enter and
    // neither does any field after it.
    ASSERT_NO_FATAL_FAILURE(StoreOrderPanel(QString(), 1, kOrderPanel + 2));
    auto refused = OpenedDialog(kOrderPanel + 2);
    refused->show();
    refused->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(refused.get(), vesk::test::kPatienceMs));
    Edit(*refused, "数量")->Required = true;
    EXPECT_EQ(Command(*refused, CMD_OK), 0);
    EXPECT_TRUE(refused->isVisible());
    EXPECT_EQ(Edit(*refused, "名称")->entered.size(), 1);
    EXPECT_TRUE(Edit(*refused, "数量")->entered.isEmpty());
    EXPECT_TRUE(Edit(*refused, "单号")->entered.isEmpty());
}

TEST_P(RecordCommandsTest, InitialCalculationsRunByEngineAndAScriptErrorEndsThem)
{
    exec(QStringLiteral("insert into 订单(名称,数量) values('甲',1)"));
    const auto calculation = [](const char *result, int engine, const char *formula) {
        return QStringLiteral("<ITEM RESULT=\"%1\" ENGINE=\"%2\">%3</ITEM>")
            .arg(QString::fromUtf8(result))
            .arg(engine)
            .arg(QString::fromUtf8(formula).toHtmlEscaped());
    };
    ASSERT_NO_FATAL_FAILURE(StoreOrderPanel(
        QString(), 2, kOrderPanel,
        List(calculation("备注", 0, "1/4") + calculation("数量", 1, "select count(*)+41 as n from 订单")
             + calculation("名称", 2, "@Today") + calculation("来源", 7, "1") + calculation("单号", 0, "'?x'")
             + calculation("编号", 0, "1 +") + calculation("来源", 0, "'不到这里'"))));
    auto dialog = OpenedDialog();
    EXPECT_EQ(Edit(*dialog, "备注")->Value, QStringLiteral("0.250000"));
    EXPECT_EQ(Edit(*dialog, "数量")->Value, QStringLiteral("42"));
    // Stored formulas run as designed: "?x" is no parameter here.
    EXPECT_EQ(Edit(*dialog, "单号")->Value, QStringLiteral("?x"));
    // The markers are not in this version, another engine is skipped, and the
    // script error ends the list with a word in the debug window.
    EXPECT_TRUE(Edit(*dialog, "名称")->Value.isEmpty());
    EXPECT_TRUE(Edit(*dialog, "编号")->Value.isEmpty());
    EXPECT_TRUE(Edit(*dialog, "来源")->Value.isEmpty());
    EXPECT_TRUE(debugLines.filter(QStringLiteral("初始计算出错")).size() == 1) << qPrintable(debugLines.join(u'\n'));
    EXPECT_EQ(boxes.count(), 0);
}

VESK_DATABASE_TEST_SUITE(RecordCommandsTest);

} // namespace
} // namespace vesk::test
