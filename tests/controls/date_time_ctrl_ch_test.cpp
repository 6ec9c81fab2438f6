// The date field: its three formats, the field that may hold no date, texts that
// are no date, Enter and Tab, and the messages after each change.
#include "control_test_support.h"

#include "controls/date_time_ctrl_ch.h"

#include <QCheckBox>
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

    for (const char *none : {"", "不是日期"}) {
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
    for (const char *none : {"", "明天", "2024-02-30"}) {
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

} // namespace
} // namespace vesk::test
