#include "node_list_fixture.h"

#include "shell/resource_ids.h"

#include "core/status_text.h"
#include "data/debug_message_sink.h"

#include <QCoreApplication>
#include <QEvent>

using namespace vesk::test;

namespace {

TEST_F(NodeListFrameTest, NodeIsVisibleOnlyThroughShownAncestorsUpToATopNode)
{
    CMainFrame &f = createFrame();
    f.NodeList = {
        Node(1, 0, 1, "顶层"),          Node(2, 1, 1, "二层"),      Node(3, 2, 2, "三层"),
        Node(4, 0, 1, "隐藏顶层", 0, 0), Node(5, 4, 2, "隐藏下层"), Node(6, 99, 2, "无父"),
        Node(7, 8, 1, "环甲"),          Node(8, 7, 1, "环乙"),      Node(9, 9, 1, "自环"),
        Node(10, 0, 1, "标记三", 0, 3), Node(11, 10, 1, "重复"),    Node(11, 7, 1, "重复"),
    };
    const struct {
        int id;
        int flag;
        int visible;
    } cases[] = {
        {0, 1, 1},   {-5, 4, 4},  {0, 0, 0}, // above a top node the flag decides
        {1, 1, 1},   {3, 1, 1},   {2, 0, 0}, // shown chain; a hidden node below hides it
        {4, 1, 0},   {5, 1, 0},               // hidden ancestor
        {99, 1, 0},  {6, 1, 0},               // missing ancestor
        {7, 1, 0},   {8, 1, 0},   {9, 1, 0}, // parents in a circle never reach the top
        {10, 1, 3},                           // a top node's own flag comes back
        {11, 1, 3},                           // the first listing of a node counts
    };
    for (const auto &c : cases)
        EXPECT_EQ(f.IsNodeVisible(c.id, c.flag), c.visible) << c.id << " " << c.flag;

    // A long chain is not taken for a circle.
    f.NodeList.clear();
    for (int id = 1; id <= 300; ++id)
        f.NodeList.append(Node(id, id - 1, 1, QString::number(id)));
    EXPECT_EQ(f.IsNodeVisible(300, 1), 1);
    f.NodeList.last().ParentID = 300;
    EXPECT_EQ(f.IsNodeVisible(300, 1), 0);
}

TEST_F(NodeListFrameTest, PressedNodesOpenAsTabsByTypeAndVisibility)
{
    CMainFrame &f = createFrame();
    f.NodeList = {
        Node(10, 0, 1, "客户管理"),
        Node(11, 10, 2, "客户资料", 0, 1, 1, 0, 1),
        Node(12, 77, 2, "孤儿面板"),
        Node(13, 77, 5, "公共面板", 0, 1, 1, 1, 1),
        Node(14, 10, 2, "隐藏面板", 0, 0),
        Node(16, 10, 1, "隐藏目录", 0, 0),
        Node(15, 16, 2, "目录下面板"),
        Node(17, 10, 3, "内嵌面板"),
        Node(18, 10, 4, "报表"),
        Node(20, 10, 2, "两次列出", 1),
        Node(20, 10, 2, "两次列出", 0, 1, 0, 1, 0),
    };
    const QString parameter = QStringLiteral("客户=1");
    const struct {
        const char *what;
        int id;
        LRESULT result;
        SheetTabItem opened; // node id 0: no tab
    } cases[] = {
        {"panel with its rights", 11, 1, {11, "× 客户资料", 1, 0, 1, "客户=1"}},
        {"panel whose parent is missing", 12, 0, {}},
        {"panel without rights, parent missing", 13, 1, {13, "× 公共面板", 0, 0, 0, "客户=1"}},
        {"hidden panel", 14, 0, {}},
        {"panel under a hidden folder", 15, 0, {}},
        {"folder", 10, 0, {}},
        {"inner panel", 17, 0, {}},
        {"report", 18, 0, {}},
        {"unknown node", 999, 0, {}},
        {"the later listing decides", 20, 1, {20, "× 两次列出", 0, 1, 0, "客户=1"}},
    };
    PanelDialogWatch unexpected; // a node that opened as a dialog would wait here
    int tabs = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const SheetTabItem before = f.CurrentSheet;
        EXPECT_EQ(Press(c.id, &parameter), c.result);
        if (c.opened.NodeID == 0) {
            EXPECT_EQ(f.Splitter()->GetTabCount(), tabs);
            EXPECT_EQ(f.CurrentSheet, before);
            continue;
        }
        ++tabs;
        ASSERT_EQ(f.Splitter()->GetTabCount(), tabs);
        EXPECT_EQ(f.Splitter()->GetCurrentTab(), tabs - 1);
        EXPECT_EQ(f.CurrentSheet, c.opened);
        EXPECT_EQ(f.Splitter()->GetTabRecord(tabs - 1), c.opened);
        ASSERT_NE(View(), nullptr);
        EXPECT_EQ(View()->role(), PlaceholderView::Role::Form);
        EXPECT_EQ(View()->sheet(), c.opened);
        EXPECT_EQ(f.GetActiveView(), View());
    }
    // Without a parameter text the tab gets an empty one; without a request, nothing.
    f.NodeList.append(Node(21, 0, 5, "无参数"));
    EXPECT_EQ(Press(21), 1);
    EXPECT_EQ(f.CurrentSheet, (SheetTabItem{21, "× 无参数", 0, 0, 0, {}}));
    EXPECT_EQ(platform::SendMessage(f.hwnd(), WM_BTNPRESSED, 0, 0), 0);
    EXPECT_EQ(unexpected.shown, 0);
}

TEST_F(NodeListFrameTest, DialogNodesRunModallyOverTheSender)
{
    CMainFrame &f = createFrame();
    f.NodeList = {
        Node(30, 0, 2, "审批单", 1, 1, 1, 1, 0),
        Node(31, 0, 5, "查询", 0),
        Node(31, 0, 5, "查询", 2),
    };
    QWidget sender(&f);
    const QString parameter = QStringLiteral("单号=7");
    {
        PanelDialogWatch watch;
        EXPECT_EQ(Press(30, &parameter, &sender), 1);
        EXPECT_EQ(watch.shown, 1);
        EXPECT_EQ(watch.parent, &sender);
        EXPECT_EQ(watch.request.NodeID, 30);
        EXPECT_EQ(watch.request.ReadOnly, 1);
        EXPECT_EQ(watch.request.NoAdd, 1);
        EXPECT_EQ(watch.request.NoDelete, 0);
        EXPECT_EQ(watch.request.Parameter, parameter);
    }
    {
        // The later listing makes it a dialog; without a sender the frame is the parent.
        PanelDialogWatch watch;
        OpenNodeRequest request{nullptr, 31};
        EXPECT_EQ(platform::SendMessage(f.hwnd(), WM_BTNPRESSED, 0, LPARAM(&request)), 1);
        EXPECT_EQ(watch.shown, 1);
        EXPECT_EQ(watch.parent, &f);
        EXPECT_EQ(watch.request.Parameter, QString());
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(f.Splitter()->GetTabCount(), 1);
    EXPECT_EQ(f.CurrentSheet.NodeID, -1);
}

TEST_F(NodeListFrameTest, PressingANodeWithATabSelectsThatTab)
{
    CMainFrame &f = createFrame();
    f.NodeList = {Node(11, 0, 2, "客户资料"), Node(12, 0, 2, "订单管理")};
    ASSERT_EQ(Press(11), 1);
    ASSERT_EQ(Press(12), 1);
    // The frame's fields are the pressed node's before the existing tab is shown.
    f.NodeList[0].NodeName = QStringLiteral("客户资料(改名)");
    f.NodeList[0].ReadOnly = 1;
    EXPECT_EQ(Press(11), 1);
    EXPECT_EQ(f.Splitter()->GetTabCount(), 3);
    EXPECT_EQ(f.Splitter()->GetCurrentTab(), 1);
    EXPECT_EQ(f.CurrentSheet.Title, QStringLiteral("× 客户资料(改名)"));
    EXPECT_EQ(f.CurrentSheet.ReadOnly, 1);
    EXPECT_EQ(f.Splitter()->GetTitle(1), QStringLiteral("× 客户资料"));
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->sheet().NodeID, 11);
}

TEST_F(NodeListFrameTest, CommandsAreOfferedToTheNodeListFirst)
{
    CMainFrame &f = createFrame();
    // A node whose id is the debug window's command shadows that command.
    f.NodeList = {Node(ID_DEBUG_WINDOW, 0, 5, "调试面板")};
    EXPECT_TRUE(f.OnCommand(ID_DEBUG_WINDOW));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(f.Splitter()->GetTabCount(), 2);
    EXPECT_EQ(f.CurrentSheet.NodeID, int(ID_DEBUG_WINDOW));
    EXPECT_FALSE(f.DebugWindow()->isVisible());
    EXPECT_EQ(DebugFlag(), 0);

    // Hidden from the user, the node no longer takes the command.
    f.NodeList[0].NodeType = 2;
    f.NodeList[0].NodeShow = 0;
    EXPECT_TRUE(f.OnCommand(ID_DEBUG_WINDOW));
    EXPECT_TRUE(f.DebugWindow()->isVisible());
    EXPECT_EQ(DebugFlag(), 1);
    EXPECT_FALSE(f.OnCommand(4242)); // neither a node nor a command
}

TEST_F(NodeListFrameTest, FormsCloseTheirTabButNeverTheFirst)
{
    CMainFrame &f = createFrame();
    f.NodeList = {Node(11, 0, 2, "客户资料"), Node(12, 0, 2, "订单管理"), Node(13, 0, 2, "库存明细")};
    for (int id : {11, 12, 13})
        ASSERT_EQ(Press(id), 1);
    QPointer<PlaceholderView> form = View();
    ASSERT_EQ(form->sheet().NodeID, 13);
    EXPECT_EQ(form->CloseSheet(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(f.Splitter()->GetTabCount(), 3);
    EXPECT_EQ(f.CurrentSheet.NodeID, 12);
    EXPECT_EQ(View()->sheet().NodeID, 12);

    f.Splitter()->SelectTab(0);
    EXPECT_EQ(platform::SendMessage(f.hwnd(), WM_REMOVESHEET), 1);
    EXPECT_EQ(f.Splitter()->GetTabCount(), 3);
    EXPECT_EQ(f.Splitter()->GetCurrentTab(), 0);
}

TEST_F(NodeListFrameTest, TabRequestsAreTakenOnlyFromTheFrameAndFreedWithIt)
{
    CMainFrame &f = createFrame();
    // A record the frame did not post is not its to take or free.
    SheetTabItem foreign{11, "外来", 0, 0, 0, {}};
    EXPECT_EQ(platform::SendMessage(f.hwnd(), WM_CREATESHEET, 0, LPARAM(&foreign)), 0);
    EXPECT_EQ(platform::SendMessage(f.hwnd(), WM_CREATESHEET, 0, 0), 0);
    EXPECT_EQ(f.Splitter()->GetTabCount(), 1);
    EXPECT_EQ(f.CurrentSheet.NodeID, -1);

    // A request still queued when the frame goes is freed with the frame and
    // delivered to nobody.
    f.NodeList = {Node(11, 0, 2, "客户资料")};
    OpenNodeRequest request{&f, 11};
    EXPECT_EQ(platform::SendMessage(f.hwnd(), WM_BTNPRESSED, 0, LPARAM(&request)), 1);
    frame.reset();
    QCoreApplication::sendPostedEvents();
    ResumeRequestWorkers();
}

} // namespace
