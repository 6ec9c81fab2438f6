// The static text: its window by the design, the text it shows for the values it
// is given, the commands it answers and its own value query on both engines.
#include "control_test_support.h"

#include "../runtime/panel_engine_fixture.h"

#include "controls/static_ch.h"

#include "core/get_data.h"
#include "platform/message_box_recorder.h"
#include "platform/window_message.h"

namespace vesk::test {
namespace {

// Builds a static-text design record for tests: caption and name from the arguments, centred text
// via slot 7, an optional query in string slot 2 and an empty item list in string slot 4; tests
// override single slots afterwards.
std::unique_ptr<CDlgFile> StaticDesign(const QString &name, const QString &caption, const QString &sql = QString())
{
    auto record = ControlDesign(1, {10, 10, 120, 22}, name, caption);
    SlotI(*record, 7) = CStaticCh::AlignCenterText;
    SlotE(*record, 1) = 1;
    SlotS(*record, 2) = sql;
    SlotS(*record, 4) = QStringLiteral("<Contents/>");
    return record;
}

// Each test gets a fresh recording parent, a message-run recorder and a message-box recorder, so
// counts such as `boxes.count()` start at zero.
class StaticChTest : public ::testing::Test {
protected:
    RecordingParent parent;
    MessageQueueRecorder messages;
    platform::MessageBoxRecorder boxes;
};

TEST_F(StaticChTest, ItsWindowFollowsTheDesign)
{
    parent.show();
    // Inputs beside the window expected from them: alignment 0, 1 and 2 give left, centre and
    // right; a multi-line design moves text to the top and wraps; sunken 1 is the only case framed
    // as a panel; hidden hides the window unless design mode is on.
    const struct {
        int sunken, alignment, multiLine, hidden, designMode;
        Qt::Alignment align;
        bool frame, wraps, visible;
    } cases[] = {
        {0, 0, 0, 0, 0, Qt::AlignLeft | Qt::AlignVCenter, false, false, true},
        {1, 1, 0, 0, 0, Qt::AlignHCenter | Qt::AlignVCenter, true, false, true},
        {0, 2, 1, 0, 0, Qt::AlignRight | Qt::AlignTop, false, true, true},
        {0, 1, 1, 1, 0, Qt::AlignHCenter | Qt::AlignTop, false, true, false},
        {0, 1, 0, 1, 1, Qt::AlignHCenter | Qt::AlignVCenter, false, false, true}, // the canvas shows it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.alignment << c.multiLine << c.hidden);
        auto record = StaticDesign(QStringLiteral("标签"), QStringLiteral("客户名称"));
        SlotI(*record, 5) = c.sunken;
        SlotI(*record, 7) = c.alignment;
        SlotE(*record, 2) = c.multiLine;
        SlotE(*record, 3) = c.hidden;
        // A negative height is read as a pixel size, so -14 shows as `pixelSize()` 14.
        record->Font.SetHeight(-14);
        // The colour is read with red in the low byte, so 0xFF0000 becomes QColor(0, 0, 255).
        record->Font.TextColor = 0xFF0000; // blue
        auto *label = new CStaticCh(&parent);
        // Design mode is set before the design is read and the window created; in the last case it
        // keeps a hidden design visible.
        label->DesignMode = c.designMode;
        label->ReadDesign(*record);
        ASSERT_TRUE(label->CreateRuntimeWindow(QRect(10, 10, 120, 22), &parent, 1));
        EXPECT_EQ(label->alignment(), c.align);
        EXPECT_EQ(label->frameShape() == QFrame::Panel, c.frame);
        EXPECT_EQ(label->wordWrap(), c.wraps);
        EXPECT_EQ(label->isVisible(), c.visible);
        EXPECT_EQ(label->text(), QStringLiteral("客户名称"));
        EXPECT_EQ(label->font().pixelSize(), 14);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 0xFF));
        // Deleted in each pass so the labels of earlier cases do not stay on the parent.
        delete label;
    }
}

TEST_F(StaticChTest, TextsItShowsAndTheCommandsItAnswers)
{
    // With two decimals a fractional number is rounded or padded ("3.14159" gives "3.14", "-0.5"
    // gives "-0.50"). A whole number stays as given, malformed numbers pass through unchanged and
    // an empty value shows the caption again.
    PrecisionScope decimals(2);
    auto *label = CreateFromDesign<CStaticCh>(*StaticDesign(QStringLiteral("合计"), QStringLiteral("静态框")), &parent);
    const struct {
        const char *value, *shown;
    } steps[] = {
        {"3", "3"}, {"3.14159", "3.14"}, {"-0.5", "-0.50"}, {"1.2.3", "1.2.3"}, {"--1.5", "--1.5"},
        {"", "静态框"}, {"合计:12", "合计:12"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.value);
        // Cleared in each step so the count below covers only this set.
        messages.runs.clear();
        EXPECT_EQ(Command(label, CMD_SET_VALUE, QString::fromUtf8(s.value)), 1);
        QString value;
        EXPECT_EQ(Command(label, CMD_GET_VALUE, QString(), &value), 1);
        EXPECT_EQ(value, QString::fromUtf8(s.shown));
        EXPECT_EQ(label->CurrentText(), QString::fromUtf8(s.shown));
        // The control's own name ("合计") is run exactly once per set, including the empty one.
        EXPECT_EQ(messages.RunsOf(QStringLiteral("合计")), 1); // after every set
    }
    for (int code : {int(CMD_RELOAD), int(CMD_APPEND_TEXT), int(CMD_VALIDATE), 99})
        EXPECT_EQ(Command(label, code, QStringLiteral("x")), 0) << code; // no query to reload
    // Hide is the one command of this loop's kind that the label answers with 1.
    EXPECT_EQ(Command(label, CMD_HIDE), 1);
    EXPECT_TRUE(label->isHidden());

    // The panel's initial list gives its first item; a list without one nothing.
    const QString initial = QStringLiteral("<Contents><ITEM>第一</ITEM><ITEM>第二</ITEM></Contents>");
    // The document travels as the address of a QString in the LPARAM.
    platform::SendMessage(label, WM_INITDATA, 0, LPARAM(&initial));
    EXPECT_EQ(label->text(), QStringLiteral("第一"));
    // Both an empty list and an unclosed document leave the text from the earlier message.
    for (const char *document : {"<Contents/>", "<Contents>"}) {
        const QString text = QString::fromUtf8(document);
        platform::SendMessage(label, WM_INITDATA, 0, LPARAM(&text));
        EXPECT_EQ(label->text(), QStringLiteral("第一"));
    }

    // A reply of its own query with values for the panel hands them to the parent.
    CGetData reply;
    // Status 1 with wParam 1 is a reply to the label's own query; the label shows the row's value
    // for the first FIELD column, "9".
    reply.Status = 1;
    reply.ResultXml = QStringLiteral("<DATA><FIELD><COL>合计</COL></FIELD><ROW><合计>9</合计></ROW></DATA>");
    reply.Text2 = QStringLiteral("<Contents><ITEM KEY=\"数量\">2</ITEM></Contents>");
    parent.commands.clear();
    // Besides showing the value, the label passes Text2 to its parent as one set-value command. It
    // is not sent through SendToWnd, and Text2 is passed unchanged.
    platform::SendMessage(label, WM_SOCKETRET, 1, LPARAM(&reply));
    EXPECT_EQ(label->text(), QStringLiteral("9"));
    ASSERT_EQ(parent.commands.size(), 1);
    EXPECT_EQ(parent.commands[0].code, CMD_SET_VALUE);
    EXPECT_FALSE(parent.commands[0].sendToWnd);
    EXPECT_EQ(parent.commands[0].value, reply.Text2);
    // The same reply under wParam 2 changes nothing and sends nothing to the parent.
    platform::SendMessage(label, WM_SOCKETRET, 2, LPARAM(&reply)); // not its kind
    EXPECT_EQ(parent.commands.size(), 1);
}

TEST_F(StaticChTest, FontAndColourSetByItsOwner)
{
    auto *label = CreateFromDesign<CStaticCh>(*StaticDesign(QStringLiteral("标题"), QStringLiteral("标题")), &parent);
    CLogFont font;
    font.SetHeight(-20);
    font.SetWeight(700);
    // As at design time, the low byte is red: 0x0000FF shows as QColor(255, 0, 0), and weight 700
    // maps to QFont::Bold.
    label->SetFontAndColor(font, 0x0000FF);
    EXPECT_EQ(label->font().pixelSize(), 20);
    EXPECT_EQ(label->font().weight(), QFont::Bold);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
}

// The value query on the engine's own data.
class StaticChQueryTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        // The base fixture can fail or skip, for example when its engine is unavailable; the table
        // work below is then not attempted.
        if (HasFatalFailure() || IsSkipped())
            return;
        // This test keeps customers of its own in place of the engine fixture's.
        exec(QStringLiteral("drop table 客户"));
        exec(QStringLiteral("create table 客户(ID int, IDX int, 名称 varchar(20))"));
        exec(QStringLiteral("insert into 客户 values(1, 2, '甲公司')"));
        // The doubled quote stores the name O'Neil with one apostrophe, used by the
        // quoted-parameter test.
        exec(QStringLiteral("insert into 客户 values(2, 2, 'O''Neil')"));
        exec(QStringLiteral("insert into 客户 values(3, 1, '丙公司')"));
        parent.AnswerValues();
    }

    // The caption "无" stays on screen whenever the query has not run; `dataRefresh` goes to slot
    // 6.
    CStaticCh *Make(const QString &sql, int dataRefresh = 0)
    {
        auto record = StaticDesign(QStringLiteral("客户名称"), QStringLiteral("无"), sql);
        SlotI(*record, 6) = dataRefresh;
        return CreateFromDesign<CStaticCh>(*record, &parent);
    }

    RecordingParent parent;
    // Tests fill this map to supply the ?name parameters the query asks the parent for.
    QHash<QString, QString> &values = parent.values;
};

TEST_P(StaticChQueryTest, AQueryWithoutParametersRunsAtCreation)
{
    // Descending order puts ID 3 first, and only the first column of the first row is shown.
    auto *label = Make(QStringLiteral("select 名称, ID from 客户 order by ID desc"));
    EXPECT_EQ(label->text(), QStringLiteral("丙公司"));
    exec(QStringLiteral("update 客户 set 名称='新丙' where ID=3"));
    EXPECT_EQ(Command(label, CMD_RELOAD), 1);
    EXPECT_EQ(label->text(), QStringLiteral("新丙"));
    // A query refreshed only by design: code 9 asks nothing.
    auto *fixed = Make(QStringLiteral("select 名称 from 客户 where ID=1"), -1);
    EXPECT_EQ(fixed->text(), QStringLiteral("甲公司"));
    exec(QStringLiteral("update 客户 set 名称='新甲' where ID=1"));
    EXPECT_EQ(Command(fixed, CMD_RELOAD), 0);
    EXPECT_EQ(fixed->text(), QStringLiteral("甲公司"));
    // A "?" that no name follows is the query's own text.
    auto *asked = Make(QStringLiteral("select 名称 from 客户 where 名称<>'?' and ID=3"));
    EXPECT_EQ(asked->text(), QStringLiteral("新丙"));
}

TEST_P(StaticChQueryTest, ParametersAreWholeWordsAndAnEmptyOneAbandonsTheQuery)
{
    // No values exist yet, so the query is abandoned at creation and the parent receives no
    // command.
    auto *label = Make(QStringLiteral("select 名称 from 客户 where ID=?ID and IDX=?IDX"));
    EXPECT_EQ(label->text(), QStringLiteral("无")); // not run at creation
    EXPECT_TRUE(parent.commands.isEmpty());

    values[QStringLiteral("ID")] = QStringLiteral("1");
    values[QStringLiteral("IDX")] = QStringLiteral("2");
    EXPECT_EQ(Command(label, CMD_RELOAD), 1);
    EXPECT_EQ(label->text(), QStringLiteral("甲公司")); // "?ID" did not replace inside "?IDX"

    // Abandoned, the query did not run and code 9 answers 0; the last value stays.
    values[QStringLiteral("ID")] = QString();
    EXPECT_EQ(Command(label, CMD_RELOAD), 0);
    EXPECT_EQ(label->text(), QStringLiteral("甲公司"));
    values.remove(QStringLiteral("ID"));
    EXPECT_EQ(Command(label, CMD_RELOAD), 0);
    EXPECT_EQ(label->text(), QStringLiteral("甲公司"));

    // IDX is still 2 and the ID value is refused before the query runs.
    values[QStringLiteral("ID")] = QStringLiteral("2 or 1=1"); // not a number: not run
    EXPECT_EQ(Command(label, CMD_RELOAD), 0);
    EXPECT_EQ(label->text(), QStringLiteral("甲公司"));

    // Inside quotes a value stays a literal.
    auto *byName = Make(QStringLiteral("select ID from 客户 where 名称='?名称'"));
    // Matching row 2 with no message box shows the apostrophe in the value did not break the
    // quoted literal.
    values[QStringLiteral("名称")] = QStringLiteral("O'Neil");
    EXPECT_EQ(Command(byName, CMD_RELOAD), 1);
    EXPECT_EQ(byName->text(), QStringLiteral("2"));
    EXPECT_EQ(boxes.count(), 0);
}

// Instantiates the parameterised query tests, so each TEST_P above runs once per database engine
// the suite supplies.
VESK_DATABASE_TEST_SUITE(StaticChQueryTest);

} // namespace
} // namespace vesk::test
