// A grid whose query asks for values opens its parameter window, on both engines:
// OK loads the grid with the values typed there; cancelling closes the panel that
// holds the grid, the dialog as well as the tab form inside the main frame.
#include "grid_binding_fixture.h"

#include "runtime/sheet_form_view.h"
#include "shell/sheet_tab_item.h"

namespace vesk::test {
namespace {

constexpr int kParamLinesNode = 150;
constexpr int kParamAskNode = 151;

class GridParameterWindowTest : public GridBindingFixture {
protected:
    void SetUp() override
    {
        GridBindingFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The lines of one order, asked for by their order number; the panel itself
        // has no query of its own.
        auto lines = PanelDesign(QSize(640, 360), QStringLiteral("订单明细"), QStringLiteral("明细面板"), 2);
        CDlgFile &grid = AddControl(*lines, 8, {10, 10, 600, 300}, QStringLiteral("明细"));
        grid.String(2) = QStringLiteral("select * from 订单明细 where 订单=?订单号");
        grid.String(3) = QStringLiteral("订单明细");
        grid.String(4) = QStringLiteral("ID");
        grid.String(11) = QStringLiteral("选订单-151"); // ParWndID
        grid.Integer(5) = 30;
        StorePanel(db, ModelNodeRow{kParamLinesNode, 0, QStringLiteral("订单明细"), 2, 1}, lines.get());
        // The parameter window: one field, its value handed back on OK.
        auto ask = PanelDesign(QSize(300, 120), QStringLiteral("选订单"), QStringLiteral("选订单"), 1);
        AddControl(*ask, 3, {90, 20, 120, 22}, QStringLiteral("订单号"));
        StorePanel(db, ModelNodeRow{kParamAskNode, kParamLinesNode, QStringLiteral("选订单"), 3, 1}, ask.get());
    }

    // The user of the parameter window: types order 1 and presses OK, or cancels.
    static PanelUser::Answer Answer(bool ok)
    {
        return [ok](CMyLog &panel) {
            if (panel.NodeID != kParamAskNode)
                return;
            if (!ok) {
                panel.EndDialog(platform::IDCANCEL);
                return;
            }
            panel.SetControlValue(QStringLiteral("订单号"), QStringLiteral("1"));
            ControlCommandRecord record;
            SendDataChange(&panel, CMD_OK, &record);
        };
    }

    static CGridCtrl *GridOf(PanelHost &host)
    {
        for (const KeyValueItem &item : host.Controls)
            if (auto *grid = dynamic_cast<CGridCtrl *>(item.Value.data()))
                return grid;
        return nullptr;
    }
};

TEST_P(GridParameterWindowTest, TheTabFormLoadsWithTheValuesOrClosesItsTabWhenCancelled)
{
    RecordingMainWindow main;
    SetMainWindow(main.hwnd());
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "cancelled");
        main.removed = 0;
        // The form sits in the main window, as a tab's form does.
        auto form = std::make_unique<CSheetFormView>(&main, &main);
        form->resize(660, 420);
        PanelUser user(Answer(ok));
        SheetTabItem sheet{kParamLinesNode, QStringLiteral("× 订单明细"), 0, 0, 0, {}};
        platform::SendMessage(form.get(), WM_REFRESHVIEW, 0, LPARAM(&sheet));
        EXPECT_EQ(user.nodes, QList<int>{kParamAskNode});
        CGridCtrl *grid = GridOf(*form);
        ASSERT_NE(grid, nullptr);
        if (ok) {
            ASSERT_TRUE(waitUntil([&] { return grid->GetRowCount() > 1; }));
            EXPECT_EQ(grid->GetRowCount(), 31);
            EXPECT_EQ(grid->LastSql, QStringLiteral("select * from 订单明细 where 订单=1"));
            QCoreApplication::processEvents();
            EXPECT_EQ(main.removed, 0);
        } else {
            // The close is posted to the form, which asks the main window to remove its tab.
            EXPECT_TRUE(waitUntil([&] { return main.removed == 1; })) << "the tab stayed open";
            EXPECT_EQ(grid->GetRowCount(), 0);
        }
    }
    SetMainWindow(0);
}

TEST_P(GridParameterWindowTest, TheDialogClosesWhenItsGridsParameterWindowIsCancelled)
{
    PanelUser user(Answer(false));
    CMyLog dialog;
    dialog.SetNodeID(kParamLinesNode);
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(user.nodes.first(), kParamAskNode);
    ASSERT_NE(GridOf(dialog), nullptr);
    EXPECT_EQ(GridOf(dialog)->GetRowCount(), 0);
    EXPECT_EQ(boxes.count(), 0);
}

// A window chosen in the designer is stored as its name, "-" and its node; a name
// with dashes of its own still opens that node, and a field whose name is no XML
// name ("1月") hands its value back with the others.
TEST_P(GridParameterWindowTest, TheWindowIsTheNodeAfterTheLastDashAndEveryFieldAnswers)
{
    constexpr int kMonthAskNode = 152;
    auto ask = PanelDesign(QSize(300, 120), QStringLiteral("选-订单-2024"), QStringLiteral("选订单"), 1);
    AddControl(*ask, 3, {90, 20, 120, 22}, QStringLiteral("1月"));
    AddControl(*ask, 3, {90, 50, 120, 22}, QStringLiteral("品名"));
    StorePanel(db, ModelNodeRow{kMonthAskNode, kParamLinesNode, QStringLiteral("选-订单-2024"), 3, 1}, ask.get());
    auto lines = PanelDesign(QSize(640, 360), QStringLiteral("订单明细"), QStringLiteral("明细面板"), 2);
    CDlgFile &grid = AddControl(*lines, 8, {10, 10, 600, 300}, QStringLiteral("明细"));
    grid.String(2) = QStringLiteral("select * from 订单明细 where 订单=?1月 and 品名='?品名'");
    grid.String(3) = QStringLiteral("订单明细");
    grid.String(4) = QStringLiteral("ID");
    grid.String(11) = QStringLiteral("选-订单-2024-%1").arg(kMonthAskNode);
    exec(QStringLiteral("delete from model where ID=%1").arg(kParamLinesNode));
    StorePanel(db, ModelNodeRow{kParamLinesNode, 0, QStringLiteral("订单明细"), 2, 1}, lines.get());

    PanelUser user([](CMyLog &panel) {
        panel.SetControlValue(QStringLiteral("1月"), QStringLiteral("1"));
        panel.SetControlValue(QStringLiteral("品名"), QStringLiteral("品7"));
        ControlCommandRecord record;
        SendDataChange(&panel, CMD_OK, &record);
    });
    CMyLog dialog;
    dialog.SetNodeID(kParamLinesNode);
    dialog.OnInitDialog();
    EXPECT_EQ(user.nodes, QList<int>{kMonthAskNode});
    CGridCtrl *shown = GridOf(dialog);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown->GetRowCount() > 1 && shown->LoadBusy == 0; }));
    EXPECT_EQ(shown->LastSql, QStringLiteral("select * from 订单明细 where 订单=1 and 品名='品7'"));
    EXPECT_EQ(shown->GetRowCount(), 2);
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

VESK_DATABASE_TEST_SUITE(GridParameterWindowTest);

} // namespace
} // namespace vesk::test
