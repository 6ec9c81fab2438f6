/*
 * Tests the navigation panel designer. A list dialog (CNavigateSet) opens designer windows
 * (CTransFrm holding a CTransView), where controls are placed, spaced and given properties. A
 * panel is saved under a name no other panel has, and the main view later shows the panel and
 * opens the node its picture links to. NavigateDesignerTest runs on each database engine,
 * including panels that are damaged or cannot be read. NavigateNetworkTest checks the requests a
 * client sends to a scripted test server, while NavigateLocalEditTest runs a separate server
 * process whose keys differ from the client's local copy. Dialogs are answered from ModalWatch
 * callbacks and message boxes through the fixture's boxes.
 */
#include "navigate_designer_fixture.h"

#include "shell/frame_dialogs.h"
#include "shell/icon_button.h"
#include "shell/navigate_dlg.h"
#include "shell/navigate_icons.h"
#include "shell/navigate_property.h"
#include "shell/navigate_set.h"
#include "shell/node_cursors.h"
#include "shell/static_ch.h"
#include "shell/trans_frm.h"
#include "shell/trans_view.h"
#include "shell/transparent_static.h"
#include "shell/vesk_view.h"

#include "core/dlg_file.h"
#include "core/get_data.h"
#include "core/object_encoding.h"
#include "core/protocol_test_server.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "core/server_addresses.h"
#include "core/icon_file.h"
#include "core/login_state.h"
#include "core/md5_digest.h"
#include "core/registered_messages.h"
#include "data/system_schema.h"
#include "support/server_process.h"
#include "platform/font_dialog.h"
#include "platform/window_message.h"

#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace vesk::test;

namespace {

// Builds an 80 x 80 picture of the given colour with a white 40 x 40 square at its centre, encoded
// as PNG in memory, for use as a picture file.
QByteArray PngBytes(const QColor &colour)
{
    QImage image(80, 80, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter(&image).fillRect(20, 20, 40, 40, Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Adds the panel-list command to the engine-parameterised frame fixture, along with helpers that
// act on a designer view.
class NavigateDesignerTest : public FrameEngineTest {
protected:
    void SetUp() override
    {
        FrameEngineTest::SetUp();
        // After a fatal failure or a skip in the base setup, the panel-list command is not
        // registered.
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterNavigateSet();
    }

    void TearDown() override
    {
        // Designer windows left open by a test are deleted, and the panel dialog is unregistered,
        // before the base teardown runs.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (dynamic_cast<CTransFrm *>(widget))
                delete widget;
        RegisterFrameDialog(ID_NAVIGATE_SET, nullptr);
        FrameEngineTest::TearDown();
    }

    // A designer window on a new panel, shown as the list dialog opens it.
    CTransView *NewDesigner(int key = -1, bool remote = true)
    {
        // designer is a QPointer, so it turns null if the window is deleted. The resize and the
        // event processing give the canvas its size before any click.
        designer = OpenNavigateDesigner(key, remote);
        designer->resize(1000, 700);
        QCoreApplication::processEvents();
        return designer->GetView();
    }

    // A press and release of the left button over the view, at view coordinates.
    void Click(CTransView *view, QPoint at, bool ctrl = false)
    {
        // Clicks go to the view's overlay, which receives the mouse input over the canvas.
        QTest::mouseClick(view->Overlay(), Qt::LeftButton, ctrl ? Qt::ControlModifier : Qt::NoModifier, at);
    }

    void Drag(CTransView *view, QPoint from, QPoint to)
    {
        QTest::mousePress(view->Overlay(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(view->Overlay(), to);
        QTest::mouseRelease(view->Overlay(), Qt::LeftButton, Qt::NoModifier, to);
    }

    QWidget *Place(CTransView *view, int tool, QPoint at)
    {
        // The tool command arms the tool and the click places one control. The new control is the
        // last one in Widgets.
        view->OnCommand(tool);
        const qsizetype before = view->Widgets().size();
        Click(view, at);
        EXPECT_EQ(view->Widgets().size(), before + 1);
        return view->Widgets().value(view->Widgets().size() - 1);
    }

    QString EngineSuffix() const
    {
        // The suffix keeps the screenshots of the two engines apart.
        return GetParam() == platform::db::Engine::Postgres ? QStringLiteral("pg") : QStringLiteral("sqlite");
    }

    int NavigateRows() { return Scalar(QStringLiteral("select count(*) from Navigate")).toInt(); }

    QPointer<CTransFrm> designer;
};

// The administrator's whole way: the list's "增加", a label, a picture linked
// to a node and two page buttons placed, spaced as the 75-pixel case, saved
// twice under one row; the main view shows the panel and the picture opens its
// node.
TEST_P(NavigateDesignerTest, AdministratorBuildsSavesAndUsesAPanel)
{
    // Node 12 (type 2) is the target. Node 13 has another type and node 14 has no name, so neither
    // may be offered.
    Exec(QStringLiteral("insert into model(ID,ParentID,NodeType,NodeName) "
                        "values(12,0,2,'客户-资料')"));
    Exec(QStringLiteral("insert into model(ID,ParentID,NodeType,NodeName) "
                        "values(13,0,3,'报表')"));
    // A node without a name is no target.
    Exec(QStringLiteral("insert into model(ID,ParentID,NodeType,NodeName) values(14,0,2,'')"));
    frame->NodeList = {Node(12, 0, 2, QStringLiteral("客户-资料"), 1)};

    // The panel list comes up from the frame's command; "增加" opens the
    // designer.
    {
        // The callback runs when the list comes up modal. It clicks "增加", which opens a designer,
        // then closes the list.
        ModalWatch watch([](QWidget *modal) {
            auto *list = dynamic_cast<CNavigateSet *>(modal);
            ASSERT_NE(list, nullptr) << modal->metaObject()->className() << " " << qPrintable(modal->windowTitle());
            EXPECT_EQ(list->windowTitle(), QStringLiteral("用户面板设计"));
            Control<QPushButton>(modal, CNavigateSet::IDC_ADD)->click();
            modal->close();
        });
        ASSERT_TRUE(Trigger(ID_NAVIGATE_SET));
        EXPECT_EQ(watch.shown.size(), 1);
    }
    // The designer is a top-level window, so the test finds it among them. The last one found
    // wins.
    CTransFrm *opened = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *f = dynamic_cast<CTransFrm *>(widget))
            opened = f;
    ASSERT_NE(opened, nullptr);
    designer = opened;
    designer->resize(1000, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(designer->windowTitle(), QStringLiteral("面板窗口设计"));
    CTransView *view = designer->GetView();
    ASSERT_NE(view->Canvas(), nullptr);
    // Key -1 marks a panel that has never been saved.
    EXPECT_EQ(view->PanelKey, -1);

    auto *label = dynamic_cast<shell::CStaticCh *>(Place(view, ID_NAV_LABEL, {10, 20}));
    auto *picture = dynamic_cast<CTransparentStatic *>(Place(view, ID_NAV_PICTURE, {50, 60}));
    auto *first = dynamic_cast<CIconButton *>(Place(view, ID_NAV_PAGE_BUTTON, {200, 200}));
    auto *second = dynamic_cast<CIconButton *>(Place(view, ID_NAV_PAGE_BUTTON, {200, 260}));
    ASSERT_TRUE(label && picture && first && second);
    EXPECT_EQ(label->text(), QStringLiteral("静态框"));
    // The default sizes: a label is 30 x 20, a picture 80 x 80, and a page button 100 x 30. A
    // label starts on page 0 and a picture on -1. Page buttons are numbered 1 and 2 in the order
    // they are placed.
    EXPECT_EQ(label->geometry(), QRect(10, 20, 30, 20));
    EXPECT_EQ(label->Page, 0);
    EXPECT_EQ(picture->geometry(), QRect(50, 60, 80, 80));
    EXPECT_EQ(picture->Page, -1);
    EXPECT_EQ(first->text(), QStringLiteral("导航索引"));
    EXPECT_EQ(first->geometry(), QRect(200, 200, 100, 30));
    EXPECT_EQ(first->RefreshParam, 1);
    EXPECT_EQ(second->RefreshParam, 2);
    EXPECT_FALSE(first->Icon().isNull());
    // Placing a control disarms the tool, so each placement needs its own command.
    EXPECT_EQ(view->ArmedTool, CTransView::NoTool);

    // The picture links to the node with a dash in its name, shows a picture
    // file.
    const QString file = folder.file("blue.png");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(PngBytes(QColor(0x42, 0x85, 0xF4)));
    }
    // The click at (90, 100) falls inside the picture's 50..130 square, which selects it.
    Click(view, {90, 100});
    ASSERT_EQ(view->Selection(), picture);
    {
        // FileChoice answers the picture-file dialog with the PNG written above. Exactly one file
        // request must be made.
        FileChoice choice(file);
        ModalWatch properties([](QWidget *modal) {
            EXPECT_EQ(modal->windowTitle(), QStringLiteral("面板图片控件设置"));
            Control<QLineEdit>(modal, NavigatePropertyDialog::IDC_TEXT)->setText(QStringLiteral("客户资料"));
            Control<QPushButton>(modal, CNavigateTransProperty::IDC_PICTURE)->click();
            auto *target = Control<QComboBox>(modal, CNavigateTransProperty::IDC_TARGET);
            // Only nodes of type 2, after the empty entry.
            EXPECT_EQ(target->count(), 2);
            target->setCurrentIndex(1);
            Control<QLineEdit>(modal, CNavigateTransProperty::IDC_TIP)->setText(QStringLiteral("打开客户资料"));
            grabToPng(modal, QStringLiteral("navigate_picture_property"));
            ClickOk(modal);
        });
        ASSERT_TRUE(view->OnCommand(ID_NAV_PROPERTIES));
        EXPECT_EQ(choice.requests.size(), 1);
    }
    EXPECT_EQ(picture->windowTitle(), QStringLiteral("客户资料"));
    // The stored target is the node's name, a dash and its id: "客户-资料" and 12 give "客户-资料-12".
    EXPECT_EQ(picture->TargetNodeText, QStringLiteral("客户-资料-12"));
    EXPECT_EQ(picture->Tooltip, QStringLiteral("打开客户资料"));
    EXPECT_FALSE(picture->Picture.isEmpty());
    // A node that is gone is not taken for one whose entry begins like it: OK
    // without a change keeps the stored target.
    picture->TargetNodeText = QStringLiteral("客户-资料-1");
    {
        CNavigateTransProperty dialog(picture, view);
        auto *target = Control<QComboBox>(&dialog, CNavigateTransProperty::IDC_TARGET);
        EXPECT_EQ(target->currentIndex(), -1);
        EXPECT_EQ(target->placeholderText(), QStringLiteral("客户-资料-1"));
        ClickOk(&dialog);
    }
    EXPECT_EQ(picture->TargetNodeText, QStringLiteral("客户-资料-1"));
    picture->TargetNodeText = QStringLiteral("客户-资料-12");

    // The 75-pixel case: lefts 10, 50 and 200, widths 20 each.
    label->setGeometry(10, 280, 20, 20);
    picture->setGeometry(50, 300, 20, 20);
    first->setGeometry(200, 320, 20, 20);
    // Control-clicks build the multi-selection that the spacing command acts on. The command then
    // empties it.
    Click(view, {15, 285}, true);
    Click(view, {55, 305}, true);
    Click(view, {205, 325}, true);
    ASSERT_EQ(view->MultiSelection().size(), 3);
    view->OnCommand(ID_NAV_SPACE_ACROSS);
    EXPECT_EQ(label->x(), 10);
    EXPECT_EQ(picture->x(), 105);
    EXPECT_EQ(first->x(), 200);
    EXPECT_TRUE(view->MultiSelection().isEmpty());
    // The original geometries are restored so the saved panel and its screenshot look like a real
    // panel.
    first->setGeometry(200, 200, 100, 30);
    label->setGeometry(10, 20, 120, 24);
    label->setText(QStringLiteral("欢迎使用"));
    picture->setGeometry(50, 60, 80, 80);

    // Saved under a name given at the first save; the second save updates the
    // row.
    {
        // The name dialog is answered once. The second save must update the same row without
        // asking again.
        ModalWatch name([](QWidget *modal) {
            ASSERT_NE(dynamic_cast<CNavigateNameSet *>(modal), nullptr);
            Control<QLineEdit>(modal, CNavigateNameSet::IDC_NAME)->setText(QStringLiteral("总导航"));
            ClickOk(modal);
        });
        ASSERT_TRUE(view->OnSave());
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("保存成功!"));
        EXPECT_EQ(NavigateRows(), 1);
        // The first save gives the view the key of the new row.
        EXPECT_GE(view->PanelKey, 0);
        grabToPng(designer, QStringLiteral("navigate_designer_") + EngineSuffix());

        label->setText(QStringLiteral("欢迎使用本系统"));
        ASSERT_TRUE(view->OnSave());
        EXPECT_EQ(name.shown.size(), 1);
    }
    EXPECT_EQ(NavigateRows(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select NavigateName from Navigate")), QStringLiteral("总导航"));
    EXPECT_FALSE(Scalar(QStringLiteral("select ModifyTime from Navigate")).isEmpty());

    // The main view shows the panel of the group; the picture asks for its node.
    frame->GroupNavigateName = QStringLiteral("总导航");
    frame->NavigatePage = 0;
    CVeskView main(frame.get());
    main.resize(900, 600);
    main.show();
    main.ShowNavigationMode();
    QCoreApplication::processEvents();
    CTransparentStatic *shown = nullptr;
    QStringList labels;
    for (const auto &widget : main.NavigationWidgets()) {
        if (auto *p = dynamic_cast<CTransparentStatic *>(widget.data()))
            shown = p;
        if (auto *l = dynamic_cast<shell::CStaticCh *>(widget.data()))
            labels << l->text();
    }
    EXPECT_EQ(labels, QStringList {QStringLiteral("欢迎使用本系统")});
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->TargetNodeText, QStringLiteral("客户-资料-12"));
    EXPECT_TRUE(shown->isVisible());
    grabToPng(&main, QStringLiteral("navigate_main_view_") + EngineSuffix());
    // PanelDialogWatch records the panel dialog the click opens. Node 12 is taken from the
    // picture's target text.
    PanelDialogWatch dialog;
    QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(dialog.request.NodeID, 12);
}

// What the list does with rows: a remote and a local edit open the same panel,
// a refused edit and delete say why, a delete removes the row and keeps the
// group's panel name.
// A stored panel that does not read opens no designer that could save an
// empty panel over it, read locally or through a request.
TEST_P(NavigateDesignerTest, ADamagedPanelIsSaidAndOpensNoDesigner)
{
    CADOConnection db;
    ASSERT_TRUE(db.Open(frame->DbHolder().Connection().GetConnectionString()));
    {
        CADORecordset rs(db);
        ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select * from Navigate where 1=2")));
        ASSERT_TRUE(rs.AddNew());
        ASSERT_TRUE(rs.SetFieldString(QStringLiteral("NavigateName"), QStringLiteral("坏")));
        // The Navigate column gets 9 bytes that do not read back as a stored design.
        ASSERT_TRUE(rs.SetFieldBytes(QStringLiteral("Navigate"), "\xFF\xFF broken", 9));
        ASSERT_TRUE(rs.Update()) << qPrintable(rs.GetLastErrorText());
    }
    const int key = Scalar(QStringLiteral("select AutoID from Navigate where NavigateName='坏'")).toInt();
    // Both the local read and the read through a request must refuse to open the panel and say
    // why.
    for (const bool remote : {false, true}) {
        boxes.clear();
        EXPECT_EQ(OpenNavigateDesigner(key, remote), nullptr) << remote;
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导航面板的设计数据已损坏,无法打开!")}) << remote;
    }
    // The row count stays at one, so nothing was saved over the damaged row.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from Navigate")), QStringLiteral("1"));
}

// A panel that could not be read is no new panel: it is said so and opens no
// designer, read locally or through a request.
TEST_P(NavigateDesignerTest, APanelThatCannotBeReadIsSaidAndOpensNoDesigner)
{
    Exec(QStringLiteral("insert into Navigate(NavigateName) values('首页')"));
    const int key = Scalar(QStringLiteral("select AutoID from Navigate")).toInt();
    // Renaming the table makes the read fail, which must give its own message rather than an empty
    // new panel.
    Exec(QStringLiteral("alter table Navigate rename to NavigateAway"));
    for (const bool remote : {false, true}) {
        boxes.clear();
        EXPECT_EQ(OpenNavigateDesigner(key, remote), nullptr) << remote;
        EXPECT_TRUE(boxes.texts().contains(QStringLiteral("导航面板的设计数据读取失败,无法打开!")))
            << remote << qPrintable(boxes.texts().join(u'|'));
    }
    // The table's name is restored, and its single row is still there.
    Exec(QStringLiteral("alter table NavigateAway rename to Navigate"));
    EXPECT_EQ(NavigateRows(), 1);
}

TEST_P(NavigateDesignerTest, PanelListEditsAndDeletes)
{
    // The design has a 500 x 300 root on page 2 and one child. The checks below show the child
    // loading as a CIconButton, with Page becoming RefreshParam, Int6 Flat, Int7 Align and Caption
    // Tooltip.
    CDlgFile root;
    root.Width = 500;
    root.Height = 300;
    root.Page = 2;
    auto button = std::make_unique<CDlgFile>();
    button->ControlKind = 12;
    button->Left = 10;
    button->Top = 10;
    button->Width = 90;
    button->Height = 30;
    button->Page = 3;
    button->Name = QStringLiteral("订单");
    button->Int6 = 0;
    button->Int7 = 1;
    button->Caption = QStringLiteral("订单页");
    root.AddChild(std::move(button));
    CADOConnection db;
    ASSERT_TRUE(db.Open(frame->DbHolder().Connection().GetConnectionString()));
    {
        CADORecordset rs(db);
        ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select * from Navigate where 1=2")));
        // Two rows share the same design, so only the key and the name tell them apart.
        for (const char *name : {"甲", "乙"}) {
            ASSERT_TRUE(rs.AddNew());
            ASSERT_TRUE(rs.SetFieldString(QStringLiteral("NavigateName"), QString::fromUtf8(name)));
            ASSERT_TRUE(rs.SetFieldObject(&root, QStringLiteral("Navigate")));
            ASSERT_TRUE(rs.Update()) << qPrintable(rs.GetLastErrorText());
        }
    }
    // The user option names the second panel, so the delete below can show that option is left as
    // it was.
    Exec(QStringLiteral("update UserOption set NavigateName='乙'"));
    const int second = Scalar(QStringLiteral("select AutoID from Navigate where NavigateName='乙'")).toInt();

    CNavigateSet list(frame.get());
    QTreeWidget *rows = list.List();
    ASSERT_EQ(rows->topLevelItemCount(), 2);
    EXPECT_EQ(rows->headerItem()->text(0), QStringLiteral("序号"));
    EXPECT_EQ(rows->topLevelItem(1)->text(1), QStringLiteral("乙"));
    grabToPng(&list, QStringLiteral("navigate_set_") + EngineSuffix());

    // With no row selected, edit and delete each show a box and do nothing else.
    Control<QPushButton>(&list, CNavigateSet::IDC_EDIT_REMOTE)->click();
    Control<QPushButton>(&list, CNavigateSet::IDC_DELETE)->click();
    EXPECT_EQ(
        boxes.texts(), (QStringList {QStringLiteral("请选定要编辑的面板"), QStringLiteral("请选定要删除的面板")}));

    rows->setCurrentItem(rows->topLevelItem(1));
    // The remote and the local edit must open the same row, with its key, name, page, canvas size
    // and button.
    for (bool remote : {true, false}) {
        Control<QPushButton>(&list, remote ? CNavigateSet::IDC_EDIT_REMOTE : CNavigateSet::IDC_EDIT_LOCAL)->click();
        CTransFrm *opened = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *f = dynamic_cast<CTransFrm *>(widget); f && f != designer)
                opened = f;
        ASSERT_NE(opened, nullptr);
        CTransView *view = opened->GetView();
        EXPECT_EQ(view->PanelKey, second) << remote;
        EXPECT_EQ(view->PanelName, QStringLiteral("乙"));
        EXPECT_EQ(view->CurrentPage, 2);
        EXPECT_EQ(view->Canvas()->size(), QSize(500, 300));
        ASSERT_EQ(view->Widgets().size(), 1);
        auto *loaded = dynamic_cast<CIconButton *>(view->Widgets()[0].data());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->RefreshParam, 3);
        EXPECT_EQ(loaded->Flat, 0);
        EXPECT_EQ(loaded->Align, 1);
        EXPECT_EQ(loaded->Tooltip, QStringLiteral("订单页"));
        // A page button placed later takes the next number after the highest.
        auto *added = dynamic_cast<CIconButton *>(view->PlaceWidget({300, 100}, CTransView::PageButtonTool));
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->RefreshParam, 4);
        delete opened;
    }

    // The confirmation is answered yes. The row leaves both the list and the table, and the user
    // option keeps its name.
    boxes.answerWith(platform::IDYES);
    Control<QPushButton>(&list, CNavigateSet::IDC_DELETE)->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("你真的要删除当前选定的面板吗"));
    EXPECT_EQ(rows->topLevelItemCount(), 1);
    EXPECT_EQ(NavigateRows(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select NavigateName from UserOption")), QStringLiteral("乙"));
}

// A new panel is not saved under the name of another: groups and clients' copies
// know panels by name. The refused name is offered again at the next save.
TEST_P(NavigateDesignerTest, ANewPanelUnderAnotherPanelsNameIsRefused)
{
    CTransView *first = NewDesigner();
    first->PlaceWidget({10, 10}, CTransView::LabelTool);
    // The name dialog is answered in turn: the first save takes "首页", the second designer tries
    // "首页" again, and its retry takes "次页".
    QStringList names = {QStringLiteral("首页"), QStringLiteral("首页"), QStringLiteral("次页")};
    QStringList offered;
    // offered records the text the name field held when the dialog opened.
    ModalWatch name([&](QWidget *modal) {
        auto *edit = Control<QLineEdit>(modal, CNavigateNameSet::IDC_NAME);
        offered << edit->text();
        edit->setText(names.takeFirst());
        ClickOk(modal);
    });
    ASSERT_TRUE(first->OnSave());
    EXPECT_EQ(first->PanelName, QStringLiteral("首页"));

    CTransView *second = NewDesigner();
    second->PlaceWidget({20, 20}, CTransView::LabelTool);
    boxes.clear();
    // The duplicate name refuses the save: the panel stays unsaved with key -1 and no row is
    // added.
    EXPECT_FALSE(second->OnSave());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("已有同名面板,请为新面板更改一个名称!")});
    EXPECT_EQ(second->PanelKey, -1);
    EXPECT_EQ(NavigateRows(), 1);
    ASSERT_TRUE(second->OnSave());
    // The first two dialogs opened empty, and the retry offered the refused name back.
    EXPECT_EQ(offered, QStringList({QString(), QString(), QStringLiteral("首页")}));
    EXPECT_EQ(Scalar(QStringLiteral("select NavigateName from Navigate where AutoID=%1").arg(second->PanelKey)),
              QStringLiteral("次页"));
    EXPECT_EQ(NavigateRows(), 2);
    // The saved panel is updated under its own name, which no check stops.
    EXPECT_TRUE(first->OnSave());
    EXPECT_EQ(NavigateRows(), 2);
}

// Instantiates the designer tests for each database engine.
VESK_FRAME_ENGINE_SUITE(NavigateDesignerTest);

// A network client's designer, talking to a test application server that keys
// new panels 5.
class NavigateNetworkTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Every reply succeeds, an insert reports key "5", and a query returns a header with no
        // rows, so the name check finds no panel of that name.
        server.setHandler([](const CSendData &request) {
            CGetData reply;
            reply.Status = 1;
            if (request.Command == RequestCommand::InsertRow)
                reply.NewKey = QStringLiteral("5");
            // No panel bears the name yet.
            if (request.Command == RequestCommand::Query)
                reply.ResultXml = QStringLiteral("<DATA><FIELD><COL TYPE=\"3\">AUTOID</COL></FIELD></DATA>");
            return reply;
        });
        // The client is pointed at the test server's port and switched into network mode.
        SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), server.port()});
        SetCurrentServerAddress(QString());
        SetNetworkMode(1);
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        server.releaseReplies();
        SetServerAddresses(ServerAddresses{});
    }

    ProtocolTestServer server;
};

TEST_F(NavigateNetworkTest, SecondSaveOfANewPanelUpdatesTheRowTheServerMade)
{
    CTransFrm designer;
    CTransView *view = designer.GetView();
    // Loading key -1 sends the first exchange, a query for the new panel that asks for long binary
    // data.
    view->LoadRemote(-1);
    view->PlaceWidget({10, 10}, CTransView::LabelTool);
    ModalWatch name([](QWidget *modal) {
        Control<QLineEdit>(modal, CNavigateNameSet::IDC_NAME)->setText(QStringLiteral("总导航"));
        ClickOk(modal);
    });
    ASSERT_TRUE(view->OnSave());
    ASSERT_TRUE(view->OnSave());
    EXPECT_EQ(name.shown.size(), 1);
    const auto exchanges = server.exchanges();
    // There are four exchanges: the load, the name check, the insert on the first save, and an
    // update of row 5 on the second. The name dialog is not shown again.
    ASSERT_EQ(exchanges.size(), 4u);
    const CSendData &load = *exchanges[0].request;
    EXPECT_EQ(load.Command, RequestCommand::Query);
    EXPECT_EQ(load.WantLongBinary, 1);
    EXPECT_EQ(load.SqlText, QStringLiteral("select AutoID,NavigateName,Navigate from Navigate where AutoID=-1"));
    EXPECT_EQ(exchanges[1].request->SqlText, QStringLiteral("select AutoID from Navigate where NavigateName='总导航'"));
    const CSendData &insert = *exchanges[2].request;
    const CSendData &update = *exchanges[3].request;
    EXPECT_EQ(insert.Command, RequestCommand::InsertRow);
    EXPECT_EQ(update.Command, RequestCommand::UpdateRow);
    EXPECT_EQ(update.KeyValue, QStringLiteral("5"));
    // Each save sends three keyed items: the name, the design as Base64 holding one child on page
    // -1, and a ModifyTime in "yyyy-MM-dd HH:mm:ss" form.
    for (const CSendData *save : {&insert, &update}) {
        EXPECT_EQ(save->TableName, QStringLiteral("Navigate"));
        EXPECT_EQ(save->KeyField, QStringLiteral("AUTOID"));
        QList<QPair<QString, QString>> items;
        ASSERT_TRUE(ReadKeyedItems(save->XmlData, QStringLiteral("KEY"), &items));
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items[0], qMakePair(QStringLiteral("NAVIGATENAME"), QStringLiteral("总导航")));
        EXPECT_EQ(items[1].first, QStringLiteral("NAVIGATE"));
        auto tree = Base64ToObject(items[1].second);
        auto *root = dynamic_cast<CDlgFile *>(tree.get());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->Children.GetSize(), 1);
        EXPECT_EQ(root->Page, -1);
        EXPECT_EQ(items[2].first, QStringLiteral("ModifyTime"));
        EXPECT_TRUE(QDateTime::fromString(items[2].second, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    }
}

// A network client of vesk-server (its own process, on a database of its own).
// The server's panels are keyed with a gap where one was deleted; the client's
// copy of them, filled in the server's order, is keyed without it, so a server's
// key names another panel in the copy.
class NavigateLocalEditTest : public NavigateDesignerTest {
protected:
    void SetUp() override
    {
        NavigateDesignerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The server gets a database file of its own and a connection file pointing at it in its
        // home folder.
        ASSERT_TRUE(serverHome.isValid());
        const QString database = serverHome.filePath(QStringLiteral("server.db"));
        QString error;
        ASSERT_TRUE(CreateSystemDatabaseFile(database, &error)) << qPrintable(error);
        QFile link(serverHome.filePath(QStringLiteral("Data.dlk")));
        ASSERT_TRUE(link.open(QIODevice::WriteOnly));
        link.write("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                   + FileConnectionString(database).toUtf8());
        link.close();
        ASSERT_TRUE(serverDb.Open(FileConnectionString(database))) << qPrintable(serverDb.GetLastErrorText());
        CADOConnection cache;
        ASSERT_TRUE(cache.Open(frame->DbHolder().Connection().GetConnectionString()));
        // Deleting "已删" leaves a gap in the server's keys, and the local copy is filled without
        // it. If both start at 1, the server holds 乙 = 3 and 丙 = 4 while the copy holds 乙 = 2 and
        // 丙 = 3.
        for (const char *name : {"甲", "已删", "乙", "丙", "丁"})
            serverKeys[QString::fromUtf8(name)] = AddPanel(serverDb, QString::fromUtf8(name), QStringLiteral("服务器"));
        ASSERT_TRUE(serverDb.Execute(QStringLiteral("delete from Navigate where NavigateName='已删'")));
        // "丁" is new on the server: the copy does not hold it yet.
        for (const char *name : {"甲", "乙", "丙"})
            cacheKeys[QString::fromUtf8(name)] = AddPanel(cache, QString::fromUtf8(name), QStringLiteral("本地"));
        // The test depends on the server key of 乙 naming 丙 in the copy.
        ASSERT_EQ(serverKeys.value(QStringLiteral("乙")), cacheKeys.value(QStringLiteral("丙")));

        QString said;
        // A port of 0 means the process did not start; said then holds its output.
        const quint16 port = StartServerProcess(server, serverHome.path(), {}, &said);
        ASSERT_NE(port, 0) << qPrintable(said);
        SetNetworkMode(1);
        SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), port});
        SetCurrentServerAddress(QString());
        // The client logs in as the administrator with the MD5 of the default password. The
        // resulting login state is what later requests carry.
        CSendData login;
        login.Command = RequestCommand::Login;
        login.FileName = QStringLiteral("管理员");
        login.KeyValue = Md5HexOfString(DefaultPassword());
        CGetData reply;
        ASSERT_TRUE(SubmitRequest(reply, login) && reply.Status == 1) << qPrintable(reply.Message);
        SetLoginState(LoginState{reply.Number1, login.FileName, QStringLiteral("00"), QStringLiteral("0"), login.KeyValue});
    }

    void TearDown() override
    {
        SetNetworkMode(0);
        SetServerAddresses(ServerAddresses{});
        // A server process still running is killed, and the test waits for it to end before the
        // base teardown.
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(kPatienceMs);
        }
        NavigateDesignerTest::TearDown();
    }

    // A panel of one label, "<name><where>", added as the design tables are written.
    static int AddPanel(CADOConnection &db, const QString &name, const QString &where)
    {
        // The panel's single label carries the name followed by where the panel was written, so a
        // loaded panel shows which database it came from.
        CDlgFile root;
        root.Width = 400;
        root.Height = 300;
        auto label = std::make_unique<CDlgFile>();
        label->ControlKind = 1;
        label->Width = 80;
        label->Height = 20;
        label->Name = name + where;
        root.AddChild(std::move(label));
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select * from Navigate where 1=2")));
        EXPECT_TRUE(rs.AddNew());
        EXPECT_TRUE(rs.SetFieldString(QStringLiteral("NavigateName"), name));
        EXPECT_TRUE(rs.SetFieldObject(&root, QStringLiteral("Navigate")));
        EXPECT_TRUE(rs.Update()) << qPrintable(rs.GetLastErrorText());
        CADORecordset key(db);
        // The new row's key is read as the table's largest key.
        EXPECT_TRUE(key.OpenQuery(QStringLiteral("select max(AutoID) from Navigate")));
        return key.GetFieldTextAt(0, 0, 0).toInt();
    }

    // The name and the label of a panel as the server keeps it.
    QStringList ServerPanel(int key)
    {
        CADORecordset rs(serverDb);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select NavigateName,Navigate from Navigate where AutoID=%1").arg(key)));
        // A missing row gives an empty list. A design without exactly one child gives "?" for the
        // label.
        if (rs.IsEof())
            return {};
        QString name;
        rs.GetFieldString(QStringLiteral("NavigateName"), name);
        auto tree = rs.GetFieldObject(QStringLiteral("Navigate"));
        auto *root = dynamic_cast<CDlgFile *>(tree.get());
        return {name, root && root->Children.GetSize() == 1 ? root->Child(0)->Name : QStringLiteral("?")};
    }

    // "当地编辑" on the list's row of the panel; the designer it opened.
    CTransView *EditLocally(CNavigateSet &list, const QString &name)
    {
        // The row is selected by its name column. The snapshot of top-level windows lets the new
        // designer be told apart from older ones.
        QTreeWidget *rows = list.List();
        for (int i = 0; i < rows->topLevelItemCount(); ++i)
            if (rows->topLevelItem(i)->text(1) == name)
                rows->setCurrentItem(rows->topLevelItem(i));
        EXPECT_EQ(rows->currentItem() ? rows->currentItem()->text(1) : QString(), name);
        QList<QWidget *> before = QApplication::topLevelWidgets();
        Control<QPushButton>(&list, CNavigateSet::IDC_EDIT_LOCAL)->click();
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *opened = dynamic_cast<CTransFrm *>(widget); opened && !before.contains(widget))
                return opened->GetView();
        return nullptr;
    }

    static QString LabelOf(const CTransView &view)
    {
        // "?" unless the view holds exactly one control and that control is a label.
        auto *label = view.Widgets().size() == 1 ? dynamic_cast<shell::CStaticCh *>(view.Widgets()[0].data()) : nullptr;
        return label ? label->text() : QStringLiteral("?");
    }

    QTemporaryDir serverHome;
    CADOConnection serverDb;
    QProcess server;
    QHash<QString, int> serverKeys;
    QHash<QString, int> cacheKeys;
};

// The panel chosen is the panel edited: found in the copy by the server's name,
// and saved back into its own server row; one the copy does not hold is read from
// the server.
TEST_P(NavigateLocalEditTest, LocalEditOnANetworkClientEditsThePanelChosen)
{
    CNavigateSet list(frame.get());
    // The list shows the server's four panels, including 丁, which the copy lacks.
    ASSERT_EQ(list.List()->topLevelItemCount(), 4);

    CTransView *view = EditLocally(list, QStringLiteral("乙"));
    ASSERT_NE(view, nullptr);
    // The view takes the server's key for 乙 but reads the design from the copy by name, hence the
    // local label.
    EXPECT_EQ(view->PanelKey, serverKeys.value(QStringLiteral("乙")));
    EXPECT_EQ(view->PanelName, QStringLiteral("乙"));
    EXPECT_EQ(LabelOf(*view), QStringLiteral("乙本地"));
    boxes.clear();
    ASSERT_TRUE(view->OnSave());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    // The save lands in 乙's server row, and 丙's row, which has the copy's key for 乙, is untouched.
    EXPECT_EQ(ServerPanel(serverKeys.value(QStringLiteral("乙"))), QStringList({"乙", "乙本地"}));
    EXPECT_EQ(ServerPanel(serverKeys.value(QStringLiteral("丙"))), QStringList({"丙", "丙服务器"}));

    CTransView *fresh = EditLocally(list, QStringLiteral("丁"));
    ASSERT_NE(fresh, nullptr);
    // A panel missing from the copy is read from the server, so it shows the server's label.
    EXPECT_EQ(fresh->PanelKey, serverKeys.value(QStringLiteral("丁")));
    EXPECT_EQ(fresh->PanelName, QStringLiteral("丁"));
    EXPECT_EQ(LabelOf(*fresh), QStringLiteral("丁服务器"));
}

// Instantiates the local-edit tests for each database engine.
VESK_FRAME_ENGINE_SUITE(NavigateLocalEditTest);

} // namespace
