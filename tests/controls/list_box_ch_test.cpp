// The drop-down: fixed options with the default selection, its value in the two
// list types, the commands it answers, the panel's initial lists, and its own
// query with parameters from the panel on both engines.
#include "control_test_support.h"

#include "../runtime/panel_engine_fixture.h"

#include "controls/list_box_ch.h"
#include "support/grab_png.h"

#include "platform/message_box_recorder.h"

#include <QLineEdit>
#include <QTest>

namespace vesk::test {
namespace {

std::unique_ptr<CDlgFile> DropDownDesign(const QString &name, const QString &dataCommand, int listType = 0,
                                         const QString &defaultValue = QString())
{
    // The host makes a drop-down four times as tall as designed.
    auto record = ControlDesign(6, {10, 10, 160, 88}, name);
    SlotI(*record, 4) = -1;
    SlotI(*record, 5) = listType;
    SlotE(*record, 0) = 1;
    SlotE(*record, 1) = 0;
    SlotS(*record, 1) = dataCommand;
    SlotS(*record, 2) = QStringLiteral("<Contents/>");
    SlotS(*record, 3) = defaultValue;
    return record;
}

QStringList Options(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

class ListBoxChTest : public ::testing::Test {
protected:
    CListBoxCh *Make(const CDlgFile &record) { return CreateFromDesign<CListBoxCh>(record, &parent); }

    RecordingParent parent;
    MessageQueueRecorder messages;
    platform::MessageBoxRecorder boxes;
};

TEST_F(ListBoxChTest, FixedOptionsAndTheDefaultSelection)
{
    const struct {
        const char *list;
        const char *defaultValue;
        QStringList options;
        int selected;
    } cases[] = {
        {"甲;;乙;甲;", "", {"甲", "乙", "甲"}, -1}, // empty pieces skipped, no duplicate test
        {"甲;乙;丙", "@1", {"甲", "乙", "丙"}, 1},
        {"甲;乙", "@2", {"甲", "乙"}, -1},                 // out of range selects nothing
        {"甲;乙", "@-1", {"甲", "乙"}, -1},
        {"1;10;2", "1", {"1", "10", "2"}, 0},             // the option of the very text
        {"10;1;2", "1", {"10", "1", "2"}, 1},
        {"Apple;banana;Bandana", "ban", {"Apple", "banana", "Bandana"}, -1}, // a beginning is no option
        {"Bx;Ay;by", "By", {"Bx", "Ay", "by"}, -1},        // nor another case
        {"Bx;Ay;by", "by", {"Bx", "Ay", "by"}, 2},
        {"甲;乙", "丁", {"甲", "乙"}, -1},
        {"Exec 取类别", "", {}, -1}, // a query: nothing at creation
        {"SELECT 名称 from 类别", "", {}, -1},
        {"", "@0", {}, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        for (int listType : {0, 1}) {
            auto *box = Make(*DropDownDesign(QStringLiteral("类别"), QString::fromUtf8(c.list), listType,
                                             QString::fromUtf8(c.defaultValue)));
            QStringList expected;
            for (const QString &o : c.options)
                expected << o;
            EXPECT_EQ(Options(box), expected);
            EXPECT_EQ(box->currentIndex(), c.selected) << listType;
            delete box;
        }
    }
}

TEST_F(ListBoxChTest, ClosedItIsAsHighAsDesignedAndShowsTheDesignFont)
{
    auto record = DropDownDesign(QStringLiteral("类别"), QStringLiteral("甲;乙"));
    record->Font.SetHeight(-15);
    record->Font.TextColor = 0x008000;
    auto *box = Make(*record);
    EXPECT_EQ(box->geometry(), QRect(10, 10, 160, 22));
    EXPECT_EQ(box->font().pixelSize(), 15);
    EXPECT_EQ(box->palette().color(QPalette::Text), QColor(0, 0x80, 0));
    EXPECT_TRUE(box->isEditable());
    EXPECT_FALSE(Make(*DropDownDesign(QStringLiteral("乙"), QString(), 1))->isEditable());
}

TEST_F(ListBoxChTest, AnEditableDropDownHoldsTheTextAListOnlyOneAnOption)
{
    PrecisionScope decimals(2);
    auto *editable = Make(*DropDownDesign(QStringLiteral("数量"), QStringLiteral("10;12.5;二十")));
    auto *listOnly = Make(*DropDownDesign(QStringLiteral("单位"), QStringLiteral("个;箱;12.50"), 1));
    const struct {
        const char *value;
        const char *editableReads, *listOnlyReads;
    } steps[] = {
        // A list-only one holds what it is given, an option or not: a value no
        // option holds is kept as it came, never the last record's choice.
        {"12", "12", "12"},          // digits alone are not rewritten
        {"12.5", "12.50", "12.5"},   // a decimal with the system's two decimals
        {"-0.5", "-0.50", "-0.5"},
        {"1.2.3", "1.2.3", "1.2.3"}, // two points: not a number
        {"箱", "箱", "箱"},
        {"盒", "盒", "盒"},
        {"12.50", "12.50", "12.50"}, // options are matched as they are
        {"", "", ""},                // empty: no choice (the last record's is not kept)
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.value);
        for (auto *box : {editable, listOnly}) {
            EXPECT_EQ(Command(box, CMD_SET_VALUE, QString::fromUtf8(s.value)), 1);
            QString value;
            EXPECT_EQ(Command(box, CMD_GET_VALUE, QString(), &value), 1);
            EXPECT_EQ(value, QString::fromUtf8(box == editable ? s.editableReads : s.listOnlyReads));
        }
    }
    EXPECT_EQ(messages.runs.size(), 0); // MessagesOnSet is off

    // A value no option holds is shown, kept while options are added, and
    // answered until an option is chosen.
    EXPECT_EQ(Command(listOnly, CMD_SET_VALUE, QStringLiteral("箱")), 1);
    EXPECT_EQ(Command(listOnly, CMD_SET_VALUE, QStringLiteral("盒")), 1);
    EXPECT_EQ(listOnly->currentIndex(), -1);
    EXPECT_EQ(listOnly->placeholderText(), QStringLiteral("盒"));
    grabToPng(listOnly, QStringLiteral("dropdown-value-no-option-holds"));
    listOnly->AddNewOptions({QStringLiteral("袋")});
    EXPECT_EQ(listOnly->currentIndex(), -1);
    EXPECT_EQ(listOnly->Value(), QStringLiteral("盒"));
    listOnly->setCurrentIndex(0);
    emit listOnly->activated(0);
    EXPECT_EQ(listOnly->Value(), QStringLiteral("个"));

    // Another type has no value and takes none.
    auto *other = Make(*DropDownDesign(QStringLiteral("其他"), QStringLiteral("甲;乙"), 2, QStringLiteral("@0")));
    EXPECT_EQ(Command(other, CMD_SET_VALUE, QStringLiteral("乙")), 1);
    QString value = QStringLiteral("x");
    EXPECT_EQ(Command(other, CMD_GET_VALUE, QString(), &value), 1);
    EXPECT_EQ(value, QString());
}

TEST_F(ListBoxChTest, TheUsersChoiceAndTypingRunTheMessagesAndDecideTheValue)
{
    auto *box = Make(*DropDownDesign(QStringLiteral("类别"), QStringLiteral("甲;乙;丙")));
    box->show();
    box->setFocus();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("ab"));
    EXPECT_EQ(box->Value(), QStringLiteral("ab"));
    EXPECT_TRUE(box->IsTyped());
    EXPECT_EQ(messages.RunsOf(QStringLiteral("类别")), 2);
    EXPECT_EQ(box->count(), 3); // typed text never becomes an option
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(box->count(), 3);

    // The user picks an option: it is the value until the program sets one.
    messages.runs.clear();
    box->setCurrentIndex(1);
    emit box->activated(1);
    EXPECT_FALSE(box->IsTyped());
    EXPECT_EQ(box->Value(), QStringLiteral("乙"));
    EXPECT_EQ(messages.RunsOf(QStringLiteral("类别")), 1);
    Command(box, CMD_SET_VALUE, QStringLiteral("丁"));
    EXPECT_EQ(box->Value(), QStringLiteral("丁"));

    // A list-only drop-down chosen from the keyboard.
    messages.runs.clear();
    auto *list = Make(*DropDownDesign(QStringLiteral("单位"), QStringLiteral("个;箱"), 1, QStringLiteral("@0")));
    list->show();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->Value(), QStringLiteral("箱"));
    EXPECT_EQ(messages.RunsOf(QStringLiteral("单位")), 1);
}

TEST_F(ListBoxChTest, CommandsItAnswers)
{
    auto record = DropDownDesign(QStringLiteral("备注"), QString());
    SlotI(*record, 4) = 3;    // tab index
    SlotE(*record, 0) = 0;    // may not be empty
    SlotE(*record, 1) = 1;    // setting runs the messages
    auto *box = Make(*record);
    const struct {
        int code;
        const char *value;
        LRESULT result;
        const char *text; // the box's value afterwards
        int runs;
    } steps[] = {
        {CMD_UPDATE_TEXT, "abc", 1, "abc", 1},
        {CMD_APPEND_TEXT, "de", 1, "abcde", 1},
        {CMD_APPEND_TEXT, "", 1, "abcde", 1},
        {CMD_BACKSPACE, "", 0, "abcd", 1},
        {CMD_APPEND_TEXT, "😀", 1, "abcd😀", 1},
        {CMD_BACKSPACE, "", 0, "abcd", 1}, // a character of two code units goes whole
        {CMD_SET_VALUE, "", 1, "", 1},
        {CMD_BACKSPACE, "", 0, "", 0},
        {CMD_SHOW, "", 1, "", 0},
        {CMD_INPUT_ASSIST, "", 0, "", 0},
        {99, "", 0, "", 0},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.code);
        messages.runs.clear();
        EXPECT_EQ(Command(box, s.code, QString::fromUtf8(s.value)), s.result);
        EXPECT_EQ(box->Value(), QString::fromUtf8(s.text));
        EXPECT_EQ(messages.RunsOf(QStringLiteral("备注")), s.runs);
    }

    // Validation: empty is refused with the name, a value passes.
    QString answer;
    EXPECT_EQ(Command(box, CMD_VALIDATE, QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("0"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("备注不能为空")});
    Command(box, CMD_SET_VALUE, QStringLiteral("有"));
    EXPECT_EQ(Command(box, CMD_VALIDATE, QString(), &answer), 0);
    EXPECT_EQ(answer, QStringLiteral("1"));
    box->AllowNull = 1;
    Command(box, CMD_SET_VALUE, QString());
    EXPECT_EQ(Command(box, CMD_VALIDATE, QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("1"));
    EXPECT_EQ(boxes.count(), 1);

    // Enter or Tab names the next control to the parent.
    parent.commands.clear();
    EXPECT_EQ(Command(box, CMD_ENTER_OR_TAB, QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("1"));
    ASSERT_EQ(parent.commands.size(), 1);
    EXPECT_EQ(parent.commands[0].code, CMD_ENTER_OR_TAB);
    EXPECT_FALSE(parent.commands[0].sendToWnd);
    EXPECT_EQ(parent.commands[0].target, QStringLiteral("3"));
    EXPECT_EQ(parent.commands[0].value, QStringLiteral("3"));
    box->tabindex = -1;
    EXPECT_EQ(Command(box, CMD_ENTER_OR_TAB, QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("0"));
    EXPECT_EQ(parent.commands.size(), 1);
}

TEST_F(ListBoxChTest, ReplacedAndInitialListsAndTheirTests)
{
    auto *box = Make(*DropDownDesign(QStringLiteral("类别"), QStringLiteral("旧"), 1, QStringLiteral("A")));
    // Code 30 replaces the options as they come, duplicates and all.
    EXPECT_EQ(Command(box, CMD_REPLACE_ITEMS,
                      QStringLiteral("<Contents><ITEM>AB</ITEM><ITEM>A</ITEM><ITEM>A</ITEM><ITEM></ITEM></Contents>")),
              1);
    EXPECT_EQ(Options(box), (QStringList{"AB", "A", "A", ""}));
    EXPECT_EQ(box->currentIndex(), 1); // "A" after the first option
    EXPECT_EQ(Command(box, CMD_REPLACE_ITEMS, QStringLiteral("<Contents><ITEM>")), 0);
    EXPECT_EQ(box->count(), 0);
    EXPECT_EQ(Command(box, CMD_REPLACE_ITEMS, QString()), 0);

    // The panel's initial list: "A" is added beside "AB"; repeats and empties are not.
    const QString initial = QStringLiteral(
        "<Contents><ITEM>AB</ITEM><ITEM>A</ITEM><ITEM>ab</ITEM><ITEM></ITEM><ITEM>AB</ITEM></Contents>");
    EXPECT_EQ(platform::SendMessage(box, WM_INITDATA, 0, LPARAM(&initial)), 0);
    EXPECT_EQ(Options(box), (QStringList{"AB", "A", "ab"}));
    EXPECT_EQ(box->currentIndex(), 1);
    const QString broken = QStringLiteral("<Contents>");
    platform::SendMessage(box, WM_INITDATA, 0, LPARAM(&broken));
    EXPECT_EQ(box->count(), 0);
}

// The options query on the engine's own data.
class ListBoxChQueryTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(QStringLiteral("create table 类别(序号 int, 名称 varchar(20), 组 varchar(20))"));
        int n = 0;
        for (const char *row : {"AB,甲", "A,甲", ",甲", "AB,甲", "ab,甲", "C,乙'丙", "D,乙"}) {
            const QStringList parts = QString::fromUtf8(row).split(u',');
            exec(QStringLiteral("insert into 类别 values(%1, '%2', '%3')")
                     .arg(++n)
                     .arg(parts[0], QString(parts[1]).replace(u'\'', QStringLiteral("''"))));
        }
        parent.AnswerValues();
    }

    RecordingParent parent;
    QHash<QString, QString> &values = parent.values;
};

TEST_P(ListBoxChQueryTest, OptionsComeFromTheQueryWithItsParametersFilled)
{
    auto *box = CreateFromDesign<CListBoxCh>(
        *DropDownDesign(QStringLiteral("类别"), QStringLiteral("select 名称,序号 from 类别 where 组='?组别' order by 序号"),
                        1, QStringLiteral("@1")),
        &parent);
    EXPECT_EQ(box->count(), 0); // a query runs on reload, not at creation

    // A parameter the panel does not know leaves the list empty; nothing is asked of
    // the database.
    EXPECT_EQ(Command(box, CMD_RELOAD), 1);
    EXPECT_EQ(box->count(), 0);
    ASSERT_EQ(parent.commands.size(), 1);
    EXPECT_TRUE(parent.commands[0].sendToWnd);
    EXPECT_EQ(parent.commands[0].code, CMD_GET_VALUE);
    EXPECT_EQ(parent.commands[0].target, QStringLiteral("组别"));

    values[QStringLiteral("组别")] = QStringLiteral("甲");
    EXPECT_EQ(Command(box, CMD_RELOAD), 1);
    EXPECT_EQ(Options(box), (QStringList{"AB", "A", "ab"})); // the first column; exact texts
    EXPECT_EQ(box->currentIndex(), 1);

    // A value with a quote stays inside its literal; reloading starts afresh.
    values[QStringLiteral("组别")] = QStringLiteral("乙'丙");
    EXPECT_EQ(Command(box, CMD_REFRESH_OPTIONS), 1);
    EXPECT_EQ(Options(box), QStringList{"C"});
    values[QStringLiteral("组别")] = QStringLiteral("x' or '1'='1");
    EXPECT_EQ(Command(box, CMD_RELOAD), 1);
    EXPECT_EQ(box->count(), 0);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(ListBoxChQueryTest, AParameterOutsideQuotesMustBeANumber)
{
    auto *box = CreateFromDesign<CListBoxCh>(
        *DropDownDesign(QStringLiteral("类别"), QStringLiteral("select 名称 from 类别 where 序号>?起 and 序号<?起X")),
        &parent);
    values[QStringLiteral("起")] = QStringLiteral("4");
    values[QStringLiteral("起X")] = QStringLiteral("7");
    EXPECT_EQ(Command(box, CMD_RELOAD), 1);
    EXPECT_EQ(Options(box), (QStringList{"ab", "C"})); // "?起" is not taken inside "?起X"
    values[QStringLiteral("起")] = QStringLiteral("0 or 1=1");
    EXPECT_EQ(Command(box, CMD_RELOAD), 1);
    EXPECT_EQ(box->count(), 0);
}

VESK_DATABASE_TEST_SUITE(ListBoxChQueryTest);

} // namespace
} // namespace vesk::test
