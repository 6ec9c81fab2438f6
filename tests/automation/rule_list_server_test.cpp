// A panel's short-message rules edited on a network client: the change of a rule
// travels to the real application server, and the list takes no input until its
// reply is in, so that a rule is not changed or deleted again from the values of
// before, and the list is not closed before a refusal is said. What the user does
// meanwhile comes from the hold that keeps the request in its worker (ReplyHold).
// Both engines.
#include "../server/server_fixture.h"

#include "support/event_wait.h"
#include "support/reply_hold.h"

#include "automation/msg_trigger.h"
#include "core/login_state.h"
#include "core/request_workers.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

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

// While a rule's change travels the list takes no input: a second change or a
// delete pressed meanwhile would have sent the row as it was before ("m5") back
// over the first change, or left it nothing to land on.
TEST_P(RuleListServerTest, ARuleIsNotWrittenAgainWhileItsChangeIsOnItsWay)
{
    ScriptedTrigger dialog;
    dialog.NodeId = kNode;
    dialog.ControlName = QStringLiteral("客户面板");
    dialog.TableName = QStringLiteral("客户");
    dialog.show();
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
        bool pressed = false;
        hold.Arm(ReplyHold::kRequestSent, [&] {
            pressed = true;
            QTest::mouseClick(dialog.ListBox()->EditButton(), Qt::LeftButton);
            QTest::mouseClick(dialog.ListBox()->DeleteButton(), Qt::LeftButton);
            EXPECT_EQ(stored(), QStringLiteral("5/m5"));
            hold.Release();
        });
        dialog.ListBox()->EditButton()->click();
        ASSERT_TRUE(waitUntil([&] { return pressed; }));
        ASSERT_TRUE(allAnswered());
        ASSERT_TRUE(waitUntil([&] { return dialog.List()->Cell(0, 3) == QStringLiteral("改一"); }));
    }
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(stored(), QStringLiteral("5/改一"));

    // Its reply in, the rule is changed again from what it holds now.
    dialog.ListBox()->EditButton()->click();
    ASSERT_TRUE(allAnswered());
    ASSERT_TRUE(waitUntil([&] { return dialog.List()->Cell(0, 1) == QStringLiteral("6"); }));
    EXPECT_EQ(stored(), QStringLiteral("6/改一"));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

// A user without the design right changes a rule, which the server refuses, and
// closes the list (Esc) before the reply: the list is not closed while the change
// travels, and the refusal is said. Before, the list closed and was gone, and the
// refusal went unsaid.
TEST_P(RuleListServerTest, ARefusedRuleChangeIsSaidThoughTheListWasClosedMeanwhile)
{
    ASSERT_NO_FATAL_FAILURE(addClerk());
    ASSERT_NO_FATAL_FAILURE(logInAsClerk());
    // A list closed is gone, as the program's own lists are once closed.
    auto *dialog = new ScriptedTrigger;
    const QPointer<ScriptedTrigger> alive(dialog);
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->NodeId = kNode;
    dialog->ControlName = QStringLiteral("客户面板");
    dialog->TableName = QStringLiteral("客户");
    dialog->show();
    ASSERT_EQ(dialog->List()->RowCount(), 1);
    ASSERT_TRUE(allAnswered());
    dialog->SetRuleEditor([](QStringList &values, QWidget *) {
        values[2] = QStringLiteral("改一");
        return true;
    });
    dialog->List()->SetSelectionMark(0);
    boxes.clear();
    {
        ReplyHold hold;
        bool closed = false;
        hold.Arm(ReplyHold::kRequestSent, [&] {
            closed = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
            hold.Release();
        });
        dialog->ListBox()->EditButton()->click();
        ASSERT_TRUE(waitUntil([&] { return closed; }));
        ASSERT_TRUE(allAnswered());
        ASSERT_TRUE(waitUntil([&] { return boxes.count() > 0 || !alive; }));
        runEventsFor(50);
    }
    ASSERT_EQ(boxes.count(), 1) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_TRUE(boxes.texts().at(0).startsWith(QStringLiteral("保存失败"))) << qPrintable(boxes.texts().at(0));
    EXPECT_EQ(stored(), QStringLiteral("5/m5"));
    delete alive.data();
    SetLoginState(LoginState());
}

VESK_SERVER_TEST_SUITE(RuleListServerTest);

} // namespace
} // namespace vesk::test
