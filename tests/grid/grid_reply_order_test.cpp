// The order panel's grid on a network client, when the program asks again before
// the first answer is in: the later request goes once the first is in, the grid
// shows the rows, totals and pages of the latest load, and a new line's reply goes
// to the rows of the load it was sent beside. The relay holds the first reply back
// while the later request is made, so the order is certain.
#include "network_order_fixture.h"

#include "support/event_wait.h"
#include "support/grab_png.h"
#include "support/reply_relay.h"

#include "core/request_workers.h"

namespace vesk::test {
namespace {

class GridReplyOrderTest : public NetworkOrderTest {
protected:
    void TearDown() override
    {
        if (relay)
            relay->Release();
        waitUntil([] { return RequestWorkerCount() == 0; });
        relay.reset();
        NetworkOrderTest::TearDown();
    }

    // The order panel on order 1 with its first page in; from then on the client
    // talks to the server through the relay.
    CGridCtrl *OpenOrderPanel(CMyLog &dialog)
    {
        const auto order = OrderPanel(false);
        const auto line = LinePanel();
        StoreAndConnect({{kOrderPanelNode, QStringLiteral("订单"), order.get()}, {kLineNode, QStringLiteral("明细"), line.get()}});
        dialog.SetNodeID(kOrderPanelNode);
        dialog.SetParameter(kFirstOrder);
        dialog.OnInitDialog();
        auto *grid = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
        if (!grid || !waitUntil([&] { return grid->GetRowCount() == 31 && RequestWorkerCount() == 0; }))
            return nullptr;
        return UseRelay() ? grid : nullptr;
    }

    // From now on the client talks to the server through the relay.
    bool UseRelay()
    {
        relay = std::make_unique<ReplyRelay>(serverPort);
        serverPort = relay->port();
        useNetwork();
        return serverPort != 0;
    }

    // The grid's search for the text the "客户" edit holds, as a search button sends it.
    static void Search(CMyLog &dialog, CGridCtrl *grid, const QString &text)
    {
        dialog.SetControlValue(QStringLiteral("客户"), text);
        ControlCommandRecord record;
        record.value = QStringLiteral("品名 like '?客户%'");
        EXPECT_EQ(SendDataChange(grid, CMD_FUZZY_FILTER, &record), 1);
    }

    static QStringList Names(CGridCtrl *grid)
    {
        QStringList names;
        for (int row = 1; row < grid->GetRowCount(); ++row)
            names << grid->GetItemText(row, 2);
        return names;
    }

    // `first` goes out and its reply is held while `meanwhile` runs, which releases
    // it (a request `meanwhile` makes goes once the first is in).
    void WhileHeld(const std::function<void()> &first, const std::function<void()> &meanwhile)
    {
        bool ran = false;
        relay->HoldNext();
        relay->WhileHeld([&](int) {
            ran = true;
            meanwhile();
        });
        first();
        ASSERT_TRUE(waitUntil([&] { return ran; }));
        ASSERT_TRUE(waitUntil([] { return RequestWorkerCount() == 0; }));
        relay->WhileHeld({});
    }

    std::unique_ptr<ReplyRelay> relay;
};

// Before, the first search's reply, arriving last, filled the grid with its
// lines and its total under the second search's filter.
TEST_P(GridReplyOrderTest, ASearchRefinedAtOnceShowsTheRowsAndTotalOfTheLatestSearch)
{
    CMyLog dialog;
    CGridCtrl *grid = OpenOrderPanel(dialog);
    ASSERT_TRUE(grid);
    grid->SumField = QStringLiteral("数量-合计");
    const QString secondTotal = ValueOf(QStringLiteral("select sum(数量) from 订单明细 where 品名 like '品2%'"));

    ASSERT_NO_FATAL_FAILURE(WhileHeld([&] { Search(dialog, grid, QStringLiteral("品1")); },
                                      [&] {
                                          relay->Release();
                                          Search(dialog, grid, QStringLiteral("品2"));
                                      }));
    ASSERT_EQ(grid->GetRowCount(), 12);

    const QStringList names = Names(grid);
    EXPECT_EQ(names.size(), 11);
    for (const QString &name : names)
        EXPECT_TRUE(name.startsWith(QStringLiteral("品2"))) << qPrintable(names.join(u','));
    EXPECT_EQ(grid->RecordCount, 11);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("记录数")), QStringLiteral("11"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("合计")).toDouble(), secondTotal.toDouble());

    // What the user sees: the second search's lines.
    dialog.show();
    grabToPng(&dialog, QStringLiteral("grid_search_refined_at_once_%1").arg(int(GetParam())));
}

// Before, a new line's reply that came after the grid had loaded another search
// was appended to that search's lines, which it does not match.
TEST_P(GridReplyOrderTest, ANewLinesReplyGoesToTheRowsItWasSentBeside)
{
    CMyLog dialog;
    CGridCtrl *grid = OpenOrderPanel(dialog);
    ASSERT_TRUE(grid);
    grid->SumField = QStringLiteral("数量-合计");
    // The insert's reply is held; meanwhile the grid is searched again.
    bool searched = false;
    relay->WhileHeld([&](int) {
        searched = true;
        relay->Release();
        Search(dialog, grid, QStringLiteral("品3"));
    });
    PanelUser user([&](CMyLog &panel) {
        panel.SetControlValue(QStringLiteral("品名"), QStringLiteral("网上新品"));
        panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("2"));
        panel.SetControlValue(QStringLiteral("单价"), QStringLiteral("8.5"));
        // The panel's own requests are answered; the insert's reply is held.
        relay->HoldNext();
        EXPECT_TRUE(PressOk(panel));
    });
    ControlCommandRecord record;
    record.value = QStringLiteral("订单=ID");
    EXPECT_EQ(SendDataChange(grid, CMD_ADD, &record), 1);
    ASSERT_TRUE(waitUntil([&] { return searched; }));
    ASSERT_TRUE(waitUntil([] { return RequestWorkerCount() == 0; }));
    relay->WhileHeld({});
    ASSERT_EQ(grid->GetRowCount(), 12);
    const QString total = ValueOf(QStringLiteral("select sum(数量) from 订单明细 where 品名 like '品3%'"));

    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 品名='网上新品'")), QStringLiteral("1"));
    const QStringList names = Names(grid);
    EXPECT_EQ(names.size(), 11) << qPrintable(names.join(u','));
    EXPECT_FALSE(names.contains(QStringLiteral("网上新品")));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("合计")).toDouble(), total.toDouble());
    // Told all the same.
    EXPECT_TRUE(boxes.contains(QStringLiteral("新增成功"))) << qPrintable(boxes.texts().join(u'|'));
}

// The orders and, below, the lines of the order chosen above.
std::unique_ptr<CDlgFile> OrdersOverLinesPanel()
{
    auto root = PanelDesign(QSize(640, 485), QStringLiteral("订单总览"), QStringLiteral("总览面板"), 2);
    CDlgFile &orders = AddControl(*root, 8, {20, 20, 600, 120}, QStringLiteral("订单表"));
    orders.String(2) = QStringLiteral("select * from 订单 order by ID");
    orders.String(3) = QStringLiteral("订单");
    orders.String(4) = QStringLiteral("ID");
    orders.String(9) = QStringLiteral("明细");
    orders.Integer(5) = 30;
    CDlgFile &lines = AddControl(*root, 8, {20, 150, 600, 300}, QStringLiteral("明细"));
    lines.String(2) = QStringLiteral("select * from 订单明细 where 订单=?订单");
    lines.String(3) = QStringLiteral("订单明细");
    lines.String(4) = QStringLiteral("ID");
    lines.String(9) = QStringLiteral("ID=订单");
    lines.String(15) = QStringLiteral("订单表");
    lines.Integer(5) = 30;
    lines.Integer(7) = 1; // loaded by its master
    lines.Trailing(4) = 1;
    return root;
}

// Before, when the master row changed twice before the first detail load was
// answered, the detail grid ended with the lines of the order passed over.
TEST_P(GridReplyOrderTest, ADetailGridShowsTheLinesOfTheMasterRowChosenLast)
{
    exec(QStringLiteral("insert into 订单 values(2,'华南商行','待发')"));
    exec(QStringLiteral("insert into 订单 values(3,'西部物流','待发')"));
    exec(QStringLiteral("insert into 订单明细(订单,品名,数量,单价) values(2,'南品',1,1)"));
    exec(QStringLiteral("insert into 订单明细(订单,品名,数量,单价) values(3,'西品',1,1)"));
    const auto design = OrdersOverLinesPanel();
    ASSERT_NO_FATAL_FAILURE(StoreAndConnect({{143, QStringLiteral("订单总览"), design.get()}}));
    CMyLog dialog;
    dialog.SetNodeID(143);
    dialog.OnInitDialog();
    auto *orders = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("订单表")));
    auto *lines = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
    ASSERT_TRUE(orders && lines);
    ASSERT_TRUE(waitUntil([&] {
        return orders->GetRowCount() == 4 && lines->GetRowCount() == 31 && RequestWorkerCount() == 0;
    }));
    ASSERT_TRUE(UseRelay());

    ASSERT_NO_FATAL_FAILURE(WhileHeld([&] { orders->SetFocusCell(2, 1); },
                                      [&] {
                                          relay->Release();
                                          orders->SetFocusCell(3, 1);
                                      }));
    ASSERT_EQ(lines->GetRowCount(), 2);
    EXPECT_EQ(lines->GetItemText(1, 1), QStringLiteral("西品")); // the order column is not shown
    EXPECT_EQ(lines->RecordCount, 1);
}

// A short message the server refuses (here: no SMS server program) is said, for
// the grid's group message and for the panel's own; before, only a success was.
TEST_P(GridReplyOrderTest, AShortMessageTheServerRefusesIsSaid)
{
    CMyLog dialog;
    CGridCtrl *grid = OpenOrderPanel(dialog);
    ASSERT_TRUE(grid);
    const QString refused = QStringLiteral("短信服务程序Assist\\SMS\\Sms_Server.exe不存在,短信没有加入发送队列");
    for (const bool fromGrid : {true, false}) {
        SCOPED_TRACE(fromGrid ? "grid" : "panel");
        boxes.clear();
        ControlCommandRecord record;
        record.value = fromGrid ? QStringLiteral("品名@货品已发出") : QStringLiteral("13800000001&货已发出");
        EXPECT_EQ(SendDataChange(fromGrid ? static_cast<QWidget *>(grid) : dialog.HostWindow(),
                                 fromGrid ? CMD_BULK_SMS : CMD_SEND_SMS, &record),
                  0);
        ASSERT_TRUE(waitUntil([] { return RequestWorkerCount() == 0; }));
        ASSERT_TRUE(waitUntil([this] { return boxes.count() > 0; }));
        EXPECT_EQ(boxes.texts(), QStringList{refused});
    }
}

// The detail rows' update a message sends (code 76): the database refuses it (a
// column the table lacks) and the user is told; before, its reply was ignored.
TEST_P(GridReplyOrderTest, ARefusedUpdateOfTheDetailRowsIsSaid)
{
    const auto design = OrdersOverLinesPanel();
    ASSERT_NO_FATAL_FAILURE(StoreAndConnect({{143, QStringLiteral("订单总览"), design.get()}}));
    CMyLog dialog;
    dialog.SetNodeID(143);
    dialog.OnInitDialog();
    auto *lines = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
    ASSERT_TRUE(lines);
    ASSERT_TRUE(waitUntil([&] { return lines->GetRowCount() == 31 && RequestWorkerCount() == 0; }));
    lines->LevelRelationDealWith = 1;
    boxes.clear();
    ControlCommandRecord record;
    record.value = QStringLiteral("<Contents><ITEM KEY=\"无此列\" TYPE=\"202\">x</ITEM></Contents>");
    EXPECT_EQ(SendDataChange(lines, CMD_GRID_76, &record), 0);
    ASSERT_TRUE(waitUntil([] { return RequestWorkerCount() == 0; }));
    ASSERT_TRUE(waitUntil([this] { return boxes.count() > 0; }));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().first().startsWith(QStringLiteral("数据保存失败"))) << qPrintable(boxes.texts().first());

    // A statement that stands is stored and says nothing.
    boxes.clear();
    record.value = QStringLiteral("<Contents><ITEM KEY=\"数量\" TYPE=\"3\">9</ITEM></Contents>");
    EXPECT_EQ(SendDataChange(lines, CMD_GRID_76, &record), 0);
    ASSERT_TRUE(waitUntil([this] { return scalar(QStringLiteral("select count(*) from 订单明细 where 订单=1 and 数量<>9")) == QStringLiteral("0"); }));
    ASSERT_TRUE(waitUntil([] { return RequestWorkerCount() == 0; }));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

VESK_SERVER_TEST_SUITE(GridReplyOrderTest);

} // namespace
} // namespace vesk::test
