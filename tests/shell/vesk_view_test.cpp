#include "frame_fixture.h"
#include "node_list_fixture.h"

#include "support/grab_png.h"
#include "../data/database_fixture.h"
#include "platform/control_id.h"
#include "platform/file_dialog.h"

#include "core/dlg_file.h"
#include "core/icon_file.h"
#include "core/registered_messages.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "platform/window_message.h"
#include "shell/app_settings.h"
#include "shell/icon_button.h"
#include "shell/login_runner.h"
#include "shell/modify_par.h"
#include "shell/resource_ids.h"
#include "shell/open_node_request.h"
#include "shell/panel_designer_entry.h"
#include "shell/report_designer_entry.h"
#include "shell/panel_dialog.h"
#include "shell/static_btn.h"
#include "shell/static_ch.h"
#include "shell/trans_static.h"
#include "shell/transparent_static.h"
#include "shell/vesk_app.h"
#include "shell/vesk_view.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>

namespace {

// The main frame with WM_BTNPRESSED noted: which nodes were asked to open, by whom.
class RecordingFrame : public CMainFrame {
public:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_BTNPRESSED) {
            const auto *request = reinterpret_cast<const OpenNodeRequest *>(lParam);
            opened.append({request->SendingWindow, request->NodeID});
            return 0;
        }
        return CMainFrame::OnMessage(msg, wParam, lParam);
    }
    QList<QPair<QWidget *, int>> opened;
};

QByteArray PictureBytes(const QColor &colour)
{
    QImage image(96, 64, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter(&image).fillRect(10, 10, 30, 30, Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::unique_ptr<CDlgFile> Widget(int kind, QRect rect, int page, const QString &name, const QString &caption = {})
{
    auto child = std::make_unique<CDlgFile>();
    child->ControlKind = kind;
    child->Left = rect.left();
    child->Top = rect.top();
    child->Width = rect.width();
    child->Height = rect.height();
    child->Page = page;
    child->Name = name;
    child->Caption = caption;
    child->Font.SetHeight(-14);
    return child;
}

class VeskViewTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterVeskView();
        SetApplicationCaption(QString());
        RegisterLoginRunner([this](QWidget *view) {
            ++logins;
            if (auto *f = dynamic_cast<CMainFrame *>(view->window()))
                f->AdminFlag = admin;
            return loginAnswer;
        });
        VESK_DB_ASSERT(db, Open(FileConnectionString(databasePath)));
        RegisterPanelDialogRunner([this](QWidget *parent, const PanelDialogRequest &request) {
            dialogs.append({parent, request});
        });
    }

    void TearDown() override
    {
        frame.reset();
        db.Close();
        RegisterLoginRunner(nullptr);
        RegisterPanelDialogRunner(nullptr);
        RegisterViewClass(ViewClass{QStringLiteral("CVeskView"), [](QWidget *parent, const ViewCreateContext &c) -> QWidget * {
                                        return new PlaceholderView(PlaceholderView::Role::Navigation, c.CurrentFrame, parent);
                                    }});
        FrameTest::TearDown();
    }

    void exec(const QString &sql) { VESK_DB_ASSERT(db, Execute(sql)); }

    void node(int id, int parent, int type, const QString &name)
    {
        exec(QStringLiteral("insert into model(ID,ParentID,NodeType,NodeName) values(%1,%2,%3,'%4')")
                 .arg(id).arg(parent).arg(type).arg(name));
    }

    void storeNavigate(const CDlgFile &design, const QString &name = QStringLiteral("总导航"))
    {
        CADORecordset rs(db);
        VESK_DB_ASSERT(rs, OpenQuery("select * from Navigate where 1=2"));
        VESK_DB_ASSERT(rs, AddNew());
        VESK_DB_ASSERT(rs, SetFieldString("NavigateName", name));
        VESK_DB_ASSERT(rs, SetFieldObject(&design, "Navigate"));
        VESK_DB_ASSERT(rs, Update());
    }

    // A panel of 600 x 300 on page 1: a title on every page, a label and a linked
    // picture on page 1, a picture on page 2, and the two page buttons.
    void storeStandardPanel()
    {
        CDlgFile design;
        design.Width = 600;
        design.Height = 300;
        design.Page = 1;
        design.AddChild(Widget(1, {20, 10, 300, 30}, -1, QStringLiteral("欢迎使用")));
        design.AddChild(Widget(1, {20, 60, 200, 24}, 1, QStringLiteral("第一页的说明"), QStringLiteral("客户")));
        auto picture = Widget(9, {20, 100, 160, 110}, 1, QStringLiteral("客户资料"), QStringLiteral("客户资料-12"));
        picture->Data1 = PictureBytes(QColor(0x42, 0x85, 0xF4));
        picture->Str4 = QStringLiteral("打开客户资料");
        design.AddChild(std::move(picture));
        auto second = Widget(9, {220, 100, 160, 110}, 2, QStringLiteral("订单"), QStringLiteral("订单-13"));
        second->Data1 = PictureBytes(QColor(0xE5, 0x39, 0x35));
        design.AddChild(std::move(second));
        auto first = Widget(12, {420, 100, 120, 40}, 1, QStringLiteral("客户"), QStringLiteral("第一页"));
        first->Int6 = 0;
        first->Data1 = IconToIcoBytes(QIcon(QPixmap::fromImage(QImage::fromData(PictureBytes(Qt::darkGreen)))));
        design.AddChild(std::move(first));
        design.AddChild(Widget(12, {420, 150, 120, 40}, 2, QStringLiteral("订单"), QStringLiteral("第二页")));
        storeNavigate(design);
    }

    RecordingFrame &createRecordingFrame()
    {
        auto *f = new RecordingFrame;
        frame.reset(f);
        EXPECT_TRUE(f->LoadFrame());
        f->InitialUpdateFrame();
        f->resize(1100, 600);
        f->show();
        QCoreApplication::processEvents();
        return *f;
    }

    RecordingFrame &recording() { return static_cast<RecordingFrame &>(*frame); }
    CVeskView *view() { return dynamic_cast<CVeskView *>(frame->Splitter()->GetView()); }

    CStaticBtn *button(int nodeId)
    {
        for (const auto &b : view()->NodeButtons())
            if (b && b->NodeID == nodeId && b != view()->NodeButtons().value(0))
                return b;
        return nullptr;
    }

    template <typename T>
    QList<T *> widgetsOf()
    {
        QList<T *> out;
        for (const auto &w : view()->NavigationWidgets())
            if (auto *t = dynamic_cast<T *>(w.data()))
                out << t;
        return out;
    }

    QList<int> ids(const QString &sql)
    {
        QList<int> out;
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(sql)) << qPrintable(rs.GetLastErrorText());
        for (rs.MoveFirst(); rs.IsOpen() && !rs.IsEof(); rs.MoveNext())
            out << rs.GetFieldTextAt(0, 0, 0).toInt();
        return out;
    }

    CADOConnection db;
    // The panel dialogs run, with the window they run over.
    QList<QPair<QWidget *, PanelDialogRequest>> dialogs;
    int admin = 1;
    int loginAnswer = platform::IDOK;
    int logins = 0;
};

TEST_F(VeskViewTest, FirstUpdateLogsInShowsTheDiagramAndUpgradesTheSchema)
{
    createRecordingFrame();
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(view()->GetMode(), CVeskView::MainMode);
    EXPECT_FALSE(frame->ToolbarImages().isEmpty());
    EXPECT_EQ(ApplicationCaption(), QStringLiteral("新管理系统"));
    // The upgrade ran: its version column is there.
    EXPECT_TRUE(db.Execute("select DatabaseVersion from System")) << qPrintable(db.GetLastErrorText());
    EXPECT_TRUE(quitCodes.isEmpty());
}

TEST_F(VeskViewTest, CancelledLoginEndsTheProgram)
{
    loginAnswer = platform::IDCANCEL;
    createRecordingFrame();
    EXPECT_EQ(quitCodes, QList<int>{0});
    EXPECT_TRUE(view()->NodeButtons().isEmpty());
}

TEST_F(VeskViewTest, EmptyModelIsTheRootAloneRightOfTheMiddle)
{
    createRecordingFrame();
    ASSERT_EQ(view()->NodeButtons().size(), 1);
    const CStaticBtn *root = view()->NodeButtons()[0];
    EXPECT_EQ(root->NodeType, -1);
    EXPECT_EQ(root->text(), QStringLiteral("新管理系统"));
    EXPECT_EQ(root->width(), QFontMetrics(root->Font.ToQFont()).horizontalAdvance(root->text()) + 10);
    EXPECT_EQ(root->height(), 60);
    EXPECT_EQ(root->x(), (view()->viewport()->width() - root->width()) / 2 + 100);
    EXPECT_EQ(root->y(), 100);
    EXPECT_TRUE(view()->Connectors().isEmpty());
}

TEST_F(VeskViewTest, RowsAndHeightsFollowTheLayoutNumbers)
{
    node(1, 0, 0, QStringLiteral("销售"));
    node(2, 0, 2, QStringLiteral("库存"));
    node(3, 0, 4, QStringLiteral("报表"));
    node(11, 1, 2, QStringLiteral("客户"));
    node(12, 1, 2, QStringLiteral("一二三四五六七八九十一二三四五六七")); // 17 characters
    node(13, 1, 5, QStringLiteral("合同"));
    createRecordingFrame();
    CVeskView *v = view();
    const CStaticBtn *root = v->NodeButtons()[0];
    const int h = QFontMetrics(button(1)->Font.ToQFont()).height();
    // Top row: three 60 px buttons 80 px apart, centred under the root, 20 px below it.
    const int left = root->x() + (root->width() - (3 * 80 - 20)) / 2;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const CStaticBtn *b = button(k + 1);
        EXPECT_EQ(b->geometry(), QRect(left + k * 80, root->y() + 60 + 20, 60, h + 40));
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b->Level, 1);
    }
    // Under node 1 (60 wide): three buttons start 80 px left of it; a 17-character
    // name makes every sibling three lines plus 40 px high.
    for (int k = 0; k < 3; ++k) {
        const CStaticBtn *b = button(11 + k);
        EXPECT_EQ(b->geometry(), QRect(button(1)->x() - 80 + k * 80, button(1)->geometry().bottom() + 1 + 20, 60, 3 * h + 40));
        EXPECT_FALSE(b->isVisible());
        EXPECT_EQ(b->Level, 2);
    }
    // Three children under a node 150 px wide start 35 px left of it.
    CStaticBtn *wide = button(1);
    wide->setGeometry(200, 300, 150, 60);
    v->LayoutChildren(wide);
    EXPECT_EQ(button(11)->x(), 200 - 35);
    EXPECT_EQ(button(11)->y(), 380);

    // The root's connector: one stub per child, the stub under the root and the bar.
    v->ShowMainMode();
    ASSERT_EQ(v->Connectors().size(), 1);
    const CTransStatic *layer = v->Connectors()[0];
    const CStaticBtn *b1 = button(1), *b3 = button(3);
    const int minX = qMin(b1->x() + 30, v->NodeButtons()[0]->x() + v->NodeButtons()[0]->width() / 2);
    EXPECT_EQ(layer->geometry().left(), minX - 1);
    EXPECT_EQ(layer->geometry().right() + 1, b3->x() + 30 + 1);
    EXPECT_EQ(layer->geometry().top(), v->NodeButtons()[0]->geometry().bottom() + 1);
    EXPECT_EQ(layer->height(), 20);
    EXPECT_EQ(layer->Segments.size(), 5);
    EXPECT_EQ(layer->Segments[0], QLine(b1->x() + 30 - (minX - 1), 10, b1->x() + 30 - (minX - 1), 20));
}

TEST_F(VeskViewTest, PressingANodeShowsItsChildrenAndOpensItsPanelAsADialog)
{
    node(1, 0, 0, QStringLiteral("销售"));
    node(2, 0, 2, QStringLiteral("库存"));
    node(11, 1, 2, QStringLiteral("客户"));
    node(12, 1, 1, QStringLiteral("合同"));
    node(21, 12, 5, QStringLiteral("审批"));
    node(22, 12, 3, QStringLiteral("明细"));
    createRecordingFrame();
    CVeskView *v = view();
    // The user's list names node 11 (a tab node, shown) and node 22 hidden; node 2 not.
    frame->NodeList = {vesk::test::Node(11, 1, 2, QStringLiteral("客户"), 0, 1, 0, 1, 0),
                       vesk::test::Node(22, 12, 2, QStringLiteral("明细"), 0, 0, 1, 0, 1)};

    QTest::mouseClick(button(1), Qt::LeftButton);
    EXPECT_TRUE(button(11)->isVisible());
    EXPECT_TRUE(button(12)->isVisible());
    EXPECT_FALSE(button(21)->isVisible());
    EXPECT_EQ(v->Connectors().size(), 2);
    EXPECT_TRUE(dialogs.isEmpty()); // a folder opens nothing

    QTest::mouseClick(button(12), Qt::LeftButton);
    EXPECT_TRUE(button(21)->isVisible());
    EXPECT_EQ(v->Connectors().size(), 3); // the root's, node 1's and node 12's
    vesk::test::grabToPng(frame.get(), QStringLiteral("vesk-view-diagram"));

    // Always a dialog over the view, never through the frame's visibility test: a
    // tab node with its rights from the list, a hidden node as well, a node of type 5
    // without restrictions, a node the list does not name read-only without adding
    // or deleting.
    for (int id : {21, 22, 11, 2})
        QTest::mouseClick(button(id), Qt::LeftButton);
    EXPECT_TRUE(recording().opened.isEmpty());
    ASSERT_EQ(dialogs.size(), 4);
    const struct {
        int node, readOnly, noAdd, noDelete;
    } expected[] = {{21, 0, 0, 0}, {22, 1, 0, 1}, {11, 0, 1, 0}, {2, 1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dialogs[i].first, v);
        const PanelDialogRequest &r = dialogs[i].second;
        EXPECT_EQ((QList<int>{r.NodeID, r.ReadOnly, r.NoAdd, r.NoDelete}),
                  (QList<int>{expected[i].node, expected[i].readOnly, expected[i].noAdd, expected[i].noDelete}));
        EXPECT_TRUE(r.Parameter.isEmpty());
    }
    // Pressing a top node hides the deeper rows again.
    EXPECT_FALSE(button(11)->isVisible());
    EXPECT_FALSE(button(21)->isVisible());
}

TEST_F(VeskViewTest, NavigationPanelShowsItsPageAndAPictureOpensItsNode)
{
    storeStandardPanel();
    node(12, 0, 2, QStringLiteral("客户资料"));
    createRecordingFrame();
    frame->GroupNavigateName = QStringLiteral("总导航");
    ASSERT_TRUE(frame->OnCommand(CVeskView::ID_SWITCH_VIEW));
    // The frame offered the command to its node list first.
    EXPECT_EQ(recording().opened.value(0).second, int(CVeskView::ID_SWITCH_VIEW));
    recording().opened.clear();
    CVeskView *v = view();
    ASSERT_EQ(v->GetMode(), CVeskView::NavigationMode);
    ASSERT_EQ(v->NavigationWidgets().size(), 6);
    EXPECT_TRUE(v->NodeButtons().isEmpty());
    EXPECT_EQ(frame->NavigatePage, 1);
    EXPECT_EQ(v->GetPage(), 1);

    const auto labels = widgetsOf<shell::CStaticCh>();
    const auto pictures = widgetsOf<CTransparentStatic>();
    const auto buttons = widgetsOf<CIconButton>();
    ASSERT_EQ(labels.size(), 2);
    ASSERT_EQ(pictures.size(), 2);
    ASSERT_EQ(buttons.size(), 2);
    // Centred: (client - design) / 2.
    const QSize client = v->viewport()->size();
    EXPECT_EQ(labels[0]->pos(), QPoint((client.width() - 600) / 2 + 20, (client.height() - 300) / 2 + 10));
    EXPECT_EQ(labels[0]->text(), QStringLiteral("欢迎使用"));
    EXPECT_EQ(pictures[0]->TargetNodeText, QStringLiteral("客户资料-12"));
    EXPECT_EQ(pictures[0]->toolTip(), QStringLiteral("打开客户资料"));
    EXPECT_EQ(buttons[0]->RefreshParam, 1);
    EXPECT_EQ(buttons[0]->Flat, 0);
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("第一页"));
    EXPECT_EQ(platform::controlId(buttons[0]), 12);

    const auto visible = [&] {
        return QList<bool>{labels[0]->isVisible(), labels[1]->isVisible(), pictures[0]->isVisible(),
                           pictures[1]->isVisible(), buttons[0]->isVisible(), buttons[1]->isVisible()};
    };
    EXPECT_EQ(visible(), (QList<bool>{true, true, true, false, true, true}));
    vesk::test::grabToPng(frame.get(), QStringLiteral("vesk-view-navigation-page1"));

    // The second page button switches: page -1 stays, page 1 goes.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(v->GetPage(), 2);
    EXPECT_EQ(frame->NavigatePage, 2);
    EXPECT_EQ(visible(), (QList<bool>{true, false, false, true, true, true}));

    QTest::mouseClick(pictures[1], Qt::LeftButton);
    ASSERT_EQ(recording().opened.size(), 1);
    EXPECT_EQ(recording().opened[0].first, pictures[1]);
    EXPECT_EQ(recording().opened[0].second, 13);

    // Showing tab 0 again always brings the main mode back.
    platform::SendMessage(v, WM_REFRESHVIEW, 0, 0);
    EXPECT_EQ(v->GetMode(), CVeskView::MainMode);
    EXPECT_TRUE(v->NavigationWidgets().isEmpty());
    EXPECT_EQ(v->NodeButtons().size(), 2);
}

TEST_F(VeskViewTest, WideNavigationPanelStartsAtTheLeftAndScrolls)
{
    CDlgFile design;
    design.Width = 3000;
    design.Height = 200;
    design.AddChild(Widget(1, {2800, 20, 150, 30}, -1, QStringLiteral("最右")));
    storeNavigate(design);
    createRecordingFrame();
    view()->ShowNavigationMode();
    const auto labels = widgetsOf<shell::CStaticCh>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->x(), 2800);
    EXPECT_EQ(view()->ScrollSize(), QSize(2950 + 30, qMax(100, (view()->viewport()->height() - 200) / 2 + 50) + 30));
    EXPECT_EQ(view()->BackgroundRect().width(), 2980);
}

// The main view shows a page by the panel's one rule: page -1 on every page, any
// other number, a negative one too, only on its own.
TEST_F(VeskViewTest, TheMainViewShowsOnlyPageMinusOneOnEveryPage)
{
    CDlgFile design;
    design.Width = 400;
    design.Height = 200;
    design.Page = 1;
    design.AddChild(Widget(1, {10, 10, 100, 20}, -1, QStringLiteral("每页")));
    design.AddChild(Widget(1, {10, 40, 100, 20}, -2, QStringLiteral("负二")));
    design.AddChild(Widget(9, {10, 70, 80, 80}, 1, QStringLiteral("第一页")));
    storeNavigate(design);
    createRecordingFrame();
    view()->ShowNavigationMode();
    const auto labels = widgetsOf<shell::CStaticCh>();
    const auto pictures = widgetsOf<CTransparentStatic>();
    ASSERT_EQ(labels.size(), 2);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(view()->GetPage(), 1);
    EXPECT_TRUE(labels[0]->isVisible());
    EXPECT_FALSE(labels[1]->isVisible());
    EXPECT_TRUE(pictures[0]->isVisible());
    platform::SendMessage(view(), WM_REFRESHTRANSPARENTWINDOW, 0, 2);
    EXPECT_TRUE(labels[0]->isVisible());
    EXPECT_FALSE(labels[1]->isVisible());
    EXPECT_FALSE(pictures[0]->isVisible());
}

TEST_F(VeskViewTest, PictureTargetsAndPageRules)
{
    const struct {
        const char *target;
        int node;
    } cases[] = {{"客户-12", 12}, {"客户", 0}, {"", 0}, {"a-b-7", 7}, {"x-7-8", 8}, {"x- 9", 9}};
    for (const auto &c : cases)
        EXPECT_EQ(CTransparentStatic::NodeIdOfTarget(QString::fromUtf8(c.target)), c.node) << c.target;

    QWidget surface;
    auto *everyPage = new shell::CStaticCh(&surface);
    everyPage->Page = -1;
    auto *pageFive = new CTransparentStatic(&surface);
    pageFive->Page = 5;
    auto *pageButton = new CIconButton(&surface);
    surface.show();
    for (int page : {1, 5}) {
        for (QWidget *w : surface.findChildren<QWidget *>())
            ShowPageChild(w, page);
        EXPECT_TRUE(everyPage->isVisible());
        EXPECT_EQ(pageFive->isVisible(), page == 5);
        EXPECT_TRUE(pageButton->isVisible());
    }
    EXPECT_EQ(GetNavigateControlTypeCode(everyPage), 1);
    EXPECT_EQ(GetNavigateControlTypeCode(pageFive), 9);
    EXPECT_EQ(GetNavigateControlTypeCode(pageButton), 12);
    EXPECT_EQ(GetNavigateControlTypeCode(&surface), -1);
    EXPECT_EQ(GetNavigateControlTypeCode(nullptr), -1);
}

TEST_F(VeskViewTest, ContextMenuGreyingByTypeAndParentType)
{
    using B = CStaticBtn;
    const QSet<int> all{B::ID_INSERT_CHILD, B::ID_DELETE_ITEM, B::ID_RENAME, B::ID_DESIGN_PANEL, B::ID_DESIGN_REPORT};
    const struct {
        int type, parent;
        QSet<int> greyed;
    } cases[] = {
        {0, 0, {B::ID_DESIGN_REPORT}},
        {1, 1, {B::ID_DESIGN_REPORT}},
        {0, 2, {B::ID_INSERT_CHILD}},
        {1, 3, {B::ID_INSERT_CHILD, B::ID_RENAME, B::ID_DESIGN_REPORT, B::ID_DESIGN_PANEL}},
        {0, 4, {B::ID_INSERT_CHILD, B::ID_RENAME, B::ID_DESIGN_REPORT, B::ID_DESIGN_PANEL}},
        {0, -1, {}},
        {2, 0, {B::ID_DESIGN_REPORT}},
        {3, 0, {B::ID_INSERT_CHILD, B::ID_DESIGN_REPORT}},
        {4, 0, {B::ID_INSERT_CHILD, B::ID_DESIGN_PANEL}},
        {5, 3, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(B::GreyedCommands(c.type, c.parent), c.greyed) << c.type << " under " << c.parent;

    // The parent's type is asked once, at the first menu.
    node(1, 0, 2, QStringLiteral("面板"));
    node(2, 1, 0, QStringLiteral("目录"));
    createRecordingFrame();
    CStaticBtn *child = button(2);
    const auto enabled = [](QMenu *menu) {
        QSet<int> ids;
        for (QAction *a : menu->actions() + menu->actions().first()->menu()->actions())
            if (a->isEnabled() && a->data().isValid())
                ids << a->data().toInt();
        return ids;
    };
    EXPECT_EQ(enabled(child->BuildContextMenu().get()), all - QSet<int>{B::ID_INSERT_CHILD});
    button(1)->NodeType = 4;
    EXPECT_EQ(child->ParentNodeType, 2);
    EXPECT_EQ(enabled(child->BuildContextMenu().get()), all - QSet<int>{B::ID_INSERT_CHILD});
}

TEST_F(VeskViewTest, AdministratorInsertsRenamesAndDeletesNodes)
{
    node(1, 0, 0, QStringLiteral("销售"));
    node(2, 1, 2, QStringLiteral("客户"));
    node(3, 2, 0, QStringLiteral("明细"));
    exec("insert into UserFuction(ID,NodeName) values(2,'客户')\r\ngo\r\ninsert into TheTrigger(ID) values(3)");
    createRecordingFrame();
    CVeskView *v = view();

    platform::PostMessage(v, WM_INSERTNODE, WPARAM(button(1)), 1);
    QCoreApplication::processEvents();
    CStaticBtn *added = button(4);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->text(), QStringLiteral("新节点"));
    EXPECT_EQ(added->Level, 2);
    EXPECT_TRUE(added->isVisible());
    EXPECT_EQ(ids("select ID from model where ParentID=1 order by ID"), (QList<int>{2, 4}));
    vesk::test::grabToPng(frame.get(), QStringLiteral("vesk-view-inserted"));

    // Rename through the dialog; a quote in the name is kept as typed.
    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<CModifyPar *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        platform::controlById<QLineEdit>(dialog, CModifyPar::IDC_NAME)->setText(QStringLiteral("客户'档案"));
        dialog->accept();
    });
    button(2)->OnRename();
    EXPECT_EQ(button(2)->text(), QStringLiteral("客户'档案"));
    CADORecordset rs(db);
    ASSERT_TRUE(rs.OpenQuery("select NodeName from UserFuction where ID=2"));
    EXPECT_EQ(rs.GetFieldTextAt(0, 0, 0), QStringLiteral("客户'档案"));

    // Delete node 2: its subtree goes, in the diagram and in the database.
    boxes.answerWith(platform::IDYES);
    platform::PostMessage(v, WM_DELETENODE, WPARAM(button(2)), 2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.contains(QStringLiteral("确实要删除当前节点吗?")));
    EXPECT_EQ(button(2), nullptr);
    EXPECT_EQ(button(3), nullptr);
    EXPECT_NE(button(4), nullptr);
    EXPECT_EQ(ids("select ID from model order by ID"), (QList<int>{1, 4}));
    EXPECT_TRUE(ids("select ID from UserFuction").isEmpty());
    EXPECT_TRUE(ids("select ID from TheTrigger").isEmpty());

    // Answering no, or pointing at the root, deletes nothing.
    boxes.answerWith(platform::IDNO);
    platform::SendMessage(v, WM_DELETENODE, WPARAM(button(4)), 4);
    platform::SendMessage(v, WM_DELETENODE, WPARAM(v->NodeButtons()[0].data()), 0);
    EXPECT_NE(button(4), nullptr);
    EXPECT_EQ(ids("select ID from model order by ID"), (QList<int>{1, 4}));
}

// Every button shown below the root hangs on a line: after an insert or a delete
// beside an opened path, the rows of that path keep their connectors.
TEST_F(VeskViewTest, InsertAndDeleteRedrawEveryConnector)
{
    node(1, 0, 0, QStringLiteral("销售"));
    node(2, 1, 1, QStringLiteral("客户"));
    node(3, 2, 2, QStringLiteral("明细"));
    node(5, 0, 0, QStringLiteral("库存"));
    node(6, 0, 0, QStringLiteral("财务"));
    createRecordingFrame();
    CVeskView *v = view();
    const auto unconnected = [v] {
        QStringList missing;
        for (const auto &b : v->NodeButtons()) {
            if (!b || b == v->NodeButtons().value(0) || b->isHidden())
                continue;
            const QPoint stub(b->geometry().center().x(), b->y() - 5);
            bool hangs = false;
            for (const auto &c : v->Connectors())
                hangs = hangs || (c && c->geometry().contains(stub));
            if (!hangs)
                missing << b->text();
        }
        return missing.join(u',');
    };
    QTest::mouseClick(button(1), Qt::LeftButton);
    QTest::mouseClick(button(2), Qt::LeftButton);
    ASSERT_TRUE(button(3)->isVisible());
    EXPECT_EQ(unconnected(), QString());

    platform::SendMessage(v, WM_INSERTNODE, WPARAM(button(5)), 5);
    ASSERT_NE(button(7), nullptr);
    EXPECT_TRUE(button(3)->isVisible());
    EXPECT_EQ(unconnected(), QString()) << "after inserting beside the opened path";
    EXPECT_EQ(v->Connectors().size(), 4); // the root's, node 1's, node 2's, node 5's

    boxes.answerWith(platform::IDYES);
    platform::SendMessage(v, WM_DELETENODE, WPARAM(button(6)), 6);
    ASSERT_EQ(button(6), nullptr);
    EXPECT_EQ(unconnected(), QString()) << "after deleting beside the opened path";
    vesk::test::grabToPng(frame.get(), QStringLiteral("vesk-view-deleted-sibling"));
}

// The pictures the program loads from "Res" are shipped: the root button shows the
// program icon, the view its background, and every window the program icon.
TEST_F(VeskViewTest, ShippedPicturesGiveRootIconBackgroundAndWindowIcons)
{
    const QDir shipped(QStringLiteral(VESK_SOURCE_DIR "/resources/Res"));
    QDir(folder.path()).mkpath(QStringLiteral("Res"));
    for (const char *name : {"Splash.jpg", "MainIcon.ico", "background.jpg"}) {
        SCOPED_TRACE(name);
        const QString file = shipped.filePath(QString::fromLatin1(name));
        EXPECT_FALSE(QImage(file).isNull()) << "not shipped: " << qPrintable(file);
        QFile::copy(file, folder.file(QStringLiteral("Res/") + QString::fromLatin1(name)));
    }
    node(1, 0, 0, QStringLiteral("销售"));
    node(2, 0, 2, QStringLiteral("库存"));
    InstallProgramIcon();
    createRecordingFrame();
    CVeskView *v = view();
    ASSERT_FALSE(v->NodeButtons().isEmpty());
    EXPECT_FALSE(v->NodeButtons()[0]->NormalIcon.isNull()) << "root button without icon";
    EXPECT_TRUE(v->HasBackground());
    EXPECT_FALSE(frame->windowIcon().isNull());
    QDialog dialog;
    EXPECT_FALSE(dialog.windowIcon().isNull()) << "dialogs without icon";
    vesk::test::grabToPng(frame.get(), QStringLiteral("vesk-view-shipped-pictures"));
    QApplication::setWindowIcon(QIcon());
}

TEST_F(VeskViewTest, NonAdministratorsAreRefusedEveryTreeAction)
{
    admin = 0;
    node(1, 0, 0, QStringLiteral("销售"));
    createRecordingFrame();
    CVeskView *v = view();
    boxes.answerWith(platform::IDYES);
    const QString refusal = QStringLiteral("您没有管理员权限,不能进行该操作!");

    platform::SendMessage(v, WM_INSERTNODE, WPARAM(button(1)), 1);
    platform::SendMessage(v, WM_DELETENODE, WPARAM(button(1)), 1);
    button(1)->OnRename();
    button(1)->OnDesignPanel();
    button(1)->OnDesignReport();
    EXPECT_EQ(boxes.texts(), QStringList(5, refusal));
    EXPECT_EQ(ids("select ID from model"), QList<int>{1});
    EXPECT_EQ(button(1)->text(), QStringLiteral("销售"));
    EXPECT_EQ(button(1)->Designer(), nullptr);
    EXPECT_EQ(v->NodeButtons().size(), 2);

    frame->AdminFlag = 1;
    // Without a report designer the command says it is not available.
    boxes.clear();
    button(1)->OnDesignReport();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("“报表设计”在此版本中尚不可用。")});
    EXPECT_EQ(button(1)->Designer(), nullptr);

    // The registered report designer gets the node and its parent.
    QList<ReportDesignerRequest> reportRequests;
    RegisterReportDesignerOpener([&](const ReportDesignerRequest &request) -> QWidget * {
        reportRequests.append(request);
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    button(1)->OnDesignReport();
    RegisterReportDesignerOpener(nullptr);
    ASSERT_EQ(reportRequests.size(), 1);
    EXPECT_EQ(reportRequests[0].NodeID, 1);
    EXPECT_EQ(reportRequests[0].ParentNodeID, 0);
    QPointer<QWidget> report = button(1)->Designer();
    ASSERT_NE(report.data(), nullptr);

    // Without a panel designer the command says it is not available, and the report
    // designer the button opened before is closed first.
    boxes.clear();
    button(1)->OnDesignPanel();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("“窗口设计”在此版本中尚不可用。")});
    EXPECT_EQ(button(1)->Designer(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(report.isNull());

    // The registered designer gets the node, its type, its parent and the parent's type.
    QList<PanelDesignerRequest> requests;
    auto *opened = new QWidget;
    opened->setAttribute(Qt::WA_DeleteOnClose);
    RegisterPanelDesignerOpener([&](const PanelDesignerRequest &request) -> QWidget * {
        requests.append(request);
        return opened;
    });
    button(1)->OnDesignPanel();
    RegisterPanelDesignerOpener(nullptr);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].NodeID, 1);
    EXPECT_EQ(requests[0].NodeType, 0);
    EXPECT_EQ(requests[0].ParentNodeID, 0);
    EXPECT_EQ(requests[0].ParentNodeType, -1);
    EXPECT_EQ(button(1)->Designer(), opened);
    opened->close();
}

TEST_F(VeskViewTest, TwentyCtrlReleasesAskForTheDesignConversion)
{
    createRecordingFrame();
    CVeskView *v = view();
    v->OnKeyDown(Qt::Key_Control);
    for (int i = 0; i < 19; ++i)
        v->OnLButtonUp({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(recording().opened.isEmpty());
    v->OnKeyUp(Qt::Key_Control);
    v->OnKeyDown(Qt::Key_Control);
    v->OnLButtonUp({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(recording().opened.isEmpty());
    for (int i = 0; i < 19; ++i)
        v->OnLButtonUp({});
    QCoreApplication::processEvents();
    // The frame offers every command to its node list first.
    ASSERT_EQ(recording().opened.size(), 1);
    EXPECT_EQ(recording().opened[0].second, CVeskView::ID_DESIGN_CONVERSION);

    // Dragging moves the diagram.
    const QPoint before = v->NodeButtons()[0]->pos();
    v->OnLButtonDown({10, 10});
    v->OnMouseMove({40, 25});
    v->OnLButtonUp({40, 25});
    EXPECT_EQ(v->NodeButtons()[0]->pos(), before + QPoint(30, 15));
}

TEST_F(VeskViewTest, BackgroundPictureCommandShowsTheChosenPicture)
{
    createRecordingFrame();
    EXPECT_FALSE(view()->HasBackground());
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(0x20, 0x80, 0x40));
    const QString chosen = folder.file(QStringLiteral("绿色.jpg"));
    ASSERT_TRUE(picture.save(chosen, "JPG"));
    const auto previous = platform::setFileDialogHandler([&](const platform::FileDialogRequest &) { return chosen; });
    QAction *command = nullptr;
    for (QAction *action : frame->ToolBar()->actions())
        if (action->data().toInt() == ID_BACKGROUND_PICTURE)
            command = action;
    ASSERT_NE(command, nullptr);
    command->trigger();
    platform::setFileDialogHandler(previous);
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Res/background.jpg"))));
    ASSERT_TRUE(view()->HasBackground());
    const QImage shown = view()->Canvas()->grab().toImage();
    const QColor middle = shown.pixelColor(view()->BackgroundRect().center());
    EXPECT_NEAR(middle.green(), 0x80, 12);
    EXPECT_NEAR(middle.red(), 0x20, 12);
}

} // namespace
