// What a loaded value shows in its column: numbers with the column's decimals
// (a text already written so is taken as it stands), dates in the column's date
// format, anything else as it came, references and sections of the document
// resolved; a reload replaces the rows below the headings; and the cells of
// loaded rows come from the cell pool and go back to it with their grid.
#include "grid/grid_cell_pool.h"
#include "grid/grid_ctrl.h"

#include "core/get_data.h"

#include "support/grab_png.h"
#include "support/text_block_holders.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace vesk::test {
namespace {

TEST(GridLoadTest, ALoadedValueShowsInItsColumnsTypePrecisionAndDateFormat)
{
    CGridCtrl grid(1, 2);
    const struct {
        int type;
        int precision;
        const char *dateFormat;
        const char *value;
        const char *shown;
    } cases[] = {
        {131, 2, "", "125.00", "125.00"},
        {131, 2, "", "125", "125.00"},
        {131, 2, "", "125.5", "125.50"},
        {131, 2, "", "125.505", "125.51"}, // rounded by its digits, as typed
        {131, 2, "", "1234567890123456789.000000", "1234567890123456789.00"},
        {131, 2, "", "0125.00", "125.00"},
        {131, 2, "", "0.50", "0.50"},
        {131, 2, "", "-3.25", "-3.25"},
        {131, 2, "", "-03.25", "-3.25"},
        {131, 2, "", "1e3", "1000.00"},
        {131, 2, "", "+7.00", "7.00"},
        {131, 2, "", "7.", "7.00"},
        {131, 2, "", "12345678901234.567", "12345678901234.57"},
        {131, 2, "", "abc", "abc"},
        {131, 2, "", "", ""},
        {5, 3, "", "2.5", "2.500"},
        {5, 3, "", "2.500", "2.500"},
        {6, 1, "", "10.24", "10.2"},
        {135, 0, "", "2024-01-02 08:30:00", "2024-01-02"},
        {135, 0, "日期时间", "2024-01-02 08:30:00", "2024-01-02 08:30:00"},
        {135, 0, "日期时间", "2024-01-02", "2024-01-02 00:00:00"},
        {7, 0, "时间", "2024-01-02T08:30:05", "08:30:05"},
        {135, 0, "", "not a date", "not a date"},
        {202, 2, "", "0125.5", "0125.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.value);
        CGridCellItem *heading = grid.GetCell(0, 1);
        heading->Param = c.type;
        heading->SetSpareInteger(c.precision);
        heading->SetSpareText(QString::fromUtf8(c.dateFormat));
        EXPECT_EQ(grid.FormatCellText(1, QString::fromUtf8(c.value)), QString::fromUtf8(c.shown));
    }
}

TEST(GridLoadTest, CellsComeFromThePoolAndGoBackWithTheirGrid)
{
    const GridCellPool::Usage before = GridCellPool::CurrentUsage();
    {
        // 40,000 rows of 8 cells: 320,000 cells, a list of cells and a key per row.
        CGridCtrl grid(40000, 8, 1, 1);
        for (int row = 1; row < grid.GetRowCount(); ++row)
            grid.GetCell(row, 0)->SetKeyValue(QString::number(row));
        const GridCellPool::Usage loaded = GridCellPool::CurrentUsage();
        EXPECT_EQ(loaded.cells - before.cells, 320000u + 40000u + 39999u);
        EXPECT_GE(loaded.blocks, 13u); // 2 MiB blocks of 64-byte slots
        // Rows deleted give their slots back at once; rows loaded again take the
        // same memory instead of asking the system for more.
        grid.SetRowCount(20000);
        EXPECT_EQ(GridCellPool::CurrentUsage().cells - before.cells, 160000u + 20000u + 19999u);
        EXPECT_EQ(grid.GetCell(19999, 0)->KeyValue(), QStringLiteral("19999"));
        grid.SetRowCount(40000);
        EXPECT_EQ(GridCellPool::CurrentUsage().blocks, loaded.blocks);
        EXPECT_EQ(grid.GetCell(20000, 0)->KeyValue(), QString());
    }
    const GridCellPool::Usage after = GridCellPool::CurrentUsage();
    EXPECT_EQ(after.cells, before.cells);
    EXPECT_LE(after.blocks, before.blocks + GridCellPool::KeptEmptyBlocks);
}

CGetData LoadReplyOfRows(const QString &rows)
{
    CGetData reply;
    reply.Status = 1;
    reply.Number2 = 0;
    reply.Number3 = 1;
    reply.ResultXml = QStringLiteral("<Contents><FIELD><COL TYPE=\"3\">ID</COL><COL TYPE=\"202\">名称</COL>"
                                     "<COL TYPE=\"202\">备注</COL><COL TYPE=\"131\">金额</COL></FIELD>")
                      + rows + QStringLiteral("</Contents>");
    return reply;
}

QStringList LoadedRowTexts(const CGridCtrl &grid, int row)
{
    QStringList texts;
    for (int col = 0; col < grid.GetColumnCount(); ++col)
        texts << grid.GetItemText(row, col);
    return texts;
}

// A grid keyed by "ID" showing 金额 with two decimals, in `window`; null when it
// could not be made.
std::unique_ptr<CGridCtrl> LoadingGrid(QWidget &window)
{
    auto grid = std::make_unique<CGridCtrl>(0, 0, 0, 0, &window);
    grid->DataKeyField = QStringLiteral("ID");
    grid->PageRecordCount = 0;
    grid->ShowFormat = QStringLiteral("<Contents><ITEM PRECISION=\"2\">金额</ITEM></Contents>");
    if (!grid->CreateFromDefinition(&window, QRect(0, 0, 480, 280)))
        grid.reset();
    return grid;
}

TEST(GridLoadTest, LoadedRowsReadEveryKindOfValueAndAReloadReplacesThem)
{
    QWidget window;
    window.resize(500, 300);
    auto grid = LoadingGrid(window);
    ASSERT_TRUE(grid);

    const CGetData first = LoadReplyOfRows(QStringLiteral(
        "<ROW><ID>7</ID><名称>甲</名称><备注>a &amp; b &lt;c&gt;</备注><金额>12.5</金额></ROW>"
        "<ROW><ID>8</ID><名称><![CDATA[x<y]]></名称><备注></备注><金额>3.14159</金额></ROW>"
        "<ROW><ID>9</ID><名称>丙<!-- 注 -->丁</名称><备注/><金额>-0.50</金额></ROW>"
        "<ROW><ID>10</ID><金额>甲</金额><名称>列序不同</名称></ROW>"));
    grid->OnLoadReply(first);
    ASSERT_EQ(grid->GetRowCount(), 5);
    EXPECT_EQ(LoadedRowTexts(*grid, 0).mid(1), (QStringList{QStringLiteral("名称"), QStringLiteral("备注"), QStringLiteral("金额")}));
    const QList<QStringList> loaded{
        {QStringLiteral("1"), QStringLiteral("甲"), QStringLiteral("a & b <c>"), QStringLiteral("12.50")},
        {QStringLiteral("2"), QStringLiteral("x<y"), QString(), QStringLiteral("3.14")},
        {QStringLiteral("3"), QStringLiteral("丙丁"), QString(), QStringLiteral("-0.50")},
        {QStringLiteral("4"), QStringLiteral("列序不同"), QString(), QStringLiteral("甲")},
    };
    for (int row = 1; row <= 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(LoadedRowTexts(*grid, row), loaded[row - 1]);
        EXPECT_EQ(grid->GetCell(row, 0)->KeyValue(), QString::number(row + 6));
    }
    // A shown text that lost digits keeps the value as read; a full one keeps nothing.
    EXPECT_EQ(grid->GetCell(2, 3)->SpareText(), QStringLiteral("3.14159"));
    EXPECT_EQ(grid->GetCell(1, 3)->SpareText(), QString());
    EXPECT_TRUE(grid->GetCell(2, 2)->Text.isNull());
    EXPECT_EQ(grid->GetFocusCell(), (GridCellID{1, 1}));
    EXPECT_EQ(grid->CurrentKeyValue, QStringLiteral("7"));

    // Texts a user changes are their own: the loaded texts beside them stay.
    grid->SetItemText(1, 1, grid->GetItemText(1, 1) + QStringLiteral("乙"));
    QString taken = grid->GetItemText(3, 1);
    taken[0] = u'戊';
    EXPECT_EQ(LoadedRowTexts(*grid, 1), (QStringList{QStringLiteral("1"), QStringLiteral("甲乙"), QStringLiteral("a & b <c>"),
                                               QStringLiteral("12.50")}));
    EXPECT_EQ(grid->GetItemText(3, 1), QStringLiteral("丙丁"));

    // A reload keeps the headings and their widths and replaces every row; the
    // selection of the old rows goes with them.
    grid->SetSelectedRange(1, 1, 4, 3);
    grid->SetFocusCell(4, 2);
    const int headingWidth = grid->GetColumnWidth(1);
    grid->OnLoadReply(LoadReplyOfRows(QStringLiteral("<ROW><ID>20</ID><名称>新</名称><金额>1</金额></ROW>")));
    ASSERT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(LoadedRowTexts(*grid, 1), (QStringList{QStringLiteral("1"), QStringLiteral("新"), QString(), QStringLiteral("1.00")}));
    EXPECT_EQ(grid->GetCell(1, 0)->KeyValue(), QStringLiteral("20"));
    EXPECT_EQ(grid->GetColumnWidth(1), headingWidth);
    EXPECT_EQ(grid->GetFocusCell(), (GridCellID{1, 1}));
    EXPECT_EQ(grid->GetSelectedCellRange(), (GridCellRange{1, 1, 1, 3}));
    EXPECT_EQ(grid->GetVirtualHeight(), grid->GetRowHeight(0) + grid->GetRowHeight(1));
    grid.reset();
    // The texts read before the grid went are still whole.
    EXPECT_EQ(taken, QStringLiteral("戊丁"));
}

// A grid that reloads or ends lets go of its cells' texts, keys and kept values
// all together; whatever others still hold of them stays whole, and the block
// the load wrote them into ends up held by exactly those others.
TEST(GridLoadTest, TextsHeldBeyondTheirRowsStayWholeAndHoldTheirBlockAlone)
{
    QWidget window;
    window.resize(500, 300);
    auto grid = LoadingGrid(window);
    ASSERT_TRUE(grid);
    QString rows;
    for (int row = 1; row <= 500; ++row)
        rows += QStringLiteral("<ROW><ID>%1</ID><名称>名%1</名称><备注>注</备注><金额>%1.125</金额></ROW>").arg(row);
    grid->OnLoadReply(LoadReplyOfRows(rows));
    ASSERT_EQ(grid->GetRowCount(), 501);
    QString text = grid->GetItemText(3, 1), key = grid->GetCell(4, 0)->KeyValue(), kept = grid->GetCell(5, 3)->SpareText();
    ASSERT_EQ(text.data_ptr().d_ptr(), key.data_ptr().d_ptr()); // one block of the load
    ASSERT_EQ(text.data_ptr().d_ptr(), kept.data_ptr().d_ptr());
    grid->SetItemText(2, 1, QString(1, u'改'));
    QString changed = grid->GetItemText(2, 1);

    grid->OnLoadReply(LoadReplyOfRows(QStringLiteral("<ROW><ID>9</ID><名称>新</名称></ROW>")));
    ASSERT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(text, QStringLiteral("名3"));
    EXPECT_EQ(key, QStringLiteral("4"));
    EXPECT_EQ(kept, QStringLiteral("5.125"));
    EXPECT_EQ(TextBlockHolders(text), 3);
    QString fresh = grid->GetItemText(1, 1);
    grid.reset();
    EXPECT_EQ(fresh, QStringLiteral("新"));
    EXPECT_EQ(TextBlockHolders(fresh), 1);
    EXPECT_EQ(changed, QStringLiteral("改"));
    EXPECT_EQ(TextBlockHolders(changed), 1);
}

// Page `page` of pages of `pageRows` rows, bringing `rows` rows named `name`.
CGetData NumberedPage(int page, int rows, const QString &name = QStringLiteral("甲"))
{
    QString texts;
    for (int row = 0; row < rows; ++row)
        texts += QStringLiteral("<ROW><ID>%1</ID><名称>%2</名称></ROW>").arg(row + 1).arg(name);
    CGetData reply = LoadReplyOfRows(texts);
    reply.Number2 = page;
    return reply;
}

TEST(GridLoadTest, EveryRowNumberAndTextFitsItsColumn)
{
    const struct {
        const char *what;
        int pageRows, page, rows;
        bool operations, reload;
    } cases[] = {
        {"numbers past the rows measured", 0, 0, 1200, false, false},
        {"a reload to a page of longer numbers", 30, 400, 30, false, true},
        {"numbers after the images", 30, 400, 30, true, false},
        {"four digits after the images", 30, 40, 30, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(500, 300);
        auto grid = std::make_unique<CGridCtrl>(0, 0, 0, 0, &window);
        grid->DataKeyField = QStringLiteral("ID");
        grid->PageRecordCount = c.pageRows;
        for (int image = 0; c.operations && image < 2; ++image) {
            GridOperation operation;
            operation.IMAGENUM = QString::number(image);
            grid->Operations.append(operation);
        }
        ASSERT_TRUE(grid->CreateFromDefinition(&window, QRect(0, 0, 480, 280)));
        if (c.reload)
            grid->OnLoadReply(NumberedPage(0, 3));
        const QString longName = QStringLiteral("一个比标题长得多的名称");
        grid->OnLoadReply(NumberedPage(c.page, c.rows, c.reload ? longName : QStringLiteral("甲")));
        const int last = grid->GetRowCount() - 1;
        ASSERT_EQ(last, c.rows);
        EXPECT_EQ(grid->GetItemText(last, 0), QString::number(c.pageRows * c.page + c.rows));
        const int images = c.operations ? CGridCtrl::OperationBand(1, 0, 1).right() + 1 : 0;
        EXPECT_GE(grid->GetColumnWidth(0), images + grid->GetCellExtent(last, 0).width());
        EXPECT_GE(grid->GetColumnWidth(1), std::min(150, grid->GetCellExtent(last, 1).width()));
        window.show();
        grabToPng(&window, QStringLiteral("grid-row-numbers-%1").arg(&c - cases));
    }
}

} // namespace
} // namespace vesk::test
