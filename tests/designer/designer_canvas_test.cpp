// The design canvas: a stored design opened as a live panel with live controls at
// their designed rectangles; what the node's type makes of it; selecting with the
// trackers, Ctrl picks and the tab strip; moving and resizing controls and the
// panel. Both engines.
#include "designer_fixture.h"

#include "support/grab_png.h"

#include "controls/group_box.h"
#include "designer/designer_commands.h"

#include "controls/cool_tab_ctrl.h"
#include "controls/tab_ctrl_template.h"
#include "controls/wb_button.h"

#include <QAction>
#include <QToolBar>

namespace vesk::test {
namespace {

constexpr int kAllKindsNode = 201;

class DesignerCanvasTest : public DesignerTest {};

QRect RectOf(const CDlgFile &record)
{
    return QRect(record.Left, record.Top, record.Width, record.Height);
}

TEST_P(DesignerCanvasTest, ADesignOpensLiveAndUnscaledWithThePanelsProperties)
{
    ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel());
    CDlgFrame *frame = Open(kCustomerNode);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("数据窗口设计"));
    CDlgView &view = *frame->GetActiveView();
    ASSERT_NE(view.Panel, nullptr);
    EXPECT_EQ(view.NodeId, kCustomerNode);
    EXPECT_EQ(view.Panel->geometry(), QRect(0, 0, 640, 425));
    EXPECT_EQ(view.ScrollSize(), QSize(690, 475));
    EXPECT_EQ(view.Panel->Name, QStringLiteral("客户面板"));
    EXPECT_EQ(view.Panel->Caption, QStringLiteral("客户资料"));
    EXPECT_EQ(view.Panel->SQLText, QStringLiteral("select * from 客户 where ID=1"));
    EXPECT_EQ(view.Panel->InitCalText, QStringLiteral("<Contents/>"));
    EXPECT_EQ(view.Panel->NoAdd, 1);
    EXPECT_EQ(view.Panel->NodeType, 2);
    EXPECT_EQ(view.Tracker.m_nStyle, CRectTracker::solidLine | CRectTracker::resizeOutside);
    EXPECT_EQ(view.Modified, 0);

    // Every control is live, of its kind, at its designed rectangle in the canvas (a
    // drop-down closed, as high as designed, as at run time).
    const auto design = CustomerPanel();
    ASSERT_EQ(view.Controls.GetSize(), 12);
    ASSERT_EQ(view.Panel->TopControls.GetSize(), 12);
    for (qsizetype i = 0; i < 12; ++i) {
        const CDlgFile &record = *design->Child(i);
        QWidget *control = view.Controls[i].Value;
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(view.Controls[i].Name, record.Name);
        EXPECT_EQ(GetControlTypeCode(control), CustomerPanelKinds()[i]);
        EXPECT_EQ(control->parentWidget(), view.Panel.data());
        EXPECT_EQ(view.CanvasRect(control), RectOf(record)) << qPrintable(record.Name);
        EXPECT_EQ(control->height(), record.Height);
    }
    auto *button = dynamic_cast<CWBButton *>(Control(view, QStringLiteral("保存")));
    ASSERT_NE(button, nullptr);
    // A button's hot key presses nothing while it is designed.
    EXPECT_TRUE(view.Panel->HotKeys.isEmpty());
    EXPECT_EQ(boxes.count(), 0);
    grabToPng(frame, Png("designer-customer-panel"));
}

TEST_P(DesignerCanvasTest, ContainersHoldTheirControlsInTheirOwnListsAfterThemInTheRegistry)
{
    Store(kAllKindsNode, *AllKindsPanel());
    CDlgView &view = *Open(kAllKindsNode)->GetActiveView();
    ASSERT_NE(view.Panel, nullptr);
    QStringList names;
    for (const KeyValueItem &item : view.Controls)
        names << item.Name;
    EXPECT_EQ(names, QStringList({"标签", "分组", "姓名", "已婚", "男", "备注", "类别", "日期", "明细", "照片", "附件", "保存",
                                  "选项卡", "多选", "树", "内框", "采集", "图表", "地图", "图标", "网页"}));
    EXPECT_EQ(view.Panel->TopControls.GetSize(), 14);
    auto *box = dynamic_cast<CGroupBox *>(Control(view, QStringLiteral("分组")));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->ChildControls().GetSize(), 3);
    EXPECT_EQ(box->ChildControls()[2].Name, QStringLiteral("男"));
    EXPECT_EQ(Control(view, QStringLiteral("姓名"))->parentWidget(), box);
    EXPECT_EQ(Control(view, QStringLiteral("姓名"))->geometry(), QRect(10, 20, 120, 22));
    EXPECT_EQ(view.CanvasRect(Control(view, QStringLiteral("姓名"))), QRect(20, 60, 120, 22));

    auto *tabs = dynamic_cast<CCoolTabCtrl *>(Control(view, QStringLiteral("选项卡")));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetPageCount(), 2);
    EXPECT_EQ(tabs->GetActivePage(), 0);
    auto *firstPage = dynamic_cast<CTabCtrlTemplate *>(tabs->GetPageWindow(0));
    ASSERT_NE(firstPage, nullptr);
    EXPECT_EQ(firstPage->PageControls.GetSize(), 2);
    EXPECT_EQ(Control(view, QStringLiteral("内框"))->parentWidget(), tabs->GetPageWindow(1));
    EXPECT_FALSE(Control(view, QStringLiteral("采集"))->isVisible());
    EXPECT_TRUE(Control(view, QStringLiteral("多选"))->isVisible());
    grabToPng(view.window(), Png("designer-all-kinds"));
}

TEST_P(DesignerCanvasTest, TheModelRowsTypeDecidesThePanelAndItsTypeOnSaving)
{
    // A node without a design becomes a panel of the kind its parent calls for; a
    // design of another type than its row is saved with the row's; an inner panel
    // without a design stays one.
    auto stray = PanelDesign(QSize(300, 200), QStringLiteral("错型"), QStringLiteral("Dlg0"), 3);
    const struct {
        int node;
        int rowType;
        int newNodeKind;
        const CDlgFile *design;
        int savedType;
    } cases[] = {
        {301, 0, 2, nullptr, 3}, {302, 1, 0, nullptr, 2}, {303, 0, 1, nullptr, 2},
        {304, 0, 7, nullptr, 2}, {305, 2, 0, stray.get(), 2}, {306, 3, 0, nullptr, 3},
        {307, 5, 0, nullptr, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.node);
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{c.node, 0, QStringLiteral("新"), c.rowType, 0}, c.design));
        NodeRightsRow row;
        row.ID = c.node;
        row.NodeName = QStringLiteral("新");
        row.NodeType = c.rowType;
        ASSERT_NO_FATAL_FAILURE(StoreNodeRights(db, row));
        CDlgView &view = *Open(c.node, c.rowType, 9, c.newNodeKind)->GetActiveView();
        ASSERT_NE(view.Panel, nullptr);
        EXPECT_EQ(view.OpenerValue, 9);
        EXPECT_EQ(view.NewNodeKind, c.newNodeKind);
        EXPECT_EQ(view.Panel->NodeType, c.savedType);
        boxes.clear();
        ASSERT_TRUE(view.OnSaveDesign());
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
        EXPECT_EQ(ModelText(c.node, QStringLiteral("NodeType")).toInt(), c.savedType);
        const auto saved = StoredDesign(c.node);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->ControlKind, -1);
        EXPECT_EQ(saved->Page, c.savedType);
        EXPECT_EQ(saved->Children.GetSize(), 0);
        CADORecordset rights(db);
        int rightsType = -1;
        ASSERT_TRUE(rights.OpenQuery(QStringLiteral("select NodeType from UserFuction where ID=%1").arg(c.node)));
        ASSERT_TRUE(rights.GetFieldInt(QStringLiteral("NodeType"), rightsType));
        EXPECT_EQ(rightsType, c.savedType);
    }
}

TEST_P(DesignerCanvasTest, NodesThatAreNoPanelsAndUnreadableDesignsGiveNothingToSave)
{
    StorePanel(db, ModelNodeRow{401, 0, QStringLiteral("报表"), 4, 0}, nullptr);
    const QByteArray cut = ObjectToBytes(CustomerPanel().get()).left(300);
    StoreRawDesign(db, ModelNodeRow{402, 0, QStringLiteral("损坏"), 2, 0}, cut);
    for (int node : {401, 402, 499}) {
        SCOPED_TRACE(node);
        boxes.clear();
        CDlgView &view = *Open(node)->GetActiveView();
        EXPECT_EQ(view.Panel, nullptr);
        // Only the damaged design is told; the others stay silent.
        EXPECT_EQ(boxes.texts(), node == 402 ? QStringList{QStringLiteral("窗口的设计数据已损坏,无法打开!")}
                                             : QStringList());
        boxes.clear();
        EXPECT_FALSE(view.OnSaveDesign());
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("当前对话框不是一个对象")});
    }
    // The damaged design is still there as it was.
    EXPECT_EQ(StoredBytes(402), cut);
}

TEST_P(DesignerCanvasTest, APressPicksTheControlUnderItAndContainersOnlyByTheirFrame)
{
    Store(kAllKindsNode, *AllKindsPanel());
    CDlgView &view = *Open(kAllKindsNode)->GetActiveView();
    ASSERT_NE(view.Panel, nullptr);
    QWidget *box = Control(view, QStringLiteral("分组")); // (10, 40, 300, 160)
    auto *tabs = dynamic_cast<CCoolTabCtrl *>(Control(view, QStringLiteral("选项卡"))); // (10, 340, 510, 200)
    ASSERT_NE(tabs, nullptr);
    const struct {
        QPoint at;
        QWidget *selected;
    } cases[] = {
        {{30, 70}, Control(view, QStringLiteral("姓名"))}, // inside the group box: the control under the point
        {{200, 150}, view.Panel},                          // the group box's bare inside: the panel
        {{12, 120}, box},                                  // its left edge
        {{150, 205}, box},                                 // just below it
        {{400, 120}, Control(view, QStringLiteral("类别"))},
        {{450, 135}, view.Panel},                          // below a drop-down's shown part
        {{930, 20}, nullptr},                              // beside the panel
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        Click(view, c.at);
        EXPECT_EQ(view.Selected.data(), c.selected);
        EXPECT_EQ(view.Tracker.m_rect, c.selected ? view.CanvasRect(c.selected) : QRect());
        EXPECT_FALSE(view.TrackPending);
    }
    // A press that picks a control tracks it, and every track marks the design
    // changed, also one that leaves the control where it was; a press on the
    // bare panel is no track.
    view.Modified = 0;
    Click(view, QPoint(200, 150));
    EXPECT_EQ(view.Modified, 0);
    const QRect before = Control(view, QStringLiteral("姓名"))->geometry();
    Click(view, QPoint(30, 70));
    EXPECT_EQ(Control(view, QStringLiteral("姓名"))->geometry(), before);
    EXPECT_EQ(view.Modified, 1);

    // A press on the tab strip switches the page.
    ASSERT_NE(tabs->Tab(1), nullptr);
    const QPoint secondTab = tabs->Tab(1)->Rect.center();
    Click(view, view.CanvasRect(tabs).topLeft() + secondTab);
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs->GetActivePage(), 1);
    EXPECT_TRUE(Control(view, QStringLiteral("采集"))->isVisible());
    EXPECT_FALSE(Control(view, QStringLiteral("多选"))->isVisible());
}

TEST_P(DesignerCanvasTest, CtrlPicksAreKeptUntilThePressOnTheBarePanel)
{
    Store(kAllKindsNode, *AllKindsPanel());
    CDlgView &view = *Open(kAllKindsNode)->GetActiveView();
    ASSERT_NE(view.Panel, nullptr);
    QTest::keyPress(view.Overlay(), Qt::Key_Control);
    EXPECT_EQ(view.CtrlDown, 1);
    const QList<QString> picked = {QStringLiteral("标签"), QStringLiteral("备注"), QStringLiteral("照片")};
    for (const QString &name : picked)
        Click(view, view.CanvasRect(Control(view, name)).center());
    Click(view, view.CanvasRect(Control(view, picked[1])).center()); // already picked
    ASSERT_EQ(view.MultiTrackers.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(view.MultiTrackers[i].Control, Control(view, picked[int(i)]));
        EXPECT_EQ(view.MultiTrackers[i].Tracker.m_nStyle, CRectTracker::hatchedBorder);
    }
    EXPECT_EQ(view.Selected, Control(view, picked[1]));
    // With Ctrl held a press on the bare panel changes nothing.
    Click(view, QPoint(200, 150));
    EXPECT_EQ(view.MultiTrackers.size(), 3u);
    EXPECT_EQ(view.Selected, Control(view, picked[1]));
    grabToPng(view.window(), Png("designer-ctrl-picks"));
    QTest::keyRelease(view.Overlay(), Qt::Key_Control);
    EXPECT_EQ(view.CtrlDown, 0);
    // Without Ctrl a press on a control keeps the picks; the bare panel lets them go.
    Click(view, view.CanvasRect(Control(view, QStringLiteral("附件"))).center());
    EXPECT_EQ(view.MultiTrackers.size(), 3u);
    Click(view, QPoint(200, 150));
    EXPECT_TRUE(view.MultiTrackers.empty());
    EXPECT_EQ(view.Selected.data(), view.Panel.data());
}

TEST_P(DesignerCanvasTest, DraggingMovesAndResizesControlsAndOnlyTheFarHandlesResizeThePanel)
{
    ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel());
    CDlgView &view = *Open(kCustomerNode)->GetActiveView();
    ASSERT_NE(view.Panel, nullptr);
    QWidget *name = Control(view, QStringLiteral("客户名称")); // (110, 20, 200, 22)
    QWidget *kind = Control(view, QStringLiteral("客户类别")); // (420, 20, 180, 22), a drop-down

    // A press on a control picks it and drags it at once.
    Drag(view, QPoint(150, 30), QPoint(170, 70));
    EXPECT_EQ(view.Selected, name);
    EXPECT_EQ(name->geometry(), QRect(130, 60, 200, 22));
    EXPECT_EQ(view.Tracker.m_rect, QRect(130, 60, 200, 22));
    EXPECT_EQ(view.Modified, 1);
    // Its bottom-right handle stands outside its corner.
    Drag(view, QPoint(333, 85), QPoint(353, 95));
    EXPECT_EQ(name->geometry(), QRect(130, 60, 220, 32));
    // The top handle of a drop-down: its window keeps reaching over its list.
    Click(view, QPoint(500, 30));
    EXPECT_EQ(view.Selected, kind);
    Drag(view, QPoint(420 + 90, 20 - 4), QPoint(420 + 90, 10 - 4));
    EXPECT_EQ(view.CanvasRect(kind), QRect(420, 10, 180, 32));
    EXPECT_EQ(kind->height(), 32);
    // Dragged past its opposite edge a rectangle comes back the right way round.
    Drag(view, QPoint(420 - 4, 25), QPoint(620, 25));
    EXPECT_EQ(view.CanvasRect(kind), QRect(600, 10, 24, 32));

    // The panel: its left and top handles do nothing, its far ones resize it.
    view.Modified = 0;
    Click(view, QPoint(620, 300));
    ASSERT_EQ(view.Selected.data(), view.Panel.data());
    EXPECT_EQ(view.Tracker.m_rect, QRect(0, 0, 640, 425));
    view.OnLButtonDown(QPoint(-3, 212));
    view.OnMouseMove(QPoint(40, 212));
    view.OnLButtonUp(QPoint(40, 212));
    EXPECT_EQ(view.Panel->geometry(), QRect(0, 0, 640, 425));
    EXPECT_EQ(view.Modified, 0);
    Click(view, QPoint(620, 300));
    Drag(view, QPoint(643, 428), QPoint(603, 403));
    EXPECT_EQ(view.Panel->geometry(), QRect(0, 0, 600, 400));
    EXPECT_EQ(view.ScrollSize(), QSize(650, 450));
    EXPECT_EQ(view.Tracker.m_rect, QRect(0, 0, 600, 400));
    EXPECT_EQ(view.Modified, 1);
    // A press inside the selected panel only selects it again.
    Drag(view, QPoint(300, 300), QPoint(350, 350));
    EXPECT_EQ(view.Panel->geometry(), QRect(0, 0, 600, 400));
}

TEST_P(DesignerCanvasTest, AnArmedToolIsUsedUpByTheNextPress)
{
    ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel());
    CDlgFrame &frame = *Open(kCustomerNode);
    CDlgView &view = *frame.GetActiveView();
    // The toolbars: 19 control tools in order, the layout commands with separators.
    ASSERT_EQ(frame.ControlToolBar()->actions().size(), 19);
    EXPECT_EQ(frame.ControlToolBar()->actions()[2]->toolTip(), QStringLiteral("Group框控件"));
    EXPECT_EQ(frame.ControlToolBar()->iconSize(), QSize(32, 31));
    EXPECT_EQ(frame.LayoutToolBar()->actions().size(), 24);
    EXPECT_EQ(frame.LayoutToolBar()->actions().last()->toolTip(), QStringLiteral("保存当前设置"));
    for (QAction *action : frame.ControlToolBar()->actions() + frame.LayoutToolBar()->actions())
        EXPECT_TRUE(action->isSeparator() || !action->icon().isNull()) << qPrintable(action->toolTip());

    frame.CommandAction(ID_TOOL_EDIT)->trigger();
    EXPECT_EQ(view.Tool, 3);
    frame.CommandAction(ID_TOOL_SELFLIST)->trigger();
    EXPECT_EQ(view.Tool, 22);
    frame.CommandAction(ID_TOOL_OK_CANCEL)->trigger();
    EXPECT_EQ(view.Tool, 19);
    frame.CommandAction(ID_TOOL_DATETIME)->trigger();
    Click(view, QPoint(150, 30));
    EXPECT_EQ(view.Tool, -1);
    // The press placed a date control there instead of selecting what lay beneath;
    // the control just placed is the selected one.
    QWidget *date = Control(view, QStringLiteral("DateTime0"));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(view.Selected, date);
    EXPECT_EQ(view.CanvasRect(date), QRect(150, 30, 85, 25));
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(view.Modified, 1);
    Click(view, QPoint(150, 30));
    EXPECT_EQ(view.Selected, date);
    // A layout command without its picks leaves the control where it is, silently.
    boxes.clear();
    frame.CommandAction(ID_ALIGN_LEFT)->trigger();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(view.CanvasRect(date), QRect(150, 30, 85, 25));
}

} // namespace

VESK_DATABASE_TEST_SUITE(DesignerCanvasTest);

} // namespace vesk::test
