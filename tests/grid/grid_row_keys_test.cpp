// The keys of a grid's rows on both engines: an add stores the row under the key
// its user typed, and only the database may make one where none is typed; an
// update the database gave a new key leaves the grid's row on that key; a delete
// of a row another user deleted meanwhile is no success, in a grid and in a panel.
#include "grid_binding_fixture.h"

namespace vesk::test {
namespace {

constexpr int kCustomerPanel = 160;
constexpr int kCustomerWindow = 161;

// A panel with a grid of the customers, added and edited through a window that
// shows the key too.
std::unique_ptr<CDlgFile> CustomerPanel(bool uniteSave)
{
    auto root = PanelDesign(QSize(520, 360), QStringLiteral("顾客"), QStringLiteral("顾客面板"), 2);
    CDlgFile &grid = AddControl(*root, 8, {10, 10, 500, 300}, QStringLiteral("顾客表"));
    grid.String(2) = QStringLiteral("select * from 顾客 order by ID");
    grid.String(3) = QStringLiteral("顾客");
    grid.String(4) = QStringLiteral("ID");
    grid.String(10) = QStringLiteral("顾客-161");
    grid.String(28) = QStringLiteral("顾客-161");
    SetGridTips(grid);
    grid.Integer(5) = 30;
    grid.Trailing(6) = uniteSave ? 1 : 0;
    return root;
}

std::unique_ptr<CDlgFile> CustomerWindow()
{
    auto root = PanelDesign(QSize(360, 160), QStringLiteral("顾客"), QStringLiteral("顾客窗口"), 1);
    for (int i = 0; i < 2; ++i) {
        const QString field = i == 0 ? QStringLiteral("ID") : QStringLiteral("名称");
        AddControl(*root, 1, {20, 20 + 34 * i, 60, 22}, QStringLiteral("lbl") + field, field);
        CDlgFile &edit = AddControl(*root, 3, {90, 20 + 34 * i, 220, 22}, field);
        edit.Trailing(1) = -1;
        edit.Trailing(2) = 1; // may stay empty
    }
    AddCommandButton(*root, {130, 100, 80, 28}, QStringLiteral("确定"), CMD_OK);
    return root;
}

class GridRowKeysTest : public GridBindingFixture {
protected:
    void SetUp() override
    {
        GridBindingFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // An integer key the database numbers on SQLite, and has nothing to
        // number with on PostgreSQL.
        exec(QStringLiteral("create table 顾客(ID integer primary key, 名称 varchar(50))"));
        exec(QStringLiteral("insert into 顾客 values(1,'甲')"));
        const auto window = CustomerWindow();
        StorePanel(db, ModelNodeRow{kCustomerWindow, 0, QStringLiteral("顾客"), 2, 1}, window.get());
    }

    std::unique_ptr<CMyLog> Opened(bool uniteSave)
    {
        exec(QStringLiteral("delete from model where ID=%1").arg(kCustomerPanel));
        const auto panel = CustomerPanel(uniteSave);
        StorePanel(db, ModelNodeRow{kCustomerPanel, 0, QStringLiteral("顾客"), 2, 1}, panel.get());
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(kCustomerPanel);
        dialog->OnInitDialog();
        CGridCtrl &grid = Customers(*dialog);
        const int rows = ValueOf(QStringLiteral("select count(*) from 顾客")).toInt() + 1;
        EXPECT_TRUE(waitUntil([&] { return grid.GetRowCount() == rows && grid.LoadBusy == 0; }));
        return dialog;
    }

    static CGridCtrl &Customers(CMyLog &dialog)
    {
        auto *grid = dynamic_cast<CGridCtrl *>(Control(dialog, QStringLiteral("顾客表")));
        EXPECT_NE(grid, nullptr);
        return *grid;
    }

    // The user runs the grid's command (add or edit) in the customer window with
    // these values and presses OK; a grid that saves all at once is then saved.
    // Answers what the grid showed last.
    QString Write(CMyLog &dialog, int command, const QString &id, const QString &name)
    {
        CGridCtrl &grid = Customers(dialog);
        boxes.clear();
        {
            PanelUser user([&](CMyLog &panel) {
                panel.SetControlValue(QStringLiteral("ID"), id);
                panel.SetControlValue(QStringLiteral("名称"), name);
                EXPECT_TRUE(PressOk(panel));
            });
            ControlCommandRecord record;
            EXPECT_EQ(SendDataChange(&grid, command, &record), 1);
            if (grid.IsUniteSave)
                SendDataChange(&grid, CMD_SAVE_ALL, &record);
        }
        EXPECT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
        return boxes.count() > 0 ? boxes.last().text : QString();
    }
};
VESK_DATABASE_TEST_SUITE(GridRowKeysTest);

TEST_P(GridRowKeysTest, AnAddKeepsTheTypedKeyAndNeverInventsOne)
{
    for (const bool uniteSave : {false, true}) {
        SCOPED_TRACE(uniteSave ? "saved all at once" : "saved row by row");
        exec(QStringLiteral("delete from 顾客 where ID<>1"));
        const auto dialog = Opened(uniteSave);
        const QString added = uniteSave ? QStringLiteral("保存成功!") : QStringLiteral("新增成功");
        const QString refused = uniteSave ? QStringLiteral("保存失败!") : QStringLiteral("新增失败");
        EXPECT_EQ(Write(*dialog, CMD_ADD, QStringLiteral("5"), QStringLiteral("乙")), added);
        EXPECT_EQ(ValueOf(QStringLiteral("select 名称 from 顾客 where ID=5")), QStringLiteral("乙"));

        // No key typed: SQLite numbers the row; PostgreSQL has nothing to number it with.
        const QString shown = Write(*dialog, CMD_ADD, QString(), QStringLiteral("丙"));
        if (onPostgres()) {
            EXPECT_TRUE(shown.startsWith(refused)) << qPrintable(shown);
            EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 顾客")), QStringLiteral("2"));
        } else {
            EXPECT_EQ(shown, added);
            EXPECT_EQ(ValueOf(QStringLiteral("select ID from 顾客 where 名称='丙'")), QStringLiteral("6"));
        }
        EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 顾客 where ID=0")), QStringLiteral("0"));
        // The next add with a key is stored under it (a grid that saves all at
        // once opened afresh, without the row it could not save).
        const auto again = Opened(uniteSave);
        EXPECT_EQ(Write(*again, CMD_ADD, QStringLiteral("9"), QStringLiteral("丁")), added);
        EXPECT_EQ(ValueOf(QStringLiteral("select 名称 from 顾客 where ID=9")), QStringLiteral("丁"));
    }
}

// The database gives a row a new key as it updates it: the grid's row takes
// that key, shows the row as stored, and its next edit reaches it.
TEST_P(GridRowKeysTest, AnUpdatedRowTakesTheKeyTheDatabaseGaveIt)
{
    if (!onPostgres())
        GTEST_SKIP() << "an SQLite trigger cannot change the row an update writes";
    exec(QStringLiteral("create function 顾客改号() returns trigger language plpgsql as $$ begin "
                        "if new.名称 like '%改号' then new.id := new.id + 100; end if; return new; end $$"));
    exec(QStringLiteral("create trigger 顾客改号 before update on 顾客 for each row execute function 顾客改号()"));
    const auto dialog = Opened(false);
    CGridCtrl &grid = Customers(*dialog);
    grid.SetFocusCell(grid.FindRowByKey(QStringLiteral("1")), 1);
    EXPECT_EQ(Write(*dialog, CMD_EDIT, QStringLiteral("1"), QStringLiteral("甲改号")), QStringLiteral("更新成功"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 名称 from 顾客 where ID=101")), QStringLiteral("甲改号"));
    const int row = grid.FindRowByKey(QStringLiteral("101"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(grid.FindRowByKey(QStringLiteral("1")), -1);
    EXPECT_EQ(grid.GetTextByHeader(QStringLiteral("名称"), row), QStringLiteral("甲改号"));

    grid.SetFocusCell(row, 1);
    EXPECT_EQ(Write(*dialog, CMD_EDIT, QStringLiteral("101"), QStringLiteral("甲二")), QStringLiteral("更新成功"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 名称 from 顾客 where ID=101")), QStringLiteral("甲二"));
}

// Another user deleted the record meanwhile: the delete says it failed and the
// record stays in view.
TEST_P(GridRowKeysTest, ADeleteOfARowAlreadyGoneFailsInAGridAndInAPanel)
{
    exec(QStringLiteral("insert into 顾客 values(2,'乙')"));
    const auto dialog = Opened(false);
    CGridCtrl &grid = Customers(*dialog);
    exec(QStringLiteral("delete from 顾客 where ID=2"));
    grid.SetFocusCell(grid.FindRowByKey(QStringLiteral("2")), 1);
    boxes.clear();
    boxes.answerWith(platform::IDYES);
    ControlCommandRecord record;
    EXPECT_EQ(SendDataChange(&grid, CMD_DELETE, &record), 1);
    EXPECT_TRUE(waitUntil([&] { return boxes.count() > 1; }));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("删除失败"))) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_GT(grid.FindRowByKey(QStringLiteral("2")), 0);

    // The order panel on order 1, deleted by another user.
    CMyLog order;
    OpenOrderPanel(order);
    ASSERT_EQ(order.CurrentKeyValue, QStringLiteral("1"));
    exec(QStringLiteral("delete from 订单 where ID=1"));
    boxes.clear();
    ControlCommandRecord remove;
    // Refused: answered 0, and a list sending it would end there.
    EXPECT_EQ(SendDataChange(&order, CMD_DELETE, &remove), 0);
    EXPECT_EQ(remove.refused, 1);
    EXPECT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("删除失败\r\n要删除的行不存在")))
        << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(order.CurrentKeyValue, QStringLiteral("1"));
}

} // namespace
} // namespace vesk::test
