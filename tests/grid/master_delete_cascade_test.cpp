// A master record deleted in a running panel takes its lines along: the
// orders grid deletes an order and the lines grid it reloads (a detail that
// deletes with its master) loses that order's lines; the panel deletes the
// order it shows and its bound lines grid loses the order's lines. The other
// order's lines stay. Locally and through the application server, on both
// engines.
#include "grid_binding_fixture.h"
#include "network_order_fixture.h"

namespace vesk::test {
namespace {

constexpr int kOverviewNode = 160;

// A grid of an order's lines whose lines go with a deleted master record: the
// master's "ID" is a line's "订单". Loaded by its master grid (`master`), or
// else with its panel, by the order the panel was opened with.
void AddLinesGrid(CDlgFile &panel, const QRect &rect, const QString &name, const QString &master = QString())
{
    CDlgFile &lines = AddControl(panel, 8, rect, name);
    lines.String(2) = QStringLiteral("select * from 订单明细 where 订单=?订单");
    lines.String(3) = QStringLiteral("订单明细");
    lines.String(4) = QStringLiteral("ID");
    lines.String(9) = QStringLiteral("ID=订单");
    lines.String(15) = master;
    SetGridTips(lines);
    lines.Integer(5) = 100;
    lines.Integer(7) = master.isEmpty() ? 0 : 1; // loaded by its master
    lines.Integer(8) = 1;                         // a detail grid
    lines.Trailing(4) = 1;                        // deleted with its master's record
}

// The panel shows the order it is opened with ("ID" its key) with its lines
// below ("本单明细", bound to the panel); beside it every order ("订单表") with
// the chosen order's lines ("所选明细").
std::unique_ptr<CDlgFile> OverviewPanel()
{
    auto root = PanelDesign(QSize(860, 520), QStringLiteral("订单总览"), QStringLiteral("订单总览"), 2);
    root->Str3 = QStringLiteral("select * from 订单 where ID=?订单");
    root->Str4 = QStringLiteral("订单");
    root->Str5 = QStringLiteral("ID");
    root->Str9 = QStringLiteral("本单明细");
    AddControl(*root, 3, {10, 10, 80, 22}, QStringLiteral("ID")).Integer(7) = 2;
    AddLinesGrid(*root, {10, 40, 400, 440}, QStringLiteral("本单明细"));
    CDlgFile &orders = AddControl(*root, 8, {430, 10, 400, 200}, QStringLiteral("订单表"));
    orders.String(2) = QStringLiteral("select * from 订单");
    orders.String(3) = QStringLiteral("订单");
    orders.String(4) = QStringLiteral("ID");
    orders.String(9) = QStringLiteral("所选明细"); // reloaded with its row
    SetGridTips(orders);
    orders.Integer(5) = 30;
    AddLinesGrid(*root, {430, 220, 400, 260}, QStringLiteral("所选明细"), QStringLiteral("订单表"));
    return root;
}

void AddSecondAndThirdOrders(const std::function<void(const QString &)> &exec)
{
    exec(QStringLiteral("insert into 订单 values(2,'华南贸易','待发');insert into 订单 values(3,'西北贸易','待发');"
                        "insert into 订单明细(订单,品名,数量,单价) values(2,'乙品',1,2);"
                        "insert into 订单明细(订单,品名,数量,单价) values(2,'乙品二',2,3);"
                        "insert into 订单明细(订单,品名,数量,单价) values(3,'丙品',3,4)"));
}

// The user deletes order 2 in the orders grid, then the order the panel shows
// (order 1), each question answered "是"; `value` asks the database.
void DeleteOrdersFromTheGridAndThePanel(platform::MessageBoxRecorder &boxes,
                                        const std::function<QString(const QString &)> &value)
{
    CMyLog panel;
    panel.SetNodeID(kOverviewNode);
    panel.SetParameter(QStringLiteral("<Contents><ITEM KEY=\"订单\">1</ITEM></Contents>"));
    panel.OnInitDialog();
    panel.show();
    auto *orders = dynamic_cast<CGridCtrl *>(PanelControl(panel, QStringLiteral("订单表")));
    auto *chosen = dynamic_cast<CGridCtrl *>(PanelControl(panel, QStringLiteral("所选明细")));
    auto *own = dynamic_cast<CGridCtrl *>(PanelControl(panel, QStringLiteral("本单明细")));
    ASSERT_TRUE(orders && chosen && own);
    ASSERT_TRUE(waitUntil([&] {
        return orders->GetRowCount() == 4 && own->GetRowCount() == 66 && panel.CurrentKeyValue == QStringLiteral("1");
    })) << orders->GetRowCount() << " " << own->GetRowCount() << " " << qPrintable(panel.CurrentKeyValue) << " "
        << qPrintable(boxes.texts().join(u'|'));
    orders->SetFocusCell(2, 1);
    ASSERT_TRUE(waitUntil([&] { return chosen->GetRowCount() == 3 && chosen->LoadBusy == 0; })) << chosen->GetRowCount();

    boxes.answerWith(platform::IDYES);
    ControlCommandRecord gridDelete;
    ASSERT_EQ(SendDataChange(orders, CMD_DELETE, &gridDelete), 1);
    ASSERT_TRUE(waitUntil([&] { return value(QStringLiteral("select count(*) from 订单 where ID=2")) == QStringLiteral("0"); }))
        << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(value(QStringLiteral("select count(*) from 订单明细 where 订单=2")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from 订单明细")), QStringLiteral("66"));

    ControlCommandRecord panelDelete;
    SendDataChange(&panel, CMD_DELETE, &panelDelete);
    ASSERT_TRUE(waitUntil([&] { return value(QStringLiteral("select count(*) from 订单 where ID=1")) == QStringLiteral("0"); }))
        << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(value(QStringLiteral("select count(*) from 订单明细 where 订单=1")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select 品名 from 订单明细")), QStringLiteral("丙品"));
}

// The lines grid keeps order 2's changed lines (their save refused) while the
// orders grid stands on order 3; the user deletes order 3: its lines go, and
// order 2's, which the lines grid still shows, stay.
void DeleteAnOrderWhileItsDetailKeepsAnotherOrdersLines(platform::MessageBoxRecorder &boxes,
                                                         const std::function<QString(const QString &)> &value)
{
    CMyLog panel;
    panel.SetNodeID(kOverviewNode);
    panel.SetParameter(QStringLiteral("<Contents><ITEM KEY=\"订单\">1</ITEM></Contents>"));
    panel.OnInitDialog();
    panel.show();
    auto *orders = dynamic_cast<CGridCtrl *>(PanelControl(panel, QStringLiteral("订单表")));
    auto *chosen = dynamic_cast<CGridCtrl *>(PanelControl(panel, QStringLiteral("所选明细")));
    ASSERT_TRUE(orders && chosen);
    ASSERT_TRUE(waitUntil([&] { return orders->GetRowCount() == 4 && orders->LoadBusy == 0; })) << orders->GetRowCount();
    orders->SetFocusCell(2, 1);
    ASSERT_TRUE(waitUntil([&] { return chosen->GetRowCount() == 3 && chosen->LoadBusy == 0; })) << chosen->GetRowCount();

    // A line changed to a quantity that is no number: saved with the grid's
    // "保存", refused before it is sent.
    chosen->IsUniteSave = 1;
    const auto columnOf = [](CGridCtrl *grid, const QString &heading) {
        for (int col = 1; col < grid->GetColumnCount(); ++col)
            if (grid->GetItemText(0, col) == heading)
                return col;
        return -1;
    };
    const int quantity = columnOf(chosen, QStringLiteral("数量"));
    ASSERT_GT(quantity, 0);
    chosen->SetItemText(1, quantity, QStringLiteral("许多"));
    chosen->SetRowState(1, 1);

    boxes.answerWith(platform::IDYES);
    orders->SetFocusCell(3, 1);
    ASSERT_TRUE(boxes.texts().contains(QStringLiteral("表格数据已修改,是否保存?"))) << qPrintable(boxes.texts().join(u'|'));
    ASSERT_EQ(chosen->GetRowCount(), 3); // still order 2's lines
    ASSERT_EQ(orders->QuerySource().CurrentKeyValue, QStringLiteral("3"));

    ControlCommandRecord gridDelete;
    ASSERT_EQ(SendDataChange(orders, CMD_DELETE, &gridDelete), 1);
    ASSERT_TRUE(waitUntil([&] { return value(QStringLiteral("select count(*) from 订单 where ID=3")) == QStringLiteral("0"); }))
        << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(value(QStringLiteral("select count(*) from 订单明细 where 订单=3")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from 订单明细 where 订单=2")), QStringLiteral("2"));
}

class MasterDeleteCascadeTest : public GridBindingFixture {
protected:
    void SetUp() override
    {
        GridBindingFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        AddSecondAndThirdOrders([this](const QString &script) { exec(script); });
        const auto overview = OverviewPanel();
        StorePanel(db, ModelNodeRow{kOverviewNode, 0, QStringLiteral("订单总览"), 2, 1}, overview.get());
    }
};

TEST_P(MasterDeleteCascadeTest, ADeletedOrderTakesItsLinesAlongFromTheGridAndFromThePanel)
{
    ASSERT_NO_FATAL_FAILURE(DeleteOrdersFromTheGridAndThePanel(boxes, &FirstValueOf));
}

TEST_P(MasterDeleteCascadeTest, ADeletedOrderTakesItsOwnLinesWhileTheDetailKeepsAnotherOrders)
{
    ASSERT_NO_FATAL_FAILURE(DeleteAnOrderWhileItsDetailKeepsAnotherOrdersLines(boxes, &FirstValueOf));
}

VESK_DATABASE_TEST_SUITE(MasterDeleteCascadeTest);

class NetworkMasterDeleteCascadeTest : public NetworkOrderTest {
protected:
    void SetUp() override
    {
        NetworkOrderTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        AddSecondAndThirdOrders([this](const QString &script) { exec(script); });
        const auto overview = OverviewPanel();
        ASSERT_NO_FATAL_FAILURE(StoreAndConnect({{kOverviewNode, QStringLiteral("订单总览"), overview.get()}}));
    }
};

TEST_P(NetworkMasterDeleteCascadeTest, ADeletedOrderTakesItsLinesAlongThroughTheServer)
{
    ASSERT_NO_FATAL_FAILURE(
        DeleteOrdersFromTheGridAndThePanel(boxes, [this](const QString &sql) { return ValueOf(sql); }));
}

TEST_P(NetworkMasterDeleteCascadeTest, ADeletedOrderTakesItsOwnLinesWhileTheDetailKeepsAnotherOrdersThroughTheServer)
{
    ASSERT_NO_FATAL_FAILURE(DeleteAnOrderWhileItsDetailKeepsAnotherOrdersLines(
        boxes, [this](const QString &sql) { return ValueOf(sql); }));
}

VESK_SERVER_TEST_SUITE(NetworkMasterDeleteCascadeTest);

} // namespace
} // namespace vesk::test
