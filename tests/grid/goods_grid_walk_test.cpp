// A grid over goods keyed by a text code, with a date-and-time column shown as a
// date and prices with three decimals shown with two, used as a clerk uses it on
// both engines: row by row, an edit whose before-update question is open while
// another user deletes a line and the grid loads again; saved all at once, a new
// line with a typed code and a changed line kept across a page turn that saves
// them. The stored rows keep every time of day and every third decimal, and the
// windows are grabbed to be looked at.
#include "grid_binding_fixture.h"

#include "support/grab_png.h"

#include "controls/date_time_ctrl_ch.h"

#include <QLineEdit>
#include <QTest>

namespace vesk::test {
namespace {

// Model node IDs under which OpenGoods stores the grid panel and its row window; both rows are
// deleted and stored again on each open.
constexpr int kGoodsNode = 180;
constexpr int kGoodsWindowNode = 181;

std::unique_ptr<CDlgFile> GoodsPanel(bool uniteSave)
{
    auto root = PanelDesign(QSize(560, 420), QStringLiteral("货品"), QStringLiteral("货品面板"), 2);
    CDlgFile &grid = AddControl(*root, 8, {10, 10, 540, 360}, QStringLiteral("货品表"));
    grid.String(2) = QStringLiteral("select * from 货品 order by 编码");
    grid.String(3) = QStringLiteral("货品");
    grid.String(4) = QStringLiteral("编码");
    // Both slots name the stored window node, giving "货品窗-181", so the window must be stored under
    // kGoodsWindowNode before the panel opens.
    grid.String(10) = QStringLiteral("货品窗-%1").arg(kGoodsWindowNode);
    grid.String(28) = QStringLiteral("货品窗-%1").arg(kGoodsWindowNode);
    // The question text "真的更新吗?" is what the test's message-box handler watches for to delete A01
    // and reload mid-edit.
    grid.String(19) = QStringLiteral("<Contents><ITEM NAME=\"问\" TIME=\"3\" TIPTYPE=\"0\" TIPCONDITION=\"1\" "
                                     "TIPCONTENTS=\"真的更新吗?\" ENGINE=\"0\">1</ITEM></Contents>");
    SetGridTips(grid);
    // Matches the 31 rows OpenGoods waits for: 30 lines plus header row 0, leaving A31 to A35 for
    // the next page.
    grid.Integer(5) = 30;
    // The only difference between the two opens in the test: true for the saved-all-at-once pass,
    // false for row by row.
    grid.Trailing(6) = uniteSave ? 1 : 0;
    return root;
}

std::unique_ptr<CDlgFile> GoodsWindow()
{
    auto root = PanelDesign(QSize(360, 220), QStringLiteral("货品窗"), QStringLiteral("货品窗"), 1);
    AddControl(*root, 3, {90, 10, 220, 22}, QStringLiteral("编码"));
    AddControl(*root, 3, {90, 40, 220, 22}, QStringLiteral("名称"));
    CDlgFile &arrived = AddControl(*root, 7, {90, 70, 220, 22}, QStringLiteral("到货"));
    // The arrival field shows date and time, while the grid column shows only the date.
    arrived.Integer(6) = CDateTimeCtrlCh::FormatDateTime;
    CDlgFile &price = AddControl(*root, 3, {90, 100, 220, 22}, QStringLiteral("单价"));
    price.Integer(6) = 1;
    AddCommandButton(*root, {130, 160, 80, 28}, QStringLiteral("确定"), CMD_OK);
    return root;
}

class GoodsGridWalkTest : public GridBindingFixture {
protected:
    void SetUp() override
    {
        GridBindingFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Two display decimals: a stored 2.125 shows as "2.13" in the grid.
        ASSERT_NO_FATAL_FAILURE(UseSoftPrecision(2));
        // Same columns on both engines; only the date-and-time type name differs.
        exec(pick("create table 货品(编码 varchar(10) primary key,名称 varchar(30),到货 datetime,单价 numeric(12,3))",
                  "create table 货品(编码 varchar(10) primary key,名称 varchar(30),到货 timestamp,单价 numeric(12,3))"));
        QString rows;
        // Each i fills %1 with a zero-padded code, %2 (both places) with i, %3 with a day and %4
        // with a minute; i=2 gives ('A02','货2','2025-10-02 08:12:15',2.125), and i=29 wraps to day
        // 01 since the day stays in 1..28.
        for (int i = 1; i <= 35; ++i)
            rows += QStringLiteral("insert into 货品 values('A%1','货%2','2025-10-%3 08:%4:15',%2.125);")
                        .arg(i, 2, 10, QLatin1Char('0'))
                        .arg(i)
                        .arg((i - 1) % 28 + 1, 2, 10, QLatin1Char('0'))
                        .arg(i + 10);
        exec(rows);
    }

    std::unique_ptr<CMyLog> OpenGoods(bool uniteSave)
    {
        // Clearing both nodes first lets the test open the panel twice with different save modes.
        exec(QStringLiteral("delete from model where ID in (%1,%2)").arg(kGoodsNode).arg(kGoodsWindowNode));
        const auto panel = GoodsPanel(uniteSave);
        StorePanel(db, ModelNodeRow{kGoodsNode, 0, QStringLiteral("货品"), 2, 1}, panel.get());
        const auto window = GoodsWindow();
        StorePanel(db, ModelNodeRow{kGoodsWindowNode, 0, QStringLiteral("货品窗"), 2, 1}, window.get());
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(kGoodsNode);
        dialog->OnInitDialog();
        dialog->show();
        // Opening is only finished once the first page is in and no load is running; the returned
        // dialog is used either way.
        EXPECT_TRUE(waitUntil([&] { return Goods(*dialog).GetRowCount() == 31 && Goods(*dialog).LoadBusy == 0; }));
        return dialog;
    }

    static CGridCtrl &Goods(CMyLog &dialog)
    {
        // Assumes the panel holds a control named "货品表" that is a CGridCtrl.
        return *dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("货品表")));
    }

    QString Stored(const char *code, const char *column)
    {
        // Reads the stored value straight from the database, past any display rounding.
        return ValueOf(QStringLiteral("select %1 from 货品 where 编码='%2'").arg(QString::fromUtf8(column), QString::fromUtf8(code)));
    }

    QString Png(const char *name) const
    {
        // One image name per engine so the two runs do not overwrite each other.
        return QStringLiteral("goods-%1-%2").arg(QString::fromUtf8(name), onPostgres() ? QStringLiteral("pg") : QStringLiteral("sqlite"));
    }
};
VESK_DATABASE_TEST_SUITE(GoodsGridWalkTest);

TEST_P(GoodsGridWalkTest, AClerkEditsAddsAndTurnsPagesWithoutLosingAValue)
{
    // Row by row: the window shows the stored time and price; under the question
    // another user deletes A01 and the grid loads again.
    {
        // Scoped so this dialog is gone before the second open.
        const auto dialog = OpenGoods(false);
        CGridCtrl &grid = Goods(*dialog);
        // Row 2 is A02 (row 0 header, row 1 A01); the date-only format and two decimals apply
        // here.
        EXPECT_EQ(grid.GetTextByHeader(QStringLiteral("到货"), 2), QStringLiteral("2025-10-02"));
        EXPECT_EQ(grid.GetTextByHeader(QStringLiteral("单价"), 2), QStringLiteral("2.13"));
        // While the question is open another user deletes A01 and the grid reloads, so A03 moves
        // into the place A02 had.
        boxes.answerWith([&](const platform::MessageBoxRequest &box) {
            if (box.text == QStringLiteral("真的更新吗?")) {
                exec(QStringLiteral("delete from 货品 where 编码='A01'"));
                ControlCommandRecord reload;
                SendDataChange(&grid, CMD_RELOAD, &reload);
            }
            return platform::IDYES;
        });
        QStringList shown;
        PanelUser user([&](CMyLog &panel) {
            shown << panel.GetControlValue(QStringLiteral("到货")) << panel.GetControlValue(QStringLiteral("单价"));
            grabToPng(&panel, Png("edit-window"));
            panel.SetControlValue(QStringLiteral("名称"), QStringLiteral("改名"));
            EXPECT_TRUE(PressOk(panel));
        });
        // The row is found by key, not place.
        grid.SetFocusCell(grid.FindRowByKey(QStringLiteral("A02")), 1);
        ControlCommandRecord record;
        EXPECT_EQ(SendDataChange(&grid, CMD_EDIT, &record), 1);
        EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("真的更新吗?"), QStringLiteral("更新成功")}));
        // The window shows the full stored time and the rounded price.
        EXPECT_EQ(shown, (QStringList{QStringLiteral("2025-10-02 08:12:15"), QStringLiteral("2.13")}));
        EXPECT_EQ(Stored("A02", "名称"), QStringLiteral("改名"));
        EXPECT_EQ(Stored("A02", "到货"), QStringLiteral("2025-10-02 08:12:15"));
        // Only the name changed; the stored third decimal survives the window showing "2.13".
        EXPECT_DOUBLE_EQ(Stored("A02", "单价").toDouble(), 2.125);
        // A03, which moved into A02's former place during the reload, must stay untouched in both
        // database and grid.
        EXPECT_EQ(Stored("A03", "名称"), QStringLiteral("货3"));
        EXPECT_EQ(grid.GetTextByHeader(QStringLiteral("名称"), grid.FindRowByKey(QStringLiteral("A02"))), QStringLiteral("改名"));
        EXPECT_EQ(grid.GetTextByHeader(QStringLiteral("名称"), grid.FindRowByKey(QStringLiteral("A03"))), QStringLiteral("货3"));
        grabToPng(dialog.get(), Png("row-by-row"));
    }

    // Saved all at once: a new line with a typed code, a changed line, a page turn.
    boxes.clear();
    // Every box is answered yes, including the save question at the page turn.
    boxes.answerWith(platform::IDYES);
    const auto dialog = OpenGoods(true);
    CGridCtrl &grid = Goods(*dialog);
    PanelUser user([](CMyLog &panel) {
        // An empty code tells the add window apart from the edit window for A03.
        if (panel.GetControlValue(QStringLiteral("编码")).isEmpty()) {
            panel.SetControlValue(QStringLiteral("编码"), QStringLiteral("Z99"));
            panel.SetControlValue(QStringLiteral("名称"), QStringLiteral("新货"));
            panel.SetControlValue(QStringLiteral("到货"), QStringLiteral("2025-12-24 18:30:45"));
            // Typed at the keyboard: the number field keeps what is typed.
            auto *price = qobject_cast<QLineEdit *>(PanelControl(panel, QStringLiteral("单价")));
            ASSERT_NE(price, nullptr);
            // Typed keys rather than SetControlValue, so the three-decimal value goes through the
            // field's own input.
            QTest::keyClicks(price, QStringLiteral("9.875"));
        } else {
            panel.SetControlValue(QStringLiteral("名称"), QStringLiteral("三改"));
        }
        EXPECT_TRUE(PressOk(panel));
    });
    ControlCommandRecord record;
    // With uniteSave both the added and the edited line stay unsaved in the grid until the page
    // turn.
    EXPECT_EQ(SendDataChange(&grid, CMD_ADD, &record), 1);
    grid.SetFocusCell(grid.FindRowByKey(QStringLiteral("A03")), 1);
    EXPECT_EQ(SendDataChange(&grid, CMD_EDIT, &record), 1);
    grabToPng(dialog.get(), Png("unsaved-lines"));
    EXPECT_EQ(SendDataChange(&grid, CMD_NEXT_PAGE, &record), 1);
    // The page turn asks to save, and the yes answer saves both lines before moving on.
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("表格数据已修改,是否保存?"), QStringLiteral("保存成功!")}));
    ASSERT_TRUE(waitUntil([&] { return grid.PageIndex == 1 && grid.LoadBusy == 0; }));
    EXPECT_EQ(Stored("Z99", "名称"), QStringLiteral("新货"));
    EXPECT_EQ(Stored("Z99", "到货"), QStringLiteral("2025-12-24 18:30:45"));
    EXPECT_DOUBLE_EQ(Stored("Z99", "单价").toDouble(), 9.875);
    EXPECT_EQ(Stored("A03", "名称"), QStringLiteral("三改"));
    // The edit of A03 keeps its stored time and price unchanged.
    EXPECT_EQ(Stored("A03", "到货"), QStringLiteral("2025-10-03 08:13:15"));
    EXPECT_DOUBLE_EQ(Stored("A03", "单价").toDouble(), 3.125);
    // Z99 sorts after A31 to A35 by code, so it is the last line of page two.
    EXPECT_EQ(grid.GetItemText(grid.GetRowCount() - 1, 1), QStringLiteral("新货"));
    grabToPng(dialog.get(), Png("next-page"));
}

} // namespace
} // namespace vesk::test
