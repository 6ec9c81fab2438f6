// A grid that saves all at once keeps the lines added and changed in it until they
// are saved, on both engines and through the application server: a page turn, a
// filter, a reload or its master grid moving to another order first asks what
// becomes of them; Yes stores them (with the order they were added to), No lets
// them go, Cancel keeps them and the grid where it was. Before, each of these
// loaded the grid again and the lines were gone, and the next "保存" said
// "保存成功!" for them.
#include "grid_binding_fixture.h"
#include "both_sides_fixture.h"

namespace vesk::test {
namespace {

const QString kQuestion = QStringLiteral("表格数据已修改,是否保存?");

// Whether the grid holds lines added or changed and not saved.
bool HoldsUnsavedLines(const CGridCtrl &grid)
{
    for (int row = 1; row < grid.GetRowCount(); ++row)
        if (grid.RowState(row) != 0)
            return true;
    return false;
}

// The user changes line 3's quantity to 42 and adds a line "新加" in the grid's
// line window, nothing saved yet.
void ChangeAndAddLines(CGridCtrl &grid)
{
    PanelUser user([](CMyLog &panel) {
        if (panel.GetControlValue(QStringLiteral("品名")).isEmpty()) {
            for (const auto &[name, value] : {std::pair{"订单", "1"}, {"品名", "新加"}, {"数量", "3"}, {"单价", "2"}})
                panel.SetControlValue(QString::fromUtf8(name), QString::fromUtf8(value));
        } else {
            // A detail grid does not show a line's order: the window's field is
            // filled as the user would.
            if (panel.GetControlValue(QStringLiteral("订单")).isEmpty())
                panel.SetControlValue(QStringLiteral("订单"), QStringLiteral("1"));
            panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("42"));
        }
        EXPECT_TRUE(PressOk(panel));
    });
    const int row = grid.FindRowByKey(QStringLiteral("3"));
    ASSERT_GT(row, 0);
    grid.SetFocusCell(row, 1);
    ControlCommandRecord record;
    ASSERT_EQ(SendDataChange(&grid, CMD_EDIT, &record), 1);
    record.value = QStringLiteral("订单=ID");
    ASSERT_EQ(SendDataChange(&grid, CMD_ADD, &record), 1);
    ASSERT_TRUE(HoldsUnsavedLines(grid));
}

class GridUnsavedRowsTest : public GridBindingFixture {};
VESK_DATABASE_TEST_SUITE(GridUnsavedRowsTest);

TEST_P(GridUnsavedRowsTest, ALoadAsksWhatBecomesOfTheUnsavedLines)
{
    StoreOrderedPanels(true);
    const struct {
        const char *what;
        int code;
        const char *value;
        int answer;
    } cases[] = {
        {"next page, kept", CMD_NEXT_PAGE, "", platform::IDCANCEL},
        {"next page, let go", CMD_NEXT_PAGE, "", platform::IDNO},
        {"next page, saved", CMD_NEXT_PAGE, "", platform::IDYES},
        {"filter, kept", CMD_FUZZY_FILTER, " 数量>1 ", platform::IDCANCEL},
        {"filter, saved", CMD_FUZZY_FILTER, " 数量>1 ", platform::IDYES},
        {"reload, kept", CMD_RELOAD, "", platform::IDCANCEL},
        {"reload, let go", CMD_RELOAD, "", platform::IDNO},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto dialog = Opened();
        CGridCtrl &grid = Grid(*dialog);
        ASSERT_NO_FATAL_FAILURE(ChangeAndAddLines(grid));
        ASSERT_EQ(grid.GetRowCount(), 32);
        boxes.clear();
        boxes.answerWith(c.answer);
        ControlCommandRecord record;
        record.target = grid.ControlName;
        record.value = QString::fromUtf8(c.value);
        const LRESULT result = SendDataChange(&grid, c.code, &record);
        ASSERT_FALSE(boxes.boxes().isEmpty());
        EXPECT_EQ(boxes.boxes().first().text, kQuestion);
        EXPECT_EQ(boxes.boxes().first().buttons(), platform::MB_YESNOCANCEL);
        EXPECT_TRUE(waitUntil([&] { return grid.LoadBusy == 0; }));
        const bool saved = c.answer == platform::IDYES;
        EXPECT_EQ(Line(3, "数量"), saved ? QStringLiteral("42") : QStringLiteral("4"));
        EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=1 and 品名='新加'")),
                  saved ? QStringLiteral("1") : QStringLiteral("0"));
        if (c.answer == platform::IDCANCEL) {
            // Kept: the grid stays on its page with its lines, and saves them later.
            EXPECT_EQ(result, 0);
            EXPECT_EQ(grid.PageIndex, 0);
            EXPECT_TRUE(grid.FilterText.isEmpty());
            EXPECT_EQ(grid.GetRowCount(), 32);
            EXPECT_EQ(grid.RowState(grid.FindRowByKey(QStringLiteral("3"))), 1);
            EXPECT_EQ(grid.RowState(31), 2);
            boxes.clear();
            SendDataChange(&grid, CMD_SAVE_ALL, &record);
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
            EXPECT_EQ(Line(3, "数量"), QStringLiteral("42"));
            EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=1 and 品名='新加'")),
                      QStringLiteral("1"));
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(boxes.texts().contains(QStringLiteral("保存成功!")), saved);
            EXPECT_FALSE(HoldsUnsavedLines(grid));
            EXPECT_EQ(grid.PageIndex, c.code == CMD_NEXT_PAGE ? 1 : 0);
        }
        exec(QStringLiteral("update 订单明细 set 数量=4 where ID=3"));
        exec(QStringLiteral("delete from 订单明细 where 品名='新加'"));
    }
}

// The master's grid of orders and a detail grid of the current order's lines that
// saves all at once.
std::unique_ptr<CDlgFile> OrdersAndLinesPanel()
{
    auto root = PanelDesign(QSize(640, 520), QStringLiteral("订单和明细"), QStringLiteral("订单和明细"), 2);
    CDlgFile &orders = AddControl(*root, 8, {10, 10, 620, 150}, QStringLiteral("订单表"));
    orders.String(2) = QStringLiteral("select * from 订单 order by ID");
    orders.String(3) = QStringLiteral("订单");
    orders.String(4) = QStringLiteral("ID");
    orders.String(9) = QStringLiteral("明细"); // reloaded when the order changes
    SetGridTips(orders);
    CDlgFile &lines = AddControl(*root, 8, {10, 170, 620, 330}, QStringLiteral("明细"));
    lines.String(2) = QStringLiteral("select * from 订单明细 where 订单=?订单 order by ID");
    lines.String(3) = QStringLiteral("订单明细");
    lines.String(4) = QStringLiteral("ID");
    lines.String(9) = QStringLiteral("ID=订单");
    lines.String(10) = QStringLiteral("明细-141");
    lines.String(15) = QStringLiteral("订单表");
    lines.String(28) = QStringLiteral("明细-141");
    SetGridTips(lines);
    lines.Integer(5) = 30;
    lines.Integer(7) = 1; // loaded by its master
    lines.Trailing(6) = 1;
    return root;
}

TEST_P(GridUnsavedRowsTest, TheMasterMovingToAnotherOrderAsksAboutThePreviousOrdersLines)
{
    constexpr int kNode = 160;
    exec(QStringLiteral("insert into 订单 values(2,'华南贸易','待发')"));
    exec(QStringLiteral("insert into 订单明细(订单,品名,数量,单价) values(2,'南1',1,1)"));
    const auto design = OrdersAndLinesPanel();
    StorePanel(db, ModelNodeRow{kNode, 0, QStringLiteral("订单和明细"), 2, 1}, design.get());
    for (const int answer : {platform::IDNO, platform::IDYES}) {
        SCOPED_TRACE(answer == platform::IDYES ? "saved" : "let go");
        CMyLog dialog;
        dialog.SetNodeID(kNode);
        dialog.OnInitDialog();
        auto *orders = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("订单表")));
        auto *lines = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
        ASSERT_TRUE(orders && lines);
        ASSERT_TRUE(waitUntil([&] { return orders->GetRowCount() == 3 && lines->GetRowCount() == 31; }));
        ASSERT_NO_FATAL_FAILURE(ChangeAndAddLines(*lines));

        boxes.clear();
        boxes.answerWith(answer);
        orders->SetFocusCell(orders->FindRowByKey(QStringLiteral("2")), 1);
        ASSERT_TRUE(waitUntil([&] { return lines->LoadBusy == 0 && lines->GetRowCount() == 2; }));
        ASSERT_FALSE(boxes.boxes().isEmpty());
        EXPECT_EQ(boxes.boxes().first().text, kQuestion);
        // The lines are order 1's: they cannot be kept under order 2.
        EXPECT_EQ(boxes.boxes().first().buttons(), platform::MB_YESNO);
        const bool saved = answer == platform::IDYES;
        EXPECT_EQ(lines->GetItemText(1, 1), QStringLiteral("南1"));
        EXPECT_EQ(Line(3, "数量"), saved ? QStringLiteral("42") : QStringLiteral("4"));
        EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=1 and 品名='新加'")),
                  saved ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=2")), QStringLiteral("1"));
        exec(QStringLiteral("update 订单明细 set 数量=4 where ID=3"));
        exec(QStringLiteral("delete from 订单明细 where 品名='新加'"));
    }
}

// A save the user said Yes to as the master moved, and the database refused:
// the lines stay the previous order's. The next "保存" stores them with that
// order, never with the one the master stands on now.
TEST_P(GridUnsavedRowsTest, LinesKeptAfterARefusedSaveStayWithTheirOrder)
{
    constexpr int kNode = 160;
    exec(QStringLiteral("insert into 订单 values(2,'华南贸易','待发')"));
    exec(QStringLiteral("insert into 订单明细(订单,品名,数量,单价) values(2,'南1',1,1)"));
    const auto design = OrdersAndLinesPanel();
    StorePanel(db, ModelNodeRow{kNode, 0, QStringLiteral("订单和明细"), 2, 1}, design.get());
    CMyLog dialog;
    dialog.SetNodeID(kNode);
    dialog.OnInitDialog();
    auto *orders = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("订单表")));
    auto *lines = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
    ASSERT_TRUE(orders && lines);
    ASSERT_TRUE(waitUntil([&] { return orders->GetRowCount() == 3 && lines->GetRowCount() == 31; }));
    ASSERT_NO_FATAL_FAILURE(ChangeAndAddLines(*lines));

    // The lines' save is refused while the master moves to order 2.
    exec(QStringLiteral("insert into TheTrigger(ID,CtrlName,STime,SQLText) values(%1,'明细',0,'insert into 无此表 values(1)')")
             .arg(kNode));
    boxes.clear();
    boxes.answerWith(platform::IDYES);
    orders->SetFocusCell(orders->FindRowByKey(QStringLiteral("2")), 1);
    ASSERT_TRUE(waitUntil([&] { return lines->LoadBusy == 0; }));
    ASSERT_FALSE(boxes.boxes().isEmpty());
    EXPECT_EQ(boxes.boxes().first().text, kQuestion);
    EXPECT_EQ(lines->GetRowCount(), 32);
    EXPECT_TRUE(HoldsUnsavedLines(*lines));
    EXPECT_TRUE(lines->KeepsRowsOfAnotherMaster(QString()));
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 品名='新加'")), QStringLiteral("0"));

    exec(QStringLiteral("delete from TheTrigger"));
    boxes.clear();
    ControlCommandRecord record;
    record.target = lines->ControlName;
    SendDataChange(lines, CMD_SAVE_ALL, &record);
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("保存成功!"))) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(ValueOf(QStringLiteral("select 订单 from 订单明细 where 品名='新加'")), QStringLiteral("1"));
    EXPECT_EQ(Line(3, "数量"), QStringLiteral("42"));
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=2")), QStringLiteral("1"));
    // Then the grid shows the order the master stands on.
    ASSERT_TRUE(waitUntil([&] { return lines->LoadBusy == 0 && lines->GetRowCount() == 2; }));
    EXPECT_EQ(lines->GetItemText(1, 1), QStringLiteral("南1"));
    EXPECT_FALSE(lines->KeepsRowsOfAnotherMaster(QString()));
}

// The same with the panel's record as the master: its save of record and lines
// together (code 53) refuses lines kept from the record shown before, which the
// grid's own "保存" stores with that record.
TEST_P(GridUnsavedRowsTest, APanelRecordDoesNotTakeLinesKeptFromTheRecordBefore)
{
    exec(QStringLiteral("insert into 订单 values(2,'华南贸易','待发')"));
    StoreOrderPanel([](CDlgFile &panel) {
        panel.Str3 = QStringLiteral("select * from 订单 where ID>=?订单号 and Filter() order by ID");
        CDlgFile &grid = ControlNamed(panel, QStringLiteral("明细"));
        grid.String(2) += QStringLiteral(" order by ID");
        grid.String(9) = QStringLiteral("ID=订单"); // a new line takes the record's ID
        grid.Trailing(6) = 1;
    });
    const auto dialog = Opened();
    CGridCtrl &lines = Grid(*dialog);
    ASSERT_TRUE(waitUntil([&] { return dialog->CurrentKeyValue == QStringLiteral("1"); }));
    ASSERT_NO_FATAL_FAILURE(ChangeAndAddLines(lines));

    // The panel moves to order 2; the grid keeps order 1's lines.
    boxes.clear();
    ControlCommandRecord move;
    move.target = dialog->Name;
    move.value = QStringLiteral("ID=2");
    SendDataChange(dialog.get(), CMD_FUZZY_FILTER, &move);
    ASSERT_TRUE(waitUntil([&] { return dialog->CurrentKeyValue == QStringLiteral("2"); }));
    EXPECT_TRUE(HoldsUnsavedLines(lines));
    EXPECT_TRUE(lines.KeepsRowsOfAnotherMaster(QStringLiteral("2")));

    // Everything else of the record would save.
    dialog->SetControlValue(QStringLiteral("合计"), QStringLiteral("0"));
    boxes.clear();
    ControlCommandRecord save;
    save.target = dialog->Name;
    save.value = QStringLiteral("明细");
    EXPECT_EQ(SendDataChange(dialog.get(), CMD_MASTER_DETAIL_SAVE, &save), 0);
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("保存失败!\r\n明细中未保存的行属于主表的另一条记录,不能随当前记录保存")});
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 品名='新加'")), QStringLiteral("0"));
    EXPECT_EQ(Line(3, "数量"), QStringLiteral("4"));

    boxes.clear();
    ControlCommandRecord saveAll;
    saveAll.target = lines.ControlName;
    SendDataChange(&lines, CMD_SAVE_ALL, &saveAll);
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("保存成功!"))) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(ValueOf(QStringLiteral("select 订单 from 订单明细 where 品名='新加'")), QStringLiteral("1"));
    EXPECT_EQ(Line(3, "数量"), QStringLiteral("42"));
    EXPECT_FALSE(lines.KeepsRowsOfAnotherMaster(QStringLiteral("2")));
}

// A network client: the question comes before the page is asked of the server,
// and the lines saved or kept reach the server's database.
class NetworkGridUnsavedRowsTest : public NetworkOrderTest {};

TEST_P(NetworkGridUnsavedRowsTest, APageTurnAsksBeforeTheServerLoadsTheNextPage)
{
    const auto order = OrderPanel(true);
    const auto line = LinePanel();
    ASSERT_NO_FATAL_FAILURE(StoreAndConnect({{kOrderPanelNode, QStringLiteral("订单"), order.get()},
                                             {kLineNode, QStringLiteral("明细"), line.get()}}));
    CMyLog dialog;
    dialog.SetNodeID(kOrderPanelNode);
    dialog.SetParameter(kFirstOrder);
    dialog.OnInitDialog();
    auto *grid = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(waitUntil([&] { return grid->GetRowCount() == 31 && grid->LoadBusy == 0; }));
    ASSERT_NO_FATAL_FAILURE(ChangeAndAddLines(*grid));

    // Kept: still the first page, and "保存" stores the lines.
    boxes.answerWith(platform::IDCANCEL);
    ControlCommandRecord record;
    EXPECT_EQ(SendDataChange(grid, CMD_NEXT_PAGE, &record), 0);
    EXPECT_EQ(boxes.texts(), QStringList{kQuestion});
    EXPECT_EQ(grid->PageIndex, 0);
    EXPECT_EQ(grid->GetRowCount(), 32);

    // Saved on the way to the next page.
    boxes.clear();
    boxes.answerWith(platform::IDYES);
    EXPECT_EQ(SendDataChange(grid, CMD_NEXT_PAGE, &record), 1);
    EXPECT_EQ(boxes.texts(), (QStringList{kQuestion, QStringLiteral("保存成功!")}));
    ASSERT_TRUE(waitUntil([&] { return grid->PageIndex == 1 && grid->LoadBusy == 0 && grid->GetRowCount() == 31; }));
    EXPECT_FALSE(HoldsUnsavedLines(*grid));
    EXPECT_EQ(ValueOf(QStringLiteral("select 数量 from 订单明细 where ID=3")), QStringLiteral("42"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 订单 from 订单明细 where 品名='新加'")), QStringLiteral("1"));
}

// Through the server: lines whose save was refused as the master moved are
// stored with their own order by the next "保存".
TEST_P(NetworkGridUnsavedRowsTest, LinesKeptAfterARefusedSaveStayWithTheirOrder)
{
    constexpr int kNode = 160;
    exec(QStringLiteral("insert into 订单 values(2,'华南贸易','待发')"));
    exec(QStringLiteral("insert into 订单明细(订单,品名,数量,单价) values(2,'南1',1,1)"));
    const auto design = OrdersAndLinesPanel();
    const auto line = LinePanel();
    ASSERT_NO_FATAL_FAILURE(StoreAndConnect({{kNode, QStringLiteral("订单和明细"), design.get()},
                                             {kLineNode, QStringLiteral("明细"), line.get()}}));
    CMyLog dialog;
    dialog.SetNodeID(kNode);
    dialog.OnInitDialog();
    auto *orders = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("订单表")));
    auto *lines = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
    ASSERT_TRUE(orders && lines);
    ASSERT_TRUE(waitUntil([&] { return orders->GetRowCount() == 3 && lines->GetRowCount() == 31 && lines->LoadBusy == 0; }));
    ASSERT_NO_FATAL_FAILURE(ChangeAndAddLines(*lines));

    exec(QStringLiteral("insert into TheTrigger(ID,CtrlName,STime,SQLText) values(%1,'明细',0,'insert into 无此表 values(1)')")
             .arg(kNode));
    boxes.clear();
    boxes.answerWith(platform::IDYES);
    orders->SetFocusCell(orders->FindRowByKey(QStringLiteral("2")), 1);
    ASSERT_TRUE(waitUntil([&] { return !boxes.boxes().isEmpty() && lines->LoadBusy == 0; }));
    EXPECT_EQ(boxes.boxes().first().text, kQuestion);
    EXPECT_EQ(lines->GetRowCount(), 32);
    EXPECT_TRUE(lines->KeepsRowsOfAnotherMaster(QString()));

    exec(QStringLiteral("delete from TheTrigger"));
    boxes.clear();
    ControlCommandRecord record;
    record.target = lines->ControlName;
    SendDataChange(lines, CMD_SAVE_ALL, &record);
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("保存成功!"))) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(ValueOf(QStringLiteral("select 订单 from 订单明细 where 品名='新加'")), QStringLiteral("1"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 数量 from 订单明细 where ID=3")), QStringLiteral("42"));
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=2")), QStringLiteral("1"));
    ASSERT_TRUE(waitUntil([&] { return lines->LoadBusy == 0 && lines->GetRowCount() == 2; }));
}

VESK_SERVER_TEST_SUITE(NetworkGridUnsavedRowsTest);

// The steps below run on the client's own database and through the application
// server alike.
template <class Base>
class SavedAsShownTest : public BothSidesTest<Base> {
protected:
    // Lines of order 1 kept when their save was refused as the master moved to
    // order 2; then a page turn or a search, its question answered: the grid
    // shows order 2's lines, and a line added among them is stored with order
    // 2. Before, the load went on with order 1's values, the grid showed order
    // 1's next page while the master stood on order 2, and a line added there
    // was stored under order 2.
    void ALoadAfterKeptLinesFollowsTheMaster()
    {
        constexpr int kNode = 160;
        this->exec(QStringLiteral("insert into 订单 values(2,'华南贸易','待发')"));
        this->exec(QStringLiteral("insert into 订单明细(订单,品名,数量,单价) values(2,'南1',1,1)"));
        const auto design = OrdersAndLinesPanel();
        ASSERT_NO_FATAL_FAILURE(this->Store({{kNode, QStringLiteral("订单和明细"), design.get()}}));
        const struct {
            const char *what;
            int code;
            const char *value;
            int answer;
        } cases[] = {
            {"next page, let go", CMD_NEXT_PAGE, "", platform::IDNO},
            {"next page, saved", CMD_NEXT_PAGE, "", platform::IDYES},
            {"search, let go", CMD_FUZZY_FILTER, " 数量>0 ", platform::IDNO},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            CMyLog dialog;
            dialog.SetNodeID(kNode);
            dialog.OnInitDialog();
            auto *orders = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("订单表")));
            auto *lines = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
            ASSERT_TRUE(orders && lines);
            ASSERT_TRUE(waitUntil(
                [&] { return orders->GetRowCount() == 3 && lines->GetRowCount() == 31 && lines->LoadBusy == 0; }));
            ASSERT_NO_FATAL_FAILURE(ChangeAndAddLines(*lines));
            this->exec(QStringLiteral("insert into TheTrigger(ID,CtrlName,STime,SQLText) "
                                      "values(%1,'明细',0,'insert into 无此表 values(1)')")
                           .arg(kNode));
            this->boxes.clear();
            this->boxes.answerWith(platform::IDYES);
            orders->SetFocusCell(orders->FindRowByKey(QStringLiteral("2")), 1);
            ASSERT_TRUE(waitUntil([&] { return !this->boxes.boxes().isEmpty() && lines->LoadBusy == 0; }));
            ASSERT_TRUE(lines->KeepsRowsOfAnotherMaster(QString()));
            ASSERT_EQ(lines->GetRowCount(), 32);
            this->exec(QStringLiteral("delete from TheTrigger"));

            this->boxes.clear();
            this->boxes.answerWith(c.answer);
            ControlCommandRecord record;
            record.target = lines->ControlName;
            record.value = QString::fromUtf8(c.value);
            SendDataChange(lines, c.code, &record);
            EXPECT_EQ(this->boxes.boxes().value(0).text, kQuestion);
            EXPECT_TRUE(waitUntil([&] { return lines->LoadBusy == 0 && lines->GetRowCount() == 2; }))
                << lines->GetRowCount() << " rows, the first " << qPrintable(lines->GetItemText(1, 1));
            EXPECT_EQ(lines->GetItemText(1, 1), QStringLiteral("南1"));
            const bool saved = c.answer == platform::IDYES;
            EXPECT_EQ(this->ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=1 and 品名='新加'")),
                      saved ? QStringLiteral("1") : QStringLiteral("0"));

            // A line added now is one of the lines shown: order 2's.
            ASSERT_NO_FATAL_FAILURE(this->AddLine(*lines, QStringLiteral("新二"), QStringLiteral("1")));
            EXPECT_TRUE(this->SaveAll(*lines).contains(QStringLiteral("保存成功!")));
            EXPECT_EQ(this->ValueOf(QStringLiteral("select 订单 from 订单明细 where 品名='新二'")), QStringLiteral("2"));
            EXPECT_TRUE(waitUntil([&] { return lines->LoadBusy == 0 && lines->GetRowCount() == 3; }));
            this->exec(QStringLiteral("update 订单明细 set 数量=4 where ID=3"));
            this->exec(QStringLiteral("delete from 订单明细 where 品名 in ('新加','新二')"));
        }
    }

    // A line added for a new order goes only with that order: a stored order
    // looked up and saved with its lines (code 53) refuses it, as it refuses
    // lines of another stored order; the new order's own save gives it its key,
    // and then its save with its lines stores the line under it. Before, the
    // looked-up order took the new order's line as its own, "保存成功!".
    void ALineOfANewOrderGoesOnlyWithIt()
    {
        this->exec(QStringLiteral("insert into 订单 values(2,'华南贸易','待发')"));
        auto order = OrderPanel(true);
        order->Str3 = QStringLiteral("select * from 订单 where ID>=?订单号 and Filter() order by ID");
        for (qsizetype i = 0; i < order->Children.GetSize(); ++i) {
            if (order->Child(i)->Name == QStringLiteral("明细"))
                order->Child(i)->String(9) = QStringLiteral("ID=订单"); // a line takes its order's key
        }
        // A line of a new order has no order to show yet: its window leaves it empty.
        auto line = LinePanel();
        for (qsizetype i = 0; i < line->Children.GetSize(); ++i) {
            if (line->Child(i)->Name == QStringLiteral("订单"))
                line->Child(i)->Trailing(2) = 1; // may be empty
        }
        ASSERT_NO_FATAL_FAILURE(this->Store({{kOrderPanelNode, QStringLiteral("订单"), order.get()}}, line.get()));
        CMyLog dialog;
        dialog.SetNodeID(kOrderPanelNode);
        dialog.SetParameter(kFirstOrder);
        dialog.OnInitDialog();
        auto *lines = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
        ASSERT_NE(lines, nullptr);
        ASSERT_TRUE(waitUntil([&] { return dialog.CurrentKeyValue == QStringLiteral("1") && lines->LoadBusy == 0; }));
        const auto command = [&](QWidget *target, int code, const QString &value) {
            this->boxes.clear();
            ControlCommandRecord record;
            record.value = value;
            return SendDataChange(target, code, &record);
        };
        const QString refused = QStringLiteral("保存失败!\r\n明细中未保存的行属于主表的另一条记录,不能随当前记录保存");

        // "新增", a line for the new order, then order 2 looked up and saved with its lines.
        ASSERT_EQ(command(&dialog, CMD_ADD, QString()), 1);
        ASSERT_NO_FATAL_FAILURE(this->AddLine(*lines, QStringLiteral("新单行"), QString(), QStringLiteral("订单=ID")));
        ASSERT_EQ(command(&dialog, CMD_FUZZY_FILTER, QStringLiteral("ID=2")), 1);
        ASSERT_TRUE(waitUntil([&] { return dialog.CurrentKeyValue == QStringLiteral("2"); }));
        dialog.SetControlValue(QStringLiteral("合计"), QStringLiteral("0"));
        EXPECT_EQ(command(&dialog, CMD_MASTER_DETAIL_SAVE, QStringLiteral("明细")), 0);
        EXPECT_EQ(this->boxes.texts(), QStringList{refused});
        EXPECT_EQ(this->ValueOf(QStringLiteral("select count(*) from 订单明细 where 品名='新单行'")), QStringLiteral("0"));
        EXPECT_EQ(this->ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=2")), QStringLiteral("0"));
        // The grid's reload lets the line go.
        this->boxes.answerWith(platform::IDNO);
        ASSERT_EQ(command(lines, CMD_RELOAD, QString()), 1);
        ASSERT_TRUE(waitUntil([&] { return lines->LoadBusy == 0 && !lines->HasUnsavedRows(); }));

        // "新增", a line, the new order's own "保存": the line is the stored order's.
        ASSERT_EQ(command(&dialog, CMD_ADD, QString()), 1);
        ASSERT_NO_FATAL_FAILURE(this->AddLine(*lines, QStringLiteral("新单行"), QString(), QStringLiteral("订单=ID")));
        dialog.SetControlValue(QStringLiteral("ID"), QStringLiteral("5"));
        dialog.SetControlValue(QStringLiteral("客户"), QStringLiteral("新客户"));
        dialog.SetControlValue(QStringLiteral("状态"), QStringLiteral("待发"));
        dialog.SetControlValue(QStringLiteral("合计"), QStringLiteral("0"));
        ASSERT_EQ(command(&dialog, CMD_SAVE, QString()), 1) << qPrintable(this->boxes.texts().join(u'|'));
        ASSERT_TRUE(waitUntil([&] { return !dialog.CurrentKeyValue.isEmpty(); }))
            << qPrintable(this->boxes.texts().join(u'|'));
        const QString key = dialog.CurrentKeyValue;
        EXPECT_EQ(key, QStringLiteral("5"));
        EXPECT_EQ(this->ValueOf(QStringLiteral("select 客户 from 订单 where ID=%1").arg(key)), QStringLiteral("新客户"));
        EXPECT_FALSE(lines->KeepsRowsOfAnotherMaster(key));
        EXPECT_EQ(command(&dialog, CMD_MASTER_DETAIL_SAVE, QStringLiteral("明细")), 1);
        EXPECT_EQ(this->boxes.texts(), QStringList{QStringLiteral("保存成功!")});
        EXPECT_EQ(this->ValueOf(QStringLiteral("select 订单 from 订单明细 where 品名='新单行'")), key);
        EXPECT_EQ(this->ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=2")), QStringLiteral("0"));
    }

    // A cell emptied with Delete, or a line's cells with Ctrl+X, in a grid that
    // saves all at once is stored by "保存" as it shows. Before, only the cells
    // were marked: "保存成功!" stored nothing of them, and the reload showed
    // the values again.
    void AnEmptiedCellIsStored()
    {
        auto order = OrderPanel(true);
        for (qsizetype i = 0; i < order->Children.GetSize(); ++i) {
            if (order->Child(i)->Name == QStringLiteral("明细"))
                order->Child(i)->String(2) += QStringLiteral(" order by ID");
        }
        ASSERT_NO_FATAL_FAILURE(this->Store({{kOrderPanelNode, QStringLiteral("订单"), order.get()}}));
        CMyLog dialog;
        dialog.SetNodeID(kOrderPanelNode);
        dialog.SetParameter(kFirstOrder);
        dialog.OnInitDialog();
        auto *grid = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(waitUntil([&] { return grid->GetRowCount() == 31 && grid->LoadBusy == 0; }));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kPatienceMs));
        int name = -1;
        for (int col = 1; col < grid->GetColumnCount(); ++col)
            name = grid->GetItemText(0, col) == QStringLiteral("品名") ? col : name;
        ASSERT_GT(name, 0);
        // The user clicks the line's name: its row is selected, the name the focus cell.
        const auto click = [&](const char *key) {
            const int row = grid->FindRowByKey(QString::fromLatin1(key));
            ASSERT_GT(row, 0);
            grid->EnsureVisible(row, name);
            QRect cell;
            ASSERT_TRUE(grid->GetCellRect(row, name, &cell));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            ASSERT_EQ(grid->GetFocusCell().row, row);
        };

        // Delete empties the focus cell.
        ASSERT_NO_FATAL_FAILURE(click("3"));
        QTest::keyClick(grid, Qt::Key_Delete);
        EXPECT_TRUE(grid->GetItemText(grid->FindRowByKey(QStringLiteral("3")), name).isEmpty());
        EXPECT_EQ(this->SaveAll(*grid), QStringList{QStringLiteral("保存成功!")});
        EXPECT_TRUE(this->ValueOf(QStringLiteral("select 品名 from 订单明细 where ID=3")).isEmpty());
        ASSERT_TRUE(waitUntil([&] { return grid->LoadBusy == 0 && grid->FindRowByKey(QStringLiteral("3")) > 0; }));
        EXPECT_TRUE(grid->GetItemText(grid->FindRowByKey(QStringLiteral("3")), name).isEmpty());
        EXPECT_EQ(this->ValueOf(QStringLiteral("select 数量 from 订单明细 where ID=3")), QStringLiteral("4"));

        // Ctrl+X empties the selected line's cells, its order's among them: the
        // line is stored so (the store makes the empty order 0) and leaves the order.
        ASSERT_NO_FATAL_FAILURE(click("5"));
        QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
        EXPECT_TRUE(grid->GetItemText(grid->FindRowByKey(QStringLiteral("5")), name).isEmpty());
        EXPECT_EQ(this->SaveAll(*grid), QStringList{QStringLiteral("保存成功!")});
        EXPECT_TRUE(this->ValueOf(QStringLiteral("select 品名 from 订单明细 where ID=5")).isEmpty());
        EXPECT_NE(this->ValueOf(QStringLiteral("select 订单 from 订单明细 where ID=5")), QStringLiteral("1"));
        ASSERT_TRUE(waitUntil([&] { return grid->LoadBusy == 0 && grid->GetRowCount() == 31; }));
        EXPECT_LT(grid->FindRowByKey(QStringLiteral("5")), 0);
        EXPECT_EQ(this->ValueOf(QStringLiteral("select 品名 from 订单明细 where ID=4")), QStringLiteral("品4"));
    }
};

class SavedAsShownLocalTest : public SavedAsShownTest<GridBindingFixture> {};
VESK_DATABASE_TEST_SUITE(SavedAsShownLocalTest);
class SavedAsShownServerTest : public SavedAsShownTest<NetworkOrderTest> {};
VESK_SERVER_TEST_SUITE(SavedAsShownServerTest);

TEST_P(SavedAsShownLocalTest, ALoadAfterKeptLinesFollowsTheMaster) { ALoadAfterKeptLinesFollowsTheMaster(); }
TEST_P(SavedAsShownServerTest, ALoadAfterKeptLinesFollowsTheMaster) { ALoadAfterKeptLinesFollowsTheMaster(); }
TEST_P(SavedAsShownLocalTest, ALineOfANewOrderGoesOnlyWithIt) { ALineOfANewOrderGoesOnlyWithIt(); }
TEST_P(SavedAsShownServerTest, ALineOfANewOrderGoesOnlyWithIt) { ALineOfANewOrderGoesOnlyWithIt(); }
TEST_P(SavedAsShownLocalTest, AnEmptiedCellIsStored) { AnEmptiedCellIsStored(); }
TEST_P(SavedAsShownServerTest, AnEmptiedCellIsStored) { AnEmptiedCellIsStored(); }

} // namespace
} // namespace vesk::test
