// The command button: its design, its commands, and its click action on both
// engines: parameters asked from the panel, the verification tips of the click,
// the SQL command with its values as literals, the tip, and the messages sent on
// the command's result, in that order; a missing parameter sends no request.
#include "control_test_support.h"

#include "../runtime/panel_engine_fixture.h"
#include "support/grab_png.h"

#include "controls/edit_ch.h"
#include "controls/register_controls.h"
#include "controls/wb_button.h"
#include "runtime/my_log.h"

#include "core/icon_file.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "support/event_wait.h"

#include <QApplication>
#include <QTest>

namespace vesk::test {
namespace {

// Builds a kind-12 design record at 10,10 sized 100 by 32, named and captioned "执行". The first
// test below shows int slot 4 as the page and int slot 7 as the hot key; both start at -1 here,
// and tests that need them overwrite them. String slot 2 carries the SQL command and string slot 7
// the message list.
std::unique_ptr<CDlgFile> ButtonDesign(const QString &sql = QString(), const QString &messages = QString())
{
    auto record = ControlDesign(12, {10, 10, 100, 32}, QStringLiteral("执行"), QStringLiteral("执行"));
    SlotI(*record, 4) = -1;
    SlotI(*record, 7) = -1;
    SlotS(*record, 2) = sql;
    SlotS(*record, 7) = messages;
    return record;
}

// One ITEM of the message list. ACCEPT is the target control, SENDCON the condition and
// MESSAGETYPE the command code, with the value as element text. The value is put in unescaped, so
// a caller whose value holds markup escapes it first, as the document test does with
// CXmlDoc::EscapeText.
QString MessageItem(const QString &target, int condition, int type, const QString &value)
{
    return QStringLiteral("<ITEM ACCEPT=\"%1\" SENDCON=\"%2\" MESSAGETYPE=\"%3\">%4</ITEM>")
        .arg(target)
        .arg(condition)
        .arg(type)
        .arg(value);
}

// Items are joined with no separator, and an empty list still gives "<Contents></Contents>".
QString List(const QStringList &items)
{
    return QStringLiteral("<Contents>") + items.join(QString()) + QStringLiteral("</Contents>");
}

class WBButtonTest : public ::testing::Test {
protected:
    // Every command a control sends to its parent is kept in parent.commands, and parent.answer
    // decides the reply. The recorder takes the message boxes, and each test chooses their answers
    // with answerWith.
    RecordingParent parent;
    platform::MessageBoxRecorder boxes;

    // The parent knows the controls named in `values` and takes commands to the
    // targets in `known`; every other name is no control of the panel.
    void Panel(const QMap<QString, QString> &values, const QStringList &known = {})
    {
        // The lambda captures copies of both lists, so it stays valid after Panel returns. For an
        // unknown name the get-value query answers 0 and leaves the record untouched, which is how
        // an unresolved "?name" keeps its text.
        parent.answer = [values, known](int code, ControlCommandRecord &record) -> LRESULT {
            if (code == CMD_GET_VALUE) {
                if (!values.contains(record.target))
                    return 0;
                record.value = values.value(record.target);
                record.delivered = 1;
                return 1;
            }
            // Any other code reaches only the targets in known. An unknown target answers 0 with
            // delivered unset, which the message list treats as a missing control.
            if (!known.contains(record.target))
                return 0;
            record.delivered = 1; // as a host that found the control
            return 1;
        };
    }

    // By default only commands sent to a window are kept, and CMD_GET_VALUE queries are dropped,
    // so parameter lookups do not pass for messages. Passing -1 as skipCode, as the broken-list
    // check does, keeps the value queries as well.
    QList<SentCommand> Sent(bool sendToWndOnly = true, int skipCode = CMD_GET_VALUE) const
    {
        QList<SentCommand> sent;
        for (const SentCommand &command : parent.commands)
            if ((!sendToWndOnly || command.sendToWnd) && command.code != skipCode)
                sent << command;
        return sent;
    }
};

TEST_F(WBButtonTest, TheDesignGivesCaptionLookIconPlaceTooltipAndKey)
{
    auto record = ButtonDesign();
    SlotI(*record, 4) = 3;    // page: the designer's
    SlotI(*record, 5) = 1;    // icon above
    SlotI(*record, 6) = 1;    // flat
    SlotI(*record, 7) = 0x53; // S
    SlotS(*record, 3) = QStringLiteral("参数-15");
    SlotS(*record, 8) = QStringLiteral("执行更新");
    record->Data1 = IconBytes(QColor(0x1E, 0x88, 0xE5));
    auto *button = CreateFromDesign<CWBButton>(*record, &parent);
    // ApplyDesign is called after creation, and only then do page, hot key, look and tooltip come
    // from the record.
    button->ApplyDesign();
    EXPECT_EQ(button->ControlName(), QStringLiteral("执行"));
    EXPECT_EQ(button->text(), QStringLiteral("执行"));
    EXPECT_EQ(button->Page, 3);
    EXPECT_EQ(button->HotKey, 0x53);
    EXPECT_EQ(button->ParWndID, QStringLiteral("参数-15"));
    EXPECT_EQ(button->Flat, 1);
    EXPECT_EQ(button->Align, CIconButton::IconAbove);
    EXPECT_EQ(button->toolTip(), QStringLiteral("执行更新"));
    // The font is the family of a default CLogFont.
    EXPECT_EQ(button->font().family(), CLogFont().ToQFont().family());
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);

    // An icon position out of 0 to 2 keeps the icon where it was.
    SlotI(*record, 5) = 3;
    SlotI(*record, 6) = 0;
    auto *other = CreateFromDesign<CWBButton>(*record, &parent, 2);
    // Align is set beforehand so the test can see that ApplyDesign leaves it alone when slot 5
    // holds 3.
    other->Align = CIconButton::IconRight;
    other->ApplyDesign();
    EXPECT_EQ(other->Align, CIconButton::IconRight);
    EXPECT_EQ(other->Flat, 0);

    // The node is the number after the last dash. A bare number is taken whole, so "参数-15" and
    // "15" both give 15, and "a-b-16" gives 16.
    EXPECT_EQ(CWBButton::ParameterPanelNode(QStringLiteral("参数-15")), 15);
    EXPECT_EQ(CWBButton::ParameterPanelNode(QStringLiteral("15")), 15);
    EXPECT_EQ(CWBButton::ParameterPanelNode(QStringLiteral("a-b-16")), 16); // a caption with a dash of its own
}

TEST_F(WBButtonTest, ItAnswersShowHideEnableDisableAndPressOnly)
{
    auto record = ButtonDesign();
    auto *button = CreateFromDesign<CWBButton>(*record, &parent);
    // The parent is shown first because a child reports isVisible() true only when its parents are
    // visible too.
    parent.show();
    EXPECT_EQ(Command(button, CMD_HIDE), 1);
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(Command(button, CMD_SHOW), 1);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(Command(button, CMD_DISABLE), 1);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(Command(button, CMD_ENABLE), 1);
    // Set, get and validate, code 0 and the unused code 99 all answer 0 and leave the value as it
    // was sent.
    for (int code : {int(CMD_SET_VALUE), int(CMD_GET_VALUE), int(CMD_VALIDATE), 0, 99}) {
        SCOPED_TRACE(code);
        QString answer;
        EXPECT_EQ(Command(button, code, QStringLiteral("原样"), &answer), 0);
        EXPECT_EQ(answer, QStringLiteral("原样"));
    }
}

// Condition 0 means always, 1 on success and 2 on failure; the first item whose condition fails
// ends the list. In the fourth case the result is 1, so 甲 (condition 1) is sent, 乙 (condition 2)
// fails and ends it, and 丙 is never reached.
TEST_F(WBButtonTest, MessagesAreSentByTheirConditionUntilOneIsNot)
{
    auto record = ButtonDesign();
    auto *button = CreateFromDesign<CWBButton>(*record, &parent);
    Panel({{QStringLiteral("单号"), QStringLiteral("A-7")}}, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    const struct {
        const char *name;
        QStringList items;
        int result;
        QStringList sentTo;
    } cases[] = {
        {"no command: on success stops the list", {MessageItem("甲", 1, 10, ""), MessageItem("乙", 0, 10, "")}, 0, {}},
        {"no command: on failure and always go", {MessageItem("甲", 2, 10, ""), MessageItem("乙", 0, 11, "")}, 0,
         {"甲", "乙"}},
        {"failed: the first item ends it", {MessageItem("甲", 1, 10, ""), MessageItem("乙", 2, 10, "")}, 0, {}},
        {"succeeded: A, then B ends it",
         {MessageItem("甲", 1, 10, ""), MessageItem("乙", 2, 10, ""), MessageItem("丙", 0, 10, "")}, 1, {"甲"}},
        {"a missing target ends it", {MessageItem("甲", 0, 10, ""), MessageItem("无此控件", 0, 10, ""),
                                      MessageItem("乙", 0, 10, "")}, 1, {"甲", "无此控件"}},
        {"an unknown condition ends it", {MessageItem("甲", 7, 10, ""), MessageItem("乙", 0, 10, "")}, 1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The list is set straight on MessageQueue, bypassing the design, and the commands are
        // cleared so each case counts only its own.
        button->MessageQueue = List(c.items);
        parent.commands.clear();
        button->SendResultMessages(c.result);
        QStringList sentTo;
        for (const SentCommand &sent : Sent())
            sentTo << sent.target;
        EXPECT_EQ(sentTo, c.sentTo);
    }

    // The value's parameters are asked; a control that is not there leaves its word.
    button->MessageQueue = List({MessageItem("甲", 0, 22, "单号 ?单号, ?单号X, ?无此控件")});
    parent.commands.clear();
    button->SendResultMessages(1);
    ASSERT_EQ(Sent().size(), 1);
    EXPECT_EQ(Sent()[0].code, 22);
    EXPECT_EQ(Sent()[0].value, QStringLiteral("单号 A-7, ?单号X, ?无此控件"));

    // A list that is not XML sends nothing.
    for (const QString &broken : {QStringLiteral("<Contents><ITEM"), QString()}) {
        button->MessageQueue = broken;
        parent.commands.clear();
        button->SendResultMessages(1);
        EXPECT_TRUE(Sent(true, -1).isEmpty());
    }
}

TEST_F(WBButtonTest, ParametersAreAskedOnceEachFromTheCommandAndTheTips)
{
    // ?ID appears twice and ?IDX once. The parent knows no IDX, so it stays unresolved and does
    // not reach the document.
    auto record = ButtonDesign(QStringLiteral("update T set A=?ID where ID=?ID or B=?IDX"));
    SlotS(*record, 4) = QStringLiteral(
        "<Contents><ITEM TIME=\"9\" TIPCONDITION=\"0\" TIPTYPE=\"1\" ENGINE=\"0\">?ID&gt;0 &amp;&amp; ?名称</ITEM></Contents>");
    auto *button = CreateFromDesign<CWBButton>(*record, &parent);
    Panel({{QStringLiteral("ID"), QStringLiteral("7")}, {QStringLiteral("名称"), QStringLiteral("x")}});
    QString document;
    // RunButtonAction fills document with one child per resolved parameter and returns true here.
    EXPECT_TRUE(button->RunButtonAction(document));
    QStringList asked;
    for (const SentCommand &sent : parent.commands)
        asked << sent.target;
    // The tip's names are asked again, and added again.
    EXPECT_EQ(asked, (QStringList{"ID", "IDX", "ID", "名称"}));
    CXmlDoc doc(document);
    QStringList children;
    ASSERT_TRUE(doc.FindElement(QStringLiteral("Contents")));
    // Each child of Contents is read back as "tag=text".
    while (doc.FindChildElement())
        children << doc.GetTagNameAt(doc.ChildPos()) + QLatin1Char('=') + doc.GetChildText();
    EXPECT_EQ(children, (QStringList{"ID=7", "ID=7", "名称=x"}));
}

// The button on a stored panel of each engine: the table it writes, the fields it
// reads, and the field its message fills.
class WBButtonPanelTest : public LocalPanelTest {
protected:
    // The model node the panel is stored under; the parameter panel test uses 402 alongside it.
    static constexpr int kNode = 401;

    void SetUp() override
    {
        LocalPanelTest::SetUp();
        // A fatal failure or a skip in the base SetUp leaves no usable database, so nothing more
        // is set up.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Controls are registered so that loading the stored panel can create them by kind.
        RegisterControls();
        // This test keeps customers of its own in place of the engine fixture's.
        exec(QStringLiteral("drop table 客户"));
        exec(QStringLiteral("create table 客户(ID int primary key, 名称 varchar(40))"));
        exec(QStringLiteral("insert into 客户 values(1, '张三')"));
        exec(QStringLiteral("insert into 客户 values(2, '李四')"));
    }

    std::unique_ptr<CDlgFile> Design(const QString &sql)
    {
        auto root = PanelDesign(QSize(420, 200), QStringLiteral("客户"), QStringLiteral("客户面板"), 2);
        for (const auto &[top, name] : {std::pair{20, "ID"}, {52, "名称"}, {84, "结果"}}) {
            CDlgFile &edit = AddControl(*root, 3, {20, top, 200, 22}, QString::fromUtf8(name));
            SlotI(edit, 4) = -1;
            SlotE(edit, 0) = -1;
            SlotE(edit, 1) = 1;
        }
        // Hot key 0x53 is the key the fixture's PressHotKey clicks.
        CDlgFile &button = AddControl(*root, 12, {250, 20, 100, 32}, QStringLiteral("执行"), QStringLiteral("执行(S)"));
        SlotI(button, 4) = -1;
        SlotI(button, 7) = 0x53; // S
        SlotS(button, 2) = sql;
        // Three tips. The first asks a yes/no question while ?ID is above 0, the second uses
        // engine 1 and warns "客户不存在" when the query finds no row, and the third has TIME 1 and
        // never comes up on the clicks tested here.
        SlotS(button, 4) = QStringLiteral("<Contents><ITEM NAME=\"确认\" TIME=\"9\" TIPCONDITION=\"1\" TIPTYPE=\"0\" "
                                          "TIPCONTENTS=\"确定修改吗?\" ENGINE=\"0\">?ID&gt;0</ITEM>"
                                          "<ITEM NAME=\"存在\" TIME=\"9\" TIPCONDITION=\"3\" TIPTYPE=\"1\" "
                                          "TIPCONTENTS=\"客户不存在\" ENGINE=\"1\">select ID from 客户 where ID=?ID</ITEM>"
                                          "<ITEM TIME=\"1\" TIPCONDITION=\"1\" TIPTYPE=\"1\" TIPCONTENTS=\"保存时才查\" "
                                          "ENGINE=\"0\">1</ITEM></Contents>");
        SlotS(button, 5) = QStringLiteral("修改成功");
        SlotS(button, 6) = QStringLiteral("修改失败");
        // On success 结果 gets "已修改 ?ID" and on failure "未修改 ?ID". The tests use 结果 to see whether,
        // and when, the messages ran.
        SlotS(button, 7) = List({MessageItem("结果", 1, 22, "已修改 ?ID"), MessageItem("结果", 2, 22, "未修改 ?ID")});
        SlotS(button, 8) = QStringLiteral("按 S 修改客户名称");
        button.Data1 = IconBytes(QColor(0x2E, 0x7D, 0x32));
        // A kind-20 check list whose string slot 2 holds the items. After CMD_CHECK_ALL its value
        // reads "甲;乙;丙".
        AddControl(*root, 20, {250, 60, 150, 80}, QStringLiteral("清单"), QString()).String(2) =
            QStringLiteral("甲;乙;丙");
        return root;
    }

    std::unique_ptr<CMyLog> Open(const QString &sql)
    {
        const auto design = Design(sql);
        // EXPECT is used instead of ASSERT because gtest's ASSERT macros need a void function and
        // this one returns the host.
        EXPECT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kNode, 0, QStringLiteral("客户"), 2, 1}, design.get()));
        auto host = std::make_unique<CMyLog>();
        host->SetNodeID(kNode);
        EXPECT_TRUE(host->LoadPanel());
        host->show();
        // The host must be the active window before QTest::keyClick can reach the button's hot
        // key.
        QApplication::setActiveWindow(host.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(host.get(), vesk::test::kPatienceMs));
        return host;
    }

    static QWidget *Control(CMyLog &host, const QString &name)
    {
        // The control is found by its design name, and nullptr comes back when no control of the
        // panel bears it.
        for (const KeyValueItem &item : host.Controls)
            if (item.Name == name)
                return item.Value.data();
        return nullptr;
    }

    static void Set(CMyLog &host, const QString &name, const QString &value)
    {
        ASSERT_EQ(Command(Control(host, name), CMD_SET_VALUE, value), 1);
    }

    static QString Get(CMyLog &host, const QString &name)
    {
        QString value;
        Command(Control(host, name), CMD_GET_VALUE, QString(), &value);
        return value;
    }

    QString StoredName(int id)
    {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select 名称 from 客户 where ID=%1").arg(id))) << qPrintable(rs.GetLastErrorText());
        return rs.IsEof() ? QStringLiteral("<none>") : rs.GetFieldText(QStringLiteral("名称"), 2, 1);
    }

    // Presses the hot key and lets the posted press and release arrive.
    static void PressHotKey(CMyLog &host)
    {
        QTest::keyClick(&host, Qt::Key_S);
        // Several passes are made because the press and release come as posted events that may
        // post more.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_P(WBButtonPanelTest, TheHotKeyRunsParametersVerificationSqlTipAndMessagesInOrder)
{
    auto host = Open(QStringLiteral("update 客户 set 名称='?名称' where ID=?ID"));
    auto *button = dynamic_cast<CWBButton *>(Control(*host, QStringLiteral("执行")));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("按 S 修改客户名称"));
    Set(*host, QStringLiteral("ID"), QStringLiteral("1"));
    // The name holds a quote and a semicolon. After the run, row 1 holds exactly this text and row
    // 2 is unchanged, so the value went in as one literal.
    Set(*host, QStringLiteral("名称"), QStringLiteral("O'Brien; drop table 客户"));

    // Each box notes what had happened when it came up.
    QStringList seen;
    // Each box notes its caption, its text, the stored name of customer 1 and 结果 as it comes up.
    // The first box sees 张三 and an empty 结果, so it comes before the SQL. The success tip sees the
    // new name but an empty 结果, so the messages come after it.
    boxes.answerWith([&](const platform::MessageBoxRequest &box) {
        seen << box.caption + QLatin1Char(':') + box.text + QLatin1Char('|') + StoredName(1) + QLatin1Char('|')
                    + Get(*host, QStringLiteral("结果"));
        return box.buttons() == platform::MB_YESNO ? platform::IDYES : platform::IDOK;
    });
    PressHotKey(*host);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("提示:确定修改吗?|张三|"),
                                 QStringLiteral("提示:修改成功|O'Brien; drop table 客户|")}));
    EXPECT_EQ(Get(*host, QStringLiteral("结果")), QStringLiteral("已修改 1"));
    EXPECT_EQ(StoredName(2), QStringLiteral("李四"));
    grabToPng(host.get(), QStringLiteral("wb_button_panel"));

    // No to the question: nothing after it runs.
    seen.clear();
    // 结果 is emptied so the run after No can show whether any message arrived.
    Set(*host, QStringLiteral("名称"), QStringLiteral("王五"));
    Set(*host, QStringLiteral("结果"), QString());
    boxes.answerWith(platform::IDNO);
    PressHotKey(*host);
    EXPECT_EQ(boxes.last().text, QStringLiteral("确定修改吗?"));
    EXPECT_EQ(StoredName(1), QStringLiteral("O'Brien; drop table 客户"));
    // Not even the failure message ran after the No.
    EXPECT_EQ(Get(*host, QStringLiteral("结果")), QString());

    // The SQL tip finds no customer 9: a warning, and nothing runs.
    boxes.clear();
    boxes.answerWith(platform::IDYES);
    Set(*host, QStringLiteral("ID"), QStringLiteral("9"));
    // CMD_PRESS runs the same action as the hot key and answers 1.
    ASSERT_EQ(Command(button, CMD_PRESS), 1);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The question was answered Yes, then the SQL tip found no customer 9. Its warning is the last
    // box, and 结果 shows no message was sent.
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("确定修改吗?"), QStringLiteral("客户不存在")}));
    EXPECT_EQ(Get(*host, QStringLiteral("结果")), QString());
}

TEST_P(WBButtonPanelTest, AValueThatCannotStandOrAMissingControlSendsNoRequest)
{
    const struct {
        const char *name;
        const char *sql;
        const char *id;
    } cases[] = {
        {"a control the panel lacks", "update 客户 set 名称='?名称' where ID=?编号", "1"},
        {"a value that is no number outside quotes", "update 客户 set 名称='?名称' where ID=?ID", "1 or 1=1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The model row from the last case is deleted so Open can store the panel again under the
        // same node.
        exec(QStringLiteral("delete from model where ID=%1").arg(kNode));
        auto host = Open(QString::fromUtf8(c.sql));
        Set(*host, QStringLiteral("ID"), QString::fromUtf8(c.id));
        Set(*host, QStringLiteral("名称"), QStringLiteral("改过"));
        boxes.clear();
        // The tips see the value as it is; "1 or 1=1" is no number for them either.
        boxes.answerWith(platform::IDYES);
        auto *button = dynamic_cast<CWBButton *>(Control(*host, QStringLiteral("执行")));
        ASSERT_NE(button, nullptr);
        // The verification tips are removed, so the only box left is the warning about incomplete
        // parameter replacement.
        button->BeforeVerify.clear();
        PressHotKey(*host);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("参数替换不全,命令执行退出")});
        EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
        EXPECT_EQ(StoredName(1), QStringLiteral("张三"));
        EXPECT_EQ(StoredName(2), QStringLiteral("李四"));
        // The command failed, and the list's first item is for success: it ends the list.
        EXPECT_EQ(Get(*host, QStringLiteral("结果")), QString());
    }
}

// The message list goes on after a command its control carried out and answered
// 0 for, and ends only where no control takes the message; a value put into a
// document stays one field's value wherever the document begins.
TEST_P(WBButtonPanelTest, MessagesGoOnAfterACarriedOutCommandAndDocumentsTakeValuesEscaped)
{
    auto host = Open(QString());
    auto *button = dynamic_cast<CWBButton *>(Control(*host, QStringLiteral("执行")));
    ASSERT_NE(button, nullptr);
    button->BeforeVerify.clear();
    // The lambda returns void, so ASSERT_EQ may stop it early.
    const auto press = [&] {
        ASSERT_EQ(Command(button, CMD_PRESS), 1);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };

    // Select all at the check list answers 0 and was carried out; the list goes on.
    button->MessageQueue = List({MessageItem("清单", 0, CMD_CHECK_ALL, ""), MessageItem("结果", 0, 22, "已全选"),
                                 MessageItem("无此控件", 0, 22, "x"), MessageItem("名称", 0, 22, "不该到")});
    // 名称 is given a known value so the test can see that the fourth item never reaches it.
    Set(*host, QStringLiteral("名称"), QStringLiteral("原名"));
    press();
    EXPECT_EQ(Get(*host, QStringLiteral("清单")), QStringLiteral("甲;乙;丙"));
    EXPECT_EQ(Get(*host, QStringLiteral("结果")), QStringLiteral("已全选"));
    // A target no control bears still ends the list, and the user is told, once.
    EXPECT_EQ(Get(*host, QStringLiteral("名称")), QStringLiteral("原名"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("消息没有送达:本窗口中没有名为\"无此控件\"的控件")});
    boxes.clear();

    // Both values carry markup. The second tries to close the ITEM and open one keyed ID with 9.
    for (const QString &typed : {QStringLiteral("A&B <C>"), QStringLiteral("x</ITEM><ITEM KEY=\"ID\">9")}) {
        SCOPED_TRACE(qPrintable(typed));
        Set(*host, QStringLiteral("ID"), QStringLiteral("1"));
        Set(*host, QStringLiteral("名称"), typed);
        // The document begins with a line break and a space before Contents. It is escaped into
        // the message value so the message list carries it as text.
        const QString document = QStringLiteral("\r\n <Contents><ITEM KEY=\"结果\">?名称</ITEM></Contents>");
        button->MessageQueue = List({MessageItem("客户面板", 0, 22, CXmlDoc::EscapeText(document, false)),
                                     MessageItem("清单", 0, CMD_CHECK_NONE, "")});
        press();
        // 结果 holds the typed text exactly and ID stays 1, so the injected ITEM did not become a
        // field of its own.
        EXPECT_EQ(Get(*host, QStringLiteral("结果")), typed);
        EXPECT_EQ(Get(*host, QStringLiteral("ID")), QStringLiteral("1"));
        // The empty check list shows the CMD_CHECK_NONE item ran after the panel's message.
        EXPECT_EQ(Get(*host, QStringLiteral("清单")), QString());
        // Everything is checked again so the next round's CMD_CHECK_NONE has a visible effect.
        Command(Control(*host, QStringLiteral("清单")), CMD_CHECK_ALL);
    }
    // No box came up in the loop, so every message of both rounds was delivered.
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

// A parameter panel that lists its fields in another order than the command names
// them fills the command all the same.
TEST_P(WBButtonPanelTest, AParameterPanelFillsTheCommandInAnyOrder)
{
    constexpr int kParameterNode = 402;
    auto parameters = PanelDesign(QSize(240, 120), QStringLiteral("期间"), QStringLiteral("期间"), 3);
    // The parameter panel lists 结束日期 before 开始日期, the reverse of the command's order.
    AddControl(*parameters, 3, {10, 10, 120, 22}, QStringLiteral("结束日期"));
    AddControl(*parameters, 3, {10, 40, 120, 22}, QStringLiteral("开始日期"));
    ASSERT_NO_FATAL_FAILURE(
        StorePanel(db, ModelNodeRow{kParameterNode, 0, QStringLiteral("期间"), 3, 1}, parameters.get()));

    auto host = Open(QStringLiteral("update 客户 set 名称='?开始日期/?结束日期' where ID=1"));
    auto *button = dynamic_cast<CWBButton *>(Control(*host, QStringLiteral("执行")));
    ASSERT_NE(button, nullptr);
    button->BeforeVerify.clear();
    // The node is read after the last dash, so this opens node 402 as the parameter panel.
    button->ParWndID = QStringLiteral("期间-402");
    ModalPanels user([](CMyLog &panel) {
        panel.SetControlValue(QStringLiteral("开始日期"), QStringLiteral("2024-01-01"));
        panel.SetControlValue(QStringLiteral("结束日期"), QStringLiteral("2024-01-31"));
        ControlCommandRecord ok;
        ok.target = panel.Name;
        SendToWnd(&panel, CMD_OK, &ok);
    });
    ASSERT_EQ(Command(button, CMD_PRESS), 1);
    // The success tip is the sign that the command finished, so the test waits for the first box.
    ASSERT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
    EXPECT_EQ(user.nodes, QList<int>{kParameterNode});
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("修改成功")});
    // Each date landed at its own name in the command, whatever the panel's order.
    EXPECT_EQ(StoredName(1), QStringLiteral("2024-01-01/2024-01-31"));
}

VESK_DATABASE_TEST_SUITE(WBButtonPanelTest);

} // namespace
} // namespace vesk::test
