// An order and its lines saved together (code 53), on both engines and through the
// application server: the order panel's record and the grid's new and changed
// lines go as one request, the grid loads again afterwards, a new order's lines
// are linked to the key the order gets, and a line the database refuses leaves
// the order and every line unwritten.
#include "grid_binding_fixture.h"
#include "network_order_fixture.h"

#include "support/grab_png.h"

namespace vesk::test {
namespace {

constexpr int kMasterNode = 150;
constexpr int kLinesNode = 151;

const QString kNoOrder = QStringLiteral("<Contents><ITEM KEY=\"订单号\">0</ITEM></Contents>");

// The order with its lines in a grid that keeps its new and changed lines until
// the order is saved with them; a new line takes the order's key by the relation.
std::unique_ptr<CDlgFile> MasterPanel()
{
    auto root = PanelDesign(QSize(640, 445), QStringLiteral("订单录入"), QStringLiteral("订单录入"), 2);
    root->Str3 = QStringLiteral("select * from 订单 where ID=?订单号");
    root->Str4 = QStringLiteral("订单");
    root->Str5 = QStringLiteral("ID");
    // S9: a customer named "拒绝" stops every save with a warning.
    root->String(10) = QStringLiteral(
        "<Contents><ITEM NAME=\"客户\" TIME=\"1\" TIPTYPE=\"1\" TIPCONDITION=\"1\" TIPCONTENTS=\"此客户不能下单\" "
        "ENGINE=\"0\">'?客户'=='拒绝'</ITEM></Contents>");
    AddControl(*root, 1, {20, 20, 60, 22}, QStringLiteral("lbl客户"), QStringLiteral("客户"));
    CDlgFile &customer = AddControl(*root, 3, {90, 20, 200, 22}, QStringLiteral("客户"));
    customer.Trailing(1) = -1; // no input assist
    customer.Trailing(2) = 0;  // required
    CDlgFile &state = AddControl(*root, 6, {390, 20, 120, 22}, QStringLiteral("状态"));
    state.String(2) = QStringLiteral("待发;已发");
    state.Trailing(1) = 1; // may stay empty
    CDlgFile &grid = AddControl(*root, 8, {20, 56, 600, 300}, QStringLiteral("明细"));
    grid.String(2) = QStringLiteral("select * from 订单明细 where 订单=?订单号");
    grid.String(3) = QStringLiteral("订单明细");
    grid.String(4) = QStringLiteral("ID");
    grid.String(9) = QStringLiteral("ID=订单"); // the order's ID goes into a line's 订单
    grid.String(10) = QStringLiteral("明细-151");
    grid.String(12) = QStringLiteral("记录数");
    grid.String(28) = QStringLiteral("明细-151");
    grid.Integer(5) = 30;
    grid.Trailing(6) = 1; // saved all at once
    AddControl(*root, 1, {20, 372, 50, 22}, QStringLiteral("lbl记录数"), QStringLiteral("记录数"));
    CDlgFile &count = AddControl(*root, 3, {75, 372, 60, 22}, QStringLiteral("记录数"));
    count.Trailing(1) = -1;
    count.Trailing(2) = 1;
    return root;
}

// A line's panel: the order field may stay empty, as a new order has no number yet.
std::unique_ptr<CDlgFile> OptionalOrderLinePanel()
{
    auto root = PanelDesign(QSize(360, 225), QStringLiteral("明细"), QStringLiteral("明细面板"), 1);
    const QStringList fields{QStringLiteral("订单"), QStringLiteral("品名"), QStringLiteral("数量"),
                             QStringLiteral("单价")};
    for (int i = 0; i < fields.size(); ++i) {
        AddControl(*root, 1, {20, 20 + 34 * i, 60, 22}, QStringLiteral("lbl") + fields[i], fields[i]);
        CDlgFile &edit = AddControl(*root, 3, {90, 20 + 34 * i, 220, 22}, fields[i]);
        edit.Trailing(1) = -1;
        edit.Trailing(2) = fields[i] == QStringLiteral("订单") ? 1 : 0;
    }
    return root;
}

// The user adds a line in the line panel and confirms it with the panel's OK.
void AddLine(CGridCtrl &grid, const QString &name, int quantity)
{
    ModalPanels user([&](CMyLog &panel) {
        panel.SetControlValue(QStringLiteral("品名"), name);
        panel.SetControlValue(QStringLiteral("数量"), QString::number(quantity));
        panel.SetControlValue(QStringLiteral("单价"), QStringLiteral("2.5"));
        ControlCommandRecord ok;
        SendDataChange(&panel, CMD_OK, &ok);
    });
    ControlCommandRecord record;
    EXPECT_EQ(SendDataChange(&grid, CMD_ADD, &record), 1);
}

LRESULT SaveTogether(CMyLog &dialog, const QString &grids = QStringLiteral("明细"))
{
    ControlCommandRecord record;
    record.target = dialog.Name;
    record.value = grids;
    return SendDataChange(&dialog, CMD_MASTER_DETAIL_SAVE, &record);
}

class MasterDetailSaveTest : public GridBindingFixture {
protected:
    void SetUp() override
    {
        GridBindingFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // A new order gets its number from the database.
        if (onPostgres())
            exec(QStringLiteral("create sequence 订单号序列 start 100;"
                                "alter table 订单 alter column ID set default nextval('订单号序列')"));
        const auto master = MasterPanel();
        StorePanel(db, ModelNodeRow{kMasterNode, 0, QStringLiteral("订单录入"), 2, 1}, master.get());
        const auto line = OptionalOrderLinePanel();
        StorePanel(db, ModelNodeRow{kLinesNode, 0, QStringLiteral("明细"), 2, 1}, line.get());
        recording = std::make_shared<RecordingExecutor>(service);
        SetLocalExecutor(recording);
    }

    static void Open(CMyLog &dialog, const QString &parameter, int readOnly = 0, int noAdd = 0)
    {
        dialog.SetNodeID(kMasterNode);
        dialog.SetParameter(parameter);
        dialog.SetReadOnly(readOnly);
        dialog.SetNoAdd(noAdd);
        dialog.OnInitDialog();
    }

    QList<std::shared_ptr<CSendData>> Writes() const
    {
        QList<std::shared_ptr<CSendData>> writes;
        for (const auto &request : recording->requests)
            if (request->Command >= RequestCommand::InsertRow && request->Command <= RequestCommand::DeleteRow)
                writes.append(request);
            else if (request->Command == RequestCommand::SaveForm || request->Command == RequestCommand::SaveMasterDetail)
                writes.append(request);
        return writes;
    }

    std::shared_ptr<RecordingExecutor> recording;
};

TEST_P(MasterDetailSaveTest, AnOrderWithTwentyNewLinesIsOneRequestAndTheGridLoadsAgain)
{
    CMyLog dialog;
    Open(dialog, kFirstOrder);
    CGridCtrl &grid = Grid(dialog);
    ASSERT_EQ(grid.GetRowCount(), 31);
    dialog.SetControlValue(QStringLiteral("客户"), QStringLiteral("华东贸易"));
    for (int line = 1; line <= 20; ++line)
        ASSERT_NO_FATAL_FAILURE(AddLine(grid, QStringLiteral("新品%1").arg(line), line));
    ASSERT_EQ(grid.GetRowCount(), 51);
    // A loaded line changed as well.
    ModalPanels user([](CMyLog &panel) {
        panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("99"));
        ControlCommandRecord ok;
        SendDataChange(&panel, CMD_OK, &ok);
    });
    grid.SetFocusCell(3, 1);
    ControlCommandRecord edit;
    ASSERT_EQ(SendDataChange(&grid, CMD_EDIT, &edit), 1);
    dialog.show();
    QCoreApplication::processEvents();
    grabToPng(&dialog, QStringLiteral("master-detail-pending-%1").arg(onPostgres() ? "pg" : "sqlite"));
    EXPECT_TRUE(Writes().isEmpty());
    boxes.clear();

    EXPECT_EQ(SaveTogether(dialog), 1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    // One write, the order and its lines in it.
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0]->Command, RequestCommand::SaveMasterDetail);
    CXmlDoc sent;
    ASSERT_TRUE(sent.SetDocText(writes[0]->XmlData) && sent.FindElement());
    ASSERT_TRUE(sent.FindChildElement(QStringLiteral("MAST")));
    EXPECT_EQ(sent.GetChildAttribute(QStringLiteral("KEYVALUE")), QStringLiteral("1"));
    EXPECT_EQ(sent.GetChildAttribute(QStringLiteral("LIST")), QStringLiteral("订单"));
    ASSERT_TRUE(sent.FindChildElement(QStringLiteral("SUB")) && sent.EnterElement()
                && sent.FindChildElement(QStringLiteral("ITEM")));
    EXPECT_EQ(sent.GetChildAttribute(QStringLiteral("RELATION")), QStringLiteral("ID=订单"));
    sent.EnterElement();
    QMap<QString, int> statuses;
    while (sent.FindChildElement(QStringLiteral("ROW")))
        ++statuses[sent.GetChildAttribute(QStringLiteral("STATUS"))];
    EXPECT_EQ(statuses, (QMap<QString, int>{{QStringLiteral("1"), 1}, {QStringLiteral("2"), 20}}));

    // Written: the order, its new lines linked to it, the changed line.
    EXPECT_EQ(ValueOf(QStringLiteral("select 客户 from 订单 where ID=1")), QStringLiteral("华东贸易"));
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=1")), QStringLiteral("85"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 数量 from 订单明细 where 品名='新品20'")), QStringLiteral("20"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 数量 from 订单明细 where ID=3")), QStringLiteral("99"));
    // The grid loaded again: its first page, nothing pending.
    EXPECT_EQ(grid.GetRowCount(), 31);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("记录数")), QStringLiteral("85"));
    for (int row = 1; row < grid.GetRowCount(); ++row)
        ASSERT_EQ(grid.RowState(row), 0) << row;
    EXPECT_EQ(dialog.CurrentKeyValue, QStringLiteral("1"));
    grabToPng(&dialog, QStringLiteral("master-detail-saved-%1").arg(onPostgres() ? "pg" : "sqlite"));
}

TEST_P(MasterDetailSaveTest, ANewOrderTakesTheKeyItWasGivenAndItsLinesAreLinkedToIt)
{
    CMyLog dialog;
    Open(dialog, kNoOrder);
    CGridCtrl &grid = Grid(dialog);
    ASSERT_EQ(grid.GetRowCount(), 1); // the headings of an order without lines
    EXPECT_TRUE(dialog.CurrentKeyValue.isEmpty());
    dialog.SetControlValue(QStringLiteral("客户"), QStringLiteral("新客户"));
    dialog.SetControlValue(QStringLiteral("状态"), QStringLiteral("待发"));
    for (int line = 1; line <= 3; ++line)
        ASSERT_NO_FATAL_FAILURE(AddLine(grid, QStringLiteral("首批%1").arg(line), line));
    // The line panel left the order empty: the line takes the order's key on saving.
    EXPECT_TRUE(grid.GetTextByHeader(QStringLiteral("订单"), 1).isEmpty());

    EXPECT_EQ(SaveTogether(dialog), 1);
    EXPECT_TRUE(boxes.contains(QStringLiteral("保存成功!"))) << qPrintable(boxes.texts().join(u'|'));
    const QString key = dialog.CurrentKeyValue;
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(key, onPostgres() ? QStringLiteral("100") : QStringLiteral("2"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 客户 from 订单 where ID=") + key), QStringLiteral("新客户"));
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=") + key), QStringLiteral("3"));
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单 is null")), QStringLiteral("0"));

    // The panel now shows a stored order: the next save updates it.
    recording->requests.clear();
    dialog.SetControlValue(QStringLiteral("客户"), QStringLiteral("新客户二"));
    ControlCommandRecord save;
    EXPECT_EQ(SendDataChange(&dialog, CMD_SAVE, &save), 1);
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0]->Command, RequestCommand::UpdateRow);
    EXPECT_EQ(ValueOf(QStringLiteral("select 客户 from 订单 where ID=") + key), QStringLiteral("新客户二"));
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单")), QStringLiteral("2"));
}

TEST_P(MasterDetailSaveTest, ALineTheDatabaseRefusesLeavesTheOrderAndEveryLineUnwritten)
{
    exec(QStringLiteral("create unique index 品名唯一 on 订单明细(订单,品名)"));
    const struct {
        const QString parameter;
        QStringList lines;
    } cases[] = {
        {kFirstOrder, {QStringLiteral("新品"), QStringLiteral("品1")}}, // 品1 is order 1's already
        {kNoOrder, {QStringLiteral("新品"), QStringLiteral("新品")}},  // twice in the new order
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.parameter));
        boxes.clear();
        CMyLog dialog;
        Open(dialog, c.parameter);
        CGridCtrl &grid = Grid(dialog);
        const QString keyBefore = dialog.CurrentKeyValue;
        dialog.SetControlValue(QStringLiteral("客户"), QStringLiteral("改了的客户"));
        for (const QString &line : c.lines)
            ASSERT_NO_FATAL_FAILURE(AddLine(grid, line, 7));
        const int rows = grid.GetRowCount();

        EXPECT_EQ(SaveTogether(dialog), 0);
        EXPECT_TRUE(boxes.contains(QStringLiteral("保存失败!"))) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单")), QStringLiteral("1"));
        EXPECT_EQ(ValueOf(QStringLiteral("select 客户 from 订单 where ID=1")), QStringLiteral("华北贸易"));
        EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细")), QStringLiteral("65"));
        // The panel keeps its key and the grid its pending lines.
        EXPECT_EQ(dialog.CurrentKeyValue, keyBefore);
        EXPECT_EQ(grid.GetRowCount(), rows);
        EXPECT_EQ(grid.RowState(rows - 1), 2);
    }
}

TEST_P(MasterDetailSaveTest, RightsChecksAndTipsStopTheSaveBeforeAnythingIsSent)
{
    const struct {
        const QString parameter;
        int readOnly, noAdd;
        const char *customer;
        const char *box;
    } cases[] = {
        {kFirstOrder, 1, 0, "华东贸易", "您的权限不允许修改数据"},
        {kNoOrder, 0, 1, "华东贸易", "您的权限不允许增加"},
        {kFirstOrder, 0, 0, "", "客户不能为空"},
        {kNoOrder, 0, 0, "拒绝", "此客户不能下单"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        boxes.clear();
        recording->requests.clear();
        CMyLog dialog;
        Open(dialog, c.parameter, c.readOnly, c.noAdd);
        dialog.SetControlValue(QStringLiteral("客户"), QString::fromUtf8(c.customer));
        if (!c.noAdd) { // a panel that may not add lets its grid add nothing either
            ASSERT_NO_FATAL_FAILURE(AddLine(Grid(dialog), QStringLiteral("新品"), 1));
        }
        EXPECT_EQ(SaveTogether(dialog), 0);
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.box)});
        EXPECT_TRUE(Writes().isEmpty());
    }
    // Without grid names the command does nothing at all.
    boxes.clear();
    CMyLog dialog;
    Open(dialog, kFirstOrder);
    EXPECT_EQ(SaveTogether(dialog, QString()), 0);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细")), QStringLiteral("65"));
}

TEST_P(MasterDetailSaveTest, GridNamesThatAnswerNothingAreLeftOutAndTheRestIsSaved)
{
    CMyLog dialog;
    Open(dialog, kFirstOrder);
    dialog.SetControlValue(QStringLiteral("客户"), QStringLiteral("华东贸易"));
    ASSERT_NO_FATAL_FAILURE(AddLine(Grid(dialog), QStringLiteral("新品"), 4));
    EXPECT_EQ(SaveTogether(dialog, QStringLiteral("无此表格;;明细")), 1);
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=1")), QStringLiteral("66"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 客户 from 订单 where ID=1")), QStringLiteral("华东贸易"));
}

// Two users save the same order: a line's field one of them left alone keeps
// what the other saved in it, and a field both changed is not overwritten: the
// later save is refused whole.
TEST_P(MasterDetailSaveTest, TwoUsersOnOneOrderKeepEachOthersChangesToItsLines)
{
    const auto editLine = [](CMyLog &dialog, int key, const QString &field, const QString &value) {
        CGridCtrl &grid = Grid(dialog);
        const int row = grid.FindRowByKey(QString::number(key));
        ASSERT_GT(row, 0);
        ModalPanels user([&](CMyLog &panel) {
            panel.SetControlValue(field, value);
            ControlCommandRecord ok;
            SendDataChange(&panel, CMD_OK, &ok);
        });
        grid.SetFocusCell(row, 1);
        ControlCommandRecord edit;
        EXPECT_EQ(SendDataChange(&grid, CMD_EDIT, &edit), 1);
        EXPECT_EQ(grid.RowState(row), 1);
    };
    {
        CMyLog a, b;
        Open(a, kFirstOrder);
        Open(b, kFirstOrder);
        ASSERT_NO_FATAL_FAILURE(editLine(a, 3, QStringLiteral("数量"), QStringLiteral("42")));
        EXPECT_EQ(SaveTogether(a), 1);
        EXPECT_EQ(ValueOf(QStringLiteral("select 数量 from 订单明细 where ID=3")), QStringLiteral("42"));
        // B's grid still shows 4 pieces; B renames the line.
        ASSERT_NO_FATAL_FAILURE(editLine(b, 3, QStringLiteral("品名"), QStringLiteral("乙改的名")));
        boxes.clear();
        EXPECT_EQ(SaveTogether(b), 1);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
        EXPECT_EQ(ValueOf(QStringLiteral("select 品名 from 订单明细 where ID=3")), QStringLiteral("乙改的名"));
        EXPECT_EQ(ValueOf(QStringLiteral("select 数量 from 订单明细 where ID=3")), QStringLiteral("42"));
    }
    {
        CMyLog a, b;
        Open(a, kFirstOrder);
        Open(b, kFirstOrder);
        ASSERT_NO_FATAL_FAILURE(editLine(a, 5, QStringLiteral("数量"), QStringLiteral("50")));
        EXPECT_EQ(SaveTogether(a), 1);
        ASSERT_NO_FATAL_FAILURE(editLine(b, 5, QStringLiteral("数量"), QStringLiteral("7")));
        b.SetControlValue(QStringLiteral("客户"), QStringLiteral("乙的客户"));
        boxes.clear();
        EXPECT_EQ(SaveTogether(b), 0);
        EXPECT_TRUE(boxes.contains(QStringLiteral("保存失败!"))) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_TRUE(boxes.texts().join(u'|').contains(QStringLiteral("记录已被其他用户修改,请重新打开后再保存:数量")))
            << qPrintable(boxes.texts().join(u'|'));
        EXPECT_EQ(ValueOf(QStringLiteral("select 数量 from 订单明细 where ID=5")), QStringLiteral("50"));
        EXPECT_EQ(ValueOf(QStringLiteral("select 客户 from 订单 where ID=1")), QStringLiteral("华北贸易"));
    }
}

// A line's empty price, read as 0, is filled in and saved with its order.
TEST_P(MasterDetailSaveTest, AnEmptyPriceOfALineIsFilledInWithItsOrder)
{
    exec(QStringLiteral("update 订单明细 set 单价=null where ID=3"));
    // The lines in key order (PostgreSQL moves a changed row to the end).
    exec(QStringLiteral("delete from model where ID=%1").arg(kMasterNode));
    auto master = MasterPanel();
    for (qsizetype i = 0; i < master->Children.GetSize(); ++i) {
        if (master->Child(i)->Name == QStringLiteral("明细"))
            master->Child(i)->String(2) += QStringLiteral(" order by ID");
    }
    StorePanel(db, ModelNodeRow{kMasterNode, 0, QStringLiteral("订单录入"), 2, 1}, master.get());
    CMyLog dialog;
    Open(dialog, kFirstOrder);
    CGridCtrl &grid = Grid(dialog);
    const int row = grid.FindRowByKey(QStringLiteral("3"));
    ASSERT_GT(row, 0);
    ModalPanels user([](CMyLog &panel) {
        panel.SetControlValue(QStringLiteral("单价"), QStringLiteral("4.25"));
        ControlCommandRecord ok;
        SendDataChange(&panel, CMD_OK, &ok);
    });
    grid.SetFocusCell(row, 1);
    ControlCommandRecord edit;
    ASSERT_EQ(SendDataChange(&grid, CMD_EDIT, &edit), 1);
    boxes.clear();
    EXPECT_EQ(SaveTogether(dialog), 1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_EQ(ValueOf(QStringLiteral("select 单价 from 订单明细 where ID=3")).toDouble(), 4.25);
}

// The table keeps a value in its own form (PostgreSQL rounds a numeric to its
// decimals): after the save the panel holds that form as its value as read, so
// that its user's next change of it is no change of another user's.
TEST_P(MasterDetailSaveTest, AnOrderSavedTogetherMaySaveAgainWhatTheTableRounded)
{
    exec(QStringLiteral("alter table 订单 add 折扣 numeric(6,2)"));
    exec(QStringLiteral("delete from model where ID=%1").arg(kMasterNode));
    auto master = MasterPanel();
    CDlgFile &discount = AddControl(*master, 3, {520, 20, 80, 22}, QStringLiteral("折扣"));
    discount.Trailing(1) = -1;
    discount.Trailing(2) = 1;
    StorePanel(db, ModelNodeRow{kMasterNode, 0, QStringLiteral("订单录入"), 2, 1}, master.get());
    CMyLog dialog;
    Open(dialog, kFirstOrder);
    for (const char *value : {"12.345", "13.5", "7"}) {
        SCOPED_TRACE(value);
        boxes.clear();
        dialog.SetControlValue(QStringLiteral("折扣"), QString::fromUtf8(value));
        ASSERT_NO_FATAL_FAILURE(AddLine(Grid(dialog), QStringLiteral("品") + QString::fromUtf8(value), 1));
        EXPECT_EQ(SaveTogether(dialog), 1);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    }
    EXPECT_EQ(ValueOf(QStringLiteral("select 折扣 from 订单 where ID=1")).toDouble(), 7.0);
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=1")), QStringLiteral("68"));
}

VESK_DATABASE_TEST_SUITE(MasterDetailSaveTest);

// A network client: the request goes to the application server, which writes the
// order and its lines in one transaction; the grid's new page comes as a later reply.
class NetworkMasterDetailSaveTest : public NetworkOrderTest {
protected:
    void SetUp() override
    {
        NetworkOrderTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(QStringLiteral("create unique index 品名唯一 on 订单明细(订单,品名)"));
        const auto master = MasterPanel();
        const auto line = OptionalOrderLinePanel();
        ASSERT_NO_FATAL_FAILURE(StoreAndConnect({{kMasterNode, QStringLiteral("订单录入"), master.get()},
                                                 {kLinesNode, QStringLiteral("明细"), line.get()}}));
    }
};

TEST_P(NetworkMasterDetailSaveTest, TheOrderAndTwentyLinesGoThroughTheServerInOneTransaction)
{
    CMyLog dialog;
    dialog.SetNodeID(kMasterNode);
    dialog.SetParameter(kFirstOrder);
    dialog.OnInitDialog();
    auto *grid = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(waitUntil([&] { return grid->GetRowCount() == 31 && dialog.CurrentKeyValue == QStringLiteral("1"); }));
    // A refused line first: nothing is written, the lines stay pending.
    ASSERT_NO_FATAL_FAILURE(AddLine(*grid, QStringLiteral("品1"), 1));
    dialog.SetControlValue(QStringLiteral("客户"), QStringLiteral("华东贸易"));
    EXPECT_EQ(SaveTogether(dialog), 0);
    EXPECT_TRUE(boxes.contains(QStringLiteral("保存失败!"))) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(ValueOf(QStringLiteral("select 客户 from 订单 where ID=1")), QStringLiteral("华北贸易"));
    ASSERT_EQ(grid->GetRowCount(), 32);
    ControlCommandRecord removal;
    grid->SetFocusCell(31, 1);
    grid->BeforeDelTip.clear();
    ASSERT_EQ(SendDataChange(grid, CMD_DELETE, &removal), 1);

    for (int line = 1; line <= 20; ++line)
        ASSERT_NO_FATAL_FAILURE(AddLine(*grid, QStringLiteral("网络%1").arg(line), line));
    boxes.clear();
    EXPECT_EQ(SaveTogether(dialog), 1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_EQ(ValueOf(QStringLiteral("select 客户 from 订单 where ID=1")), QStringLiteral("华东贸易"));
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=1")), QStringLiteral("85"));
    // The grid's reload is a request of its own, answered later.
    ASSERT_TRUE(waitUntil([&] { return dialog.GetControlValue(QStringLiteral("记录数")) == QStringLiteral("85"); }));
    EXPECT_EQ(grid->GetRowCount(), 31);
}

VESK_SERVER_TEST_SUITE(NetworkMasterDetailSaveTest);

} // namespace
} // namespace vesk::test
