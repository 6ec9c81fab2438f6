/*
 * Tests CTransactionTip's timing helpers, how it registers scheduled SQL entries with their
 * parameters filled in, its per-entry timers and its status list, and the frame command that shows
 * that list. The standalone test creates the tip with no parent, registers four entries, checks
 * what was kept, armed and listed, and then clears everything. The frame test goes through
 * CMainFrame's own tip instead.
 */
#include "frame_fixture.h"

#include "shell/resource_ids.h"
#include "shell/transaction_tip.h"

#include <QTableWidget>

namespace {

TEST(TransactionTipTest, SecondsUntilTheStartRoundHalfAwayFromZero)
{
    const QDateTime now(QDate(2024, 3, 1), QTime(12, 0, 0));
    const struct {
        qint64 msAhead;
        int seconds;
    } cases[] = {{10400, 10}, {10600, 11}, {10500, 11}, {0, 0}, {-10400, -10}, {-10600, -11}, {86400000, 86400}};
    for (const auto &c : cases)
        EXPECT_EQ(CTransactionTip::RoundedSecondsUntil(now.addMSecs(c.msAhead), now), c.seconds) << c.msAhead;
    EXPECT_TRUE(CTransactionTip::IsDue(now, now)) << "a start equal to now is due";
    EXPECT_TRUE(CTransactionTip::IsDue(now.addMSecs(-10400), now));
    EXPECT_FALSE(CTransactionTip::IsDue(now.addMSecs(1), now));
    EXPECT_FALSE(CTransactionTip::IsDue(QDateTime(), now));
}

TEST(TransactionTipTest, RegistersFillsParametersArmsTimersAndClearsThem)
{
    CTransactionTip tip;
    ASSERT_TRUE(tip.Create(nullptr));
    const QDateTime now = QDateTime::currentDateTime();
    const auto entry = [&](int id, int type, const QString &sql, const QString &parameter, qint64 secondsAhead) {
        TransactionEntry e;
        e.AutoID = id;
        e.TransactionName = QStringLiteral("事务%1").arg(id);
        e.TransactionType = type;
        e.SQLText = sql;
        e.Parameter = parameter;
        e.RunCircle = 5;
        e.StartTime = now.addSecs(secondsAhead);
        return e;
    };
    // ?A and ?AB share a prefix, so entry 1 checks that ?AB becomes 8 and is not read as ?A (7)
    // followed by B.
    const QString params = QStringLiteral("<Contents>\r\n<A>7</A>\r\n<AB>8</AB>\r\n</Contents>");
    tip.AddTransaction(entry(1, 0, QStringLiteral("select * from T where x=?A and y=?AB or z=?A"), params, 600));
    tip.AddTransaction(entry(2, 1, QStringLiteral("delete from T"), QString(), -60));
    tip.AddTransaction(entry(3, 0, QStringLiteral("select * from T where x=?C"), params, 600)); // ?C has no value
    tip.AddTransaction(entry(4, 0, QStringLiteral("select 1"), QString(), -5));

    // Entry 3 names ?C, which the parameters lack, so it is not kept. Indexes 0, 1 and 2 hold
    // entries 1, 2 and 4.
    ASSERT_EQ(tip.GetEntryCount(), 3);
    EXPECT_EQ(tip.GetEntry(0).SQLText, QStringLiteral("select * from T where x=7 and y=8 or z=7"));
    // RunCircle 5 is expected to come back as 300 CycleSeconds. The 600 seconds until the start
    // becomes the first ArmedSeconds.
    EXPECT_EQ(tip.GetEntry(0).CycleSeconds, 300);
    EXPECT_EQ(tip.GetEntry(0).ArmedSeconds, 600);
    EXPECT_TRUE(tip.hasTimer(1));
    // Due at registration: no timer of its own yet.
    EXPECT_EQ(tip.GetEntry(1).ArmedSeconds, 0);
    EXPECT_FALSE(tip.hasTimer(2));
    EXPECT_FALSE(tip.hasTimer(3));
    EXPECT_EQ(tip.RunningCount(), 3);

    tip.FillStatusList();
    QTableWidget *list = tip.StatusList();
    // Entry 2 has type 1, so the two rows are entries 1 and 4, keyed by AutoID.
    ASSERT_EQ(list->rowCount(), 2) << "background transactions have no row";
    EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(list->item(1, 0)->text(), QStringLiteral("4"));
    EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("正在运行..."));
    EXPECT_EQ(tip.RowState(0), CTransactionTip::Running);
    EXPECT_EQ(tip.ResetRowColours(), 2);

    tip.ClearTransactions();
    EXPECT_EQ(tip.GetEntryCount(), 0);
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_FALSE(tip.hasTimer(1));
}

TEST_F(FrameTest, TransactionListCommandShowsTheStatusList)
{
    CMainFrame &f = createFrame();
    TransactionEntry e;
    e.AutoID = 5;
    e.SQLText = QStringLiteral("select 1");
    e.RunCircle = 1;
    e.StartTime = QDateTime::currentDateTime().addSecs(60);
    f.TransactionTip()->AddTransaction(e);
    f.TransactionTip()->FillStatusList();
    EXPECT_TRUE(f.OnCommand(ID_TRANSACTION_LIST));
    EXPECT_TRUE(f.TransactionTip()->isVisible());
    EXPECT_EQ(f.TransactionTip()->RowState(0), CTransactionTip::Running);
}

} // namespace
