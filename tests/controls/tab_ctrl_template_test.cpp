// A tab page on its own, inside a tab control in a recording panel: delivery of
// commands by name, its own commands, opening model nodes with values of its
// controls, Enter and Tab walking by tab index, and the expired-login reply.
#include "tab_test_support.h"

#include "controls/check_button.h"
#include "controls/cool_tab_ctrl.h"
#include "controls/date_time_ctrl_ch.h"
#include "controls/edit_ch.h"
#include "controls/tab_ctrl_template.h"
#include "runtime/panel_steps.h"

#include "core/get_data.h"
#include "core/reply_status.h"
#include "platform/message_box_recorder.h"
#include "platform/window_message.h"
#include "support/event_wait.h"

#include <QApplication>
#include <QTest>

namespace vesk::test {
namespace {

class TabPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.resize(420, 300);
        tabs = new CCoolTabCtrl(&parent);
        ASSERT_TRUE(tabs->Create(false, QRect(0, 0, 400, 280), &parent, 1));
        page = tabs->AddPage(QStringLiteral("一"), QString());
        ASSERT_NE(page, nullptr);
        tabs->RecalcLayout();
        tabs->SetActivePage(0);
    }

    // A probe control on the page, listed under `name`.
    ProbeControl *Add(const QString &name, int kind = CONTROL_EDIT)
    {
        auto *control = new ProbeControl(page, kind, name);
        page->PageControls.Add(KeyValueItem{name, control, QString()});
        return control;
    }

    RecordingParent parent;
    CCoolTabCtrl *tabs = nullptr;
    CTabCtrlTemplate *page = nullptr;
};

TEST_F(TabPageTest, IsAHiddenChildWithItsBalloon)
{
    EXPECT_EQ(GetControlTypeCode(page), CONTROL_TABPAGE);
    EXPECT_EQ(page->parentWidget(), tabs);
    ASSERT_NE(page->Balloon(), nullptr);
    EXPECT_EQ(page->Balloon()->TrackMouse, 1);
    EXPECT_FALSE(page->Balloon()->isVisible());
    EXPECT_EQ(page->Balloon()->Owner(), page);
}

TEST_F(TabPageTest, SendToWndReachesTheFirstControlOfTheNameOrGoesUp)
{
    ProbeControl *first = Add(QStringLiteral("Edit1"));
    ProbeControl *second = Add(QStringLiteral("Edit1"));
    first->setText(QStringLiteral("一号"));
    parent.answer = [](int, ControlCommandRecord &) -> LRESULT { return 9; };

    // "name:part" is split in place and reaches only the first of the name.
    ControlCommandRecord split;
    split.target = QStringLiteral("Edit1:3");
    EXPECT_EQ(SendToWnd(page, CMD_GET_VALUE, &split), 1);
    EXPECT_EQ(split.target, QStringLiteral("Edit1"));
    EXPECT_EQ(split.part, QStringLiteral("3"));
    EXPECT_EQ(split.value, QStringLiteral("一号"));
    EXPECT_EQ(split.delivered, 1);
    ASSERT_EQ(first->received.size(), 1);
    EXPECT_EQ(first->received[0].part, QStringLiteral("3"));
    EXPECT_TRUE(second->received.isEmpty());

    // A target that begins with ":" is looked up unchanged, found nowhere on the
    // page and passed through the tab control to the panel.
    ControlCommandRecord leading;
    leading.target = QStringLiteral(":3");
    EXPECT_EQ(SendToWnd(page, CMD_GET_VALUE, &leading), 9);
    EXPECT_EQ(leading.target, QStringLiteral(":3"));
    EXPECT_EQ(leading.delivered, 0);
    // No record at all goes up as well.
    EXPECT_EQ(platform::SendMessage(page, WM_SENDTOWND, CMD_GET_VALUE, 0), 0);
    ASSERT_EQ(parent.commands.size(), 2);
    EXPECT_TRUE(parent.commands[0].sendToWnd);
    EXPECT_EQ(parent.commands[0].target, QStringLiteral(":3"));
}

TEST_F(TabPageTest, SetValueReachesEveryControlOfTheWholeKey)
{
    ProbeControl *first = Add(QStringLiteral("Edit1"));
    ProbeControl *second = Add(QStringLiteral("Edit1"));
    ProbeControl *dashed = Add(QStringLiteral("Edit1-2"));
    ProbeControl *other = Add(QStringLiteral("Edit2"));

    QString answer;
    EXPECT_EQ(Command(page, CMD_SET_VALUE,
                      QStringLiteral("<Contents><ITEM KEY=\"Edit1\">甲</ITEM><ITEM KEY=\"Edit1-2\">乙</ITEM></Contents>")),
              1);
    for (ProbeControl *control : {first, second}) {
        ASSERT_EQ(control->received.size(), 1);
        EXPECT_EQ(control->received[0].value, QStringLiteral("甲"));
        EXPECT_EQ(control->received[0].target, QString());
        EXPECT_EQ(control->received[0].part, QString());
        EXPECT_EQ(control->text(), QStringLiteral("甲"));
    }
    ASSERT_EQ(dashed->received.size(), 1);
    EXPECT_EQ(dashed->received[0].target, QStringLiteral("Edit1"));
    EXPECT_EQ(dashed->received[0].part, QStringLiteral("2"));
    EXPECT_EQ(dashed->text(), QStringLiteral("乙"));
    EXPECT_TRUE(other->received.isEmpty());

    // Not a document: nothing changes.
    EXPECT_EQ(Command(page, CMD_SET_VALUE, QStringLiteral("<Contents><ITEM KEY=\"Edit2\">x")), 0);
    EXPECT_TRUE(other->received.isEmpty());

    // 31 answers the window text of the first control of the name.
    EXPECT_EQ(Command(page, CMD_GET_VALUE, QStringLiteral("Edit1-2"), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("乙"));
    EXPECT_EQ(Command(page, CMD_GET_VALUE, QStringLiteral("无此控件"), &answer), 1);
    EXPECT_EQ(answer, QString());
}

TEST_F(TabPageTest, ClearingNamesakesSparesTheSender)
{
    ProbeControl *sender = Add(QStringLiteral("选项"));
    ProbeControl *namesake = Add(QStringLiteral("选项"));
    ProbeControl *other = Add(QStringLiteral("别的"));
    for (ProbeControl *control : {sender, namesake, other})
        control->setText(QStringLiteral("有值"));
    ControlCommandRecord clear;
    clear.target = QStringLiteral("选项");
    clear.param = sender;
    EXPECT_EQ(SendDataChange(page, CMD_CLEAR_NAMESAKES, &clear), 1);
    EXPECT_EQ(sender->text(), QStringLiteral("有值"));
    EXPECT_EQ(namesake->text(), QString());
    ASSERT_EQ(namesake->received.size(), 1);
    EXPECT_EQ(namesake->received[0].code, CMD_SET_VALUE);
    EXPECT_EQ(other->text(), QStringLiteral("有值"));
}

TEST_F(TabPageTest, OpenWindowSendsTheNodeWithADocumentOfControlTexts)
{
    NodeOpeningMainWindow main;
    Add(QStringLiteral("Edit1"))->setText(QStringLiteral("张三"));
    Add(QStringLiteral("Edit2"))->setText(QStringLiteral("<甲&乙>"));
    const struct {
        const char *value;
        int node;
        const char *parameter;
    } cases[] = {
        {"12", 12, ""},
        {"12@A=Edit1;B=Edit2",
         12,
         "<Contents><ITEM KEY=\"A\">张三</ITEM><ITEM KEY=\"B\">&lt;甲&amp;乙&gt;</ITEM></Contents>"},
        // An item without "=" is a key with no control; a missing control gives "".
        {"7@C;D=无此控件;", 7, "<Contents><ITEM KEY=\"C\"/><ITEM KEY=\"D\"/></Contents>"},
        // "@" at the start is no separator: the whole text is the node, read as 0.
        {"@12", 0, ""},
        // A number that is no node id opens no node, never the id its low bits make.
        {"4294967298@A=Edit1", 0, "<Contents><ITEM KEY=\"A\">张三</ITEM></Contents>"},
        {"-7", 0, ""},
    };
    for (const auto &c : cases) {
        main.opened.clear();
        EXPECT_EQ(Command(page, CMD_OPEN_WINDOW, QString::fromUtf8(c.value)), 1) << c.value;
        ASSERT_EQ(main.opened.size(), 1) << c.value;
        EXPECT_EQ(main.opened[0].node, c.node) << c.value;
        EXPECT_EQ(main.opened[0].sender, page) << c.value;
        QString parameter = main.opened[0].parameter;
        parameter.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        EXPECT_EQ(parameter, QString::fromUtf8(c.parameter)) << c.value;
    }
}

// The page hands on what its controls hold, as the panel does: a check box's
// value (not its caption), a date field without a date as nothing (not the date
// it draws greyed), an edit's text.
TEST_F(TabPageTest, OpenWindowAndGetValueHandOnTheControlsValues)
{
    NodeOpeningMainWindow main;
    auto check = ControlDesign(CONTROL_CHECKBOX, {10, 10, 120, 22}, QStringLiteral("审核"), QStringLiteral("已审核"));
    SlotI(*check, 4) = -1;
    SlotS(*check, 2) = QStringLiteral("是");
    SlotS(*check, 3) = QStringLiteral("否");
    page->PageControls.Add(KeyValueItem{QStringLiteral("审核"), CreateFromDesign<CCheckButton>(*check, page), QString()});
    auto date = ControlDesign(CONTROL_DATETIME, {10, 40, 160, 22}, QStringLiteral("日期"));
    SlotI(*date, 4) = -1;
    SlotI(*date, 5) = 0;
    SlotE(*date, 0) = 1; // may hold no date
    auto *dateField = CreateFromDesign<CDateTimeCtrlCh>(*date, page);
    page->PageControls.Add(KeyValueItem{QStringLiteral("日期"), dateField, QString()});
    EXPECT_EQ(Command(dateField, CMD_SET_VALUE, QString()), 1);
    Add(QStringLiteral("名称"))->setText(QStringLiteral("张三"));

    EXPECT_EQ(Command(page, CMD_OPEN_WINDOW, QStringLiteral("12@A=审核;B=日期;C=名称")), 1);
    ASSERT_EQ(main.opened.size(), 1);
    QString parameter = main.opened[0].parameter;
    parameter.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    EXPECT_EQ(parameter, QStringLiteral("<Contents><ITEM KEY=\"A\">否</ITEM><ITEM KEY=\"B\"/>"
                                        "<ITEM KEY=\"C\">张三</ITEM></Contents>"));

    const struct {
        const char *name;
        const char *value;
    } gets[] = {{"审核", "否"}, {"日期", ""}, {"名称", "张三"}, {"无此控件", ""}};
    for (const auto &g : gets) {
        QString value;
        EXPECT_EQ(Command(page, CMD_GET_VALUE, QString::fromUtf8(g.name), &value), 1) << g.name;
        EXPECT_EQ(value, QString::fromUtf8(g.value)) << g.name;
    }
}

// A configured message's filled value is one value of the page's list: its ";" and
// "=" split nothing and it names no control of the page.
TEST_F(TabPageTest, OpenWindowTakesAMessagesFilledValuesWhole)
{
    NodeOpeningMainWindow main;
    ProbeControl *sender = Add(QStringLiteral("来源"));
    Add(QStringLiteral("城市"))->setText(QStringLiteral("北京;朝阳区 B=Edit1"));
    Add(QStringLiteral("引用"))->setText(QStringLiteral("Edit1"));
    Add(QStringLiteral("Edit1"))->setText(QStringLiteral("张三"));
    // The panel hands the page its own commands.
    parent.answer = [&](int code, ControlCommandRecord &record) -> LRESULT {
        if (record.target != QStringLiteral("一"))
            return 0;
        record.delivered = 1;
        return SendDataChange(page, code, &record);
    };
    SendControlMessages(QStringLiteral("<Contents><ITEM ACCEPT=\"一\" SENDCON=\"0\" MESSAGETYPE=\"8\" "
                                       "MESSAGEPAR=\"12@A=?城市;B=?引用;C=Edit1\"/></Contents>"),
                        sender);
    ASSERT_EQ(main.opened.size(), 1);
    EXPECT_EQ(main.opened[0].node, 12);
    QString parameter = main.opened[0].parameter;
    parameter.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    EXPECT_EQ(parameter, QStringLiteral("<Contents><ITEM KEY=\"A\">北京;朝阳区 B=Edit1</ITEM><ITEM KEY=\"B\">Edit1</ITEM>"
                                        "<ITEM KEY=\"C\">张三</ITEM></Contents>"));
}

TEST_F(TabPageTest, PageCommandsAnswerAsTheyShould)
{
    ProbeControl *grid = Add(QStringLiteral("明细"), CONTROL_GRID);
    ProbeControl *edit = Add(QStringLiteral("备注"));
    ProbeControl *secondGrid = Add(QStringLiteral("付款"), CONTROL_GRID);

    // 50: every grid of the page is told to load, the others are not.
    EXPECT_EQ(Command(page, CMD_PAGE_SELECTED), 1);
    for (ProbeControl *g : {grid, secondGrid}) {
        ASSERT_EQ(g->received.size(), 1);
        EXPECT_EQ(g->received[0].code, CMD_GRID_51);
    }
    EXPECT_TRUE(edit->received.isEmpty());

    // 49: the tab control answers for this page.
    QString answer;
    EXPECT_EQ(Command(page, CMD_IS_ACTIVE_PAGE, QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("1"));
    CTabCtrlTemplate *other = tabs->AddPage(QStringLiteral("二"), QString());
    EXPECT_EQ(Command(other, CMD_IS_ACTIVE_PAGE, QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("0"));

    // 32 reaches the panel with the same record, 45 is posted up to it.
    parent.answer = [](int, ControlCommandRecord &record) -> LRESULT {
        record.value = QStringLiteral("查找窗口");
        return 1;
    };
    EXPECT_EQ(Command(page, CMD_INPUT_ASSIST, QString(), &answer), 0);
    EXPECT_EQ(answer, QStringLiteral("查找窗口"));
    EXPECT_EQ(Command(page, CMD_CLOSE), 1);
    QTRY_COMPARE_WITH_TIMEOUT(parent.commands.last().code, CMD_CLOSE, vesk::test::kPatienceMs);

    // Codes that are not the page's, and a message without a record: 0.
    EXPECT_EQ(Command(page, CMD_RELOAD), 0);
    EXPECT_EQ(platform::SendMessage(page, WM_DATACHANGE, CMD_GET_VALUE, 0), 0);
}

TEST_F(TabPageTest, AnExpiredLoginReplyIsShown)
{
    platform::MessageBoxRecorder boxes;
    CGetData reply;
    reply.Status = ReplyStatus::TokenExpired;
    EXPECT_EQ(platform::SendMessage(page, WM_SOCKETRET, 0, LPARAM(&reply)), 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("登陆身份过期,请重新登陆!"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    reply.Status = ReplyStatus::Succeeded;
    EXPECT_EQ(platform::SendMessage(page, WM_SOCKETRET, 0, LPARAM(&reply)), 0);
    EXPECT_EQ(boxes.count(), 1);
}

// Edit fields of the page in the order 2, 0, 3, -, 1 by tab index.
TEST_F(TabPageTest, EnterAndTabWalkByTabIndexAndWrap)
{
    QList<CEditCh *> edits;
    for (int index : {2, 0, 3, -1, 1}) {
        CDlgFile record;
        record.ControlKind = CONTROL_EDIT;
        SlotS(record, 0) = QStringLiteral("E%1").arg(index);
        SlotI(record, 4) = index;
        SlotE(record, 0) = -1;
        SlotE(record, 1) = 1;
        record.Left = 10;
        record.Top = 10 + 30 * int(edits.size());
        record.Width = 120;
        record.Height = 22;
        auto *edit = CreateFromDesign<CEditCh>(record, page, 100 + int(edits.size()));
        page->PageControls.Add(KeyValueItem{SlotS(record, 0), edit, QString()});
        edits.append(edit);
    }
    const auto byIndex = [&](int index) { return edits[QList<int>{2, 0, 3, -1, 1}.indexOf(index)]; };
    parent.show();
    QApplication::setActiveWindow(&parent);

    const struct {
        int from;
        Qt::Key key;
        int to;
    } walks[] = {
        {0, Qt::Key_Return, 1}, {1, Qt::Key_Tab, 2}, {2, Qt::Key_Enter, 3},
        // The last of the order wraps round to the first.
        {3, Qt::Key_Return, 0}, {3, Qt::Key_Tab, 0},
    };
    for (const auto &w : walks) {
        byIndex(w.from)->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == byIndex(w.from), vesk::test::kPatienceMs);
        QTest::keyClick(QApplication::focusWidget(), w.key);
        EXPECT_EQ(QApplication::focusWidget(), byIndex(w.to)) << w.from << " " << w.key;
    }
    // The page's own walk: the answer says whether the next one was found.
    EXPECT_EQ(page->FocusNextByTabIndex(QStringLiteral("1")), 0);
    EXPECT_EQ(QApplication::focusWidget(), byIndex(2));
    EXPECT_EQ(page->FocusNextByTabIndex(QStringLiteral("3")), 1);
    EXPECT_EQ(QApplication::focusWidget(), byIndex(0));

    // A field outside the order keeps its key.
    byIndex(-1)->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == byIndex(-1), vesk::test::kPatienceMs);
    QTest::keyClick(byIndex(-1), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), byIndex(-1));
}

TEST_F(TabPageTest, AnEmptyPageWalksNowhere)
{
    EXPECT_EQ(page->FocusNextByTabIndex(QStringLiteral("0")), 0);
}

} // namespace
} // namespace vesk::test
