// What a loaded value shows in its column: numbers with the column's decimals
// (a text already written so is taken as it stands), dates in the column's date
// format, anything else as it came; and the cells of loaded rows come from the
// cell pool and go back to it with their grid.
#include "grid/grid_cell_pool.h"
#include "grid/grid_ctrl.h"

#include <gtest/gtest.h>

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
        {131, 2, "", "125.505", "125.50"},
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

} // namespace
} // namespace vesk::test
