/*
 * Checks the reminder balloon through the runner fixture on the test's clock: a due tip slides it
 * in, keeps it, and slides it out to a caption strip. Other tests check which panel a click on a
 * line opens, and how workflow lists and the "no more tips" box change its lines and movement. The
 * tests mostly step the balloon's timers by hand through OnTimer rather than waiting for them.
 * Timer state and the balloon's y position show where it is in the in, stay, out sequence.
 */
#include "runner_fixture.h"

#include "core/get_data.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"

#include <QCheckBox>
#include <QTest>

using namespace vesk::test;

namespace {

// Counts every panel dialog that opens while it lives, closing each at once.
class PanelDialogCounter : public ModalSteps<PlaceholderPanelDialog> {
public:
    PanelDialogCounter()
    {
        // Records each dialog's request and clicks its close button, so the modal loop returns. A
        // second dialog would be counted too, which is how "one click, one node" is checked.
        otherwise = [this](PlaceholderPanelDialog &dialog) {
            requests << dialog.Request();
            platform::controlById<QPushButton>(&dialog, PlaceholderPanelDialog::IDC_CLOSE)->click();
        };
    }
    QList<PanelDialogRequest> requests;
};

class ReminderBalloonTest : public RunnerTest {
protected:
    CBallonWnd &balloon() { return *frame->Balloon(); }
    // The frame's outer rectangle moved so the client area's top-left is the origin; its bottom is
    // compared with the balloon's geometry.
    int frameBottom() { return frame->frameGeometry().translated(-frame->geometry().topLeft()).bottom(); }

    // Runs the balloon's timer until it stops; the number of steps.
    int StepUntilStopped(int id)
    {
        int steps = 0;
        // The 1000-step cap ends the loop even if the timer never stops; the returned count then
        // shows it.
        while (balloon().IsTimerActive(id) && steps < 1000) {
            balloon().OnTimer(id);
            ++steps;
        }
        return steps;
    }

    void ClickLine(int row)
    {
        QTableWidget *list = balloon().TipList();
        // Column 1 holds the line's text, as the check on item(0, 1) below shows; the click lands
        // in that cell's centre.
        const QRect cell = list->visualRect(list->model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

// A due tip, run by the runner on the test's clock, slides the balloon in, keeps it
// and slides it out until only a strip of its caption shows.
TEST_P(ReminderBalloonTest, ADueTipSlidesTheBalloonInStaysAndSlidesItOut)
{
    Exec(QStringLiteral("insert into Debt values(1, 150)"));
    const QDateTime start = clock.now().addSecs(60);
    // The tip starts a minute after the test clock, so after loading nothing is due and the
    // balloon stays hidden.
    AddAuto(5, 0, QStringLiteral("select * from Debt"), 10, Text(start));
    Load({5});
    EXPECT_FALSE(balloon().isVisible());

    // Moving the clock by exactly that minute makes the tip due when its timer fires.
    clock.advanceMs(60000);
    tip().OnTimer(5);
    ASSERT_EQ(BalloonLines(), QStringList{QStringLiteral("提醒5")});
    ASSERT_TRUE(balloon().isVisible());
    EXPECT_EQ(balloon().pos(), QPoint(0, frame->frameGeometry().height())) << "it starts below the visible area";
    EXPECT_TRUE(balloon().IsTimerActive(CBallonWnd::SlideInTimer));

    // The real timer moves it 5 pixels every 50 ms.
    const int startTop = balloon().y();
    // Two real steps (10 pixels at 5 per step) show the real timer drives the slide, not only the
    // manual calls.
    ASSERT_TRUE(waitUntil([&] { return balloon().y() <= startTop - 10; }));

    for (int i = 0; i < 20; ++i)
        balloon().OnTimer(CBallonWnd::SlideInTimer);
    grabToPng(frame.get(), QStringLiteral("balloon_sliding_in"));
    StepUntilStopped(CBallonWnd::SlideInTimer);
    // Sliding in stops with the bottom at or above the frame's bottom, less than one SlideStep
    // short of it.
    EXPECT_LE(balloon().geometry().bottom(), frameBottom());
    EXPECT_GT(balloon().geometry().bottom(), frameBottom() - CBallonWnd::SlideStep);
    EXPECT_TRUE(balloon().IsTimerActive(CBallonWnd::StayTimer));
    EXPECT_EQ(balloon().TipList()->item(0, 1)->text(), QStringLiteral("提醒5"));
    grabToPng(frame.get(), QStringLiteral("balloon_in"));

    // One tick of the stay timer ends the stay and starts the slide-out.
    balloon().OnTimer(CBallonWnd::StayTimer);
    EXPECT_FALSE(balloon().IsTimerActive(CBallonWnd::StayTimer));
    EXPECT_TRUE(balloon().IsTimerActive(CBallonWnd::SlideOutTimer));
    StepUntilStopped(CBallonWnd::SlideOutTimer);
    // Parked: the top is within CaptionStrip of the frame's bottom but still above it, so the
    // caption stays in sight.
    EXPECT_GE(balloon().y() + CBallonWnd::CaptionStrip, frameBottom());
    EXPECT_LT(balloon().y(), frameBottom()) << "a strip stays in sight";
    EXPECT_TRUE(balloon().isVisible());
    grabToPng(frame.get(), QStringLiteral("balloon_parked"));

    // The next run of the same tip adds no line but brings the balloon in again.
    clock.advanceMs(600000);
    tip().OnTimer(5);
    EXPECT_EQ(BalloonLines(), QStringList{QStringLiteral("提醒5")});
    EXPECT_TRUE(balloon().IsTimerActive(CBallonWnd::SlideInTimer));
    // The second slide-in starts again from the frame's height, not from the parked position.
    EXPECT_EQ(balloon().y(), frame->frameGeometry().height());
}

TEST_P(ReminderBalloonTest, AClickOpensTheLinesNodeOnceWorkflowLinesByTheirOwnNumber)
{
    frame->NodeList = {Node(12, 0, 2, QStringLiteral("客户资料"), 1), Node(7, 0, 2, QStringLiteral("审批单"), 1)};
    Exec(QStringLiteral("insert into Debt values(1, 150)"));
    const QDateTime start = clock.now().addSecs(60);
    // The last argument sends the line to node 12, and the checks below expect key ID to take its
    // value 5 from the <no> field.
    AddAuto(7, 0, QStringLiteral("select * from Debt"), 10, Text(start), QStringLiteral("<Contents><no>5</no></Contents>"),
            QStringLiteral("12@ID=no"));
    Load({7});

    // A workflow step on node 7: the same number as the transaction, another reminder.
    balloon().ShowDueTips(0, QStringLiteral("<Contents><ITEM ID=\"7\">待审批</ITEM></Contents>"));
    clock.advanceMs(60000);
    tip().OnTimer(7);
    clock.advanceMs(600000);
    tip().OnTimer(7);
    // The tip ran twice but keeps one line, after the workflow step's line.
    ASSERT_EQ(BalloonLines(), (QStringList{QStringLiteral("待审批"), QStringLiteral("提醒7")}))
        << "the transaction's line once, beside the step";
    {
        PanelDialogCounter opened;
        // Row 1 is the transaction's line, "提醒7".
        ClickLine(1);
        ASSERT_TRUE(waitUntil([&] { return !opened.requests.isEmpty(); }));
        // The extra 50 ms gives a second dialog time to open, should one click open two.
        runEventsFor(50);
        ASSERT_EQ(opened.requests.size(), 1) << "one click, one node";
        EXPECT_EQ(opened.requests[0].NodeID, 12);
        QList<QPair<QString, QString>> items;
        ASSERT_TRUE(ReadKeyedItems(opened.requests[0].Parameter, QStringLiteral("KEY"), &items));
        EXPECT_EQ(items, (QList<QPair<QString, QString>>{{"ID", "5"}}));
    }
    EXPECT_TRUE(balloon().isVisible());

    {
        PanelDialogCounter opened;
        ClickLine(0);
        ASSERT_TRUE(waitUntil([&] { return !opened.requests.isEmpty(); }));
        runEventsFor(50);
        ASSERT_EQ(opened.requests.size(), 1);
        // Row 0 is the workflow line; its node comes from the item's ID, with no parameter.
        EXPECT_EQ(opened.requests[0].NodeID, 7) << "a workflow line opens the node of its number";
        EXPECT_TRUE(opened.requests[0].Parameter.isEmpty());
    }
}

// Every reply carries the pending workflow list again while steps wait: each one
// refills the list and brings the parked balloon in again, the same list too.
TEST_P(ReminderBalloonTest, EveryReplyWithTheWorkflowListSlidesTheBalloonInAgain)
{
    // Two model nodes with workflow flags and two UserFuction rows for them; the reply's workflow
    // list is expected to show the two flag texts.
    Exec(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType,FlowFlag) values(3,0,'a',2,0,'待审核')"));
    Exec(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType,FlowFlag) values(4,0,'b',2,0,'待批准')"));
    Exec(QStringLiteral("insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly) values(3,'0012',1,0)"));
    Exec(QStringLiteral("insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly) values(4,'0012',1,0)"));
    // The query itself is ordinary; the test looks only at what its reply does to the balloon.
    const auto query = [] {
        CSendData request;
        request.Command = RequestCommand::Query;
        request.SqlText = QStringLiteral("select * from Debt");
        CGetData reply;
        EXPECT_TRUE(SubmitRequest(reply, request));
        EXPECT_EQ(reply.Status, 1) << qPrintable(reply.Message);
    };
    query();
    EXPECT_EQ(BalloonLines(), (QStringList{QStringLiteral("待审核"), QStringLiteral("待批准")}));
    EXPECT_TRUE(balloon().IsTimerActive(CBallonWnd::SlideInTimer));
    StepUntilStopped(CBallonWnd::SlideInTimer);
    balloon().OnTimer(CBallonWnd::StayTimer);
    StepUntilStopped(CBallonWnd::SlideOutTimer);
    ASSERT_GE(balloon().y() + CBallonWnd::CaptionStrip, frameBottom()) << "parked";

    // The same query again gives the same list, and the parked balloon still slides in from the
    // frame's height.
    query();
    EXPECT_EQ(BalloonLines(), (QStringList{QStringLiteral("待审核"), QStringLiteral("待批准")}));
    EXPECT_TRUE(balloon().IsTimerActive(CBallonWnd::SlideInTimer)) << "the same list again";
    EXPECT_FALSE(balloon().IsTimerActive(CBallonWnd::SlideOutTimer));
    EXPECT_EQ(balloon().y(), frame->frameGeometry().height());

    // A transaction's line goes with the next list, which replaces every line.
    StepUntilStopped(CBallonWnd::SlideInTimer);
    // The transaction's line is added to the two workflow lines.
    balloon().ShowDueTips(8, QStringLiteral("提醒8"));
    EXPECT_EQ(BalloonLines().size(), 3);
    StepUntilStopped(CBallonWnd::SlideInTimer);
    // A new workflow list replaces every line, the transaction's too.
    balloon().ShowDueTips(0, QStringLiteral("<Contents><ITEM ID=\"3\">a</ITEM></Contents>"));
    EXPECT_EQ(BalloonLines(), QStringList{"a"});
    EXPECT_TRUE(balloon().IsTimerActive(CBallonWnd::SlideInTimer));

    // A text that does not parse leaves the list empty and the balloon where it is.
    StepUntilStopped(CBallonWnd::SlideInTimer);
    // A cut-off text that does not parse as XML.
    balloon().ShowDueTips(0, QStringLiteral("<Contents><ITEM"));
    EXPECT_TRUE(BalloonLines().isEmpty());
    EXPECT_FALSE(balloon().IsTimerActive(CBallonWnd::SlideInTimer));
}

TEST_P(ReminderBalloonTest, NoFurtherRemindersListsWithoutMovingUntilADoubleClick)
{
    // With the box checked, lines are still listed, but the balloon is neither shown nor moved.
    balloon().NoMoreTips()->setChecked(true);
    balloon().ShowDueTips(9, QStringLiteral("到期"));
    EXPECT_EQ(BalloonLines(), QStringList{QStringLiteral("到期")});
    EXPECT_FALSE(balloon().isVisible());
    EXPECT_FALSE(balloon().IsTimerActive(CBallonWnd::SlideInTimer));

    balloon().show();
    // A double click near the balloon's lower-right corner brings it in from the frame's height.
    QTest::mouseDClick(&balloon(), Qt::LeftButton, {}, QPoint(balloon().width() - 5, balloon().height() - 5));
    EXPECT_TRUE(balloon().IsTimerActive(CBallonWnd::SlideInTimer));
    EXPECT_EQ(balloon().y(), frame->frameGeometry().height());

    // Closing slides it out.
    StepUntilStopped(CBallonWnd::SlideInTimer);
    // Closing slides the balloon out instead of hiding it, so it stays visible.
    balloon().reject();
    EXPECT_TRUE(balloon().IsTimerActive(CBallonWnd::SlideOutTimer));
    EXPECT_TRUE(balloon().isVisible());
    // Either path separator is accepted for the sound file.
    EXPECT_TRUE(CBallonWnd::SoundFile().endsWith(QStringLiteral("Res/tada.wav")) ||
                CBallonWnd::SoundFile().endsWith(QStringLiteral("Res\\tada.wav")));
}

} // namespace

VESK_RUNNER_SUITE(ReminderBalloonTest);
