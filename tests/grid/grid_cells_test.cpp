// The grid's cells: the answers for invalid addresses, the masked exchange record,
// the modified marks, resizing, inserting and deleting rows and columns with their
// heights, widths and the focus cell, the lookups by heading, and the selection
// marks, also past row 65,535.
#include "grid_fixture.h"

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// A grid whose focus cell a test may place (the pointer and keys place it in use).
class FocusGrid : public CGridCtrl {
public:
    // Writes the focus member directly and does nothing else. GetFocusCell reads back what this
    // sets, which is how the insert and delete tests place a focus cell and then watch it shift or
    // clear.
    void SetFocusCellForTest(int row, int col) { m_idCurrentCell = GridCellID{row, col}; }
};

// Collects GetItemText for every column of one row, in column order, so a whole row can be
// compared against one QStringList.
QStringList RowTexts(const CGridCtrl &grid, int row)
{
    QStringList texts;
    for (int col = 0; col < grid.GetColumnCount(); ++col)
        texts.append(grid.GetItemText(row, col));
    return texts;
}

// Each getter must give its empty value for an address outside the grid, and each setter must
// refuse it, rather than touching some other cell.
TEST(GridCellsTest, InvalidAddressesGiveTheEmptyAnswers)
{
    CGridCtrl grid(3, 2);
    LOGFONTW face = grid.GetFont();
    // Each side of the 3-row, 2-column grid is covered: a negative row, a negative column, a row
    // equal to the row count (3), a column equal to the column count (2), and a row far past the
    // end.
    const std::pair<int, int> addresses[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {100000, 1}};
    for (const auto &[row, col] : addresses) {
        SCOPED_TRACE(testing::Message() << row << "," << col);
        EXPECT_EQ(grid.GetCell(row, col), nullptr);
        EXPECT_EQ(grid.GetItemText(row, col), QString());
        EXPECT_FALSE(grid.SetItemText(row, col, QStringLiteral("x")));
        EXPECT_EQ(grid.GetItemState(row, col), 0u);
        EXPECT_FALSE(grid.SetItemState(row, col, GridCellState::Selected));
        EXPECT_EQ(grid.GetItemFormat(row, col), 0u);
        EXPECT_EQ(grid.GetItemImage(row, col), -1);
        // The empty answer for a font is the grid's own font, captured before the loop, not a
        // zeroed LOGFONTW.
        EXPECT_TRUE(grid.GetItemFont(row, col) == face);
        GridItemRecord item;
        item.row = row;
        item.col = col;
        // With every mask bit set, no field flag can account for the refusal; only the address
        // can.
        item.mask = 0xFF;
        EXPECT_FALSE(grid.SetItem(&item));
        EXPECT_FALSE(grid.GetItem(&item));
    }
    // Row 3 equals the row count of 3, so it is one past the last row.
    EXPECT_EQ(grid.GetRowHeight(3), -1);
    EXPECT_EQ(grid.GetColumnWidth(-1), -1);
    EXPECT_FALSE(grid.SetRowHeight(3, 10));
    // A negative height is refused even on a valid row.
    EXPECT_FALSE(grid.SetRowHeight(0, -1));
    EXPECT_FALSE(grid.SetItem(nullptr));
    EXPECT_EQ(grid.SelectedCount(), 0);
}

// A cell as the grid builds it. These values are the baseline that the mask and modified-mark
// tests compare against.
TEST(GridCellsTest, ANewCellHasTheConstructionValues)
{
    CGridCtrl grid(1, 1);
    const CGridCellItem *cell = grid.GetCell(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->State, 0u);
    EXPECT_EQ(cell->Format, 0u);
    EXPECT_TRUE(cell->Text.isEmpty());
    EXPECT_EQ(cell->Image, -1);
    EXPECT_EQ(cell->BackColor, GridDefaultColor);
    EXPECT_EQ(cell->TextColor, GridDefaultColor);
    // Param starts at -1. The heading lookup test treats a param of 0 or more as a loaded row, so
    // a new cell counts as not loaded.
    EXPECT_EQ(cell->Param, -1);
    EXPECT_EQ(cell->Font(), nullptr); // draws in the grid's font
    EXPECT_EQ(cell->SpareInteger(), 0);
    EXPECT_TRUE(cell->SpareText().isEmpty());
    EXPECT_TRUE(cell->KeyValue().isEmpty());
    EXPECT_EQ(cell->SortDescending(), 0);
    EXPECT_EQ(cell->SpareInteger2(), 0);
}

TEST(GridCellsTest, SetItemCopiesOnlyTheMaskedFieldsAndGetItemReadsThem)
{
    CGridCtrl grid(2, 2);
    LOGFONTW big = grid.GetFont();
    big.lfHeight = -20;
    // Fields outside the mask are filled on purpose, to prove SetItem ignores them.
    GridItemRecord item;
    item.row = 1;
    item.col = 1;
    item.mask = GridItemRecord::Text | GridItemRecord::Image | GridItemRecord::BackColor | GridItemRecord::Font;
    item.text = QStringLiteral("值");
    item.image = 3;
    item.backColor = 0x00112233;
    item.textColor = 0x00445566; // not in the mask
    item.param = 7;              // not in the mask
    item.font = big;
    ASSERT_TRUE(grid.SetItem(&item));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("值"));
    EXPECT_EQ(grid.GetItemImage(1, 1), 3);
    EXPECT_EQ(grid.GetCell(1, 1)->BackColor, 0x00112233u);
    EXPECT_EQ(grid.GetCell(1, 1)->TextColor, GridDefaultColor);
    EXPECT_EQ(grid.GetCell(1, 1)->Param, -1);
    EXPECT_EQ(grid.GetItemFont(1, 1).lfHeight, -20);
    // Text set through the record is not a user's change.
    EXPECT_FALSE(grid.GetItemState(1, 1) & GridCellState::Modified);

    GridItemRecord read;
    read.row = 1;
    read.col = 1;
    read.mask = GridItemRecord::Text | GridItemRecord::Param;
    // Image is preset to 99. GetItem may only write the masked text and param, so 99 must survive
    // the read.
    read.image = 99;
    ASSERT_TRUE(grid.GetItem(&read));
    EXPECT_EQ(read.text, QStringLiteral("值"));
    // Param reads -1 because the earlier SetItem did not have Param in its mask.
    EXPECT_EQ(read.param, -1);
    EXPECT_EQ(read.image, 99); // not in the mask: untouched

    // A font equal to the grid's is no font of the cell's own.
    item.mask = GridItemRecord::Font;
    // With the mask now only Font, the other fields left in item from above are ignored.
    item.font = grid.GetFont();
    ASSERT_TRUE(grid.SetItem(&item));
    EXPECT_EQ(grid.GetCell(1, 1)->Font(), nullptr);
}

// SetItemText returns true only when the text actually changes. A change marks both the cell and
// the grid as modified.
TEST(GridCellsTest, SetItemTextMarksTheCellAndTheGridModifiedUnlessTheTextIsTheSame)
{
    CGridCtrl grid(3, 3);
    EXPECT_TRUE(grid.SetItemText(1, 1, QStringLiteral("a")));
    EXPECT_TRUE(grid.GetItemState(1, 1) & GridCellState::Modified);
    EXPECT_TRUE(grid.GetModified());

    grid.SetModified(false, 1, 1);
    EXPECT_FALSE(grid.GetItemState(1, 1) & GridCellState::Modified);
    // The same text "a" again is no change: the call returns false and leaves the cleared mark
    // clear.
    EXPECT_FALSE(grid.SetItemText(1, 1, QStringLiteral("a")));
    EXPECT_FALSE(grid.GetItemState(1, 1) & GridCellState::Modified);

    // Clearing the grid's flag clears every cell's mark.
    grid.SetItemText(2, 2, QStringLiteral("b"));
    grid.SetItemText(0, 1, QStringLiteral("c"));
    // SetModified(false) with no cell address clears the grid flag and every cell's mark.
    grid.SetModified(false);
    EXPECT_FALSE(grid.GetModified());
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_FALSE(grid.GetItemState(row, col) & GridCellState::Modified) << row << "," << col;
    // With the grid's flag still set, clearing one cell leaves the others.
    grid.SetItemText(2, 2, QStringLiteral("d"));
    grid.SetItemText(2, 1, QStringLiteral("e"));
    // Only the named cell (2,2) is cleared here, so (2,1) keeps its mark.
    grid.SetModified(false, 2, 2);
    EXPECT_TRUE(grid.GetItemState(2, 1) & GridCellState::Modified);
}

// New rows copy each column's format from the row above. Column 1 carries 0x25 down and column 0
// carries 0.
TEST(GridCellsTest, NewCellsTakeTheFormatOfTheCellAbove)
{
    CGridCtrl grid(1, 2);
    GridItemRecord item;
    item.row = 0;
    item.col = 1;
    item.mask = GridItemRecord::Format;
    item.format = 0x25;
    grid.SetItem(&item);
    // The row count grows from 1 to 4. Rows 1 to 3 are new, so row 3 inherits row 0's formats
    // through the rows between.
    grid.SetRowCount(4);
    EXPECT_EQ(grid.GetItemFormat(3, 1), 0x25u);
    EXPECT_EQ(grid.GetItemFormat(3, 0), 0u);
    // Inserting at 2 returns the new index 2, and the new row takes its format from row 1 above
    // it.
    EXPECT_EQ(grid.InsertRow(QStringLiteral("r"), 2), 2);
    EXPECT_EQ(grid.GetItemFormat(2, 1), 0x25u);
}

TEST(GridCellsTest, ResizingKeepsEveryRowAsWideAsTheColumnCountAndCutsTheFixedCounts)
{
    // The default grid has no rows or columns; every count below is grown from there.
    CGridCtrl grid;
    ASSERT_TRUE(grid.SetRowCount(5));
    ASSERT_TRUE(grid.SetColumnCount(4));
    ASSERT_TRUE(grid.SetFixedRowCount(2));
    ASSERT_TRUE(grid.SetFixedColumnCount(1));
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_NE(grid.GetCell(row, col), nullptr);
    EXPECT_EQ(grid.GetRowHeight(4), grid.GetDefaultRowHeight());
    EXPECT_EQ(grid.GetColumnWidth(3), grid.GetDefaultColumnWidth());

    ASSERT_TRUE(grid.SetColumnCount(2));
    EXPECT_EQ(grid.GetCell(0, 2), nullptr);
    // After shrinking to 2 columns, column 2 has no width left and answers -1 like any invalid
    // column.
    EXPECT_EQ(grid.GetColumnWidth(2), -1);
    // Cutting the rows to 1 also cuts the fixed row count from 2 to 1, so fixed rows never
    // outnumber rows.
    ASSERT_TRUE(grid.SetRowCount(1));
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    ASSERT_TRUE(grid.SetRowCount(0));
    EXPECT_EQ(grid.GetFixedRowCount(), 0);
    ASSERT_TRUE(grid.SetColumnCount(0));
    EXPECT_EQ(grid.GetFixedColumnCount(), 0);
    EXPECT_FALSE(grid.SetRowCount(-1));

    // A fixed count beyond the count grows the grid first.
    ASSERT_TRUE(grid.SetFixedRowCount(3));
    EXPECT_EQ(grid.GetRowCount(), 3);
    ASSERT_TRUE(grid.SetFixedColumnCount(2));
    EXPECT_EQ(grid.GetColumnCount(), 2);
    // A cell at (2,1) exists, so both counts were grown and the new rows reach the new column.
    EXPECT_NE(grid.GetCell(2, 1), nullptr);
}

TEST(GridCellsTest, InsertRowGivesTwentyPixelsAndItsHeadingAndMovesTheFocusRow)
{
    // Rows are inserted with the default index -1, which appends.
    FocusGrid grid;
    // Without columns the grid first gets one; -1 appends.
    EXPECT_EQ(grid.InsertRow(QStringLiteral("first")), 0);
    EXPECT_EQ(grid.GetColumnCount(), 1);
    EXPECT_EQ(grid.GetItemText(0, 0), QStringLiteral("first"));
    // An inserted row is 20 pixels high whatever the default height is.
    EXPECT_EQ(grid.GetRowHeight(0), 20);
    EXPECT_NE(grid.GetDefaultRowHeight(), 20); // whatever the font says
    grid.SetColumnCount(3);
    grid.InsertRow(QStringLiteral("second"));
    grid.InsertRow(QStringLiteral("third"));
    grid.SetFocusCellForTest(2, 1);

    // Inserting at 1 pushes "second" down to row 2. The focus row 2 moves with its row to 3, and
    // the column stays 1.
    EXPECT_EQ(grid.InsertRow(QStringLiteral("between"), 1), 1);
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("between"));
    EXPECT_EQ(grid.GetItemText(2, 0), QStringLiteral("second"));
    EXPECT_EQ(grid.GetFocusCell(), (GridCellID{3, 1}));
    // Index 4 equals the row count of 4 and is refused, so appending takes -1, not the count.
    EXPECT_EQ(grid.InsertRow(QStringLiteral("x"), 4), -1); // at the count
    EXPECT_EQ(grid.InsertRow(QStringLiteral("x"), -2), -1);
    EXPECT_EQ(grid.GetRowCount(), 4);
    // The heading text written by InsertRow counts as modified, unlike text set through the
    // exchange record.
    EXPECT_TRUE(grid.GetItemState(1, 0) & GridCellState::Modified);
}

TEST(GridCellsTest, InsertColumnPutsTheHeadingInRowZeroWithItsFormatAndBoldWidth)
{
    // InsertColumn takes a heading, a format and an optional index; without an index it appends.
    FocusGrid grid;
    // Without rows the grid first gets one, so the heading lands in row 0.
    EXPECT_EQ(grid.InsertColumn(QStringLiteral("编号"), 0x24), 0);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetHeaderText(0), QStringLiteral("编号"));
    // The column's width is the heading's extent measured in the bold font.
    EXPECT_EQ(grid.GetColumnWidth(0), grid.GetTextExtent(QStringLiteral("编号"), true).width());
    grid.SetRowCount(3);
    grid.InsertColumn(QStringLiteral("名称"), 0x25);
    grid.SetFocusCellForTest(1, 1);
    // Inserting at 1 pushes 名称 to column 2 and moves the focus column from 1 to 2.
    EXPECT_EQ(grid.InsertColumn(QStringLiteral("类别"), 0x21, 1), 1);
    EXPECT_EQ(RowTexts(grid, 0), (QStringList{QStringLiteral("编号"), QStringLiteral("类别"), QStringLiteral("名称")}));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(grid.GetItemFormat(row, 1), 0x21u);
    EXPECT_EQ(grid.GetFocusCell(), (GridCellID{1, 2}));
    // Index 3 equals the column count of 3 and is refused, just as with rows.
    EXPECT_EQ(grid.InsertColumn(QStringLiteral("x"), 0, 3), -1);
    // The bold heading measures wider than the same text in the plain font.
    EXPECT_GE(grid.GetTextExtent(QStringLiteral("WWWWWWWW"), true).width(),
              grid.GetTextExtent(QStringLiteral("WWWWWWWW"), false).width());
}

TEST(GridCellsTest, DeleteRowTakesItsHeightAndFixedPlaceAndMovesOrDropsTheFocus)
{
    // The rows get the texts "0" to "4" in column 0. Row 3 is 33 high, rows 0 and 1 are fixed, and
    // the focus is on (4,1).
    FocusGrid grid;
    grid.SetColumnCount(2);
    for (int i = 0; i < 5; ++i)
        grid.InsertRow(QString::number(i));
    grid.SetRowHeight(3, 33);
    grid.SetFixedRowCount(2);
    grid.SetFocusCellForTest(4, 1);

    ASSERT_TRUE(grid.DeleteRow(1)); // a fixed row
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    EXPECT_EQ(grid.GetRowCount(), 4);
    // Old row 3 is now row 2 and kept its height of 33, so heights move with their rows.
    EXPECT_EQ(grid.GetRowHeight(2), 33);
    // The focus row drops from 4 to 3 because a row above it went.
    EXPECT_EQ(grid.GetFocusCell(), (GridCellID{3, 1}));
    ASSERT_TRUE(grid.DeleteRow(3)); // the focus row
    // Deleting the focus row leaves no focus cell at all, shown as (-1,-1).
    EXPECT_EQ(grid.GetFocusCell(), (GridCellID{-1, -1}));
    EXPECT_FALSE(grid.DeleteRow(3));
    // Row 2 now holds old row 3. Column 1 was never written, so it is empty.
    EXPECT_EQ(RowTexts(grid, 2), (QStringList{QStringLiteral("3"), QString()}));

    // Only the one fixed row is left.
    ASSERT_TRUE(grid.DeleteNonFixedRows());
    EXPECT_EQ(grid.GetRowCount(), 1);
    // With a single row there is nothing below the fixed row, and the call returns false.
    EXPECT_FALSE(grid.DeleteRowsBelowFixed()); // fewer than 2 rows
    grid.InsertRow(QStringLiteral("a"));
    EXPECT_TRUE(grid.DeleteRowsBelowFixed());
    EXPECT_EQ(grid.GetRowCount(), 1);

    // Deleting everything also resets the fixed counts and the virtual height and width to 0.
    ASSERT_TRUE(grid.DeleteAllItems());
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(grid.GetColumnCount(), 0);
    EXPECT_EQ(grid.GetFixedRowCount(), 0);
    EXPECT_EQ(grid.GetFixedColumnCount(), 0);
    EXPECT_EQ(grid.GetVirtualHeight(), 0);
    EXPECT_EQ(grid.GetVirtualWidth(), 0);
}

TEST(GridCellsTest, LookupsByTextAndHeading)
{
    FocusGrid grid;
    grid.SetRowCount(3);
    grid.SetColumnCount(4);
    // 名称 heads two columns, 1 and 2, so the lookups must choose between them.
    const QStringList headings{QStringLiteral("ID"), QStringLiteral("名称"), QStringLiteral("名称"), QStringLiteral("备注")};
    for (int col = 0; col < 4; ++col)
        grid.SetItemText(0, col, headings[col]);
    grid.SetItemText(1, 1, QStringLiteral("abc"));
    grid.SetItemText(1, 2, QStringLiteral("ABC"));
    grid.SetItemText(1, 3, QStringLiteral("abc"));

    // Case-sensitive, leftmost.
    EXPECT_EQ(grid.FindCellInRow(1, QStringLiteral("abc")), grid.GetCell(1, 1));
    EXPECT_EQ(grid.FindCellInRow(1, QStringLiteral("ABC")), grid.GetCell(1, 2));
    EXPECT_EQ(grid.FindCellInRow(1, QStringLiteral("Abc")), nullptr);
    EXPECT_EQ(grid.FindCellInRow(9, QStringLiteral("abc")), nullptr);
    // The first column of the heading.
    EXPECT_EQ(grid.GetTextByHeader(QStringLiteral("名称"), 1), QStringLiteral("abc"));
    EXPECT_EQ(grid.GetTextByHeader(QStringLiteral("无"), 1), QString());
    EXPECT_TRUE(grid.SetTextByHeader(QStringLiteral("名称"), 2, QStringLiteral("新")));
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("新"));
    EXPECT_FALSE(grid.SetTextByHeader(QStringLiteral("无"), 2, QStringLiteral("新")));

    // The focus row's value by heading: never row 0, never without a focus cell,
    // and a read-only grid keeps loaded rows (param 0 or more).
    EXPECT_FALSE(grid.SetFocusRowValueByHeader(QStringLiteral("备注"), QStringLiteral("x")));
    grid.SetFocusCellForTest(0, 1);
    // The focus is on row 0, the heading row, so the call fails and the heading text stays.
    EXPECT_FALSE(grid.SetFocusRowValueByHeader(QStringLiteral("备注"), QStringLiteral("x")));
    EXPECT_EQ(grid.GetItemText(0, 3), QStringLiteral("备注"));
    grid.SetFocusCellForTest(2, 1);
    EXPECT_TRUE(grid.SetFocusRowValueByHeader(QStringLiteral("备注"), QStringLiteral("x")));
    EXPECT_EQ(grid.GetItemText(2, 3), QStringLiteral("x"));
    EXPECT_FALSE(grid.SetFocusRowValueByHeader(QStringLiteral("备注"), QStringLiteral("x"))); // equal
    EXPECT_FALSE(grid.SetFocusRowValueByHeader(QStringLiteral("无"), QStringLiteral("y")));
    // With ROnly set, the param on the focus cell (2,1) decides. Param 0 marks a loaded row and
    // refuses the write to column 3. Param -1 lets it through.
    grid.ROnly = 1;
    GridItemRecord item;
    item.row = 2;
    item.col = 1;
    item.mask = GridItemRecord::Param;
    item.param = 0;
    grid.SetItem(&item);
    EXPECT_FALSE(grid.SetFocusRowValueByHeader(QStringLiteral("备注"), QStringLiteral("y")));
    item.param = -1;
    grid.SetItem(&item);
    EXPECT_TRUE(grid.SetFocusRowValueByHeader(QStringLiteral("备注"), QStringLiteral("y")));
}

TEST(GridCellsTest, SelectionMarksFollowTheSelectedMapAlsoBeyondRow65535)
{
    CGridCtrl grid(70000, 3);
    // Cells 65,536 rows apart had one key before; both must stay selected.
    ASSERT_TRUE(grid.SetItemState(1, 1, GridCellState::Selected));
    // This cell is 65,536 rows below (1,1). It also carries ReadOnly, to show that Selected can be
    // cleared alone later.
    ASSERT_TRUE(grid.SetItemState(65537, 1, GridCellState::Selected | GridCellState::ReadOnly));
    EXPECT_EQ(grid.SelectedCount(), 2);
    // Setting the state to ReadOnly alone drops Selected, and the count falls to 1 while (1,1)
    // stays selected.
    grid.SetItemState(65537, 1, GridCellState::ReadOnly);
    EXPECT_EQ(grid.SelectedCount(), 1);
    EXPECT_TRUE(grid.GetItemState(1, 1) & GridCellState::Selected);
    EXPECT_EQ(grid.GetItemState(65537, 1), GridCellState::ReadOnly);

    // The range covers rows 65535 to 65537 and columns 1 to 2: 3 × 2 = 6 cells. It replaces the
    // earlier selection, so (1,1) is no longer selected.
    grid.SetSelectedRange(65535, 1, 65537, 2);
    EXPECT_EQ(grid.SelectedCount(), 6);
    EXPECT_FALSE(grid.GetItemState(1, 1) & GridCellState::Selected);
    for (int row = 65535; row <= 65537; ++row)
        for (int col = 1; col <= 2; ++col)
            EXPECT_TRUE(grid.GetItemState(row, col) & GridCellState::Selected) << row << "," << col;

    // Deleting a row clears the selection before rows move.
    grid.DeleteRow(65536);
    EXPECT_EQ(grid.SelectedCount(), 0);
    for (int row = 65534; row <= 65537; ++row)
        EXPECT_FALSE(grid.GetItemState(row, 1) & GridCellState::Selected);

    // Emptied cells leave the map with them.
    grid.SetSelectedRange(69990, 0, 69998, 2);
    EXPECT_EQ(grid.SelectedCount(), 27);
    // Cutting the rows to 69995 keeps rows 69990 to 69994: 5 × 3 = 15.
    grid.SetRowCount(69995);
    EXPECT_EQ(grid.SelectedCount(), 15);
    // One column is left, so 5 rows × 1 = 5.
    grid.SetColumnCount(1);
    EXPECT_EQ(grid.SelectedCount(), 5);
    // An all -1 range selects nothing and empties the map.
    grid.SetSelectedRange(-1, -1, -1, -1);
    EXPECT_EQ(grid.SelectedCount(), 0);
}

TEST(GridCellsTest, AFontGivenToTheGridReplacesTheCellsOwnFonts)
{
    CGridCtrl grid(2, 2);
    LOGFONTW big = grid.GetFont();
    big.lfHeight = -24;
    GridItemRecord item;
    item.row = 1;
    item.col = 0;
    item.mask = GridItemRecord::Font;
    item.font = big;
    grid.SetItem(&item);
    EXPECT_EQ(grid.GetItemFont(1, 0).lfHeight, -24);

    LOGFONTW other = grid.GetFont();
    other.lfHeight = -16;
    // The new grid font overrides the -24 font that cell (1,0) had of its own, as well as the
    // cells that had none.
    grid.OnSetFont(other);
    EXPECT_EQ(grid.GetItemFont(1, 0).lfHeight, -16);
    EXPECT_EQ(grid.GetItemFont(0, 1).lfHeight, -16);
    // Margin, default row height and column width come from the font.
    const QFontMetrics metrics(grid.font());
    EXPECT_EQ(grid.GetMargin(), metrics.horizontalAdvance(QLatin1Char(' ')));
    // Row height is the font height plus any positive leading plus the margin on both sides.
    EXPECT_EQ(grid.GetDefaultRowHeight(), metrics.height() + qMax(0, metrics.leading()) + 2 * grid.GetMargin());
    // Column width is six average characters plus one margin, doubled.
    EXPECT_EQ(grid.GetDefaultColumnWidth(), 2 * (grid.GetMargin() + 6 * metrics.averageCharWidth()));
}

TEST(GridCellsTest, RareCellFieldsAreKeptOnlyWhereSet)
{
    // A cell built on its own, outside any grid, so the rare fields are tested without grid calls.
    CGridCellItem cell;
    cell.SetKeyValue(QStringLiteral("K-17"));
    cell.SetSortDescending(1);
    cell.SetSpareInteger(5);
    cell.SetSpareText(QStringLiteral("s"));
    cell.SetSpareInteger2(6);
    EXPECT_EQ(cell.KeyValue(), QStringLiteral("K-17"));
    EXPECT_EQ(cell.SortDescending(), 1);
    EXPECT_EQ(cell.SpareInteger(), 5);
    EXPECT_EQ(cell.SpareText(), QStringLiteral("s"));
    EXPECT_EQ(cell.SpareInteger2(), 6);
    // Setting one rare field back to 0 leaves the others as they were.
    cell.SetSortDescending(0);
    EXPECT_EQ(cell.SortDescending(), 0);
    EXPECT_EQ(cell.KeyValue(), QStringLiteral("K-17"));
}

} // namespace
} // namespace vesk::test
