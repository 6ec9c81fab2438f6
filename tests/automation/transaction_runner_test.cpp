/*
 * Tests the runner that registers stored automatic transactions, fills their parameters, arms one
 * timer each and runs them when due. The fixture seeds rows in the Auto table with AddAuto, loads
 * them into the runner with Load, and drives a settable clock; most tests fire timers by hand with
 * OnTimer, and one lets real timers run. Each test checks what a run leaves behind: the row colour
 * and status text in the list, balloon reminders, the next start in memory and in the table, the
 * timer interval and the running count. Every test takes a database engine as its parameter, and
 * one builds an engine-specific trigger.
 */
#include "runner_fixture.h"

#include "core/result_rows.h"
#include "core/request_environment.h"

using namespace vesk::test;

namespace {

// Colour of a row that is running or has nothing to report; Red marks a run that returned rows.
const QColor Green(0, 200, 0);
const QColor Red(255, 0, 0);

// Adds nothing to the fixture; the suite is instantiated per engine by VESK_RUNNER_SUITE at the
// end of the file.
class TransactionRunnerTest : public RunnerTest {};

// The whole road with real timers: the clock runs on from two seconds before the start.
TEST_P(TransactionRunnerTest, ATipDueInTwoSecondsRunsTurnsItsRowRedRemindsTheFrameAndAdvancesItsStart)
{
    // The only Debt row has Amount 150, so entry 7's filter Amount>100 matches it; entry 8 selects
    // everything but starts five minutes later, so it is still waiting when 7 runs.
    Exec(QStringLiteral("insert into Debt values(1, 150)"));
    const QDateTime start(QDate(2030, 5, 1), QTime(9, 0));
    // The ?min in the statement is filled from the <min> element of the Contents XML, giving
    // "Amount>100" as checked below.
    AddAuto(7, 0, QStringLiteral("select * from Debt where Amount>?min"), 10, Text(start),
            QStringLiteral("<Contents><min>100</min></Contents>"));
    AddAuto(8, 0, QStringLiteral("select * from Debt"), 10, Text(start.addSecs(300)));
    // Set only now, so that the inserts of a loaded machine do not eat into the two seconds.
    clock.set(start.addSecs(-2), true);
    Load({7, 8});

    ASSERT_EQ(tip().GetEntryCount(), 2);
    EXPECT_EQ(tip().GetEntry(0).SQLText, QStringLiteral("select * from Debt where Amount>100"));
    // With the clock two seconds before the start, the first timer is armed for the distance to
    // the start: 2000 ms.
    EXPECT_EQ(tip().timerInterval(7), 2000);
    // Showing the list marks every row running and green and starts the frame's animation; nothing
    // has reminded yet.
    ASSERT_TRUE(Trigger(ID_TRANSACTION_LIST));
    ASSERT_TRUE(tip().isVisible());
    EXPECT_EQ(RowStatus(7), CTransactionTip::RunningText);
    EXPECT_EQ(RowColour(7), Green);
    EXPECT_TRUE(frame->Animate()->IsPlaying());
    EXPECT_TRUE(BalloonLines().isEmpty());

    // The clock was set to run on, so this waits on the real timer until the balloon shows a
    // reminder.
    ASSERT_TRUE(waitUntil([&] { return !BalloonLines().isEmpty(); })) << "the transaction did not run";
    EXPECT_EQ(BalloonLines(), QStringList{QStringLiteral("提醒7")});
    // A run that returns rows turns its row red and Due and selects it; entry 8's row is left
    // green.
    EXPECT_EQ(tip().RowState(RowOf(7)), CTransactionTip::Due);
    EXPECT_EQ(RowColour(7), Red);
    EXPECT_EQ(list().currentRow(), RowOf(7));
    EXPECT_EQ(RowColour(8), Green);
    // The start moves on by one ten-minute cycle, 09:00 to 09:10, both in the table and in the
    // entry, and the timer is rearmed for the full 600000 ms cycle.
    EXPECT_EQ(StoredStart(7), QStringLiteral("2030-05-01 09:10:00"));
    EXPECT_EQ(tip().GetEntry(0).StartTime, start.addSecs(600));
    EXPECT_EQ(tip().timerInterval(7), 600000) << "armed with the cycle from here on";
    grabToPng(&tip(), QStringLiteral("transaction_list_due"));

    // Showing the list again paints every row green.
    ASSERT_TRUE(Trigger(ID_TRANSACTION_LIST));
    // Showing the list again resets the due row to green and Running.
    EXPECT_EQ(RowColour(7), Green);
    EXPECT_EQ(tip().RowState(RowOf(7)), CTransactionTip::Running);
}

TEST_P(TransactionRunnerTest, ARunWithoutRowsTurnsItsRowGreenAndRemindsNobody)
{
    // Only one row, Amount 150, so entry 1 (Amount>1000) returns nothing and entry 2 returns a
    // row.
    Exec(QStringLiteral("insert into Debt values(1, 150)"));
    const QDateTime start = clock.now().addSecs(60);
    AddAuto(1, 0, QStringLiteral("select * from Debt where Amount>1000"), 5, Text(start));
    AddAuto(2, 0, QStringLiteral("select * from Debt"), 5, Text(start));
    Load({1, 2});
    ASSERT_TRUE(Trigger(ID_TRANSACTION_LIST));
    // Moves the fake clock to both starts; the timers are then fired by hand.
    clock.advanceMs(60000);
    tip().OnTimer(2);
    tip().OnTimer(1);
    // An empty result keeps the row green and Running and adds no reminder, yet its start still
    // advances by the five-minute cycle, 300 s.
    EXPECT_EQ(RowColour(1), Green);
    EXPECT_EQ(tip().RowState(RowOf(1)), CTransactionTip::Running);
    EXPECT_EQ(RowColour(2), Red);
    EXPECT_EQ(BalloonLines(), QStringList{QStringLiteral("提醒2")});
    EXPECT_EQ(StoredStart(1), Text(start.addSecs(300)));
}

// A failed run is said, and its start still moves on a cycle, is stored and armed:
// it is not run again before then.
TEST_P(TransactionRunnerTest, AFailingTransactionSaysSoAndStillAdvancesStoresAndArmsItsStart)
{
    // With the debug flag on, failures are also written to the frame's debug window, which the
    // test reads below.
    SetDebugFlag(1);
    // One second in the past, so both entries are due and run while loading.
    const QDateTime start = clock.now().addSecs(-1);
    AddAuto(3, 0, QStringLiteral("select * from Missing"), 10, Text(start));
    // Type 1 is a background transaction; it gets a row only because its failure has something to
    // say.
    AddAuto(4, 1, QStringLiteral("delete from Missing"), 10, Text(start));
    Load({3, 4});

    // Both were due at login and failed; the background one has a row to say so.
    ASSERT_EQ(tip().GetEntryCount(), 2);
    for (int id : {3, 4}) {
        SCOPED_TRACE(id);
        // The status is "运行失败:" followed by the database's message; "issing" matches whichever
        // case the engine gives the table name's first letter.
        EXPECT_TRUE(RowStatus(id).startsWith(QStringLiteral("运行失败:"))) << qPrintable(RowStatus(id));
        EXPECT_TRUE(RowStatus(id).contains(QStringLiteral("issing"))) << "the database's words";
        EXPECT_EQ(StoredStart(id), Text(start.addSecs(600)));
        EXPECT_EQ(tip().GetEntry(id == 3 ? 0 : 1).StartTime, start.addSecs(600));
        // The start was one second ago, so the next start, one cycle on, is 599 s away: 599000 ms.
        EXPECT_EQ(tip().timerInterval(id), 599000) << "tried again at the next start of its cycle";
    }
    // A timer that fires before then runs nothing.
    clock.advanceMs(1000);
    tip().OnTimer(3);
    EXPECT_EQ(frame->DebugWindow()->DebugText().count(QStringLiteral("运行失败")), 2);
    EXPECT_EQ(StoredStart(3), Text(start.addSecs(600)));
    const QString debug = frame->DebugWindow()->DebugText();
    // A debug line reads 自动事务, the AutoID, the transaction name in brackets, then the failure.
    EXPECT_TRUE(debug.contains(QStringLiteral("自动事务3(事务3):运行失败"))) << qPrintable(debug);
    EXPECT_EQ(debug.count(QStringLiteral("运行失败")), 2) << "starting the timers ran nothing again";
    EXPECT_TRUE(BalloonLines().isEmpty());
    ASSERT_TRUE(Trigger(ID_TRANSACTION_LIST));
    grabToPng(&tip(), QStringLiteral("transaction_list_failed"));

    // The cause mended, the next start runs them and the rows say so no more.
    Exec(QStringLiteral("create table Missing(ID int)"));
    Exec(QStringLiteral("insert into Missing values(1)"));
    // 1000 + 598000 ms after the failures is 599 s, the next start; the foreground select now
    // reminds and the background delete empties the table.
    clock.advanceMs(598000);
    tip().OnTimer(3);
    tip().OnTimer(4);
    EXPECT_EQ(RowStatus(3), CTransactionTip::RunningText);
    EXPECT_EQ(RowStatus(4), CTransactionTip::RunningText);
    EXPECT_EQ(BalloonLines(), QStringList{QStringLiteral("提醒3")});
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from Missing")), QStringLiteral("0"));
    // Both starts have now moved on by two cycles from the first: start + 1200 s.
    EXPECT_EQ(StoredStart(3), Text(start.addSecs(1200)));
    EXPECT_EQ(StoredStart(4), Text(start.addSecs(1200)));
}

// Another client on the same database ran the background transaction at its
// start and stored the next one ("Amount+10" must not become +20): this client
// runs nothing then, and waits for the start stored.
TEST_P(TransactionRunnerTest, ABackgroundTransactionAnotherClientRanIsNotRunAgain)
{
    // Amount 100; a run of entry 5 adds 10, so the final Amount shows how many runs happened.
    Exec(QStringLiteral("insert into Debt values(1, 100)"));
    const QDateTime start = clock.now().addSecs(60);
    AddAuto(5, 1, QStringLiteral("update Debt set Amount=Amount+10"), 10, Text(start));
    Load({5});
    // The other client, at the start.
    Exec(QStringLiteral("update Debt set Amount=Amount+10"));
    Exec(QStringLiteral("update Auto set StartTime='%1' where AutoID=5").arg(Text(start.addSecs(600))));
    clock.advanceMs(60000);
    // At its start the runner finds a later start stored than its own, so it runs nothing: Amount
    // stays 110, the entry takes the stored start and is armed for the 600000 ms to it.
    tip().OnTimer(5);
    EXPECT_EQ(Scalar(QStringLiteral("select Amount from Debt")), QStringLiteral("110"));
    EXPECT_EQ(tip().GetEntry(0).StartTime, start.addSecs(600));
    EXPECT_EQ(tip().timerInterval(5), 600000);
    EXPECT_EQ(RowOf(5), -1) << "nothing went wrong";

    // Its next start is this client's: it runs once and claims the one after.
    clock.advanceMs(600000);
    tip().OnTimer(5);
    EXPECT_EQ(Scalar(QStringLiteral("select Amount from Debt")), QStringLiteral("120"));
    EXPECT_EQ(StoredStart(5), Text(start.addSecs(1200)));
    EXPECT_EQ(tip().GetEntry(0).StartTime, start.addSecs(1200));
}

TEST_P(TransactionRunnerTest, AStartThatCannotBeStoredIsSaid)
{
    SetDebugFlag(1);
    // A trigger that rejects every update on Auto with the message 只读; the other engine's version
    // is written in PL/pgSQL.
    if (GetParam() == platform::db::Engine::Sqlite) {
        Exec(QStringLiteral("create trigger KeepStart before update on Auto begin select raise(abort, '只读'); end"));
    } else {
        Exec(QStringLiteral("create function keep_start() returns trigger language plpgsql as "
                            "$$ begin raise exception '只读'; end $$"));
        Exec(QStringLiteral("create trigger KeepStart before update on Auto for each row execute function keep_start()"));
    }
    // Due at load, so it runs while loading and then tries to store its next start.
    const QDateTime start = clock.now().addSecs(-1);
    AddAuto(1, 0, QStringLiteral("select * from Debt"), 10, Text(start));
    Load({1});
    // The run succeeds, but the failed store shows "开始时间未能保存:" with the database's message in the
    // row and mentions 下次开始时间 in the debug window.
    EXPECT_TRUE(RowStatus(1).startsWith(QStringLiteral("开始时间未能保存:"))) << qPrintable(RowStatus(1));
    EXPECT_TRUE(RowStatus(1).contains(QStringLiteral("只读"))) << qPrintable(RowStatus(1));
    EXPECT_TRUE(frame->DebugWindow()->DebugText().contains(QStringLiteral("下次开始时间"))) ;
    // The table keeps the old start while the entry in memory still advances by one cycle.
    EXPECT_EQ(StoredStart(1), Text(start));
    EXPECT_EQ(tip().GetEntry(0).StartTime, start.addSecs(600)) << "the run itself went well";
}

TEST_P(TransactionRunnerTest, AStatementThatKeepsAQuestionMarkIsNotRunAndSaysWhy)
{
    SetDebugFlag(1);
    Exec(QStringLiteral("insert into Debt values(1, 150)"));
    const QString later = Text(clock.now().addSecs(60));
    // The Contents has no <no>, so ?no stays unfilled: the entry is not registered or armed, and
    // its row says the parameter has no value.
    AddAuto(5, 0, QStringLiteral("select * from Debt where ID=?no"), 10, later, QStringLiteral("<Contents><x>1</x></Contents>"));
    // An unquoted position takes the value as it stands, and "1 or 1=1" is refused there: not
    // registered, with "参数值不合适,未运行" in its row.
    AddAuto(6, 1, QStringLiteral("delete from Debt where ID=?no"), 10, later,
            QStringLiteral("<Contents><no>1 or 1=1</no></Contents>"));
    // Inside quotes the value's own quotes are doubled, giving the '1'' or ''1''=''1' checked
    // below; this is the only entry registered.
    AddAuto(7, 1, QStringLiteral("delete from Debt where ID='?no'"), 10, later,
            QStringLiteral("<Contents><no>1' or '1'='1</no></Contents>"));
    Load({5, 6, 7});

    ASSERT_EQ(tip().GetEntryCount(), 1);
    EXPECT_EQ(tip().GetEntry(0).SQLText, QStringLiteral("delete from Debt where ID='1'' or ''1''=''1'"));
    EXPECT_FALSE(tip().hasTimer(5));
    EXPECT_FALSE(tip().hasTimer(6));
    EXPECT_EQ(RowStatus(5), QStringLiteral("参数没有值,未运行"));
    EXPECT_EQ(RowStatus(6), QStringLiteral("参数值不合适,未运行"));
    // Entry 7 was registered without trouble, so as a background transaction it has no row.
    EXPECT_EQ(RowOf(7), -1) << "a background transaction without anything to say has no row";
    const QString debug = frame->DebugWindow()->DebugText();
    EXPECT_TRUE(debug.contains(QStringLiteral("自动事务5(事务5)"))) << qPrintable(debug);
    // The debug window names the transaction and says which parameter cannot go where it stands.
    EXPECT_TRUE(debug.contains(QStringLiteral("参数?no的值不能用在这个位置"))) << qPrintable(debug);
    ASSERT_TRUE(Trigger(ID_TRANSACTION_LIST));
    grabToPng(&tip(), QStringLiteral("transaction_list_not_run"));

    // Running entry 7 at its start deletes nothing: the doubled quotes keep the whole text one
    // value, so Debt still has its one row.
    clock.advanceMs(60000);
    tip().OnTimer(7);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from Debt")), QStringLiteral("1")) << "the value stayed a value";
}

// A "?" that no name follows is the statement's own text: the transaction is
// registered and runs, its parameter filled beside it.
TEST_P(TransactionRunnerTest, AQuestionMarkThatNoNameFollowsIsTheStatementsOwn)
{
    Exec(QStringLiteral("create table 订单(ID int, 备注 varchar(20))"));
    Exec(QStringLiteral("insert into 订单 values(1, '')"));
    const QString later = Text(clock.now().addSecs(60));
    // The '?' inside the literal is followed by a quote, not a name, so it is kept as written
    // while ?no becomes 1.
    AddAuto(8, 1, QStringLiteral("update 订单 set 备注='待确认?' where ID=?no"), 10, later,
            QStringLiteral("<Contents><no>1</no></Contents>"));
    Load({8});
    ASSERT_EQ(tip().GetEntryCount(), 1);
    EXPECT_EQ(tip().GetEntry(0).SQLText, QStringLiteral("update 订单 set 备注='待确认?' where ID=1"));
    EXPECT_TRUE(tip().hasTimer(8));
    clock.advanceMs(60000);
    tip().OnTimer(8);
    // The statement ran with its literal intact, question mark included.
    EXPECT_EQ(Scalar(QStringLiteral("select 备注 from 订单 where ID=1")), QStringLiteral("待确认?"));
}

// Timers are armed in whole seconds, half a second rounded away from zero; one that
// fires before its start is armed again for the rest.
TEST_P(TransactionRunnerTest, TimersAreArmedInRoundedSecondsAndForTheRestWhenEarly)
{
    Exec(QStringLiteral("insert into Debt values(1, 150)"));
    // Start 09:00:10; the entries below are built in memory and handed straight to AddTransaction.
    const QDateTime start(QDate(2030, 5, 1), QTime(9, 0, 10));
    const auto entry = [&](int id, const QDateTime &begin) {
        TransactionEntry e;
        e.AutoID = id;
        e.TransactionName = QStringLiteral("事务%1").arg(id);
        e.TransactionTip = QStringLiteral("提醒%1").arg(id);
        e.SQLText = QStringLiteral("select * from Debt");
        // Five-minute cycle, so each run moves the start by 300 s.
        e.RunCircle = 5;
        e.StartTime = begin;
        return e;
    };
    // The clock is set without running on, so time only moves when the test sets it.
    clock.set(start.addMSecs(-10400), false);
    // 10.4 s to the start rounds down to 10 s: 10000 ms.
    tip().AddTransaction(entry(1, start));
    EXPECT_EQ(tip().timerInterval(1), 10000);
    clock.set(start.addMSecs(-10600), false);
    // 10.6 s rounds up to 11 s: 11000 ms.
    tip().AddTransaction(entry(2, start));
    EXPECT_EQ(tip().timerInterval(2), 11000);
    // 10.4 seconds in the past is due: run at once, then armed for the next start.
    tip().AddTransaction(entry(3, start.addMSecs(-10600 - 10400)));
    EXPECT_EQ(BalloonLines(), QStringList{QStringLiteral("提醒3")});
    // Its next start is start − 21 s + 300 s; from the clock at start − 10.6 s that is 289.6 s,
    // rounded to 290000 ms.
    EXPECT_EQ(tip().GetEntry(2).StartTime, start.addSecs(-21 + 300));
    EXPECT_EQ(tip().timerInterval(3), 289000 + 1000) << "rounded from 289.6 seconds";

    // Timer 1 fires at its 10 seconds, 0.4 seconds short of the start: nothing runs,
    // and it waits for the rest rather than a whole period more.
    clock.set(start.addMSecs(-400), false);
    // Fired 0.4 s early: nothing runs, the start is kept, and the timer is armed for the 400 ms
    // left.
    tip().OnTimer(1);
    EXPECT_EQ(BalloonLines().size(), 1);
    EXPECT_EQ(tip().GetEntry(0).StartTime, start);
    EXPECT_EQ(tip().timerInterval(1), 400);
    clock.set(start, false);
    // At the start itself entry 1 runs, moves to start + 300 s and is armed for a full cycle.
    tip().OnTimer(1);
    EXPECT_EQ(BalloonLines().size(), 2);
    EXPECT_EQ(tip().GetEntry(0).StartTime, start.addSecs(300));
    EXPECT_EQ(tip().timerInterval(1), 300000);
    // 0.3 seconds late the timer already runs with its cycle and stays so.
    clock.set(start.addMSecs(300300), false);
    // 300.3 s after the start the run moves the start to +600 s; the 299.7 s left rounds to 300000
    // ms, which the entry also records as ArmedMs.
    tip().OnTimer(1);
    EXPECT_EQ(tip().GetEntry(0).StartTime, start.addSecs(600));
    EXPECT_EQ(tip().GetEntry(0).ArmedMs, 300000);
    EXPECT_EQ(tip().timerInterval(1), 300000);

    // Without a cycle nothing is registered, due or not.
    TransactionEntry noCycle = entry(4, start.addSecs(-60));
    noCycle.RunCircle = 0;
    // A zero cycle is refused: the count stays at the three entries above and no timer exists for
    // 4.
    tip().AddTransaction(noCycle);
    EXPECT_EQ(tip().GetEntryCount(), 3);
    EXPECT_FALSE(tip().hasTimer(4));
}

TEST_P(TransactionRunnerTest, ALongCycleIsArmedInSteps)
{
    Exec(QStringLiteral("insert into Debt values(1, 150)"));
    const QDateTime start = clock.now();
    // Thirty days is 2592000000 ms, more than the 2147483647 ms a timer takes at once.
    const qint64 thirtyDaysMs = 30LL * 86400 * 1000;
    // The cycle is given in minutes, thirty days' worth; the start is now, so it runs while
    // loading.
    AddAuto(9, 0, QStringLiteral("select * from Debt"), 30 * 24 * 60, Text(start));
    // Entry 10 starts in forty days, also beyond one step.
    AddAuto(10, 0, QStringLiteral("select * from Debt"), 60, Text(start.addDays(40)));
    Load({9, 10});
    EXPECT_EQ(BalloonLines().size(), 1);
    EXPECT_EQ(StoredStart(9), Text(start.addDays(30)));
    // Both are armed for the longest step; reaching the start takes more than one step.
    EXPECT_EQ(tip().timerInterval(9), 2147483647) << "the longest step there is";
    EXPECT_EQ(tip().timerInterval(10), 2147483647);

    clock.advanceMs(2147483647);
    tip().OnTimer(9);
    EXPECT_EQ(BalloonLines().size(), 1) << "a step is no run";
    // After one step nothing runs and the rest is armed: 2592000000 − 2147483647 = 444516353 ms.
    EXPECT_EQ(tip().timerInterval(9), int(thirtyDaysMs - 2147483647));
    clock.advanceMs(thirtyDaysMs - 2147483647);
    tip().OnTimer(9);
    // The second run adds no second balloon row for the same transaction, and the start moves to
    // sixty days.
    EXPECT_EQ(frame->Balloon()->TipList()->rowCount(), 1) << "the balloon lists a transaction once";
    EXPECT_EQ(StoredStart(9), Text(start.addDays(60)));
    EXPECT_EQ(tip().timerInterval(9), 2147483647);
}

TEST_P(TransactionRunnerTest, SuspendAndResumeCountOnlyTheTransactionsTheyChange)
{
    const QString later = Text(clock.now().addSecs(600));
    AddAuto(1, 0, QStringLiteral("select * from Debt"), 10, later);
    AddAuto(2, 0, QStringLiteral("select * from Debt"), 10, later);
    // The background entry 3 has no row, so the list shows two rows while all three are counted
    // running.
    AddAuto(3, 1, QStringLiteral("select * from Debt"), 10, later);
    Load({1, 2, 3});
    ASSERT_TRUE(Trigger(ID_TRANSACTION_LIST));
    ASSERT_EQ(list().rowCount(), 2);
    EXPECT_EQ(tip().RunningCount(), 3);

    Select(1);
    // Suspending the selected row drops its timer, marks it suspended and lowers the count to 2.
    Click(CTransactionTip::IDC_SUSPEND_SELECTED);
    EXPECT_FALSE(tip().hasTimer(1));
    EXPECT_EQ(RowStatus(1), CTransactionTip::SuspendedText);
    EXPECT_EQ(tip().RowState(RowOf(1)), CTransactionTip::Suspended);
    EXPECT_EQ(tip().RunningCount(), 2);
    // The same row is already suspended, so a second click changes nothing.
    Click(CTransactionTip::IDC_SUSPEND_SELECTED);
    EXPECT_EQ(tip().RunningCount(), 2) << "nothing left to stop";

    Click(CTransactionTip::IDC_RESUME_SELECTED);
    EXPECT_TRUE(tip().hasTimer(1));
    // Resuming rearms the timer for the 600 s still left to its start.
    EXPECT_EQ(tip().timerInterval(1), 600000);
    EXPECT_EQ(RowStatus(1), CTransactionTip::RunningText);
    EXPECT_EQ(tip().RunningCount(), 3);
    Click(CTransactionTip::IDC_RESUME_SELECTED);
    EXPECT_EQ(tip().RunningCount(), 3) << "a running transaction is not counted again";

    // Suspend-all touches listed rows only; background entry 3 keeps its timer, so one is counted
    // running and the animation plays on.
    Click(CTransactionTip::IDC_SUSPEND_ALL);
    EXPECT_EQ(tip().RunningCount(), 1) << "the background transaction has no row and runs on";
    EXPECT_TRUE(tip().hasTimer(3));
    // The animation is updated through posted events, so they are delivered before it is checked.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(frame->Animate()->IsPlaying());

    // Showing the list greens every row, suspended ones too; they stay suspended.
    ASSERT_TRUE(Trigger(ID_TRANSACTION_LIST));
    EXPECT_EQ(tip().RowState(RowOf(2)), CTransactionTip::Running);
    EXPECT_EQ(RowStatus(2), CTransactionTip::SuspendedText);
    Select(2);
    Click(CTransactionTip::IDC_RESUME_SELECTED);
    // Resuming row 2 counts 2 running; resume-all then adds only row 1.
    EXPECT_EQ(tip().RunningCount(), 2);
    Click(CTransactionTip::IDC_RESUME_ALL);
    EXPECT_EQ(tip().RunningCount(), 3);
    EXPECT_TRUE(tip().hasTimer(1) && tip().hasTimer(2));
    EXPECT_EQ(RowStatus(1), CTransactionTip::RunningText);
    Click(CTransactionTip::IDC_RESUME_ALL);
    EXPECT_EQ(tip().RunningCount(), 3);
}

TEST_P(TransactionRunnerTest, SuspendingTheLastRunningTransactionStopsTheAnimationAndResumingStartsIt)
{
    Exec(QStringLiteral("insert into Debt values(1, 150)"));
    const QDateTime start = clock.now().addSecs(600);
    AddAuto(1, 0, QStringLiteral("select * from Debt"), 10, Text(start));
    // Its only transaction starts in 600 s, so the animation runs while it is armed.
    Load({1});
    ASSERT_TRUE(Trigger(ID_TRANSACTION_LIST));
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(frame->Animate()->IsPlaying());
    Select(1);
    // Suspending the last running transaction stops the animation once the posted events are
    // delivered.
    Click(CTransactionTip::IDC_SUSPEND_SELECTED);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(frame->Animate()->IsPlaying());

    // Resumed after its start, it runs at once.
    clock.advanceMs(601000);
    Click(CTransactionTip::IDC_RESUME_SELECTED);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(frame->Animate()->IsPlaying());
    EXPECT_EQ(BalloonLines(), QStringList{QStringLiteral("提醒1")});
    // The start moves one cycle to start + 600 s; the clock is 1 s past the old start, hence
    // 599000 ms.
    EXPECT_EQ(StoredStart(1), Text(start.addSecs(600)));
    EXPECT_EQ(tip().timerInterval(1), 599000);
}

TEST_P(TransactionRunnerTest, ViewSelectedOpensTheTransactionsNodeWithItsParameters)
{
    // The run code below names node 12, so the frame must know such a node.
    frame->NodeList = {Node(12, 0, 2, QStringLiteral("客户资料"), 1)};
    const QString later = Text(clock.now().addSecs(600));
    AddAuto(1, 0, QStringLiteral("select * from Debt"), 10, later, QStringLiteral("<Contents><no>5</no><nm>张三</nm></Contents>"),
            QStringLiteral("12@ID=no;NAME=nm"));
    AddAuto(2, 0, QStringLiteral("select * from Debt"), 10, later);
    Load({1, 2});
    ASSERT_TRUE(Trigger(ID_TRANSACTION_LIST));
    {
        // The watch records each panel dialog shown, with its request and parent.
        PanelDialogWatch watch;
        Select(1);
        Click(CTransactionTip::IDC_VIEW_SELECTED);
        ASSERT_EQ(watch.shown, 1);
        EXPECT_EQ(watch.request.NodeID, 12);
        QList<QPair<QString, QString>> items;
        // The request's parameter carries the pairs as keyed items under KEY, in run-code order.
        ASSERT_TRUE(ReadKeyedItems(watch.request.Parameter, QStringLiteral("KEY"), &items));
        EXPECT_EQ(items, (QList<QPair<QString, QString>>{{"ID", "5"}, {"NAME", "张三"}}));
        EXPECT_EQ(watch.parent, frame.get());
    }
    // Both clicks below must open nothing: entry 2 has no run code and entry 1 is suspended.
    PanelDialogWatch none;
    Select(2); // no run code
    Click(CTransactionTip::IDC_VIEW_SELECTED);
    Select(1);
    Click(CTransactionTip::IDC_SUSPEND_SELECTED);
    Click(CTransactionTip::IDC_VIEW_SELECTED);
    // Lets any posted open take place before the count is checked.
    runEventsFor(30);
    EXPECT_EQ(none.shown, 0) << "nothing opens without a run code or for a suspended row";
}

TEST_P(TransactionRunnerTest, SetParametersStoresTheNewValuesForTheNextStart)
{
    const QString later = Text(clock.now().addSecs(600));
    AddAuto(1, 0, QStringLiteral("select * from Debt where ID=?no"), 10, later, QStringLiteral("<Contents><no>1</no></Contents>"));
    AddAuto(2, 0, QStringLiteral("select * from Debt"), 10, later);
    AddAuto(3, 0, QStringLiteral("select * from Debt where 'x'<>'?'"), 10, later);
    Load({1, 2, 3});

    // With no row selected, setting parameters only warns.
    list().setCurrentCell(-1, -1);
    Click(CTransactionTip::IDC_SET_PARAMETERS);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("请选择要设置参数的事务"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    Select(2);
    Click(CTransactionTip::IDC_SET_PARAMETERS);
    EXPECT_EQ(boxes.last().text, QStringLiteral("该事务无参数需要设置"));
    Select(1);
    // An empty editor is registered, so the click ends in a message about 参数设置 instead of an
    // editor.
    RegisterTransactionParameterEditor({});
    Click(CTransactionTip::IDC_SET_PARAMETERS);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("参数设置"))) << "without an editor";
    // Entry 3's only '?' is inside a literal with no name after it, so it has nothing to set.
    Select(3); // its "?" is the statement's own
    Click(CTransactionTip::IDC_SET_PARAMETERS);
    EXPECT_EQ(boxes.last().text, QStringLiteral("该事务无参数需要设置"));
    Select(1);

    QStringList given;
    bool confirm = false;
    // The editor receives the raw statement and the stored parameter XML, writes new XML and
    // returns whether it was confirmed.
    RegisterTransactionParameterEditor([&](QWidget *, const QString &sql, QString *parameter) {
        given << sql << *parameter;
        *parameter = QStringLiteral("<Contents><no>2</no></Contents>");
        return confirm;
    });
    const int before = boxes.count();
    Click(CTransactionTip::IDC_SET_PARAMETERS);
    // Cancelled, no box is shown and Auto keeps the old Parameter.
    EXPECT_EQ(boxes.count(), before) << "a cancelled editor stores nothing";
    EXPECT_EQ(Scalar(QStringLiteral("select Parameter from Auto where AutoID=1")), QStringLiteral("<Contents><no>1</no></Contents>"));
    confirm = true;
    Click(CTransactionTip::IDC_SET_PARAMETERS);
    EXPECT_EQ(given.mid(0, 2), (QStringList{QStringLiteral("select * from Debt where ID=?no"),
                                            QStringLiteral("<Contents><no>1</no></Contents>")}));
    // Confirmed, the new XML is written to Auto and the message says it takes effect after a
    // restart; the running entry keeps its filled text.
    EXPECT_EQ(boxes.last().text, QStringLiteral("参数设置成功,在重启程序后将启用"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(Scalar(QStringLiteral("select Parameter from Auto where AutoID=1")), QStringLiteral("<Contents><no>2</no></Contents>"));
    EXPECT_EQ(tip().GetEntry(0).SQLText, QStringLiteral("select * from Debt where ID=1")) << "the running one keeps its values";
}

TEST_P(TransactionRunnerTest, AnUnknownTypeIsListedAsItsStoredTypeSays)
{
    const QString later = Text(clock.now().addSecs(600));
    AddAuto(8, 0, QStringLiteral("select 1"), 10, later);
    AddAuto(9, 2, QStringLiteral("select 1"), 10, later);
    // Entries 8, 9 and 10 are added in memory with type 2; the list goes by the stored type: 8 is
    // stored as type 0 and listed, 9 is stored as type 2 and 10 is not stored, so neither is
    // listed.
    for (int id : {8, 9, 10}) {
        TransactionEntry e;
        e.AutoID = id;
        e.TransactionName = QStringLiteral("事务%1").arg(id);
        e.TransactionType = 2;
        e.SQLText = QStringLiteral("select 1");
        e.RunCircle = 10;
        e.StartTime = clock.now().addSecs(600);
        tip().AddTransaction(e);
    }
    tip().FillStatusList();
    ASSERT_EQ(list().rowCount(), 1);
    EXPECT_EQ(RowOf(8), 0);
}

TEST_P(TransactionRunnerTest, ANetworkClientKeepsItsTimersButRunsNothing)
{
    Exec(QStringLiteral("insert into Debt values(1, 150)"));
    // In network mode the runner arms timers but runs nothing.
    SetNetworkMode(1);
    const QDateTime start = clock.now();
    TransactionEntry due;
    due.AutoID = 1;
    due.SQLText = QStringLiteral("select * from Debt");
    due.RunCircle = 5;
    due.StartTime = start;
    // Due now; in network mode a due entry is not run and gets no timer.
    tip().AddTransaction(due);
    TransactionEntry later = due;
    later.AutoID = 2;
    later.StartTime = start.addSecs(60);
    tip().AddTransaction(later);
    tip().FillStatusList();
    tip().StartTimers();
    EXPECT_FALSE(tip().hasTimer(1));
    EXPECT_TRUE(tip().hasTimer(2));
    clock.advanceMs(60000);
    // At its start timer 2 fires but runs nothing, so no balloon appears and its start does not
    // advance.
    tip().OnTimer(2);
    EXPECT_TRUE(BalloonLines().isEmpty());
    EXPECT_EQ(tip().GetEntry(1).StartTime, start.addSecs(60));
    // All four suspend and resume buttons are disabled in network mode.
    for (int id : {CTransactionTip::IDC_SUSPEND_SELECTED, CTransactionTip::IDC_RESUME_SELECTED,
                   CTransactionTip::IDC_SUSPEND_ALL, CTransactionTip::IDC_RESUME_ALL})
        EXPECT_FALSE(platform::controlById<QPushButton>(&tip(), id)->isEnabled()) << id;
    Select(2);
    // Calling the handlers directly changes nothing either: timer 2 stays and both are counted
    // running.
    tip().OnSuspendSelected();
    tip().OnSuspendAll();
    EXPECT_TRUE(tip().hasTimer(2));
    EXPECT_EQ(tip().RunningCount(), 2);
}

TEST_P(TransactionRunnerTest, TheFramesDestructionEndsTheRunnerAndItsTimersFirst)
{
    AddAuto(1, 0, QStringLiteral("select * from Debt"), 10, Text(clock.now().addSecs(600)));
    Load({1});
    ASSERT_TRUE(tip().hasTimer(1));
    // Keeps the runner's window handle to check after the frame is gone.
    const HWND runner = tip().hwnd();
    // Destroying the frame destroys the runner's window along with its timers.
    frame.reset();
    EXPECT_FALSE(platform::IsWindow(runner));
}

// Instantiates the parameterised tests for each engine the fixture runs on.
VESK_RUNNER_SUITE(TransactionRunnerTest);

} // namespace
