// The designer in the running program, on both engines: the administrator opens a
// panel node from the main view's diagram, moves and resizes a control, saves; the
// run-time panel then shows it so; a node without a design becomes a panel and its
// button shows the new type; the tab guide; nobody else opens the designer.
#include "designer_fixture.h"

#include "support/grab_png.h"

#include "runtime/my_log.h"

#include "shell/login_runner.h"
#include "shell/node_icons.h"
#include "shell/static_btn.h"
#include "shell/vesk_view.h"

#include <QToolBar>

namespace vesk::test {
namespace {

constexpr int kFolderNode = 110;
constexpr int kNewNode = 111;

class DesignerFrameTest : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterVeskView();
        RegisterPanelDesigner();
        RegisterLoginRunner([this](QWidget *view) {
            if (auto *main = dynamic_cast<CMainFrame *>(view->window()))
                main->AdminFlag = admin;
            return platform::IDOK;
        });
        ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel(kCustomerNode, 2, 1));
        // A folder holding a node that has no design yet.
        StorePanel(db, ModelNodeRow{kFolderNode, 0, QStringLiteral("目录"), 1, 0}, nullptr);
        StorePanel(db, ModelNodeRow{kNewNode, kFolderNode, QStringLiteral("新窗口"), 0, 0}, nullptr);
        NodeRightsRow rights;
        rights.ID = kNewNode;
        rights.ParentID = kFolderNode;
        rights.NodeName = QStringLiteral("新窗口");
        rights.NodeType = 0;
        ASSERT_NO_FATAL_FAILURE(StoreNodeRights(db, rights));
    }

    void TearDown() override
    {
        RegisterLoginRunner(nullptr);
        DesignerTest::TearDown();
    }

    CVeskView *MainView() const { return dynamic_cast<CVeskView *>(frame->Splitter()->GetView()); }

    CStaticBtn *DiagramButton(int nodeId) const
    {
        const QList<QPointer<CStaticBtn>> &buttons = MainView()->NodeButtons();
        for (qsizetype i = 1; i < buttons.size(); ++i)
            if (buttons[i] && buttons[i]->NodeID == nodeId)
                return buttons[i];
        return nullptr;
    }

    int admin = 1;
};

TEST_P(DesignerFrameTest, TheAdministratorMovesAControlAndTheRunTimePanelShowsIt)
{
    CreateFrame();
    ASSERT_NE(MainView(), nullptr);
    CStaticBtn *button = DiagramButton(kCustomerNode);
    ASSERT_NE(button, nullptr);
    button->OnDesignPanel();
    QPointer<CDlgFrame> designer = dynamic_cast<CDlgFrame *>(button->Designer());
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(designer->windowTitle(), QStringLiteral("数据窗口设计"));
    EXPECT_TRUE(designer->isMaximized());
    CDlgView &view = *designer->GetActiveView();
    ASSERT_NE(view.Panel, nullptr);
    QCoreApplication::processEvents();

    // The tab guide: the main view's size, the caption bar below it; drawn also
    // beyond the area the canvas scrolls over.
    frame->resize(720, 380);
    QCoreApplication::processEvents();
    const QSize tab = frame->GetActiveView()->size();
    const QImage canvas = view.Canvas()->grab().toImage();
    ASSERT_LT(tab.width(), canvas.width());
    ASSERT_LT(tab.height() + 25, canvas.height());
    EXPECT_EQ(canvas.pixelColor(tab.width(), 3), QColor(255, 0, 0));
    EXPECT_EQ(canvas.pixelColor(3, tab.height() + 25), QColor(255, 0, 0));

    // "备注" (110, 116, 490, 22): moved by (10, 20), then made 40 pixels narrower.
    Drag(view, QPoint(300, 125), QPoint(310, 145));
    Drag(view, QPoint(613, 146), QPoint(573, 146)); // its right handle
    EXPECT_EQ(Control(view, QStringLiteral("备注"))->geometry(), QRect(120, 136, 450, 22));
    grabToPng(designer, Png("designer-moved"));
    boxes.clear();
    designer->CommandAction(ID_SAVE_DESIGN)->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_EQ(view.Modified, 0);
    designer->close();

    // The run-time panel places it there.
    CMyLog dialog;
    dialog.SetNodeID(kCustomerNode);
    ASSERT_TRUE(dialog.LoadPanel());
    ASSERT_EQ(dialog.Controls.GetSize(), 12);
    EXPECT_EQ(dialog.Controls[8].Name, QStringLiteral("备注"));
    EXPECT_EQ(dialog.Controls[8].Value->geometry(), QRect(120, 136, 450, 22));
    EXPECT_EQ(dialog.Controls[1].Value->geometry(), QRect(110, 20, 200, 22));
    EXPECT_EQ(dialog.Name, QStringLiteral("客户面板"));
}

TEST_P(DesignerFrameTest, ANodeWithoutADesignBecomesAPanelAndItsButtonShowsIt)
{
    CreateFrame();
    CStaticBtn *button = DiagramButton(kNewNode);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->NodeType, 0);
    button->OnDesignPanel();
    auto *designer = dynamic_cast<CDlgFrame *>(button->Designer());
    ASSERT_NE(designer, nullptr);
    CDlgView &view = *designer->GetActiveView();
    ASSERT_NE(view.Panel, nullptr);
    // Under a folder it becomes a panel of type 2.
    EXPECT_EQ(view.NewNodeKind, 1);
    EXPECT_EQ(view.OpenerValue, kFolderNode);
    EXPECT_EQ(view.Panel->NodeType, 2);
    boxes.clear();
    ASSERT_TRUE(view.OnSaveDesign());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_EQ(button->NodeType, 2);
    EXPECT_EQ(button->NormalIcon.pixmap(32).toImage(), LoadNodeIcon(IDI_NODE_PANEL).pixmap(32).toImage());
    EXPECT_TRUE(button->CheckedIcon.isNull());
    EXPECT_EQ(ModelText(kNewNode, QStringLiteral("NodeType")).toInt(), 2);
    grabToPng(frame.get(), Png("designer-new-node-button"));
}

TEST_P(DesignerFrameTest, NobodyButTheAdministratorOpensTheDesigner)
{
    admin = 0;
    CreateFrame();
    CStaticBtn *button = DiagramButton(kCustomerNode);
    ASSERT_NE(button, nullptr);
    boxes.clear();
    button->OnDesignPanel();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您没有管理员权限,不能进行该操作!")});
    EXPECT_EQ(button->Designer(), nullptr);
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<CDlgFrame *>(window), nullptr);
}

// Closing the main window with "是" closes the open designers first, each asking
// about its unsaved changes, and then ends the program. A designer whose changes
// cannot be saved stays open and the program runs on; its button keeps it and
// brings it back rather than opening a second one. Before, the program ran on
// with the designer on screen, and the button forgot a designer that stayed open.
TEST_P(DesignerFrameTest, ExitClosesTheDesignersFirstAndEndsTheProgram)
{
    const struct {
        const char *name;
        bool moved;          // a control moved on the canvas, not saved
        bool saveFails;      // the model table is away when the save runs
        QList<int> answers;  // the exit question, then the designer's question
        QStringList texts;
        bool ends;
    } cases[] = {
        {"unchanged", false, false, {platform::IDYES}, {"真的要退出系统吗"}, true},
        {"changes dropped", true, false, {platform::IDYES, platform::IDNO},
         {"真的要退出系统吗", "数据已更改,需要保存吗"}, true},
        {"save fails", true, true, {platform::IDYES, platform::IDYES},
         {"真的要退出系统吗", "数据已更改,需要保存吗", "保存新数据失败"}, false},
        {"exit declined", true, false, {platform::IDNO}, {"真的要退出系统吗"}, false},
        // Last: the saved move changes where the control stands.
        {"changes saved", true, false, {platform::IDYES, platform::IDYES},
         {"真的要退出系统吗", "数据已更改,需要保存吗", "保存成功!"}, true},
    };
    // The boxes the user answers; the database's own report of the missing table,
    // which differs by engine, left out.
    const auto asked = [this] {
        QStringList texts = boxes.texts();
        texts.removeIf([](const QString &text) { return text.startsWith(QStringLiteral("请求数据失败")); });
        return texts;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CreateFrame();
        quitCodes.clear();
        CStaticBtn *button = DiagramButton(kCustomerNode);
        ASSERT_NE(button, nullptr);
        button->OnDesignPanel();
        QPointer<CDlgFrame> designer = dynamic_cast<CDlgFrame *>(button->Designer());
        ASSERT_NE(designer, nullptr);
        QCoreApplication::processEvents();
        if (c.moved)
            Drag(*designer->GetActiveView(), QPoint(300, 125), QPoint(310, 145));
        if (c.saveFails)
            exec(QStringLiteral("alter table model rename to model_away"));
        boxes.clear();
        boxes.answerInTurn(c.answers);

        EXPECT_EQ(frame->close(), c.ends);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(asked(), c.texts);
        EXPECT_EQ(quitCodes, c.ends ? QList<int>{0} : QList<int>{});
        EXPECT_EQ(frame->isVisible(), !c.ends);
        EXPECT_EQ(designer.isNull(), c.ends);
        if (c.saveFails) {
            // The button still knows its designer: asked again, it stays the one.
            ASSERT_FALSE(designer.isNull());
            EXPECT_TRUE(designer->isVisible());
            boxes.clear();
            boxes.answerInTurn({platform::IDYES});
            button->OnDesignPanel();
            EXPECT_EQ(asked(), QStringList({"数据已更改,需要保存吗", "保存新数据失败"}));
            EXPECT_EQ(button->Designer(), designer.data());
            int designers = 0;
            for (QWidget *window : QApplication::topLevelWidgets())
                designers += dynamic_cast<CDlgFrame *>(window) && window->isVisible() ? 1 : 0;
            EXPECT_EQ(designers, 1);
            exec(QStringLiteral("alter table model_away rename to model"));
        }
        if (designer)
            designer->GetActiveView()->Modified = 0;
        delete designer.data();
        frame.reset();
    }
}

// A panel holding a chart opens its designer maximised, in front and active, as
// every panel does. Before, the chart's browser had the window made anew: plain,
// and behind the main window once a window manager placed it: ctest runs this once
// more on Xvfb with openbox (designer.UnderWindowManager.*); offscreen the test
// holds the outcome.
TEST_P(DesignerFrameTest, APanelWithAChartOpensItsDesignerMaximisedInFront)
{
    exec(QStringLiteral("delete from model where ID=%1").arg(kCustomerNode));
    auto design = CustomerPanel();
    AddControl(*design, 15, {20, 300, 320, 160}, QStringLiteral("图表"));
    StorePanel(db, ModelNodeRow{kCustomerNode, 0, QStringLiteral("客户资料"), 2, 1}, design.get());
    CreateFrame();
    frame->activateWindow();
    QCoreApplication::processEvents();
    CStaticBtn *button = DiagramButton(kCustomerNode);
    ASSERT_NE(button, nullptr);
    button->OnDesignPanel();
    auto *designer = dynamic_cast<CDlgFrame *>(button->Designer());
    ASSERT_NE(designer, nullptr);
    ASSERT_NE(CanvasControl(*designer->GetActiveView(), QStringLiteral("图表")), nullptr);
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == designer; }))
        << (QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->windowTitle()) : "none");
    EXPECT_TRUE(designer->isMaximized());
    EXPECT_TRUE(designer->isVisible());
    grabToPng(designer, Png("designer-with-chart"));
}

} // namespace

VESK_DATABASE_TEST_SUITE(DesignerFrameTest);

} // namespace vesk::test
