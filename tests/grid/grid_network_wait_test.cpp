// The order panel and its grid on a network client, used by their buttons as a user
// does while a reply is on its way: the panel takes no input until it is in, so a
// line's totals stay with its order, a line added or a file chosen is not lost, a
// message is queued once and a refusal is said in the panel still open. What the
// user does meanwhile comes from the hold itself (ReplyRelay on the wire, ReplyHold
// in the worker), so the order is certain.
#include "network_order_fixture.h"

#include "../data/sms_fixture.h"
#include "support/event_wait.h"
#include "support/reply_hold.h"
#include "support/reply_relay.h"

#include "core/request_workers.h"

#include <QFile>
#include <QPointer>
#include <QTest>

namespace vesk::test {
namespace {

// A button of the order panel that sends one command to a target, with its value.
void AddButton(CDlgFile &panel, int x, const QString &caption, const QString &target, int command,
               const QString &value = QString())
{
    CDlgFile &button = AddControl(panel, 12, {x, 420, 70, 28}, caption, caption);
    button.String(8) = QStringLiteral("<Contents><ITEM ACCEPT=\"%1\" SENDCON=\"0\" MESSAGETYPE=\"%2\">%3</ITEM></Contents>")
                           .arg(target)
                           .arg(command)
                           .arg(value.toHtmlEscaped());
}

class GridNetworkWaitTest : public NetworkOrderTest {
protected:
    void TearDown() override
    {
        if (relay)
            relay->Release();
        waitUntil([] { return RequestWorkerCount() == 0; });
        relay.reset();
        delete dialog.data();
        NetworkOrderTest::TearDown();
    }

    // The order panel with its buttons, and the line panel (which holds a file when
    // `lineFile`), stored; the server started and the user logged in.
    void StoreOrderPanels(bool uniteSave, bool lineFile = false)
    {
        auto order = OrderPanel(uniteSave);
        const QString self = order->Name;
        const QString lines = QStringLiteral("明细");
        AddButton(*order, 20, QStringLiteral("新增"), self, CMD_ADD);
        AddButton(*order, 95, QStringLiteral("关闭"), self, CMD_CLOSE);
        AddButton(*order, 170, QStringLiteral("加行"), lines, CMD_ADD, QStringLiteral("订单=ID"));
        AddButton(*order, 245, QStringLiteral("搜二"), lines, CMD_FUZZY_FILTER, QStringLiteral("品名 like '品2%'"));
        AddButton(*order, 320, QStringLiteral("群发"), lines, CMD_BULK_SMS, QStringLiteral("电话@货品已发出"));
        AddButton(*order, 395, QStringLiteral("存表"), lines, CMD_SAVE_ALL);
        auto line = LinePanel();
        if (lineFile)
            AddControl(*line, 10, {20, 190, 200, 26}, QStringLiteral("附件"));
        StoreAndConnect({{kOrderPanelNode, QStringLiteral("订单"), order.get()}, {kLineNode, QStringLiteral("明细"), line.get()}});
    }
    // The order panel on order 1, shown; it is gone once closed, as the program's
    // dialogs are.
    CGridCtrl *OpenOrderPanel()
    {
        dialog = new CMyLog;
        QObject::connect(dialog.data(), &QDialog::finished, dialog.data(), &QObject::deleteLater);
        dialog->SetNodeID(kOrderPanelNode);
        dialog->SetParameter(kFirstOrder);
        dialog->OnInitDialog();
        dialog->show();
        auto *grid = dynamic_cast<CGridCtrl *>(PanelControl(*dialog, QStringLiteral("明细")));
        if (!grid || !waitUntil([&] { return grid->GetRowCount() == 31 && RequestWorkerCount() == 0; }))
            return nullptr;
        return grid;
    }
    // From now on the client talks to the server through the relay.
    bool UseRelay()
    {
        relay = std::make_unique<ReplyRelay>(serverPort);
        serverPort = relay->port();
        useNetwork();
        return serverPort != 0;
    }
    // The user clicks a button of the order panel.
    void Click(const QString &name)
    {
        ASSERT_TRUE(dialog);
        QWidget *button = PanelControl(*dialog, name);
        ASSERT_TRUE(button) << qPrintable(name);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    static void FillLine(CMyLog &panel, const QString &name)
    {
        panel.SetControlValue(QStringLiteral("品名"), name);
        panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("2"));
        panel.SetControlValue(QStringLiteral("单价"), QStringLiteral("8.5"));
    }
    static int Shown(CGridCtrl *grid, const QString &name)
    {
        int count = 0;
        for (int row = 1; row < grid->GetRowCount(); ++row)
            count += grid->GetItemText(row, 2) == name ? 1 : 0;
        return count;
    }
    static bool AllAnswered()
    {
        return waitUntil([] { return RequestWorkerCount() == 0; });
    }

    QPointer<CMyLog> dialog;
    std::unique_ptr<ReplyRelay> relay;
};

// A line added to order 1 and "新增" pressed before the insert's answer. Before, the
// new order was begun, and the answer handed order 1's total (合计, with the new
// line) to it, which its save then stored. Now "新增" is not taken while the insert
// travels: the total is order 1's, and the order begun after it starts empty.
TEST_P(GridNetworkWaitTest, ALinesTotalGoesToTheOrderItWasAddedUnder)
{
    // The order keeps its total.
    exec(QStringLiteral("alter table 订单 add 合计 numeric(12,2)"));
    ASSERT_NO_FATAL_FAILURE(StoreOrderPanels(false));
    CGridCtrl *grid = OpenOrderPanel();
    ASSERT_TRUE(grid);
    grid->SumField = QStringLiteral("数量-合计");
    ASSERT_TRUE(UseRelay());
    bool pressed = false;
    relay->WhileHeld([&](int) {
        pressed = true;
        Click(QStringLiteral("新增"));
        relay->Release();
    });
    PanelUser user([&](CMyLog &panel) {
        FillLine(panel, QStringLiteral("网上新品"));
        // The panel's own requests are answered; the insert's reply is held.
        relay->HoldNext();
        EXPECT_TRUE(PressOk(panel));
    });
    Click(QStringLiteral("加行"));
    ASSERT_TRUE(waitUntil([&] { return pressed; }));
    ASSERT_TRUE(AllAnswered());
    relay->WhileHeld({});
    const QString total = ValueOf(QStringLiteral("select sum(数量) from 订单明细 where 订单=1"));
    EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("1"));
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("客户")), QStringLiteral("华北贸易"));
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("合计")).toDouble(), total.toDouble());
    Click(QStringLiteral("新增"));
    EXPECT_TRUE(dialog->CurrentKeyValue.isEmpty());
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("合计")), QString());
}

// In a grid saving all at once, "加行" pressed while a search is on its way. Before,
// the line was added and the search's rows replaced it without asking, so the next
// "存表" said "保存成功!" storing nothing. Now the press is not taken while the search
// travels; a line added after it is kept and stored.
TEST_P(GridNetworkWaitTest, ALineAddedIsNotLostToALoadOnItsWay)
{
    ASSERT_NO_FATAL_FAILURE(StoreOrderPanels(true));
    CGridCtrl *grid = OpenOrderPanel();
    ASSERT_TRUE(grid);
    ASSERT_TRUE(UseRelay());
    PanelUser user([&](CMyLog &panel) {
        FillLine(panel, QStringLiteral("网上新品"));
        EXPECT_TRUE(PressOk(panel));
    });
    bool pressed = false;
    relay->HoldNext();
    relay->WhileHeld([&](int) {
        pressed = true;
        Click(QStringLiteral("加行"));
        relay->Release();
    });
    Click(QStringLiteral("搜二"));
    ASSERT_TRUE(waitUntil([&] { return pressed; }));
    ASSERT_TRUE(AllAnswered());
    relay->WhileHeld({});
    // Every line the user confirmed is on show or stored.
    const auto stored = [&] { return ValueOf(QStringLiteral("select count(*) from 订单明细 where 品名='网上新品'")).toInt(); };
    EXPECT_EQ(Shown(grid, QStringLiteral("网上新品")) + stored(), user.nodes.size());
    EXPECT_EQ(grid->GetRowCount(), 12);

    Click(QStringLiteral("加行"));
    ASSERT_EQ(Shown(grid, QStringLiteral("网上新品")) + stored(), user.nodes.size());
    Click(QStringLiteral("存表"));
    ASSERT_TRUE(AllAnswered());
    EXPECT_EQ(stored(), user.nodes.size());
    EXPECT_TRUE(boxes.contains(QStringLiteral("保存成功!"))) << qPrintable(boxes.texts().join(u'|'));
}

// The line window's 确定 pressed while the file chosen in it uploads. Before, the
// window closed, the line was stored without the file ("新增成功") and the upload's
// answer went nowhere. Now 确定 is not taken until the file is in, and the line is
// stored with it.
TEST_P(GridNetworkWaitTest, ALineWindowWaitsForItsFile)
{
    exec(GetParam() == platform::db::Engine::Postgres ? QStringLiteral("alter table 订单明细 add column 附件 bytea")
                                                      : QStringLiteral("alter table 订单明细 add 附件 LongBinary"));
    const QString path = folder.file(QStringLiteral("发货单.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("发货单");
    }
    ASSERT_NO_FATAL_FAILURE(StoreOrderPanels(false, true));
    CGridCtrl *grid = OpenOrderPanel();
    ASSERT_TRUE(grid);
    bool pressed = false;
    ReplyHold hold;
    PanelUser user([&](CMyLog &panel) {
        FillLine(panel, QStringLiteral("网上新品"));
        const QPointer<CMyLog> alive(&panel);
        hold.Arm(ReplyHold::kFileSent, [&, alive] {
            pressed = true;
            if (alive)
                ClickButton(*alive, QStringLiteral("确定"));
            hold.Release();
        });
        ControlCommandRecord file;
        file.part = path;
        file.value = QStringLiteral("发货单.txt");
        SendDataChange(PanelControl(panel, QStringLiteral("附件")), CMD_SHOW_PICTURE_FILE, &file);
        if (alive && alive->isVisible())
            EXPECT_TRUE(PressOk(*alive));
    });
    Click(QStringLiteral("加行"));
    ASSERT_TRUE(waitUntil([&] { return pressed; }));
    ASSERT_TRUE(AllAnswered());
    EXPECT_EQ(user.nodes.size(), 1);
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 品名='网上新品' and 附件 is not null")),
              QStringLiteral("1"));
    EXPECT_TRUE(boxes.contains(QStringLiteral("新增成功"))) << qPrintable(boxes.texts().join(u'|'));
}

// A line the database refuses, and the panel's group message the server refuses
// (no SMS server program), with "关闭" pressed before the reply. Before, the panel
// closed and was gone, and the refusal went unsaid. Now "关闭" is not taken while
// the request travels, and the refusal is said in the panel still open.
TEST_P(GridNetworkWaitTest, ARefusalIsSaidThoughThePanelWasClosedMeanwhile)
{
    exec(QStringLiteral("create unique index 品名唯一 on 订单明细(品名)"));
    ASSERT_NO_FATAL_FAILURE(StoreOrderPanels(false));
    CGridCtrl *grid = OpenOrderPanel();
    ASSERT_TRUE(grid);
    PanelUser user([&](CMyLog &panel) {
        FillLine(panel, QStringLiteral("品1"));
        EXPECT_TRUE(PressOk(panel));
    });
    for (const QString &button : {QStringLiteral("加行"), QStringLiteral("群发")}) {
        SCOPED_TRACE(qPrintable(button));
        if (!dialog)
            grid = OpenOrderPanel();
        ASSERT_TRUE(grid);
        boxes.clear();
        ReplyHold hold;
        bool pressed = false;
        hold.Arm(ReplyHold::kRequestSent, [&] {
            pressed = true;
            Click(QStringLiteral("关闭"));
            hold.Release();
        });
        Click(button);
        ASSERT_TRUE(waitUntil([&] { return pressed; }));
        ASSERT_TRUE(AllAnswered());
        ASSERT_TRUE(waitUntil([&] { return boxes.count() > 0 || !dialog; }));
        runEventsFor(50);
        ASSERT_EQ(boxes.count(), 1) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_TRUE(boxes.texts().at(0).startsWith(button == QStringLiteral("加行") ? QStringLiteral("新增失败")
                                                                                     : QStringLiteral("短信服务程序")))
            << qPrintable(boxes.texts().at(0));
        EXPECT_TRUE(dialog && dialog->isVisible());
    }
}

// "群发" pressed again while the first group message travels. Before, every line's
// message was queued once per press (130 for 65 lines). Now the second press is not
// taken: each line's message is queued once.
TEST_P(GridNetworkWaitTest, OnePressQueuesTheGroupMessageOnce)
{
    SmsServerScope smsServer;
    // Each line with a mobile number of its own.
    exec(QStringLiteral("alter table 订单明细 add 电话 varchar(20)"));
    exec(QStringLiteral("update 订单明细 set 电话='138' || (10000000+ID)"));
    ASSERT_NO_FATAL_FAILURE(StoreOrderPanels(false));
    ASSERT_TRUE(OpenOrderPanel());
    const int lines = ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=1")).toInt();
    ReplyHold hold;
    bool pressed = false;
    hold.Arm(ReplyHold::kRequestSent, [&] {
        pressed = true;
        Click(QStringLiteral("群发"));
        // Whatever the second press sent is answered before the first goes.
        EXPECT_TRUE(waitUntil([] { return RequestWorkerCount() == 1; }));
        hold.Release();
    });
    Click(QStringLiteral("群发"));
    ASSERT_TRUE(waitUntil([&] { return pressed; }));
    ASSERT_TRUE(AllAnswered());
    EXPECT_EQ(ReadOutbox().size(), lines);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("共%1条短信已推送到发送平台").arg(lines)});
}

VESK_SERVER_TEST_SUITE(GridNetworkWaitTest);

} // namespace
} // namespace vesk::test
