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

} // namespace

VESK_DATABASE_TEST_SUITE(DesignerFrameTest);

} // namespace vesk::test
