// The date field: its three formats, the field that may hold no date, texts that
// are no date, Enter and Tab, and the messages after each change.
#include "control_test_support.h"

#include "controls/date_time_ctrl_ch.h"

#include "support/grab_png.h"
#include "support/event_wait.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QTest>

namespace vesk::test {
namespace {

std::unique_ptr<CDlgFile> DateDesign(const QString &name, int dateFormat, int startNull = 0)
{
    auto record = ControlDesign(7, {10, 10, 180, 22}, name);
    SlotI(*record, 4) = -1;
    SlotI(*record, 5) = dateFormat;
    SlotE(*record, 0) = startNull;
    SlotS(*record, 1) = QStringLiteral("<Contents/>");
    return record;
}

class DateFieldTest : public ::testing::Test {
protected:
    CDateTimeCtrlCh *Make(const CDlgFile &record) { return CreateFromDesign<CDateTimeCtrlCh>(record, &parent); }

    QString ValueOf(QWidget *field)
    {
        QString value;
        EXPECT_EQ(Command(field, CMD_GET_VALUE, QString(), &value), 1);
        return value;
    }

    RecordingParent parent;
    MessageQueueRecorder messages;
};

TEST_F(DateFieldTest, ItReadsBackInItsFormat)
{
    const struct {
        int format;
        const char *set, *reads;
    } cases[] = {
        {0, "2024-03-05 14:30:15", "2024-03-05"},
        {1, "2024-03-05 14:30:15", "2024-03-05 14:30:15"},
        {1, "2024/3/5", "2024-03-05 00:00:00"},
        {1, "2024-03-05", "2024-03-05 00:00:00"},
        {2, "2024-03-05 14:30:15", "14:30:15"},
        {2, "08:09:10", "08:09:10"},
        // Any other value (the property dialog stores -1 for none) shows the plain date, so
        // the value stays a text the program reads back as a date.
        {5, "2024-03-05 14:30:15", "2024-03-05"},
        {-1, "2024-03-05 14:30:15", "2024-03-05"},
        // Old dates show as they are, however old.
        {1, "1700-05-06 12:34:56", "1700-05-06 12:34:56"},
        {0, "1752-09-13", "1752-09-13"},
        {0, "0100-02-03", "0100-02-03"},
        {1, "0100-01-01 00:00:00", "0100-01-01 00:00:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.set);
        CDateTimeCtrlCh *field = Make(*DateDesign(QStringLiteral("日期"), c.format));
        messages.runs.clear();
        EXPECT_EQ(Command(field, CMD_SET_VALUE, QString::fromUtf8(c.set)), 1);
        EXPECT_EQ(ValueOf(field), QString::fromUtf8(c.reads));
        EXPECT_EQ(messages.RunsOf(QStringLiteral("日期")), 1); // once per set, not twice
        delete field;
    }
}

TEST_F(DateFieldTest, AFieldThatMayBeEmptyHoldsNoDateUntilItGetsOne)
{
    CDateTimeCtrlCh *field = Make(*DateDesign(QStringLiteral("交货"), 0, 1));
    auto *tick = field->findChild<QCheckBox *>();
    ASSERT_NE(tick, nullptr);
    EXPECT_TRUE(field->HasDate());

    for (const char *none : {"", "不是日期", "0099-12-31"}) {
        SCOPED_TRACE(none);
        messages.runs.clear();
        Command(field, CMD_SET_VALUE, QString::fromUtf8(none));
        EXPECT_FALSE(field->HasDate());
        EXPECT_FALSE(tick->isChecked());
        EXPECT_TRUE(ValueOf(field).isEmpty());
        EXPECT_EQ(messages.RunsOf(QStringLiteral("交货")), 1);
    }
    Command(field, CMD_SET_VALUE, QStringLiteral("2025-12-31"));
    EXPECT_TRUE(tick->isChecked());
    EXPECT_EQ(ValueOf(field), QStringLiteral("2025-12-31"));

    // The user unticks and ticks the box: each is a change that runs the messages.
    parent.show();
    messages.runs.clear();
    QTest::mouseClick(tick, Qt::LeftButton);
    EXPECT_TRUE(ValueOf(field).isEmpty());
    QTest::mouseClick(tick, Qt::LeftButton);
    EXPECT_EQ(ValueOf(field), QStringLiteral("2025-12-31"));
    EXPECT_EQ(messages.RunsOf(QStringLiteral("交货")), 2);
}

TEST_F(DateFieldTest, AFieldThatMustHoldADateKeepsItsDate)
{
    CDateTimeCtrlCh *field = Make(*DateDesign(QStringLiteral("下单"), 1));
    EXPECT_EQ(field->findChild<QCheckBox *>(), nullptr);
    Command(field, CMD_SET_VALUE, QStringLiteral("2024-01-02 03:04:05"));
    for (const char *none : {"", "明天", "2024-02-30", "0099-12-31"}) {
        SCOPED_TRACE(none);
        messages.runs.clear();
        EXPECT_EQ(Command(field, CMD_SET_VALUE, QString::fromUtf8(none)), 1);
        EXPECT_EQ(ValueOf(field), QStringLiteral("2024-01-02 03:04:05"));
        EXPECT_EQ(messages.RunsOf(QStringLiteral("下单")), 1); // its messages still run
    }
}

TEST_F(DateFieldTest, EnterOrTabAndOtherCodes)
{
    CDateTimeCtrlCh *last = Make(*DateDesign(QStringLiteral("末"), 0));
    QString answer;
    EXPECT_EQ(Command(last, CMD_ENTER_OR_TAB, QString(), &answer), 0);
    EXPECT_EQ(answer, QStringLiteral("0"));
    EXPECT_TRUE(parent.commands.isEmpty());

    auto record = DateDesign(QStringLiteral("中"), 0);
    SlotI(*record, 4) = 2;
    CDateTimeCtrlCh *middle = Make(*record);
    EXPECT_EQ(Command(middle, CMD_ENTER_OR_TAB, QString(), &answer), 0); // 0 in both cases
    EXPECT_EQ(answer, QStringLiteral("1"));
    ASSERT_EQ(parent.commands.size(), 1);
    EXPECT_EQ(parent.commands[0].code, CMD_ENTER_OR_TAB);
    EXPECT_EQ(parent.commands[0].value, QStringLiteral("2"));

    Command(middle, CMD_SET_VALUE, QStringLiteral("2024-06-01"));
    for (int code : {int(CMD_HIDE), int(CMD_SHOW), int(CMD_DISABLE), int(CMD_ENABLE)})
        EXPECT_EQ(Command(middle, code), 1) << code;
    for (int code : {int(CMD_APPEND_TEXT), int(CMD_VALIDATE), int(CMD_UNCHECK), int(CMD_TAKE_FOCUS), 99})
        EXPECT_EQ(Command(middle, code, QStringLiteral("2020-01-01")), 0) << code;
    EXPECT_EQ(ValueOf(middle), QStringLiteral("2024-06-01"));

    // A change the user makes runs the messages.
    parent.show();
    messages.runs.clear();
    middle->setFocus();
    middle->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(middle, Qt::Key_Up);
    EXPECT_EQ(ValueOf(middle), QStringLiteral("2024-06-02"));
    EXPECT_GE(messages.RunsOf(QStringLiteral("中")), 1);
}

// How the typing begins: at the first or last section, or over the whole text.
enum class Start { Home, End, All };

void TypeInto(QDateTimeEdit *field, Start start, const QString &keys)
{
    field->setFocus();
    if (start == Start::All)
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    else
        QTest::keyClick(field, start == Start::Home ? Qt::Key_Home : Qt::Key_End);
    QTest::keyClicks(field, keys);
}

TEST_F(DateFieldTest, EverySectionTakesTypedDigits)
{
    const struct {
        int format;
        const char *from;
        Start start;
        const char *keys, *reads;
    } cases[] = {
        {1, "2025-10-01 09:08:07", Start::Home, "2024", "2024-10-01 09:08:07"},
        {1, "2025-10-01 09:08:07", Start::All, "2025-03-04 05:06:07", "2025-03-04 05:06:07"},
        {1, "2025-10-01 09:08:07", Start::Home, "20250304050607", "2025-03-04 05:06:07"},
        // A digit that no second digit could follow fills its section; a separator
        // closes a section of one digit.
        {1, "2025-10-01 09:08:07", Start::Home, "2026-3-4 5:6:7", "2026-03-04 05:06:07"},
        {1, "2025-10-01 09:08:07", Start::Home, "1999/12/31 23.59.58", "1999-12-31 23:59:58"},
        {1, "2025-10-01 09:08:07", Start::End, "42", "2025-10-01 09:08:42"},
        {0, "2025-01-31", Start::All, "2024-02-29", "2024-02-29"},
        {0, "2025-01-31", Start::All, "1700-05-06", "1700-05-06"},
        // The years on the way to the one typed (2, 20, 202) leave the day alone.
        {0, "2024-02-29", Start::Home, "2028", "2028-02-29"},
        // The day past the end of the month typed becomes its last day.
        {0, "2025-01-31", Start::Home, "2025-2", "2025-02-28"},
        // A digit that would make no day begins the day again.
        {0, "2025-04-10", Start::End, "35", "2025-04-05"},
        {0, "2025-04-10", Start::End, "0", "2025-04-10"},
        {2, "08:09:10", Start::All, "23:45:01", "23:45:01"},
        {2, "08:09:10", Start::Home, "7", "07:09:10"},
    };
    parent.show();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " <- " + c.keys);
        CDateTimeCtrlCh *field = Make(*DateDesign(QStringLiteral("日期"), c.format));
        field->show();
        Command(field, CMD_SET_VALUE, QString::fromUtf8(c.from));
        // A plain date field beside it, typed the same way: the keys reach a field.
        QDateTimeEdit plain(field->dateTime(), &parent);
        plain.setDisplayFormat(field->displayFormat());
        plain.setGeometry(10, 40, 180, 22);
        plain.show();
        const QString plainBefore = plain.text();
        TypeInto(&plain, c.start, QString::fromUtf8(c.keys));
        if (c.start == Start::All) {
            EXPECT_NE(plain.text(), plainBefore);
        }

        messages.runs.clear();
        TypeInto(field, c.start, QString::fromUtf8(c.keys));
        EXPECT_EQ(ValueOf(field), QString::fromUtf8(c.reads)) << "plain field: " << qPrintable(plain.text());
        EXPECT_GE(messages.RunsOf(QStringLiteral("日期")), int(qstrlen(c.keys)));
        delete field;
    }
}

TEST_F(DateFieldTest, TheArrowKeysAndTheCalendarStillWork)
{
    CDateTimeCtrlCh *field = Make(*DateDesign(QStringLiteral("日期"), 1));
    Command(field, CMD_SET_VALUE, QStringLiteral("2025-10-01 09:08:07"));
    parent.show();
    field->setFocus();
    // Home, then to the right: the month steps up and down; typing goes on there.
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(ValueOf(field), QStringLiteral("2025-11-01 09:08:07"));
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(ValueOf(field), QStringLiteral("2025-09-01 09:08:07"));
    QTest::keyClicks(field, QStringLiteral("12"));
    EXPECT_EQ(ValueOf(field), QStringLiteral("2025-12-01 09:08:07"));
    QTest::keyClick(field, Qt::Key_Up); // the day, which the month passed on to
    EXPECT_EQ(ValueOf(field), QStringLiteral("2025-12-02 09:08:07"));

    // The calendar: a day picked there is the field's date, the time kept.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 8, field->height() / 2)); // its arrow
    QCalendarWidget *calendar = field->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->isVisible(); }, vesk::test::kPatienceMs));
    grabToPng(calendar->window(), QStringLiteral("date-field-calendar"));
    QWidget *days = calendar->focusWidget() ? calendar->focusWidget() : calendar;
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(ValueOf(field), QStringLiteral("2025-12-03 09:08:07"));
}

} // namespace
} // namespace vesk::test
