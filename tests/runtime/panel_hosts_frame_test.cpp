// The panel hosts in the running shell, on both engines: the administrator logs in
// with the real login request, a panel opens from the main menu as a tab and from
// the node diagram as a dialog, each control at its rectangle; a design that cannot
// be read is told and opens nothing. A clerk's group has per-control rights that
// hide and lock controls in both hosts.
#include "panel_engine_fixture.h"

#include "core/status_text.h"

#include "support/grab_png.h"

#include "runtime/control_command.h"
#include "runtime/my_log.h"
#include "runtime/sheet_form_view.h"

#include "core/get_data.h"
#include "core/md5_digest.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "data/database_kind.h"
#include "data/system_schema.h"
#include "rights/session_info.h"
#include "shell/login_runner.h"
#include "shell/main_progress_status.h"
#include "shell/static_btn.h"
#include "shell/vesk_view.h"

#include "data/debug_message_sink.h"

#include <QAction>
#include <QScopeGuard>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

namespace vesk::test {
namespace {

constexpr int kDamagedNode = 104;
constexpr int kUntitledNode = 105;

// What a panel dialog showed while it ran modally; closes it afterwards.
struct DialogSeen {
    int shown = 0;
    int nodeId = 0;
    QWidget *parent = nullptr;
    int openerFlags[3] = {-1, -1, -1};
    QList<QRect> rects;
    QSize size;
    QString title;
};

class DialogWatch {
public:
    explicit DialogWatch(const QString &png = QString())
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, png] {
            auto *dialog = dynamic_cast<CMyLog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer_.stop();
            ++seen.shown;
            seen.nodeId = dialog->NodeID;
            seen.parent = dialog->parentWidget();
            seen.openerFlags[0] = dialog->OpenerReadOnly;
            seen.openerFlags[1] = dialog->OpenerNoAdd;
            seen.openerFlags[2] = dialog->OpenerNoDelete;
            for (const KeyValueItem &item : dialog->Controls)
                seen.rects << (item.Value ? item.Value->geometry() : QRect());
            seen.size = dialog->size();
            seen.title = dialog->windowTitle();
            if (!png.isEmpty())
                grabToPng(dialog, png);
            dialog->OnCancel();
        });
        timer_.start(10);
    }
    DialogSeen seen;

private:
    QTimer timer_;
};

// The rectangle of a design rectangle in a tab form whose client area is `client`,
// by the stored forms' own arithmetic: single-precision factors, cut toward zero.
QRect FormRect(const QRect &design, QSize client, int W, int H)
{
    float sx = 1.0f, sy = 1.0f;
    if (client.width() > W)
        sx = float(client.width()) / float(W);
    if (client.height() > H - 25)
        sy = float(client.height()) / float(H - 25);
    const int left = int(sx * float(design.left()));
    const int top = int(sy * float(design.top()));
    return QRect(left, top, int(sx * float(design.width())), int(sy * float(design.height())));
}

class PanelHostsFrameTest : public PanelEngineTest {
protected:
    void SetUp() override
    {
        PanelEngineTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        previousKind_ = DatabaseKind();
        RegisterVeskView();
        RegisterLoginRunner([](QWidget *view) { return LogIn(view, QStringLiteral("管理员"), DefaultPassword()); });
        // The customer panel as a tab node in the group's list, the same design under a
        // node the list leaves out, a dialog node, and a node whose design is damaged.
        ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel(kCustomerNode, 2, 0));
        ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel(kUnlistedNode, 2, 0));
        ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel(kOrderNode, 2, 1));
        const QByteArray damaged = ObjectToBytes(CustomerPanel().get()).left(300);
        ASSERT_NO_FATAL_FAILURE(StoreRawDesign(db, ModelNodeRow{kDamagedNode, 0, QStringLiteral("损坏"), 2, 0}, damaged));
        for (int id : {int(kCustomerNode), int(kOrderNode), kDamagedNode})
            ASSERT_NO_FATAL_FAILURE(StoreNodeRights(db, NodeRightsRow{id, 0, QStringLiteral("节点%1").arg(id), 2, 1,
                                                                      id == kOrderNode ? 1 : 0, 0, 1, {}}));
    }

    void TearDown() override
    {
        RegisterLoginRunner(nullptr);
        PanelEngineTest::TearDown();
        SetCurrentSession(SessionInfo{});
        SetDatabaseKind(previousKind_);
        SetApplicationCaption(QString());
    }

    CVeskView *MainView() const { return dynamic_cast<CVeskView *>(frame->Splitter()->GetView()); }
    CSheetFormView *Form() const { return dynamic_cast<CSheetFormView *>(frame->Splitter()->GetView()); }

    QAction *MenuCommand(int id) const
    {
        auto *bar = qobject_cast<QMenuBar *>(frame->menuWidget());
        if (!bar)
            return nullptr;
        std::function<QAction *(const QWidget *)> find = [&](const QWidget *menu) -> QAction * {
            for (QAction *action : menu->actions()) {
                if (auto *popup = action->menu<QMenu *>()) {
                    if (QAction *found = find(popup))
                        return found;
                } else if (action->data().toInt() == id) {
                    return action;
                }
            }
            return nullptr;
        };
        return find(bar);
    }

    // Opens the node from the main menu as a tab; the tab's form.
    CSheetFormView *OpenFromMenu(int nodeId) const
    {
        QAction *open = MenuCommand(nodeId);
        if (!open)
            return nullptr;
        open->trigger();
        QCoreApplication::sendPostedEvents();
        return Form();
    }

    CStaticBtn *DiagramButton(int nodeId) const
    {
        for (const auto &button : MainView()->NodeButtons())
            if (button && button->NodeID == nodeId && button != MainView()->NodeButtons().value(0))
                return button;
        return nullptr;
    }

    QString Png(const char *name) const
    {
        return QStringLiteral("%1-%2").arg(QString::fromUtf8(name), onPostgres() ? "pg" : "sqlite");
    }

private:
    int previousKind_ = 0;
};

TEST_P(PanelHostsFrameTest, PanelOpensFromTheMenuAsATabWithEachControlAtItsScaledRectangle)
{
    CMainFrame &f = CreateFrame();
    ASSERT_NE(MainView(), nullptr);
    ASSERT_EQ(MainView()->GetMode(), CVeskView::MainMode);
    CSheetFormView *form = OpenFromMenu(kCustomerNode);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(f.Splitter()->GetTabCount(), 2);
    EXPECT_EQ(form->NodeID, kCustomerNode);
    EXPECT_EQ(form->Name, QStringLiteral("客户面板"));
    EXPECT_EQ(form->NoDelete, 1); // the group may not delete
    // Built, then its record asked for and shown.
    EXPECT_EQ(f.ProgressStatus()->StaticText()->text(), QStringLiteral("对话框请求数据完成"));
    EXPECT_EQ(form->GetControlValue(QStringLiteral("客户名称")), QStringLiteral("华北贸易"));

    const auto design = CustomerPanel();
    const QSize client = form->size();
    ASSERT_EQ(form->Controls.GetSize(), 12);
    for (qsizetype i = 0; i < 12; ++i) {
        const CDlgFile &record = *design->Child(i);
        QRect expected = FormRect(QRect(record.Left, record.Top, record.Width, record.Height), client, 640, 425);
        if (record.ControlKind == 6)
            expected.setHeight(expected.height() * 4);
        EXPECT_EQ(form->Controls[i].Value->geometry(), expected) << qPrintable(record.Name);
    }
    // The frame is larger than the design: the form stretches it over its whole area.
    EXPECT_EQ(form->ScrollSize(), client);
    QCoreApplication::processEvents();
    grabToPng(&f, Png("runtime-tab-host"));

    // Switching away destroys the form; coming back builds it again.
    const QPointer<CSheetFormView> first = form;
    f.Splitter()->SelectTab(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    f.Splitter()->SelectTab(1);
    ASSERT_NE(Form(), nullptr);
    EXPECT_EQ(Form()->Controls.GetSize(), 12);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(PanelHostsFrameTest, DiagramButtonsAlwaysOpenAModalDialogWithTheUsersRights)
{
    auto untitled = CustomerPanel();
    untitled->Caption.clear();
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kUntitledNode, 0, QStringLiteral("无标题"), 2, 0}, untitled.get()));
    CreateFrame();
    CVeskView *view = MainView();
    ASSERT_NE(view, nullptr);
    const struct {
        int node;
        int flags[3];
    } cases[] = {
        {kCustomerNode, {0, 0, 1}}, // a tab node opens as a dialog too, with the list's rights
        {kOrderNode, {1, 0, 1}},
        {kUnlistedNode, {1, 1, 1}}, // not in the list: read-only, no adding, no deleting
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.node);
        CStaticBtn *button = DiagramButton(c.node);
        ASSERT_NE(button, nullptr);
        DialogWatch watch(c.node == kCustomerNode ? Png("runtime-dialog-from-diagram") : QString());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(watch.seen.shown, 1);
        EXPECT_EQ(watch.seen.nodeId, c.node);
        EXPECT_EQ(watch.seen.parent, view);
        EXPECT_EQ((QList<int>{watch.seen.openerFlags[0], watch.seen.openerFlags[1], watch.seen.openerFlags[2]}),
                  (QList<int>{c.flags[0], c.flags[1], c.flags[2]}));
        EXPECT_EQ(watch.seen.title, QStringLiteral("客户资料"));
        EXPECT_EQ(watch.seen.size, QSize(640, 425));
        const auto design = CustomerPanel();
        ASSERT_EQ(watch.seen.rects.size(), 12);
        for (qsizetype i = 0; i < 12; ++i) {
            const CDlgFile &record = *design->Child(i);
            EXPECT_EQ(watch.seen.rects[i], QRect(record.Left, record.Top, record.Width,
                                                 record.Height * (record.ControlKind == 6 ? 4 : 1)));
        }
    }
    // No tab was opened on the way.
    EXPECT_EQ(frame->Splitter()->GetTabCount(), 1);
    EXPECT_EQ(boxes.count(), 0);

    // A panel designed without a title is titled by its node's name.
    frame->NodeList.append(MenuNodeItem{});
    frame->NodeList.last().ID = kUntitledNode;
    frame->NodeList.last().NodeName = QStringLiteral("未命名面板");
    DialogWatch watch;
    ASSERT_NE(DiagramButton(kUntitledNode), nullptr);
    QTest::mouseClick(DiagramButton(kUntitledNode), Qt::LeftButton);
    ASSERT_EQ(watch.seen.shown, 1);
    EXPECT_EQ(watch.seen.title, QStringLiteral("未命名面板"));
}

TEST_P(PanelHostsFrameTest, AnOpenWindowCommandOpensItsNodeWithItsParameters)
{
    // Node 16: a dialog node the group may open.
    ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel(16, 2, 1));
    ASSERT_NO_FATAL_FAILURE(StoreNodeRights(db, NodeRightsRow{16, 0, QStringLiteral("节点16"), 2, 1, 0, 0, 0, {}}));
    CreateFrame();
    CSheetFormView *form = OpenFromMenu(kCustomerNode);
    ASSERT_NE(form, nullptr);
    QString parameter;
    ModalPanels user([&](CMyLog &dialog) {
        parameter = dialog.ParameterText;
        dialog.EndDialog(platform::IDOK);
    });
    ControlCommandRecord record;
    record.target = form->Name;
    record.value = QStringLiteral("16@a=1");
    EXPECT_EQ(SendToWnd(form, CMD_OPEN_WINDOW, &record), 1);
    EXPECT_EQ(user.nodes, QList<int>{16});
    QList<QPair<QString, QString>> items;
    ASSERT_TRUE(ReadKeyedItems(parameter, QStringLiteral("KEY"), &items)) << qPrintable(parameter);
    EXPECT_EQ(items, (QList<QPair<QString, QString>>{{QStringLiteral("a"), QStringLiteral("1")}}));
}

TEST_P(PanelHostsFrameTest, AFormTakesWhatTheFrameSaysOfTheCurrentTab)
{
    CMainFrame &f = CreateFrame();
    // Without the tab's record: node, title, rights and parameter of the current tab.
    f.CurrentSheet = SheetTabItem{kCustomerNode, QStringLiteral("× 当前"), 1, 1, 0, QStringLiteral("<P1/>")};
    CSheetFormView withoutItem(&f);
    withoutItem.resize(800, 500);
    platform::SendMessage(&withoutItem, WM_REFRESHVIEW, 0, 0);
    EXPECT_EQ(withoutItem.NodeID, kCustomerNode);
    EXPECT_EQ(withoutItem.OpenerReadOnly, 1);
    EXPECT_EQ(withoutItem.OpenerNoAdd, 1);
    EXPECT_EQ(withoutItem.ParameterText, QStringLiteral("<P1/>"));
    EXPECT_EQ(withoutItem.Controls.GetSize(), 12);

    // With a record: its fields, but the frame's parameter when it has one.
    SheetTabItem item{kUnlistedNode, QStringLiteral("× 别的"), 0, 0, 1, QStringLiteral("<P2/>")};
    CSheetFormView withItem(&f);
    platform::SendMessage(&withItem, WM_REFRESHVIEW, 0, LPARAM(&item));
    EXPECT_EQ(withItem.NodeID, kUnlistedNode);
    EXPECT_EQ(withItem.OpenerNoDelete, 1);
    EXPECT_EQ(withItem.ParameterText, QStringLiteral("<P1/>"));
    f.CurrentSheet.Parameter.clear();
    CSheetFormView ownParameter(&f);
    platform::SendMessage(&ownParameter, WM_REFRESHVIEW, 0, LPARAM(&item));
    EXPECT_EQ(ownParameter.ParameterText, QStringLiteral("<P2/>"));
    // A node without a design keeps the tab's title as its caption.
    SheetTabItem missing{999, QStringLiteral("× 没有"), 0, 0, 0, {}};
    CSheetFormView empty(&f);
    platform::SendMessage(&empty, WM_REFRESHVIEW, 0, LPARAM(&missing));
    EXPECT_EQ(empty.Caption, QStringLiteral("× 没有"));
    EXPECT_EQ(empty.Controls.GetSize(), 0);
}

TEST_P(PanelHostsFrameTest, ADamagedDesignIsToldAndOpensNeitherTabNorDialog)
{
    CMainFrame &f = CreateFrame();
    QAction *open = MenuCommand(kDamagedNode);
    ASSERT_NE(open, nullptr);
    open->trigger();
    QCoreApplication::sendPostedEvents();
    // The tab came and its form closed it again.
    ASSERT_TRUE(waitUntil([&] { return f.Splitter()->GetTabCount() == 1; }));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("窗口的设计数据已损坏,无法打开!")});

    boxes.clear();
    f.Splitter()->SelectTab(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(MainView(), nullptr);
    CStaticBtn *button = DiagramButton(kDamagedNode);
    ASSERT_NE(button, nullptr);
    DialogWatch watch;
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.seen.shown, 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("窗口的设计数据已损坏,无法打开!")});
    EXPECT_TRUE(quitCodes.isEmpty());
}

// A panel that cannot be built leaves the step the load was at in the status bar,
// whatever the request layer said of the design query in between.
TEST_P(PanelHostsFrameTest, AFailedLoadLeavesTheStatusBarAtBuildingTheDialog)
{
    CMainFrame &f = CreateFrame();
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{301, 0, QStringLiteral("空"), 2, 0}, nullptr));
    ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel(302, 4, 0)); // a report node
    const QString building = QStringLiteral("正在生成对话框...");
    for (int id : {999, 301, 302, kDamagedNode}) {
        SCOPED_TRACE(id);
        SetStatusText(0, QStringLiteral("之前"));
        CMyLog dialog;
        dialog.SetNodeID(id);
        EXPECT_FALSE(dialog.LoadPanel());
        EXPECT_EQ(f.ProgressStatus()->StaticText()->text(), building);
    }
    CMyLog built;
    built.SetNodeID(kCustomerNode);
    EXPECT_TRUE(built.LoadPanel());
    EXPECT_EQ(f.ProgressStatus()->StaticText()->text(), QStringLiteral("生成对话框成功"));
}

// A clerk of the group "业务组" (code 01), whose rights on the customer panel hide,
// disable and lock some of its controls and forbid the panel's deletes.
class ControlRightsTest : public PanelHostsFrameTest {
protected:
    void SetUp() override
    {
        PanelHostsFrameTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('业务组','01','00',0)"));
        exec(QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('张三','01','%1')")
                 .arg(Md5HexOfString(QStringLiteral("123"))));
        RegisterLoginRunner([](QWidget *view) { return LogIn(view, QStringLiteral("张三"), QStringLiteral("123")); });
    }

    void GrantClerk(int node, const QString &ctrlSet)
    {
        NodeRightsRow row{node, 0, QStringLiteral("客户%1").arg(node), 2, 1, 0, 0, 0, ctrlSet};
        row.GroupName = QStringLiteral("业务组");
        row.GroupLevel = QStringLiteral("01");
        ASSERT_NO_FATAL_FAILURE(StoreNodeRights(db, row));
    }

    // What the clerk may do with a control of the host.
    struct Seen {
        bool hidden = false;
        bool enabled = true;
        int rights[3] = {0, 0, 0};
    };
    static Seen SeenOf(const PanelHost &host, const QString &name)
    {
        for (const KeyValueItem &item : host.Controls) {
            if (item.Name != name || !item.Value)
                continue;
            auto *control = dynamic_cast<PlaceholderControl *>(item.Value.data());
            Seen seen{item.Value->isHidden(), item.Value->isEnabled()};
            if (control) {
                seen.rights[0] = control->ReadOnly;
                seen.rights[1] = control->NoAdd;
                seen.rights[2] = control->NoDelete;
            }
            return seen;
        }
        return Seen{};
    }
};

TEST_P(ControlRightsTest, AGroupsControlRightsHideAndLockItsControlsInBothHosts)
{
    ASSERT_NO_FATAL_FAILURE(GrantClerk(
        kCustomerNode, QStringLiteral("<Data><CTRL Name=\"电话\" Hide=\"1\"/><CTRL Name=\"备注\" Disabled=\"1\" ReadOnly=\"0\"/>"
                                      "<CTRL Name=\"联系人\" ReadOnly=\"1\" NoDelete=\"1\"/>"
                                      "<CTRL Name=\"客户面板\" NoDelete=\"1\"/><CTRL Name=\"无此控件\" Hide=\"1\"/></Data>")));
    CMainFrame &f = CreateFrame();
    ASSERT_EQ(CurrentLogin().UserName, QStringLiteral("张三"));
    CSheetFormView *form = OpenFromMenu(kCustomerNode);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->Controls.GetSize(), 12);

    const auto expectRights = [](const PanelHost &host) {
        EXPECT_TRUE(SeenOf(host, QStringLiteral("电话")).hidden);
        EXPECT_FALSE(SeenOf(host, QStringLiteral("备注")).enabled);
        const Seen grid = SeenOf(host, QStringLiteral("联系人"));
        EXPECT_EQ((QList<int>{grid.rights[0], grid.rights[1], grid.rights[2]}), (QList<int>{1, 0, 1}));
        const Seen name = SeenOf(host, QStringLiteral("客户名称"));
        EXPECT_FALSE(name.hidden);
        EXPECT_TRUE(name.enabled);
        // The record is there all the same, hidden controls included.
        EXPECT_EQ(host.GetControlValue(QStringLiteral("客户名称")), QStringLiteral("华北贸易"));
        EXPECT_EQ(host.GetControlValue(QStringLiteral("电话")), QStringLiteral("010-65432100"));
    };
    expectRights(*form);
    EXPECT_EQ(form->NoDelete, 1); // the rights on the panel itself hold in a tab too
    QCoreApplication::processEvents();
    grabToPng(&f, Png("runtime-tab-clerk"));

    // The same panel from the node diagram, as a dialog.
    f.Splitter()->SelectTab(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CStaticBtn *button = DiagramButton(kCustomerNode);
    ASSERT_NE(button, nullptr);
    int dialogNoDelete = -1;
    ModalPanels user([&](CMyLog &dialog) {
        expectRights(dialog);
        dialogNoDelete = dialog.NoDelete;
        dialog.OnCancel();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(user.nodes, QList<int>{kCustomerNode});
    EXPECT_EQ(dialogNoDelete, 1);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(ControlRightsTest, RightsThatCannotBeReadOpenThePanelReadOnly)
{
    ASSERT_NO_FATAL_FAILURE(GrantClerk(kCustomerNode, QStringLiteral("<Data><CTRL Name=\"电话\" Hide=")));
    CreateFrame();
    QStringList debugLines;
    SetDebugMessageSink([&](const QString &text) { debugLines << text; });
    const auto restore = qScopeGuard([] { SetDebugMessageSink({}); });
    SheetTabItem sheet{kCustomerNode, QStringLiteral("× 客户"), 0, 0, 0, {}};
    CSheetFormView form(frame.get());
    platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
    ASSERT_EQ(form.Controls.GetSize(), 12);
    EXPECT_EQ((QList<int>{form.ROnly, form.NoAdd, form.NoDelete}), (QList<int>{1, 1, 1}));
    const Seen grid = SeenOf(form, QStringLiteral("联系人"));
    EXPECT_EQ((QList<int>{grid.rights[0], grid.rights[1], grid.rights[2]}), (QList<int>{1, 1, 1}));
    EXPECT_FALSE(SeenOf(form, QStringLiteral("电话")).hidden);
    EXPECT_EQ(debugLines, QStringList{QStringLiteral("控件权限设置无法读取,窗口以只读方式打开:节点101")});
    // The record still shows.
    EXPECT_EQ(form.GetControlValue(QStringLiteral("客户名称")), QStringLiteral("华北贸易"));
}

VESK_DATABASE_TEST_SUITE(PanelHostsFrameTest);
VESK_DATABASE_TEST_SUITE(ControlRightsTest);

} // namespace
} // namespace vesk::test
