// The radio button (its value, the user's click told to its parent, its messages)
// and the rich edit (the text commands, validation, Enter).
#include "control_test_support.h"

#include "controls/group_box.h"
#include "controls/radio_btn.h"
#include "controls/rich_edit_ch.h"

#include "platform/message_box_recorder.h"

#include <QTest>

namespace vesk::test {
namespace {

// Builds a type 11 control record, 90 by 22 at the given left edge; integer slot 4 takes the
// starting checked state (1 checked, 0 not) and string slot 2 a one-item Contents list.
std::unique_ptr<CDlgFile> RadioDesign(const QString &name, const QString &caption, int checked = 0, int left = 10)
{
    auto record = ControlDesign(11, {left, 10, 90, 22}, name, caption);
    SlotI(*record, 4) = checked;
    SlotS(*record, 2) = QStringLiteral("<Contents><ITEM ACCEPT=\"x\"/></Contents>");
    return record;
}

// Each test gets a fresh parent that records the commands sent up to it, a recorder of the message
// runs, and a recorder of message box texts.
class RadioRichEditTest : public ::testing::Test {
protected:
    RecordingParent parent;
    MessageQueueRecorder messages;
    platform::MessageBoxRecorder boxes;
};

TEST_F(RadioRichEditTest, ARadioButtonsValueIsItsCaptionWhileChecked)
{
    auto record = RadioDesign(QStringLiteral("男"), QStringLiteral("男性"), 1);
    // A height of -15 comes out as a pixel size of 15, and the colour 0x0000FF comes out as pure
    // red, so the low byte is read as red.
    record->Font.SetHeight(-15);
    record->Font.TextColor = 0x0000FF;
    auto *radio = CreateFromDesign<CRadioBtn>(*record, &parent);
    EXPECT_EQ(radio->text(), QStringLiteral("男性"));
    EXPECT_TRUE(radio->isChecked());
    EXPECT_EQ(radio->font().pixelSize(), 15);
    EXPECT_EQ(radio->palette().color(QPalette::ButtonText), QColor(0xFF, 0, 0));

    // Each row sets a value, then checks the checked state, the message runs named after the
    // control, and what CMD_GET_VALUE gives back. Only the caption checks the button: 男, the
    // control's name, unchecks it like any other text. A run is counted only when the state
    // changes: "男性" on a checked button gives 0, "女性" gives 1, and "" on an unchecked one gives 0.
    const struct {
        const char *value;
        bool checked;
        int runs;
    } steps[] = {
        {"男性", true, 0},  // already checked: nothing, no messages
        {"女性", false, 1}, // any other text unchecks, messages once
        {"", false, 0},
        {"男性", true, 1},
        {"男", false, 1},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.value);
        // Cleared on each row so that each row counts only its own runs.
        messages.runs.clear();
        EXPECT_EQ(Command(radio, CMD_SET_VALUE, QString::fromUtf8(s.value)), 1);
        EXPECT_EQ(radio->isChecked(), s.checked);
        EXPECT_EQ(messages.RunsOf(QStringLiteral("男")), s.runs);
        // Preset to "x" so that an unchecked button must overwrite it with an empty string.
        QString value = QStringLiteral("x");
        EXPECT_EQ(Command(radio, CMD_GET_VALUE, QString(), &value), 1);
        EXPECT_EQ(value, s.checked ? QStringLiteral("男性") : QString());
    }
    // Rechecked first so that CMD_UNCHECK has something to clear; unlike an unchecking
    // CMD_SET_VALUE, it runs no message.
    Command(radio, CMD_SET_VALUE, QStringLiteral("男性"));
    messages.runs.clear();
    EXPECT_EQ(Command(radio, CMD_UNCHECK), 1);
    EXPECT_FALSE(radio->isChecked());
    EXPECT_TRUE(messages.runs.isEmpty());
    for (int code : {int(CMD_SHOW), int(CMD_HIDE), int(CMD_ENABLE), int(CMD_DISABLE)})
        EXPECT_EQ(Command(radio, code), 1) << code;
    // These codes, even carrying the caption, answer 0 and leave the button unchecked; 99 stands
    // for any code the button does not know.
    for (int code : {int(CMD_APPEND_TEXT), int(CMD_VALIDATE), int(CMD_CHECK_WHEN_MATCHES), int(CMD_RELOAD), 99})
        EXPECT_EQ(Command(radio, code, QStringLiteral("男性")), 0) << code;
    EXPECT_FALSE(radio->isChecked());
}

TEST_F(RadioRichEditTest, AClickChecksOneButtonAndTellsTheParent)
{
    parent.show();
    // The left edges 10, 110 and 210 keep the 90-wide buttons apart, so a click lands on one only.
    auto *first = CreateFromDesign<CRadioBtn>(*RadioDesign(QStringLiteral("现金"), QStringLiteral("现金"), 1, 10), &parent);
    auto *second = CreateFromDesign<CRadioBtn>(*RadioDesign(QStringLiteral("转账"), QStringLiteral("转账"), 0, 110), &parent);
    auto *third = CreateFromDesign<CRadioBtn>(*RadioDesign(QStringLiteral("支票"), QStringLiteral("支票"), 0, 210), &parent);
    // The program may check two at once, as it sets values one by one.
    Command(third, CMD_SET_VALUE, QStringLiteral("支票"));
    // CMD_SET_VALUE leaves the other buttons as they are, so two can be checked at once.
    EXPECT_TRUE(first->isChecked() && third->isChecked());

    messages.runs.clear();
    // The click lands inside the button near its left edge, at half its height.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(6, second->height() / 2));
    EXPECT_TRUE(second->isChecked());
    EXPECT_FALSE(first->isChecked());
    EXPECT_FALSE(third->isChecked());
    // A click sends exactly one command to the parent: CMD_CHILD_CLICKED carrying the button's
    // name, not sent to a window, with no target or part.
    ASSERT_EQ(parent.commands.size(), 1);
    EXPECT_FALSE(parent.commands[0].sendToWnd);
    EXPECT_EQ(parent.commands[0].code, CMD_CHILD_CLICKED);
    EXPECT_EQ(parent.commands[0].value, QStringLiteral("转账"));
    EXPECT_TRUE(parent.commands[0].target.isEmpty() && parent.commands[0].part.isEmpty());
    EXPECT_EQ(messages.RunsOf(QStringLiteral("转账")), 1);

    // A second click leaves it checked.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(6, second->height() / 2));
    EXPECT_TRUE(second->isChecked());
    // A click on a button that is already checked still tells the parent again.
    EXPECT_EQ(parent.commands.size(), 2);
}

TEST_F(RadioRichEditTest, RadioButtonsInASingleChoiceGroupGiveTheGroupsValue)
{
    auto groupDesign = ControlDesign(2, {10, 10, 300, 60}, QStringLiteral("性别"), QStringLiteral("性别"));
    // Integer slot 4 set to SingleChoice, with each button registered by name in the group's
    // ChildControls, lets the group set and read its value by button name.
    SlotI(*groupDesign, 4) = CGroupBox::SingleChoice;
    auto *group = CreateFromDesign<CGroupBox>(*groupDesign, &parent);
    auto *male = CreateFromDesign<CRadioBtn>(*RadioDesign(QStringLiteral("男"), QStringLiteral("男"), 0, 10), group);
    auto *female = CreateFromDesign<CRadioBtn>(*RadioDesign(QStringLiteral("女"), QStringLiteral("女"), 0, 110), group);
    group->ChildControls().Add(KeyValueItem{QStringLiteral("男"), male, QString()});
    group->ChildControls().Add(KeyValueItem{QStringLiteral("女"), female, QString()});
    EXPECT_EQ(Command(group, CMD_SET_VALUE, QStringLiteral("女")), 1);
    EXPECT_TRUE(female->isChecked());
    EXPECT_FALSE(male->isChecked());
    QString value;
    EXPECT_EQ(Command(group, CMD_GET_VALUE, QString(), &value), 1);
    EXPECT_EQ(value, QStringLiteral("女"));
}

TEST_F(RadioRichEditTest, TheRichEditBuildsItsTextByCommand)
{
    auto record = ControlDesign(4, {10, 10, 200, 80}, QStringLiteral("说明"));
    // This 5 comes back as the value "5" of the CMD_ENTER_OR_TAB command the edit passes to its
    // parent.
    SlotI(*record, 4) = 5;
    SlotE(*record, 0) = 0;
    auto *edit = CreateFromDesign<CRichEditCh>(*record, &parent);
    // Each row gives a command code, its value, the result expected, and the whole text expected
    // afterwards.
    const struct {
        int code;
        const char *value;
        LRESULT result;
        const char *text;
    } steps[] = {
        {CMD_BACKSPACE, "", 0, ""},         // nothing to remove
        {CMD_APPEND_TEXT, "", 1, ""},
        {CMD_APPEND_TEXT, "第一行", 1, "第一行"},
        {CMD_APPEND_TEXT, "\n第二", 1, "第一行\n第二"},
        {CMD_BACKSPACE, "", 1, "第一行\n第"},
        {CMD_APPEND_TEXT, "😀", 1, "第一行\n第😀"},
        {CMD_BACKSPACE, "", 1, "第一行\n第"}, // a character of two code units goes whole
        {CMD_UPDATE_TEXT, "甲\r\n乙", 1, "甲\n乙"}, // Windows line ends read as lines
        {CMD_SET_VALUE, "丙", 1, "丙"},
        {CMD_SET_VALUE, "", 1, ""},
        {CMD_INPUT_ASSIST, "x", 0, ""},
        {99, "x", 0, ""},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(testing::Message() << s.code << " " << s.value);
        EXPECT_EQ(Command(edit, s.code, QString::fromUtf8(s.value)), s.result);
        QString value;
        EXPECT_EQ(Command(edit, CMD_GET_VALUE, QString(), &value), 1);
        EXPECT_EQ(value, QString::fromUtf8(s.text));
    }

    // Validation: empty is refused with the name while the design wants text.
    QString answer;
    // A refusal answers "0" and shows one box that names the control.
    EXPECT_EQ(Command(edit, CMD_VALIDATE, QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("0"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("说明不能为空")});
    Command(edit, CMD_SET_VALUE, QStringLiteral("有"));
    EXPECT_EQ(Command(edit, CMD_VALIDATE, QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("1"));
    // With MayBeEmpty set, an empty text passes, and no further box appears.
    edit->MayBeEmpty = 1;
    Command(edit, CMD_SET_VALUE, QString());
    EXPECT_EQ(Command(edit, CMD_VALIDATE, QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("1"));
    EXPECT_EQ(boxes.count(), 1);

    // Enter goes to the control after the target.
    EXPECT_EQ(Command(edit, CMD_ENTER_OR_TAB, QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("1"));
    ASSERT_EQ(parent.commands.size(), 1);
    EXPECT_EQ(parent.commands[0].code, CMD_ENTER_OR_TAB);
    EXPECT_EQ(parent.commands[0].value, QStringLiteral("5"));
    // With EnterTarget at -1, Enter answers 0 and "0", and nothing is sent to the parent.
    edit->EnterTarget = -1;
    EXPECT_EQ(Command(edit, CMD_ENTER_OR_TAB, QString(), &answer), 0);
    EXPECT_EQ(answer, QStringLiteral("0"));
    EXPECT_EQ(parent.commands.size(), 1);

    // Typing marks it changed.
    EXPECT_FALSE(edit->IsModified());
    // Focus is needed for the typed keys to reach the edit.
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("ab"));
    EXPECT_TRUE(edit->IsModified());
    EXPECT_EQ(edit->Value(), QStringLiteral("ab"));
}

} // namespace
} // namespace vesk::test
