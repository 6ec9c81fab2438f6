// The check list: its items from a fixed list, a query on both engines, the
// panel's initial list and the replace command; its value; check all and none.
#include "control_test_support.h"

#include "../runtime/panel_engine_fixture.h"

#include "controls/check_list_box_ch.h"

#include "platform/message_box_recorder.h"
#include "platform/window_message.h"

#include <QTest>

namespace vesk::test {
namespace {

std::unique_ptr<CDlgFile> CheckListDesign(const QString &dataCommand)
{
    auto record = ControlDesign(20, {10, 10, 160, 120}, QStringLiteral("爱好"));
    SlotS(*record, 1) = dataCommand;
    record->Font.SetHeight(-30); // not taken
    return record;
}

class CheckListBoxChTest : public ::testing::Test {
protected:
    CCheckListBoxCh *Make(const QString &dataCommand)
    {
        return CreateFromDesign<CCheckListBoxCh>(*CheckListDesign(dataCommand), &parent);
    }
    RecordingParent parent;
    platform::MessageBoxRecorder boxes;
};

TEST_F(CheckListBoxChTest, ItsValueIsTheCheckedItems)
{
    auto *list = Make(QStringLiteral("读书;;音乐;运动;音乐;"));
    EXPECT_EQ(list->ItemTexts(), (QStringList{"读书", "音乐", "运动", "音乐"})); // repeats kept
    EXPECT_NE(list->font().pixelSize(), 30);
    // What the value reads, and the items the user sees ticked.
    const auto ticked = [&] {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                texts << list->item(i)->text();
        return texts.join(u';');
    };
    const struct {
        int code;
        const char *value;
        LRESULT result;
        const char *reads;
        const char *ticked;
    } steps[] = {
        {CMD_SET_VALUE, "运动;读书", 1, "读书;运动", "读书;运动"},
        // Exactly the value set: the items of the last one are unticked; 游泳, which
        // no item stands for, is kept in the value.
        {CMD_SET_VALUE, "音乐;游泳", 1, "音乐;游泳", "音乐"},
        {CMD_SET_VALUE, "音乐;音乐", 1, "音乐;音乐", "音乐;音乐"}, // each part its own item
        {CMD_SET_VALUE, "", 1, "", ""},
        {CMD_CHECK_ALL, "", 0, "读书;音乐;运动;音乐", "读书;音乐;运动;音乐"},
        {CMD_CHECK_NONE, "", 0, "", ""},
        {CMD_SET_VALUE, "音", 1, "音", ""}, // whole texts only
        {CMD_APPEND_TEXT, "读书", 0, "音", ""},
        {99, "读书", 0, "音", ""},
        {CMD_CHECK_NONE, "", 0, "", ""},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(testing::Message() << s.code << " " << s.value);
        EXPECT_EQ(Command(list, s.code, QString::fromUtf8(s.value)), s.result);
        QString value;
        EXPECT_EQ(Command(list, CMD_GET_VALUE, QString(), &value), 1);
        EXPECT_EQ(value, QString::fromUtf8(s.reads));
        EXPECT_EQ(ticked(), QString::fromUtf8(s.ticked));
    }

    // The user ticks an item.
    parent.show();
    const QRect first = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(first.left() + 8, first.center().y()));
    EXPECT_EQ(list->Value(), QStringLiteral("读书"));
}

TEST_F(CheckListBoxChTest, ReplacedAndInitialLists)
{
    auto *list = Make(QStringLiteral("旧"));
    EXPECT_EQ(Command(list, CMD_REPLACE_ITEMS,
                      QStringLiteral("<Contents><ITEM>abc</ITEM><ITEM>ab</ITEM><ITEM>ab</ITEM><ITEM/></Contents>")),
              1);
    EXPECT_EQ(list->ItemTexts(), (QStringList{"abc", "ab", "ab", ""})); // no test
    Command(list, CMD_CHECK_ALL);
    EXPECT_EQ(list->Value(), QStringLiteral("abc;ab;ab")); // the empty item has no text to give
    EXPECT_EQ(Command(list, CMD_REPLACE_ITEMS, QStringLiteral("<Contents>")), 0);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(Command(list, CMD_REPLACE_ITEMS, QString()), 0);

    // The initial list: "ab" beside "abc" is an item of its own; repeats and empties are not.
    const QString initial =
        QStringLiteral("<Contents><ITEM>abc</ITEM><ITEM>ab</ITEM><ITEM/><ITEM>abc</ITEM><ITEM>ABC</ITEM></Contents>");
    EXPECT_EQ(platform::SendMessage(list, WM_INITDATA, 0, LPARAM(&initial)), 0);
    EXPECT_EQ(list->ItemTexts(), (QStringList{"abc", "ab", "ABC"}));
}

// Items from a query on the engine's own data.
class CheckListBoxChQueryTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(QStringLiteral("create table 爱好表(序号 int, 名称 varchar(20), 类 int)"));
        int n = 0;
        for (const char *name : {"abc", "ab", "", "abc", "读书"}) {
            ++n;
            exec(QStringLiteral("insert into 爱好表 values(%1, '%2', %3)").arg(n).arg(QString::fromUtf8(name)).arg(n % 2));
        }
        parent.AnswerValues();
    }

    RecordingParent parent;
    QHash<QString, QString> &values = parent.values;
};

TEST_P(CheckListBoxChQueryTest, ItemsComeFromTheQueryAtCreationAndOnReload)
{
    values[QStringLiteral("类别")] = QStringLiteral("1");
    auto *list = CreateFromDesign<CCheckListBoxCh>(
        *CheckListDesign(QStringLiteral("SELECT 名称,序号 from 爱好表 where 类=?类别 order by 序号")), &parent);
    EXPECT_EQ(list->ItemTexts(), (QStringList{"abc", "读书"})); // rows 1, 3 (empty), 5
    // The value stays through a reload: its items are ticked again when the new
    // items bear them, kept when they do not.
    EXPECT_EQ(Command(list, CMD_SET_VALUE, QStringLiteral("读书;abc")), 1);
    values[QStringLiteral("类别")] = QStringLiteral("0");
    EXPECT_EQ(Command(list, CMD_RELOAD), 1);
    EXPECT_EQ(list->ItemTexts(), (QStringList{"ab", "abc"}));
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(list->Value(), QStringLiteral("abc;读书"));
    EXPECT_EQ(Command(list, CMD_SET_VALUE, QString()), 1);

    // All rows: the first column, exact texts once each.
    auto *all = CreateFromDesign<CCheckListBoxCh>(
        *CheckListDesign(QStringLiteral("exec:select 名称 from 爱好表 order by 序号")), &parent);
    EXPECT_EQ(all->count(), 0); // not a statement the engine runs: no rows
    all->DataCommand = QStringLiteral("select 名称 from 爱好表 order by 序号");
    EXPECT_EQ(Command(all, CMD_REFRESH_OPTIONS), 1);
    EXPECT_EQ(all->ItemTexts(), (QStringList{"abc", "ab", "读书"}));

    // A parameter the panel does not have leaves the list empty.
    values.clear();
    EXPECT_EQ(Command(list, CMD_RELOAD), 1);
    EXPECT_EQ(list->count(), 0);
}

VESK_DATABASE_TEST_SUITE(CheckListBoxChQueryTest);

} // namespace
} // namespace vesk::test
