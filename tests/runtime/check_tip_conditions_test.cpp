// Verification tips with script checks: which checks of a list run at a moment,
// what fires and what the user is asked or told, and the checks that stop an
// action without running. The SQL checks run in the command button's panel tests.
#include "configured_lists.h"

#include "runtime/check_tip_conditions.h"

#include "platform/message_box_recorder.h"

#include <gtest/gtest.h>

namespace {

using vesk::test::List;
using vesk::test::Tip;

const QString kRecord = QStringLiteral(
    "<Contents><Amount>1500</Amount><Small>800</Small><Note>a\r\nb</Note><Ask>why?</Ask></Contents>");

TEST(CheckTipConditionsTest, AQuestionLetsTheUserChooseAndAWarningStops)
{
    const struct {
        const char *name;
        QString list;
        int answer;
        bool goesOn;
        QStringList boxes;
    } cases[] = {
        {"asked, yes", List({Tip(1, 1, 0, "?Amount>1000")}), platform::IDYES, true, {"提示内容"}},
        {"asked, no", List({Tip(1, 1, 0, "?Amount>1000")}), platform::IDNO, false, {"提示内容"}},
        {"does not fire", List({Tip(1, 1, 0, "?Small>1000")}), platform::IDNO, true, {}},
        {"fires on false", List({Tip(1, 0, 1, "?Small>1000")}), platform::IDOK, false, {"提示内容"}},
        {"no rows with a script: 3 always fires", List({Tip(1, 3, 1, "1")}), platform::IDOK, false, {"提示内容"}},
        {"no rows with a script: 2 never fires", List({Tip(1, 2, 1, "1")}), platform::IDOK, true, {}},
        {"another tip type goes on", List({Tip(1, 1, 5, "1")}), platform::IDOK, true, {}},
        {"another moment's check does not run", List({Tip(3, 1, 1, "1"), Tip(5, 1, 1, "1")}), platform::IDOK, true, {}},
        {"the first stop ends the list",
         List({Tip(1, 1, 1, "1", 0, QStringLiteral("第一")), Tip(1, 1, 1, "1", 0, QStringLiteral("第二"))}), platform::IDOK,
         false, {"第一"}},
        {"an engine that is neither stops silently", List({Tip(1, 1, 1, "1", 2)}), platform::IDOK, false, {}},
        {"a placeholder with no value", List({Tip(1, 1, 0, "?Missing>0")}), platform::IDOK, false,
         {"参数替换不全,请检查参数设置"}},
        {"a text that is no number outside quotes", List({Tip(1, 1, 0, "?Note>0")}), platform::IDOK, false,
         {"参数替换不全,请检查参数设置"}},
        {"line breaks are taken out of a value", List({Tip(1, 0, 1, "'?Note'=='ab'")}), platform::IDOK, true, {}},
        // The record's own "?" is no placeholder left unfilled.
        {"a question mark in a value", List({Tip(1, 1, 1, "'?Ask'.length==4")}), platform::IDOK, false, {"提示内容"}},
        {"a name glued to Chinese text", List({Tip(1, 1, 1, "'?Small元'=='800元'")}), platform::IDOK, false,
         {"提示内容"}},
        // A "?" that no name follows is the script's own: a conditional operator.
        {"a conditional operator that does not fire", List({Tip(1, 1, 1, "?Small > 1000 ? 1 : 0")}), platform::IDOK,
         true, {}},
        {"a conditional operator that fires", List({Tip(1, 1, 1, "?Amount > 1000 ? 1 : 0")}), platform::IDOK, false,
         {"提示内容"}},
        {"an empty or broken list goes on", QStringLiteral("<Contents><ITEM"), platform::IDOK, true, {}},
        // A script that fails would read as "" and fire a not-"0" check; it stops instead.
        {"a script error stops silently", List({Tip(1, 1, 5, "?Amount >"), Tip(1, 1, 1, "1")}), platform::IDOK,
         false, {}},
        {"a script that throws stops silently", List({Tip(1, 0, 1, "noSuchName(?Amount)")}), platform::IDOK, false,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::MessageBoxRecorder boxes;
        boxes.answerWith(c.answer);
        EXPECT_EQ(CheckTipConditions(TIP_BEFORE_SAVE, c.list, kRecord, nullptr), c.goesOn);
        EXPECT_EQ(boxes.texts(), c.boxes);
    }
}

TEST(CheckTipConditionsTest, MomentsWithoutChecksAndABrokenRecord)
{
    platform::MessageBoxRecorder boxes;
    const QString list = List({Tip(5, 1, 1, "1")});
    EXPECT_TRUE(CheckTipConditions(5, list, kRecord, nullptr)); // 5 is no moment that checks
    EXPECT_TRUE(CheckTipConditions(TIP_AFTER_BUTTON_CLICK, QString(), kRecord, nullptr));
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_FALSE(CheckTipConditions(TIP_BEFORE_SAVE, list, QStringLiteral("<Contents><a>"), nullptr));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("验证时加载Xml数据失败")});
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
}

} // namespace
