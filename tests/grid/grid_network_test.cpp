// The order panel of a network client: the grid's pages, its sorted rows and its
// saved rows come from the application server on 127.0.0.1 as replies that arrive
// later; the edit panel's own OK saves a row, and an all-at-once grid writes its new
// and changed rows together.
#include "network_order_fixture.h"

namespace vesk::test {
namespace {

class GridNetworkTest : public NetworkOrderTest {
protected:
    // Stores the panels (the order panel's grid saving at once or all together), then
    // starts the server and logs in.
    void StartWithPanels(bool uniteSave)
    {
        const auto order = OrderPanel(uniteSave);
        const auto line = LinePanel();
        StoreAndConnect({{kOrderPanelNode, QStringLiteral("订单"), order.get()}, {kLineNode, QStringLiteral("明细"), line.get()}});
    }

    // The order panel on order 1, its record and its grid's first page arrived (in
    // either order).
    CGridCtrl *OpenOrderPanel(CMyLog &dialog)
    {
        dialog.SetNodeID(kOrderPanelNode);
        dialog.SetParameter(kFirstOrder);
        dialog.OnInitDialog();
        auto *grid = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
        EXPECT_NE(grid, nullptr);
        // Sent, answered later on the user-interface thread.
        if (grid) {
            EXPECT_TRUE(waitUntil([&] {
                return grid->GetRowCount() == 31 && dialog.GetControlValue(QStringLiteral("ID")) == QStringLiteral("1");
            }));
        }
        return grid;
    }

    static QString ValueOf(const QString &sql) { return FirstValueOf(sql); }
};

TEST_P(GridNetworkTest, TheGridPagesSortsSavesAndAddsRowsThroughTheServer)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPanels(false));
    CMyLog dialog;
    CGridCtrl *grid = OpenOrderPanel(dialog);
    ASSERT_TRUE(grid && grid->GetRowCount() == 31);
    EXPECT_EQ(grid->GetItemText(30, 2), QStringLiteral("品30"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("客户")), QStringLiteral("华北贸易"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("记录数")), QStringLiteral("65"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("页数")), QStringLiteral("3"));

    ControlCommandRecord record;
    EXPECT_EQ(SendDataChange(grid, CMD_NEXT_PAGE, &record), 1);
    ASSERT_TRUE(waitUntil([&] { return grid->PageIndex == 1 && grid->GetRowCount() == 31; }));
    EXPECT_EQ(grid->GetItemText(1, 0), QStringLiteral("31"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("页码")), QStringLiteral("2"));

    // Back on the first page, a heading click sorts on the server.
    EXPECT_EQ(SendDataChange(grid, CMD_FIRST_PAGE, &record), 1);
    ASSERT_TRUE(waitUntil([&] { return grid->PageIndex == 0 && grid->LoadBusy == 0; }));
    dialog.show();
    QRect heading;
    ASSERT_TRUE(grid->GetCellRect(0, 3, &heading));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, heading.center());
    ASSERT_TRUE(waitUntil([&] { return grid->CurrentSortText == QStringLiteral("数量 desc") && grid->LoadBusy == 0; }));
    ASSERT_EQ(grid->GetRowCount(), 31);
    for (int row = 1; row <= 9; ++row)
        EXPECT_EQ(grid->GetItemText(row, 3), QStringLiteral("7")) << row;

    // The edit panel's OK saves the row; the reply refreshes it. The add panel's OK
    // inserts a line of the panel's order; the reply appends it with its new key.
    const QString key = grid->GetCell(4, 0)->KeyValue();
    const QString name = grid->GetItemText(4, 2);
    grid->SetFocusCell(4, 2);
    PanelUser user([&](CMyLog &panel) {
        if (panel.GetControlValue(QStringLiteral("品名")).isEmpty()) {
            panel.SetControlValue(QStringLiteral("品名"), QStringLiteral("网上新品"));
            panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("2"));
            panel.SetControlValue(QStringLiteral("单价"), QStringLiteral("8.5"));
        } else {
            panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("77"));
        }
        EXPECT_TRUE(PressOk(panel));
    });
    EXPECT_EQ(SendDataChange(grid, CMD_EDIT, &record), 1);
    ASSERT_TRUE(waitUntil([&] { return grid->GetItemText(4, 3) == QStringLiteral("77"); }));
    EXPECT_EQ(grid->GetItemText(4, 2), name);
    EXPECT_EQ(ValueOf(QStringLiteral("select 数量 from 订单明细 where ID=%1").arg(key)), QStringLiteral("77"));

    record.value = QStringLiteral("订单=ID");
    EXPECT_EQ(SendDataChange(grid, CMD_ADD, &record), 1);
    ASSERT_TRUE(waitUntil([&] { return grid->GetRowCount() == 32; }));
    EXPECT_EQ(grid->GetItemText(31, 2), QStringLiteral("网上新品"));
    EXPECT_EQ(grid->GetCell(31, 0)->KeyValue(), QStringLiteral("66"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 品名 from 订单明细 where ID=66 and 订单=1")), QStringLiteral("网上新品"));
    EXPECT_EQ(user.nodes, (QList<int>{kLineNode, kLineNode}));
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("更新成功"), QStringLiteral("新增成功")}));
}

TEST_P(GridNetworkTest, AnAllAtOnceGridSavesItsNewAndChangedRowsThroughTheServer)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPanels(true));
    CMyLog dialog;
    CGridCtrl *grid = OpenOrderPanel(dialog);
    ASSERT_TRUE(grid && grid->GetRowCount() == 31);
    ASSERT_EQ(grid->IsUniteSave, 1);
    PanelUser user([&](CMyLog &panel) {
        if (panel.GetControlValue(QStringLiteral("品名")).isEmpty()) {
            panel.SetControlValue(QStringLiteral("品名"), QStringLiteral("网新"));
            panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("4"));
            panel.SetControlValue(QStringLiteral("单价"), QStringLiteral("3.5"));
        } else {
            panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("55"));
        }
        EXPECT_TRUE(PressOk(panel));
    });
    ControlCommandRecord record;
    record.value = QStringLiteral("订单=ID");
    EXPECT_EQ(SendDataChange(grid, CMD_ADD, &record), 1);
    grid->SetFocusCell(2, 1);
    EXPECT_EQ(SendDataChange(grid, CMD_EDIT, &record), 1);
    EXPECT_EQ(grid->RowState(31), 2);
    EXPECT_EQ(grid->RowState(2), 1);
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细")), QStringLiteral("65"));

    EXPECT_EQ(SendDataChange(grid, CMD_SAVE_ALL, &record), 0);
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("保存成功!"))) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=1")), QStringLiteral("66"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 数量 from 订单明细 where ID=2")), QStringLiteral("55"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 单价 from 订单明细 where 品名='网新'")).toDouble(), 3.5);
    // The grid loads again: every row as loaded.
    ASSERT_TRUE(waitUntil([&] { return grid->GetRowCount() == 31 && grid->RowState(2) == 0 && grid->LoadBusy == 0; }));
    for (int row = 1; row < grid->GetRowCount(); ++row)
        EXPECT_EQ(grid->RowState(row), 0) << row;
    EXPECT_EQ(user.nodes, (QList<int>{kLineNode, kLineNode}));
}

// Two clients on the same line: a row edit keeps what the other saved in the
// row's other fields, and a change to a field the other changed since it was
// read is refused with the reason.
TEST_P(GridNetworkTest, TwoClientsKeepEachOthersChangesToALine)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPanels(false));
    CMyLog first, second;
    CGridCtrl *a = OpenOrderPanel(first);
    CGridCtrl *b = OpenOrderPanel(second);
    ASSERT_TRUE(a && b);
    const auto editLine = [&](CGridCtrl &grid, int key, const QString &field, const QString &value) {
        const int row = grid.FindRowByKey(QString::number(key));
        EXPECT_GT(row, 0);
        boxes.clear();
        PanelUser user([&](CMyLog &panel) {
            panel.SetControlValue(field, value);
            EXPECT_TRUE(PressOk(panel));
        });
        grid.SetFocusCell(row, 1);
        ControlCommandRecord record;
        EXPECT_EQ(SendDataChange(&grid, CMD_EDIT, &record), 1);
        EXPECT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
        return boxes.count() > 0 ? boxes.last().text : QString();
    };
    EXPECT_EQ(b->GetTextByHeader(QStringLiteral("数量"), b->FindRowByKey(QStringLiteral("3"))), QStringLiteral("4"));
    EXPECT_EQ(editLine(*a, 3, QStringLiteral("数量"), QStringLiteral("42")), QStringLiteral("更新成功"));
    EXPECT_EQ(editLine(*b, 3, QStringLiteral("品名"), QStringLiteral("乙改的名")), QStringLiteral("更新成功"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 数量 from 订单明细 where ID=3")), QStringLiteral("42"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 品名 from 订单明细 where ID=3")), QStringLiteral("乙改的名"));

    EXPECT_EQ(editLine(*a, 5, QStringLiteral("数量"), QStringLiteral("50")), QStringLiteral("更新成功"));
    EXPECT_EQ(editLine(*b, 5, QStringLiteral("数量"), QStringLiteral("7")),
              QStringLiteral("更新失败\r\n记录已被其他用户修改,请重新打开后再保存:数量"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 数量 from 订单明细 where ID=5")), QStringLiteral("50"));
}

// "保存" of an all-at-once grid through the server answers what happened: with
// nothing changed it saves nothing, loads again and says so; refused, the
// reason shows once (the request's box), then "保存失败!". Before, the first
// said "保存失败!" with "没有需要保存的行", and the second gave its reason twice.
TEST_P(GridNetworkTest, ASaveOfAllRowsThroughTheServerAnswersWhatHappened)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPanels(true));
    CMyLog dialog;
    CGridCtrl *grid = OpenOrderPanel(dialog);
    ASSERT_TRUE(grid && grid->GetRowCount() == 31);
    exec(QStringLiteral("insert into 订单明细(订单,品名,数量,单价) values(1,'别人加的',1,1)"));
    ControlCommandRecord record;
    SendDataChange(grid, CMD_SAVE_ALL, &record);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    ASSERT_TRUE(waitUntil([&] { return grid->LoadBusy == 0 && dialog.GetControlValue(QStringLiteral("记录数")) == "66"; }));

    // Another user changes line 2's quantity after this grid read it.
    exec(QStringLiteral("update 订单明细 set 数量=99 where ID=2"));
    boxes.clear();
    PanelUser user([](CMyLog &panel) {
        panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("55"));
        EXPECT_TRUE(PressOk(panel));
    });
    grid->SetFocusCell(2, 1);
    EXPECT_EQ(SendDataChange(grid, CMD_EDIT, &record), 1);
    SendDataChange(grid, CMD_SAVE_ALL, &record);
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_EQ(boxes.last().text, QStringLiteral("保存失败!"));
    EXPECT_EQ(boxes.texts().filter(QStringLiteral("记录已被其他用户修改,请重新打开后再保存:数量")).size(), 1)
        << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(ValueOf(QStringLiteral("select 数量 from 订单明细 where ID=2")), QStringLiteral("99"));
}

// The before-update question of a row edit while the grid loads again from the
// server with a line above gone: the update goes to the edited line, and no
// other row takes its key. Before, the reply gave the next line the edited
// line's key.
TEST_P(GridNetworkTest, AnEditActsOnTheLineItsQuestionAskedAboutThroughTheServer)
{
    auto order = OrderPanel(false);
    for (qsizetype i = 0; i < order->Children.GetSize(); ++i) {
        CDlgFile *grid = order->Child(i);
        if (grid->Name != QStringLiteral("明细"))
            continue;
        grid->String(2) += QStringLiteral(" order by ID");
        grid->String(19) = QStringLiteral("<Contents><ITEM NAME=\"问\" TIME=\"3\" TIPTYPE=\"0\" TIPCONDITION=\"1\" "
                                          "TIPCONTENTS=\"真的更新吗?\" ENGINE=\"0\">1</ITEM></Contents>");
    }
    const auto line = LinePanel();
    ASSERT_NO_FATAL_FAILURE(StoreAndConnect(
        {{kOrderPanelNode, QStringLiteral("订单"), order.get()}, {kLineNode, QStringLiteral("明细"), line.get()}}));
    CMyLog dialog;
    CGridCtrl *grid = OpenOrderPanel(dialog);
    ASSERT_TRUE(grid && grid->GetRowCount() == 31);
    boxes.answerWith([&](const platform::MessageBoxRequest &box) {
        if (box.text == QStringLiteral("真的更新吗?")) {
            exec(QStringLiteral("delete from 订单明细 where ID=2"));
            ControlCommandRecord reload;
            SendDataChange(grid, CMD_RELOAD, &reload);
            EXPECT_TRUE(waitUntil([&] { return grid->LoadBusy == 0 && grid->FindRowByKey(QStringLiteral("2")) < 0; }));
            return platform::IDYES;
        }
        return platform::IDOK;
    });
    PanelUser user([](CMyLog &panel) {
        panel.SetControlValue(QStringLiteral("品名"), QStringLiteral("改过"));
        EXPECT_TRUE(PressOk(panel));
    });
    grid->SetFocusCell(grid->FindRowByKey(QStringLiteral("5")), 1);
    ControlCommandRecord record;
    EXPECT_EQ(SendDataChange(grid, CMD_EDIT, &record), 1);
    ASSERT_TRUE(waitUntil([&] { return boxes.count() > 1; }));
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("真的更新吗?"), QStringLiteral("更新成功")}));
    EXPECT_EQ(ValueOf(QStringLiteral("select 品名 from 订单明细 where ID=5")), QStringLiteral("改过"));
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 品名='改过'")), QStringLiteral("1"));
    for (int row = 1; row < grid->GetRowCount(); ++row) {
        const QString key = grid->GetCell(row, 0)->KeyValue();
        EXPECT_EQ(grid->GetItemText(row, 2), key == QStringLiteral("5") ? QStringLiteral("改过") : QStringLiteral("品") + key)
            << row;
    }
}

VESK_SERVER_TEST_SUITE(GridNetworkTest);

} // namespace
} // namespace vesk::test
