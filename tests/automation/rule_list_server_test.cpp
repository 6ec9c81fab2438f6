// A panel's short-message rules edited on a network client: the change of a rule
// travels to the real application server while the user goes on. A rule whose
// change is on its way is not changed or deleted again before its reply: the list
// still shows the values from before, which a second change would send back over
// the first. The first request is held in its worker (ReplyHold). Both engines.
#include "../server/server_fixture.h"

#include "support/event_wait.h"
#include "support/reply_hold.h"

#include "automation/msg_trigger.h"
#include "core/request_workers.h"

#include <QPushButton>

namespace vesk::test {
namespace {

constexpr int kNode = 482;

// The rule dialog with an editor that does what the test says instead of asking.
class ScriptedTrigger : public CMsgTrigger {
public:
    using RuleListDialog::SetRuleEditor;
};

class RuleListServerTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("insert into Msg(ID,CtrlName,STime,PhoneField,Content) values(%1,'客户面板',5,'电话','m5')").arg(kNode));
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(logIn());
    }

    QString stored()
    {
        return scalar(QStringLiteral("select STime || '/' || Content from Msg where ID=%1").arg(kNode));
    }
    static bool allAnswered()
    {
        return waitUntil([] { return RequestWorkerCount() == 0; });
    }
};

TEST_P(RuleListServerTest, ARuleIsNotWrittenAgainWhileItsChangeIsOnItsWay)
{
    ScriptedTrigger dialog;
    dialog.NodeId = kNode;
    dialog.ControlName = QStringLiteral("客户面板");
    dialog.TableName = QStringLiteral("客户");
    dialog.OnInitDialog();
    ASSERT_EQ(dialog.List()->RowCount(), 1);
    ASSERT_TRUE(allAnswered());
    // Each edit changes one value: the content first, then the moment.
    int edits = 0;
    dialog.SetRuleEditor([&edits](QStringList &values, QWidget *) {
        if (edits++ == 0)
            values[2] = QStringLiteral("改一");
        else
            values[0] = QStringLiteral("6");
        return true;
    });
    dialog.List()->SetSelectionMark(0);
    boxes.clear();
    {
        ReplyHold hold;
        hold.Arm(ReplyHold::kRequestSent);
        dialog.ListBox()->EditButton()->click();
        ASSERT_TRUE(hold.WaitHeld(30000));
        // Still the row from before: a change now would send "m5" back, a delete
        // would leave the change nothing to land on.
        dialog.ListBox()->EditButton()->click();
        dialog.ListBox()->DeleteButton()->click();
        EXPECT_EQ(stored(), QStringLiteral("5/m5"));
        hold.Release();
        ASSERT_TRUE(allAnswered());
        ASSERT_TRUE(waitUntil([&] { return dialog.List()->Cell(0, 3) == QStringLiteral("改一"); }));
    }
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("保存失败\r\n本规则的上一次修改尚未完成,请稍候"),
                                          QStringLiteral("删除失败\r\n本规则的上一次修改尚未完成,请稍候")}));
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(stored(), QStringLiteral("5/改一"));

    // Its reply in, the rule is changed again from what it holds now.
    boxes.clear();
    dialog.ListBox()->EditButton()->click();
    ASSERT_TRUE(allAnswered());
    ASSERT_TRUE(waitUntil([&] { return dialog.List()->Cell(0, 1) == QStringLiteral("6"); }));
    EXPECT_EQ(stored(), QStringLiteral("6/改一"));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

VESK_SERVER_TEST_SUITE(RuleListServerTest);

} // namespace
} // namespace vesk::test
