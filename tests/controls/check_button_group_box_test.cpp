// The check box and the group box: the check box's two values, its click reported
// to its parent, and the group's routing and its plain, single-choice and
// multiple-choice values over the boxes inside it.
#include "control_test_support.h"

#include "controls/check_button.h"
#include "controls/edit_ch.h"
#include "controls/group_box.h"
#include "runtime/control_type_code.h"

#include "platform/message_box_recorder.h"

#include <QTest>

namespace vesk::test {
namespace {

std::unique_ptr<CDlgFile> CheckDesign(const QString &name, const QString &selected, const QString &unselected = QString(),
                                      int checked = 0)
{
    auto record = ControlDesign(5, {10, 10, 120, 22}, name, name + QStringLiteral("框"));
    SlotI(*record, 4) = -1;
    SlotI(*record, 5) = checked;
    SlotI(*record, 6) = 1;
    SlotS(*record, 2) = selected;
    SlotS(*record, 3) = unselected;
    SlotS(*record, 4) = QStringLiteral("<Contents/>");
    return record;
}

class CheckButtonTest : public ::testing::Test {
protected:
    RecordingParent parent;
    MessageQueueRecorder messages;
    platform::MessageBoxRecorder boxes;
};

TEST_F(CheckButtonTest, ItsValueIsOneOfItsTwoTexts)
{
    auto record = CheckDesign(QStringLiteral("审核"), QStringLiteral("是"), QStringLiteral("否"), 1);
    record->Font.SetHeight(-16);
    record->Font.SetWeight(700);
    record->Font.TextColor = 0x0000C0; // red
    auto *box = CreateFromDesign<CCheckButton>(*record, &parent);
    EXPECT_EQ(box->text(), QStringLiteral("审核框"));
    EXPECT_TRUE(box->isChecked()); // the design's state
    EXPECT_EQ(box->font().pixelSize(), 16);
    EXPECT_EQ(box->font().weight(), QFont::Bold);
    EXPECT_EQ(box->palette().color(QPalette::WindowText), QColor(0xC0, 0, 0));

    const struct {
        const char *value;
        bool checked;
        int messages; // runs of its messages: only when the state changed
        const char *reads;
    } steps[] = {
        {"否", false, 1, "否"}, {"是", true, 1, "是"}, {"是", true, 0, "是"},
        {"别的", false, 1, "否"}, // neither text unchecks
        {"别的", false, 0, "否"},
        {"", true, 0, "是"},      // empty: back to the design's state, quietly
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.value);
        messages.runs.clear();
        EXPECT_EQ(Command(box, CMD_SET_VALUE, QString::fromUtf8(step.value)), 1);
        EXPECT_EQ(box->isChecked(), step.checked);
        EXPECT_EQ(messages.RunsOf(QStringLiteral("审核")), step.messages);
        QString value;
        EXPECT_EQ(Command(box, CMD_GET_VALUE, QString(), &value), 1);
        EXPECT_EQ(value, QString::fromUtf8(step.reads));
    }

    messages.runs.clear();
    EXPECT_EQ(Command(box, CMD_UNCHECK), 1);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(Command(box, CMD_CHECK_WHEN_MATCHES, QStringLiteral("否")), 1);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(Command(box, CMD_CHECK_WHEN_MATCHES, QStringLiteral("是")), 1);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(messages.runs.size(), 0); // neither runs messages
    for (int code : {int(CMD_APPEND_TEXT), int(CMD_VALIDATE), int(CMD_ENTER_OR_TAB), int(CMD_UNCHECK_CHILDREN), 99})
        EXPECT_EQ(Command(box, code, QStringLiteral("否")), 0) << code;
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(parent.commands.isEmpty());
}

TEST_F(CheckButtonTest, AClickTogglesItAndTellsItsParent)
{
    auto *box = CreateFromDesign<CCheckButton>(*CheckDesign(QStringLiteral("加急"), QStringLiteral("Y"), QStringLiteral("N")),
                                               &parent);
    parent.show();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_TRUE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_FALSE(box->isChecked());
    ASSERT_EQ(parent.commands.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(parent.commands[i].sendToWnd);
        EXPECT_EQ(parent.commands[i].code, CMD_CHILD_CLICKED);
        EXPECT_EQ(parent.commands[i].value, QStringLiteral("Y"));
    }
    EXPECT_EQ(parent.commands[0].part, QStringLiteral("1"));
    EXPECT_EQ(parent.commands[1].part, QStringLiteral("0"));
    EXPECT_EQ(messages.RunsOf(QStringLiteral("加急")), 2);
}

class GroupBoxTest : public CheckButtonTest {
protected:
    CGroupBox *Group(int valType)
    {
        auto record = ControlDesign(2, {10, 10, 300, 200}, QStringLiteral("组"), QStringLiteral("付款方式"));
        SlotI(*record, 4) = valType;
        return CreateFromDesign<CGroupBox>(*record, &parent);
    }

    // A check box inside the group, registered in its list as the host registers it.
    CCheckButton *AddBox(CGroupBox *group, const QString &name, const QString &selected)
    {
        auto record = CheckDesign(name, selected, QString());
        record->Top = 20 + 24 * int(group->ChildControls().GetSize());
        auto *box = CreateFromDesign<CCheckButton>(*record, group);
        group->ChildControls().Add(KeyValueItem{name, box, QString()});
        return box;
    }
};

TEST_F(GroupBoxTest, CommandsFromInsideReachTheGroupsControlsOrGoUp)
{
    CGroupBox *group = Group(CGroupBox::PlainValue);
    EXPECT_EQ(group->title(), QStringLiteral("付款方式"));
    CCheckButton *first = AddBox(group, QStringLiteral("甲"), QStringLiteral("1"));
    AddBox(group, QStringLiteral("乙"), QStringLiteral("1"));

    const struct {
        const char *target;
        LRESULT result;
        bool upward;
        const char *target_after, *part_after;
    } cases[] = {
        {"甲", 1, false, "甲", "原来"},
        {"甲:部分:二", 1, false, "甲", "部分:二"},
        {":甲", 7, true, ":甲", "原来"}, // a leading colon splits nothing: not here, so up
        {"别处:x", 7, true, "别处", "x"},
    };
    parent.answer = [](int, ControlCommandRecord &) -> LRESULT { return 7; };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        parent.commands.clear();
        ControlCommandRecord record;
        record.target = QString::fromUtf8(c.target);
        record.part = QStringLiteral("原来");
        record.value = QStringLiteral("1");
        EXPECT_EQ(SendToWnd(group, CMD_SET_VALUE, &record), c.result);
        EXPECT_EQ(record.target, QString::fromUtf8(c.target_after));
        EXPECT_EQ(record.part, QString::fromUtf8(c.part_after));
        EXPECT_EQ(record.delivered, c.upward ? 0 : 1);
        ASSERT_EQ(parent.commands.size(), c.upward ? 1 : 0);
        if (c.upward) {
            EXPECT_TRUE(parent.commands[0].sendToWnd);
            EXPECT_EQ(parent.commands[0].target, QString::fromUtf8(c.target_after));
        }
    }
    EXPECT_TRUE(first->isChecked());

    // A control that is gone answers nothing, and the command stays in the group.
    delete first;
    parent.commands.clear();
    ControlCommandRecord gone;
    gone.target = QStringLiteral("甲");
    EXPECT_EQ(SendToWnd(group, CMD_SET_VALUE, &gone), 0);
    EXPECT_EQ(gone.delivered, 0);
    EXPECT_TRUE(parent.commands.isEmpty());
}

// What a control inside sends the group as its window: a document of values sets
// the group's controls it names and goes on with the rest; a code the group does
// not serve goes on whole; Enter and Tab stay among the group's controls. The same
// codes addressed to the group are its own.
TEST_F(GroupBoxTest, CommandsAControlInsideSendsItsWindowAreServedOrGoOn)
{
    CGroupBox *group = Group(CGroupBox::PlainValue);
    CCheckButton *first = AddBox(group, QStringLiteral("甲"), QStringLiteral("是"));
    auto editRecord = ControlDesign(CONTROL_EDIT, {150, 20, 100, 22}, QStringLiteral("备注"));
    SlotI(*editRecord, 4) = -1;
    auto *edit = CreateFromDesign<CEditCh>(*editRecord, group);
    group->ChildControls().Add(KeyValueItem{QStringLiteral("备注"), edit, QString()});
    parent.answer = [](int, ControlCommandRecord &record) -> LRESULT {
        record.value = QStringLiteral("答复");
        return 5;
    };

    ControlCommandRecord values;
    values.param = edit;
    values.value = QStringLiteral("<Contents><ITEM KEY=\"甲\">是</ITEM><ITEM KEY=\"备注\">新的</ITEM>"
                                  "<ITEM KEY=\"别处\">外面</ITEM></Contents>");
    EXPECT_EQ(SendDataChange(group, CMD_SET_VALUE, &values), 1);
    EXPECT_TRUE(first->isChecked());
    EXPECT_EQ(edit->text(), QStringLiteral("新的"));
    EXPECT_EQ(group->Value(), QString());
    ASSERT_EQ(parent.commands.size(), 1);
    EXPECT_EQ(parent.commands[0].code, CMD_SET_VALUE);
    QString onward = parent.commands[0].value;
    onward.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    EXPECT_EQ(onward, QStringLiteral("<Contents><ITEM KEY=\"别处\">外面</ITEM></Contents>"));

    parent.commands.clear();
    ControlCommandRecord assist;
    assist.param = edit;
    EXPECT_EQ(SendDataChange(group, CMD_INPUT_ASSIST, &assist), 5);
    EXPECT_EQ(assist.value, QStringLiteral("答复"));
    ASSERT_EQ(parent.commands.size(), 1);
    EXPECT_EQ(parent.commands[0].code, CMD_INPUT_ASSIST);

    // Addressed to the group, the same codes are the group's.
    parent.commands.clear();
    ControlCommandRecord own;
    own.param = edit;
    own.delivered = 1;
    own.value = QStringLiteral("组值");
    EXPECT_EQ(SendDataChange(group, CMD_SET_VALUE, &own), 1);
    EXPECT_EQ(group->Value(), QStringLiteral("组值"));
    EXPECT_EQ(Command(group, CMD_INPUT_ASSIST), 0);
    EXPECT_TRUE(parent.commands.isEmpty());
}

TEST_F(GroupBoxTest, ValueByValueType)
{
    const struct {
        int valType;
        QList<const char *> boxes; // the checked value of each box inside
        const char *set;
        QList<bool> checked;
        const char *reads;
    } cases[] = {
        {CGroupBox::PlainValue, {"现金", "转账"}, "随便", {false, false}, "随便"},
        {CGroupBox::SingleChoice, {"现金", "转账", "支票"}, "转账", {false, true, false}, "转账"},
        // A value no box stands for stays the group's value, as a part of one does.
        {CGroupBox::SingleChoice, {"现金", "转账"}, "没有", {false, false}, "没有"},
        {CGroupBox::SingleChoice, {"现金", "转账"}, "", {false, false}, ""},
        {CGroupBox::MultipleChoice, {"红", "绿", "蓝"}, "红;蓝", {true, false, true}, "红;蓝"},
        {CGroupBox::MultipleChoice, {"红", "绿", "蓝"}, "", {false, false, false}, ""},
        // A part no box stands for stays in the value.
        {CGroupBox::MultipleChoice, {"红", "绿", "蓝"}, "紫;蓝", {false, false, true}, "蓝;紫"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.set);
        CGroupBox *group = Group(c.valType);
        QList<CCheckButton *> boxes;
        for (const char *selected : c.boxes)
            boxes << AddBox(group, QString::fromUtf8(selected) + QStringLiteral("项"), QString::fromUtf8(selected));
        EXPECT_EQ(Command(group, CMD_SET_VALUE, QString::fromUtf8(c.set)), 1);
        for (qsizetype i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i]->isChecked(), c.checked[i]) << i;
        QString value;
        EXPECT_EQ(Command(group, CMD_GET_VALUE, QString(), &value), 1);
        EXPECT_EQ(value, QString::fromUtf8(c.reads));
        delete group;
    }
}

TEST_F(GroupBoxTest, ChoicesFollowTheirControlsNotTheStoredValue)
{
    CGroupBox *single = Group(CGroupBox::SingleChoice);
    CCheckButton *cash = AddBox(single, QStringLiteral("现金项"), QStringLiteral("现金"));
    CCheckButton *transfer = AddBox(single, QStringLiteral("转账项"), QStringLiteral("转账"));
    Command(single, CMD_SET_VALUE, QStringLiteral("现金"));
    // The user ticks the second box as well: the first checked one counts.
    parent.show();
    QTest::mouseClick(transfer, Qt::LeftButton, {}, QPoint(8, transfer->height() / 2));
    EXPECT_TRUE(cash->isChecked() && transfer->isChecked());
    QString value;
    Command(single, CMD_GET_VALUE, QString(), &value);
    EXPECT_EQ(value, QStringLiteral("现金"));

    // Code 58 keeps the one named and unchecks the rest; it answers 0.
    EXPECT_EQ(Command(single, CMD_UNCHECK_CHILDREN, QStringLiteral("转账项")), 0);
    EXPECT_FALSE(cash->isChecked());
    EXPECT_TRUE(transfer->isChecked());
    Command(single, CMD_GET_VALUE, QString(), &value);
    EXPECT_EQ(value, QStringLiteral("转账"));

    // Multiple choice: a value checks its boxes and unchecks the others, quietly.
    CGroupBox *multiple = Group(CGroupBox::MultipleChoice);
    CCheckButton *red = AddBox(multiple, QStringLiteral("红项"), QStringLiteral("红"));
    AddBox(multiple, QStringLiteral("绿项"), QStringLiteral("绿"));
    CCheckButton *blue = AddBox(multiple, QStringLiteral("蓝项"), QStringLiteral("蓝"));
    Command(multiple, CMD_SET_VALUE, QStringLiteral("红"));
    messages.runs.clear();
    Command(multiple, CMD_SET_VALUE, QStringLiteral("蓝"));
    EXPECT_FALSE(red->isChecked());
    EXPECT_TRUE(blue->isChecked());
    EXPECT_TRUE(messages.runs.isEmpty());
    Command(multiple, CMD_GET_VALUE, QString(), &value);
    EXPECT_EQ(value, QStringLiteral("蓝"));
    // The user checks red beside it.
    QTest::mouseClick(red, Qt::LeftButton, {}, QPoint(8, red->height() / 2));
    Command(multiple, CMD_GET_VALUE, QString(), &value);
    EXPECT_EQ(value, QStringLiteral("红;蓝"));

    // A click inside is answered and changes nothing of the group.
    EXPECT_EQ(Command(multiple, CMD_CHILD_CLICKED, QStringLiteral("红")), 1);
    for (int code : {int(CMD_CHECK_WHEN_MATCHES), int(CMD_VALIDATE), int(CMD_UNCHECK), 99})
        EXPECT_EQ(Command(multiple, code, QStringLiteral("绿")), 0) << code;
}

// A single-choice group keeps a stored value none of its boxes stands for
// until the user chooses a box; a later value replaces it.
TEST_F(GroupBoxTest, SingleChoiceKeepsAValueNoBoxStandsForUntilTheUserChooses)
{
    CGroupBox *single = Group(CGroupBox::SingleChoice);
    CCheckButton *cash = AddBox(single, QStringLiteral("现金项"), QStringLiteral("现金"));
    AddBox(single, QStringLiteral("转账项"), QStringLiteral("转账"));
    const auto value = [&] {
        QString read;
        Command(single, CMD_GET_VALUE, QString(), &read);
        return read;
    };
    Command(single, CMD_SET_VALUE, QStringLiteral("信用证"));
    EXPECT_EQ(value(), QStringLiteral("信用证"));
    EXPECT_EQ(value(), QStringLiteral("信用证")); // read again, still there
    Command(single, CMD_SET_VALUE, QStringLiteral("转账"));
    EXPECT_EQ(value(), QStringLiteral("转账"));
    Command(single, CMD_SET_VALUE, QStringLiteral("信用证"));
    parent.show();
    // The user ticks a box and takes it off again: the user's choice is none.
    QTest::mouseClick(cash, Qt::LeftButton, {}, QPoint(8, cash->height() / 2));
    EXPECT_EQ(value(), QStringLiteral("现金"));
    QTest::mouseClick(cash, Qt::LeftButton, {}, QPoint(8, cash->height() / 2));
    EXPECT_FALSE(cash->isChecked());
    EXPECT_EQ(value(), QString());
}

TEST_F(GroupBoxTest, SingleChoiceRefusesAGroupWithOtherControls)
{
    CGroupBox *group = Group(CGroupBox::SingleChoice);
    CCheckButton *a = AddBox(group, QStringLiteral("A"), QStringLiteral("a"));
    CCheckButton *b = AddBox(group, QStringLiteral("B"), QStringLiteral("b"));
    a->setChecked(true);
    b->setChecked(true);
    auto editRecord = ControlDesign(3, {10, 100, 100, 22}, QStringLiteral("备注"));
    auto *edit = CreateFromDesign<CEditCh>(*editRecord, group);
    group->ChildControls().Add(KeyValueItem{QStringLiteral("备注"), edit, QString()});

    EXPECT_EQ(Command(group, CMD_UNCHECK_CHILDREN, QStringLiteral("A")), 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("在单选情况下,GroupBox下只允许存在RadioButton或CheckButton两种控件"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    EXPECT_TRUE(a->isChecked() && b->isChecked()); // nothing unchecked
}

} // namespace
} // namespace vesk::test
