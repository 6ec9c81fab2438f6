/*
 * Tests what the main frame builds after login: a menu bar from its node list, the resource menu
 * with the help popup when no node gives an entry, and a transaction runner filled from the Auto
 * table, which starts the status bar animation. Menus are compared through Describe, which
 * flattens them into text, and commands are triggered through MenuCommand from the fixture. Posted
 * events are flushed with sendPostedEvents before tabs are counted or the animation is checked.
 * Rows are written by Exec before the frame loads them. The last test checks that PostLoginSetup
 * runs its callback before any bar, menu, transaction or welcome pane exists.
 */
#include "node_list_fixture.h"

#include "shell/auto_transactions.h"
#include "shell/resource_ids.h"
#include "shell/statusbar_animate.h"
#include "shell/transaction_runner.h"

#include "data/ado_connection.h"
#include "data/startup_connection.h"
#include "support/grab_png.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>

using namespace vesk::test;

namespace {

// The menu as text: "name=command" for a command, "name[...]" for a popup, "-" for a
// separator.
QString Describe(const QWidget *menu)
{
    // Recurses into popups, so nesting shows as brackets and an empty popup gives "name[]". An
    // action with no int data shows as "=0".
    QStringList parts;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            parts << QStringLiteral("-");
        else if (auto *popup = action->menu<QMenu *>())
            parts << action->text() + u'[' + Describe(popup) + u']';
        else
            parts << action->text() + u'=' + QString::number(action->data().toInt());
    }
    // No trailing comma, so the expected strings below add the comma before HelpPopup themselves.
    return parts.join(u',');
}

// The help popup as Describe prints it. Every bar built from nodes, and the resource menu after
// PostLoginSetup, ends with it; its command ids are taken as given.
const QString HelpPopup = QStringLiteral("帮助[帮助=32867,-,转到我们的网站=32868,给我们发邮件=32869,-,关于我们=57664]");

class PostLoginSetupTest : public NodeListFrameTest {
protected:
    // Each call opens its own connection to the test database. A failed open or statement stops
    // the test with the connection's error text, and for a statement also with the script.
    void Exec(const QString &script)
    {
        CADOConnection db;
        ASSERT_TRUE(db.Open(FileConnectionString(databasePath))) << qPrintable(db.GetLastErrorText());
        ASSERT_TRUE(db.Execute(script)) << qPrintable(db.GetLastErrorText()) << "\n" << qPrintable(script);
    }

    // Runner entries in their own order, so one list comparison checks both which transactions
    // were registered and their order.
    static QList<int> EntryIds(const TransactionRunner &tip)
    {
        QList<int> ids;
        for (int i = 0; i < tip.GetEntryCount(); ++i)
            ids << tip.GetEntry(i).AutoID;
        return ids;
    }
};

TEST_F(PostLoginSetupTest, MainMenuListsFoldersAndPanelsUnderTheirParentsWithHelpLast)
{
    CMainFrame &f = createFrame();
    f.NodeList = {
        Node(1, 0, 1, "客户管理"),
        Node(2, 1, 2, "客户资料"),
        Node(3, 1, 0, "空目录"),
        Node(4, 1, 2, "订单"),
        Node(5, 4, 2, "订单明细"),
        Node(6, 1, 3, "内嵌面板"),
        Node(7, 0, 4, "报表"),
        Node(8, 0, 5, "公共面板"),
        Node(9, 0, 1, ""),
        Node(0, 0, 1, "零号"),
        Node(10, 0, 1, "隐藏目录", 0, 0),
        Node(11, 10, 2, "隐藏下面板"),
        // The same node under two parents, one below the other: listed, not expanded again.
        Node(12, 0, 1, "环"),
        Node(13, 12, 1, "环下"),
        Node(12, 13, 1, "环"),
    };
    f.BuildMainMenu();
    auto *bar = qobject_cast<QMenuBar *>(f.menuWidget());
    ASSERT_NE(bar, nullptr);
    // Nodes 6, 7 and 8 (types 3, 4 and 5) give no entry, nor does node 9 with an empty name or
    // node 0. Node 4 has a child, so it becomes a popup. Hidden folder 10 is still listed with its
    // child. The loop 12→13→12 stops at the inner 12, which is shown as a plain command.
    EXPECT_EQ(Describe(bar), QStringLiteral("客户管理[客户资料=2,空目录=3,订单[订单明细=5]],隐藏目录[隐藏下面板=11],"
                                            "环[环下[环=12]],")
                                 + HelpPopup);
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    grabToPng(&f, QStringLiteral("main_menu"));

    // A node command opens the node; a folder without children opens nothing, and a
    // panel with children is no command of its own.
    EXPECT_EQ(MenuCommand(bar, 4), nullptr);
    // The frame already holds one tab, so a count of 1 after node 3 means the empty folder added
    // none.
    MenuCommand(bar, 3)->trigger();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(f.Splitter()->GetTabCount(), 1);
    MenuCommand(bar, 2)->trigger();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(f.Splitter()->GetTabCount(), 2);
    // The new sheet's title is the node name with a "× " prefix.
    EXPECT_EQ(f.CurrentSheet.Title, QStringLiteral("× 客户资料"));
    // A panel under a hidden folder is listed but does not open.
    MenuCommand(bar, 11)->trigger();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(f.Splitter()->GetTabCount(), 2);
}

TEST_F(PostLoginSetupTest, NodesThatGiveNoEntryKeepTheMenu)
{
    CMainFrame &f = createFrame();
    // A bar set before building stands in for the frame's resource menu. It must stay in place for
    // as long as no node gives an entry.
    auto *resourceMenu = new QMenuBar;
    resourceMenu->addMenu(QStringLiteral("文件"));
    f.setMenuBar(resourceMenu);

    f.BuildMainMenu(); // no nodes
    EXPECT_EQ(f.menuWidget(), resourceMenu);
    // Types 3, 4 and 5 give no entry. Node 4 names parent 9, which is not in the list, so no root
    // reaches it.
    f.NodeList = {Node(1, 0, 3, "内嵌"), Node(2, 0, 4, "报表"), Node(3, 0, 5, "公共"), Node(4, 9, 1, "无父目录")};
    f.BuildMainMenu();
    EXPECT_EQ(f.menuWidget(), resourceMenu);
    EXPECT_EQ(Describe(resourceMenu), QStringLiteral("文件[]"));

    // A single root node of type 2 is enough for a new bar. It replaces the resource menu
    // entirely, so "文件" is gone and help is appended.
    f.NodeList.append(Node(5, 0, 2, "面板"));
    f.BuildMainMenu();
    ASSERT_NE(f.menuWidget(), nullptr);
    EXPECT_EQ(Describe(f.menuWidget()), QStringLiteral("面板=5,") + HelpPopup);
}

// A new database gives the administrator no nodes: the frame still has the resource
// menu with "帮助", and so has a user whose nodes give no menu entry.
TEST_F(PostLoginSetupTest, WithoutNodeEntriesTheResourceMenuWithHelpStands)
{
    // Two passes: no nodes at all, and one type-4 node that gives no entry. Both must leave a
    // visible bar holding only the help popup.
    for (const QList<MenuNodeItem> &nodes : {QList<MenuNodeItem>(), QList<MenuNodeItem>{Node(1, 0, 4, "报表")}}) {
        SCOPED_TRACE(nodes.size());
        CMainFrame &f = createFrame();
        f.NodeList = nodes;
        f.PostLoginSetup({});
        QCoreApplication::processEvents();
        ASSERT_NE(f.menuWidget(), nullptr) << "no menu bar at all";
        EXPECT_EQ(Describe(f.menuWidget()), HelpPopup);
        EXPECT_TRUE(f.menuWidget()->isVisible());
        grabToPng(&f, QStringLiteral("resource_menu_without_nodes"));
        // Dropped before the next pass, so each pass sets up its own frame.
        frame.reset();
    }
}

TEST(AutoTransactionConditionTest, TheTransactionsTheGroupListNamesAndEveryBackgroundOne)
{
    const struct {
        const char *autoSet;
        const char *condition;
    } cases[] = {
        {"", "TransactionType=1"},
        {"<Contents/>", "TransactionType=1"},
        {"<Contents><OTHER AUTOID=\"4\"/></Contents>", "TransactionType=1"},
        {"<Contents><ITEM AUTOID=\"7\"/><ITEM AUTOID=\"\"/><ITEM AUTOID=\" 12 \">x</ITEM></Contents>",
         "AutoID=7 or AutoID=12 or TransactionType=1"},
        // Stored text becomes SQL only as a number.
        {"<Contents><ITEM AUTOID=\"1 or 1=1\"/><ITEM AUTOID=\"3\"/></Contents>", "AutoID=3 or TransactionType=1"},
        {"<Contents><ITEM AUTOID=\"7\">", "TransactionType=1"},
    };
    // Only AUTOID attributes of ITEM elements are read, with blanks trimmed. Empty or non-numeric
    // values are skipped. The ids are joined with " or ", and "TransactionType=1" is always the
    // last clause. A document that is cut off gives that clause alone.
    for (const auto &c : cases)
        EXPECT_EQ(AutoTransactionCondition(QString::fromUtf8(c.autoSet)), QString::fromUtf8(c.condition))
            << c.autoSet;
}

TEST(AutoTransactionConditionTest, RowsBecomeEntriesWithNowForAnEmptyStart)
{
    const QDateTime now(QDate(2024, 5, 6), QTime(7, 8, 9));
    const ResultRow row{{"AUTOID", "3"},           {"TRANSACTIONNAME", "催款"}, {"TRANSACTIONTYPE", "0"},
                        {"TRANSACTIONTIP", "有欠款"}, {"SQLTEXT", "select 1"},   {"PARAMETER", "<Contents/>"},
                        {"RUNCIRCLE", "10"},        {"RUNCODE", "A1"},         {"STARTTIME", "2024-06-01 08:30:00"}};
    // Columns are looked up by upper-case name. Numeric fields and the start time are parsed from
    // the row's text.
    const TransactionEntry entry = TransactionEntryFromRow(row, now);
    EXPECT_EQ(entry.AutoID, 3);
    EXPECT_EQ(entry.TransactionName, QStringLiteral("催款"));
    EXPECT_EQ(entry.TransactionType, 0);
    EXPECT_EQ(entry.TransactionTip, QStringLiteral("有欠款"));
    EXPECT_EQ(entry.SQLText, QStringLiteral("select 1"));
    EXPECT_EQ(entry.Parameter, QStringLiteral("<Contents/>"));
    EXPECT_EQ(entry.RunCircle, 10);
    EXPECT_EQ(entry.RunCode, QStringLiteral("A1"));
    EXPECT_EQ(entry.StartTime, QDateTime(QDate(2024, 6, 1), QTime(8, 30)));
    ResultRow noStart = row;
    noStart.remove(QStringLiteral("STARTTIME"));
    // With no STARTTIME column, the start is the time passed in, not the current time.
    EXPECT_EQ(TransactionEntryFromRow(noStart, now).StartTime, now);
}

// The group's tip transactions and every background one: a background statement
// runs with the rights of whoever is logged in.
TEST_F(PostLoginSetupTest, TheGroupsTransactionsWithACycleGoToTheRunner)
{
    // Row 1 is background with a cycle and a future start. Row 2 is background with no cycle. Row
    // 3 is a group tip with a cycle. Row 4 is a tip the group does not name. Row 5 is named by the
    // group but has no cycle. Row 6 is background with a cycle and is named by no group.
    Exec(QStringLiteral(
        "insert into Auto(AutoID,TransactionName,TransactionType,TransactionTip,SQLText,RunCircle,StartTime) "
        "values(1,'夜间汇总',1,'','update System set IsLevel=1',5,'2099-01-01 08:00:00')\r\ngo\r\n"
        "insert into Auto(AutoID,TransactionName,TransactionType,SQLText,RunCircle) values(2,'停用',1,'select 1',0)\r\ngo\r\n"
        "insert into Auto(AutoID,TransactionName,TransactionType,TransactionTip,SQLText,RunCircle) "
        "values(3,'催款提醒',0,'有欠款','select 1',10)\r\ngo\r\n"
        "insert into Auto(AutoID,TransactionName,TransactionType,SQLText,RunCircle) values(4,'别组的',0,'select 1',10)\r\ngo\r\n"
        "insert into Auto(AutoID,TransactionName,TransactionType,SQLText,RunCircle) values(5,'无周期',0,'select 1',0)\r\ngo\r\n"
        "insert into Auto(AutoID,TransactionName,TransactionType,SQLText,RunCircle) values(6,'别组的后台',1,'select 1',10)"));
    CMainFrame &f = createFrame();
    // Off before loading, so the later check shows that loading started it. It only shows as
    // playing once posted events have run.
    ASSERT_FALSE(f.Animate()->IsPlaying());
    f.GroupAutoSet = QStringLiteral(
        "<Contents><ITEM AUTOID=\"3\"/><ITEM AUTOID=\"5\"/><ITEM AUTOID=\"1\"/><ITEM AUTOID=\"2\"/></Contents>");
    const QDateTime before = QDateTime::currentDateTime();
    f.LoadAutoTransactions();

    TransactionRunner &tip = *f.TransactionTip();
    // Rows 2 and 5 drop out for RunCircle 0, and row 4 because the group does not name it and it
    // is not background. That leaves 1, 3 and 6.
    EXPECT_EQ(EntryIds(tip), (QList<int>{1, 3, 6}));
    EXPECT_EQ(tip.GetEntry(0).StartTime, QDateTime(QDate(2099, 1, 1), QTime(8, 0)));
    EXPECT_EQ(tip.GetEntry(0).RunCircle, 5);
    EXPECT_EQ(tip.GetEntry(0).SQLText, QStringLiteral("update System set IsLevel=1"));
    EXPECT_EQ(tip.GetEntry(1).TransactionTip, QStringLiteral("有欠款"));
    EXPECT_EQ(tip.GetEntry(1).TransactionName, QStringLiteral("催款提醒"));
    // An empty start is the runner's present.
    EXPECT_GE(tip.GetEntry(1).StartTime, before.addSecs(-1));
    EXPECT_LE(tip.GetEntry(1).StartTime, QDateTime::currentDateTime());
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(f.Animate()->IsPlaying());
}

TEST_F(PostLoginSetupTest, AnEmptyQueryStartsNoAnimationRowsWithoutACycleStartIt)
{
    Exec(QStringLiteral("insert into Auto(AutoID,TransactionName,TransactionType,SQLText,RunCircle) "
                        "values(4,'别组的',0,'select 1',10)"));
    CMainFrame &f = createFrame();
    // No row comes back: nothing is registered and nothing plays.
    f.GroupAutoSet = QStringLiteral("<Contents><ITEM AUTOID=\"9\"/></Contents>");
    f.LoadAutoTransactions();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(f.TransactionTip()->GetEntryCount(), 0);
    EXPECT_FALSE(f.Animate()->IsPlaying());

    // A background row without a cycle comes back: it is not registered, and
    // the animation starts after the rows all the same.
    Exec(QStringLiteral("insert into Auto(AutoID,TransactionName,TransactionType,SQLText,RunCircle) "
                        "values(5,'后台无周期',1,'select 1',0)"));
    // With the group list cleared, only the background clause is left. Row 5 matches it but stays
    // out of the runner because its cycle is 0.
    f.GroupAutoSet.clear();
    f.LoadAutoTransactions();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(f.TransactionTip()->GetEntryCount(), 0);
    EXPECT_TRUE(f.Animate()->IsPlaying());
}

TEST_F(PostLoginSetupTest, SetupShowsTheMainModeFirstThenBarsMenuTransactionsAndPanes)
{
    Exec(QStringLiteral("insert into Auto(AutoID,TransactionName,TransactionType,SQLText,RunCircle) "
                        "values(1,'汇总',1,'select 1',5)"));
    // Not shown yet, as when the view's first update runs.
    frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->LoadFrame());
    CMainFrame &f = *frame;
    f.NodeList = {Node(1, 0, 2, "客户资料")};
    f.GroupAutoSet = QStringLiteral("<CONTENTS><ITEM AUTOID=\"1\">汇总</ITEM></CONTENTS>");
    int mainModeShown = 0;
    // The callback checks that the main mode shows before anything else has been built.
    f.PostLoginSetup([&] {
        ++mainModeShown;
        EXPECT_TRUE(f.ToolBar()->actions().isEmpty());
        EXPECT_EQ(f.menuWidget(), nullptr);
        EXPECT_EQ(f.TransactionTip()->GetEntryCount(), 0);
        EXPECT_EQ(f.WelcomePane(), nullptr);
    });
    EXPECT_EQ(mainModeShown, 1);
    // Toolbar count and welcome text are taken as given for the fixture's logged-in user.
    EXPECT_EQ(f.ToolBar()->actions().size(), 21);
    ASSERT_NE(f.menuWidget(), nullptr);
    EXPECT_EQ(Describe(f.menuWidget()), QStringLiteral("客户资料=1,") + HelpPopup);
    EXPECT_EQ(f.TransactionTip()->GetEntryCount(), 1);
    ASSERT_NE(f.WelcomePane(), nullptr);
    EXPECT_EQ(f.WelcomePane()->text(), QStringLiteral("张三,欢迎您"));
    ASSERT_NE(f.Animate(), nullptr);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(f.Animate()->IsPlaying());
}

} // namespace
