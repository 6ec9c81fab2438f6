// The order panel as the user reaches it in the running shell, on both engines: the
// administrator logs in, opens the order panel from the main menu, answers its
// order number (once for the panel, once for its grid), sees order 1 with its
// first 30 lines, sorts them by a heading, opens a line with a double click, and
// the line panel's OK saves it and the grid shows the change.
#include "grid_binding_fixture.h"

#include "support/grab_png.h"

#include "data/database_kind.h"
#include "data/system_schema.h"
#include "rights/session_info.h"
#include "shell/app_settings.h"
#include "shell/login_runner.h"
#include "shell/vesk_view.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>

namespace vesk::test {
namespace {

constexpr int kOrderNumberNode = 142;

// The panel that asks for an order number.
std::unique_ptr<CDlgFile> OrderNumberPanel()
{
    auto root = PanelDesign(QSize(300, 120), QStringLiteral("订单参数"), QStringLiteral("订单参数面板"), 1);
    AddControl(*root, 1, {20, 20, 60, 22}, QStringLiteral("lbl订单号"), QStringLiteral("订单号"));
    AddControl(*root, 3, {90, 20, 180, 22}, QStringLiteral("订单号"));
    AddCommandButton(*root, {110, 60, 80, 28}, QStringLiteral("确定"), CMD_OK);
    return root;
}

class GridMenuTest : public PanelEngineTest {
protected:
    void SetUp() override
    {
        PanelEngineTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        previousKind_ = DatabaseKind();
        platform::installFaceSubstitutions();
        RegisterControls();
        RegisterGridControl();
        RegisterVeskView();
        RegisterLoginRunner([](QWidget *view) { return LogIn(view, QStringLiteral("管理员"), DefaultPassword()); });
        CreateOrderTablesWith(onPostgres(), [this](const QString &script) { exec(script); });
        // Opened from the menu, the panel and its grid ask for the order number.
        auto order = OrderPanel(false);
        const QString asks = QStringLiteral("订单参数-%1").arg(kOrderNumberNode);
        order->Str6 = asks;
        for (qsizetype i = 0; i < order->Children.GetSize(); ++i) {
            if (order->Child(i)->ControlKind == 8)
                order->Child(i)->String(11) = asks;
        }
        StorePanel(db, ModelNodeRow{kOrderPanelNode, 0, QStringLiteral("订单"), 2, 1}, order.get());
        StorePanel(db, ModelNodeRow{kLineNode, 0, QStringLiteral("明细"), 2, 1}, LinePanel().get());
        StorePanel(db, ModelNodeRow{kOrderNumberNode, 0, QStringLiteral("订单参数"), 2, 1}, OrderNumberPanel().get());
        ASSERT_NO_FATAL_FAILURE(
            StoreNodeRights(db, NodeRightsRow{kOrderPanelNode, 0, QStringLiteral("订单"), 2, 1, 0, 0, 0, {}}));
    }

    void TearDown() override
    {
        RegisterLoginRunner(nullptr);
        PanelEngineTest::TearDown();
        SetCurrentSession(SessionInfo{});
        SetDatabaseKind(previousKind_);
        SetApplicationCaption(QString());
    }

    // The menu command that opens the node.
    QAction *MenuCommand(int nodeId) const
    {
        for (QAction *action : frame->findChildren<QAction *>())
            if (!action->menu() && action->data().toInt() == nodeId)
                return action;
        return nullptr;
    }

private:
    int previousKind_ = 0;
};

TEST_P(GridMenuTest, TheOrderPanelOpensFromTheMenuAndSavesALineOfItsGrid)
{
    CreateFrame();
    QAction *open = MenuCommand(kOrderPanelNode);
    ASSERT_NE(open, nullptr);

    QString savedKey;
    bool orderShown = false;
    PanelUser user([&](CMyLog &panel) {
        switch (panel.NodeID) {
        case kOrderNumberNode:
            QTest::keyClicks(PanelControl(panel, QStringLiteral("订单号")), QStringLiteral("1"));
            EXPECT_TRUE(PressOk(panel));
            return;
        case kLineNode:
            panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("88"));
            EXPECT_TRUE(PressOk(panel));
            return;
        case kOrderPanelNode:
            break;
        default:
            ADD_FAILURE() << "panel " << panel.NodeID;
            return;
        }
        const auto close = qScopeGuard([&] { QTest::keyClick(&panel, Qt::Key_Escape); });
        EXPECT_EQ(panel.GetControlValue(QStringLiteral("ID")), QStringLiteral("1"));
        EXPECT_EQ(panel.GetControlValue(QStringLiteral("客户")), QStringLiteral("华北贸易"));
        EXPECT_EQ(panel.GetControlValue(QStringLiteral("状态")), QStringLiteral("已发"));
        auto *grid = dynamic_cast<CGridCtrl *>(PanelControl(panel, QStringLiteral("明细")));
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(waitUntil([&] { return grid->GetRowCount() == 31 && grid->LoadBusy == 0; }));
        EXPECT_EQ(panel.GetControlValue(QStringLiteral("记录数")), QStringLiteral("65"));
        EXPECT_EQ(grid->GetItemText(30, 2), QStringLiteral("品30"));

        // Sorted by the quantity, largest first.
        QRect heading;
        ASSERT_TRUE(grid->GetCellRect(0, 3, &heading));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, heading.center());
        ASSERT_TRUE(waitUntil([&] { return grid->CurrentSortText == QStringLiteral("数量 desc") && grid->LoadBusy == 0; }));
        EXPECT_EQ(grid->GetItemText(1, 3), QStringLiteral("7"));

        // The second line opens with a double click; its panel's OK saves it.
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(2, 2, &cell));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        savedKey = grid->GetCell(2, 0)->KeyValue();
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        ASSERT_TRUE(waitUntil([&] { return grid->GetItemText(2, 3) == QStringLiteral("88"); }));
        EXPECT_EQ(grid->GetCell(2, 0)->KeyValue(), savedKey);
        orderShown = true;
        QCoreApplication::processEvents();
        grabToPng(&panel, QStringLiteral("grid-from-menu-%1").arg(onPostgres() ? "pg" : "sqlite"));
    });
    open->trigger();

    EXPECT_TRUE(orderShown);
    EXPECT_EQ(user.nodes, (QList<int>{kOrderNumberNode, kOrderNumberNode, kOrderPanelNode, kLineNode}));
    ASSERT_FALSE(savedKey.isEmpty());
    EXPECT_EQ(FirstValueOf(QStringLiteral("select 数量 from 订单明细 where ID=%1").arg(savedKey)), QStringLiteral("88"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("更新成功")});
}

VESK_DATABASE_TEST_SUITE(GridMenuTest);

} // namespace
} // namespace vesk::test
