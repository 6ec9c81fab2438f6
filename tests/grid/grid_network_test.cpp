// The order panel of a network client: the grid's pages and its saved row come from
// the application server on 127.0.0.1 as replies that arrive later.
#include "grid_binding_fixture.h"
#include "server/server_fixture.h"

#include "data/ado_connection.h"

namespace vesk::test {
namespace {

class GridNetworkTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        platform::installFaceSubstitutions();
        RegisterPanelEngine();
        RegisterControls();
        RegisterGridControl();
        CreateOrderTablesWith(GetParam() == platform::db::Engine::Postgres,
                              [this](const QString &script) { exec(script); });
        CADOConnection db;
        ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        const auto order = OrderPanel(false);
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kOrderPanelNode, 0, QStringLiteral("订单"), 2, 1}, order.get()));
        const auto line = LinePanel();
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kLineNode, 0, QStringLiteral("明细"), 2, 1}, line.get()));
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(logIn());
    }

    void TearDown() override
    {
        SetMainWindow(0);
        ServerTest::TearDown();
    }
};

TEST_P(GridNetworkTest, TheGridPagesAndSavesARowThroughTheServer)
{
    CMyLog dialog;
    dialog.SetNodeID(kOrderPanelNode);
    dialog.SetParameter(kFirstOrder);
    dialog.OnInitDialog();
    auto *grid = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
    ASSERT_NE(grid, nullptr);
    // Sent, answered later on the user-interface thread.
    ASSERT_TRUE(waitUntil([&] { return grid->GetRowCount() == 31; }, 10000));
    EXPECT_EQ(grid->GetItemText(30, 2), QStringLiteral("品30"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("记录数")), QStringLiteral("65"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("页数")), QStringLiteral("3"));

    ControlCommandRecord record;
    EXPECT_EQ(SendDataChange(grid, CMD_NEXT_PAGE, &record), 1);
    ASSERT_TRUE(waitUntil([&] { return grid->PageIndex == 1 && grid->GetRowCount() == 31; }, 10000));
    EXPECT_EQ(grid->GetItemText(1, 0), QStringLiteral("31"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("页码")), QStringLiteral("2"));

    grid->SetFocusCell(4, 2);
    ModalPanels user([&](CMyLog &panel) {
        panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("77"));
        ConfirmPanel(panel);
    });
    EXPECT_EQ(SendDataChange(grid, CMD_EDIT, &record), 1);
    ASSERT_TRUE(waitUntil([&] { return grid->GetItemText(4, 3) == QStringLiteral("77"); }, 10000));
    EXPECT_EQ(grid->GetItemText(4, 2), QStringLiteral("品34"));
    const auto check = submit(request(RequestCommand::Query, QStringLiteral("select 数量 from 订单明细 where ID=34")));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->ResultXml.contains(QStringLiteral(">77<"))) << qPrintable(check->ResultXml);
}

VESK_SERVER_TEST_SUITE(GridNetworkTest);

} // namespace
} // namespace vesk::test
