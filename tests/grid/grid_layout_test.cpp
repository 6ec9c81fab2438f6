// Where cells lie: a 400 x 300 client area, a fixed heading row of 25 pixels and
// a fixed column of 60, data rows of 20 pixels (the height InsertRow gives) and
// data columns of 100. The numbers below follow from the layout rules: the first
// non-fixed cell at a scroll position, the visible and wholly visible ranges, the
// cell origins and inclusive rectangles, the scroll maxima, and the cell under a point.
#include "grid_fixture.h"

#include "grid/grid_scroll_code.h"

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

class GridLayoutTest : public ::testing::Test {
protected:
    // `rows` rows (the first fixed) and `cols` columns (the first fixed).
    void Build(int rows, int cols)
    {
        CGridCtrl &grid = *view.grid;
        grid.SetColumnCount(cols);
        grid.SetFixedColumnCount(1);
        for (int row = 0; row < rows; ++row)
            grid.InsertRow(QString::number(row));
        grid.SetFixedRowCount(1);
        grid.SetRowHeight(0, 25);
        grid.SetColumnWidth(0, 60);
        for (int col = 1; col < cols; ++col)
            grid.SetColumnWidth(col, 100);
        view.Settle();
        ASSERT_EQ(grid.viewport()->size(), QSize(400, 300));
    }

    void ScrollTo(int vertical, int horizontal = 0)
    {
        view.grid->OnVScroll(SB_THUMBTRACK, vertical);
        view.grid->OnHScroll(SB_THUMBTRACK, horizontal);
    }

    GridWindow view;
};

TEST_F(GridLayoutTest, FixedSizesVirtualSizesAndScrollMaxima)
{
    Build(101, 10);
    CGridCtrl &grid = *view.grid;
    EXPECT_EQ(grid.GetFixedRowHeight(), 25);
    EXPECT_EQ(grid.GetFixedColumnWidth(), 60);
    EXPECT_EQ(grid.GetVirtualHeight(), 25 + 100 * 20);
    EXPECT_EQ(grid.GetVirtualWidth(), 60 + 9 * 100);
    // Maximum = virtual size - fixed size - 1, as it exceeds the page (client less fixed).
    EXPECT_EQ(grid.GetVScrollMax(), 2025 - 25 - 1);
    EXPECT_EQ(grid.GetHScrollMax(), 960 - 60 - 1);
    // The bars stop a page short of it, where the last row and column show whole.
    EXPECT_EQ(grid.verticalScrollBar()->pageStep(), 275);
    EXPECT_EQ(grid.verticalScrollBar()->maximum(), 1999 - 275 + 1);
    EXPECT_EQ(grid.horizontalScrollBar()->pageStep(), 340);
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 899 - 340 + 1);
}

TEST_F(GridLayoutTest, WhatFitsHasNoScrollRange)
{
    // 13 data rows: 25 + 260 = 285 pixels; 3 data columns: 360.
    Build(14, 4);
    EXPECT_EQ(view.grid->GetVScrollMax(), 0);
    EXPECT_EQ(view.grid->GetHScrollMax(), 0);
    EXPECT_EQ(view.grid->verticalScrollBar()->maximum(), 0);
    // One pixel more than the room still counts as fitting (the last pixel is a grid line).
    view.grid->SetRowHeight(13, 20 + 15 + 1);
    view.Settle();
    EXPECT_EQ(view.grid->GetVScrollMax(), 0);
    view.grid->SetRowHeight(13, 20 + 15 + 2);
    view.Settle();
    EXPECT_EQ(view.grid->GetVScrollMax(), 276);
    EXPECT_EQ(view.grid->verticalScrollBar()->maximum(), 2);
}

TEST_F(GridLayoutTest, TheFirstNonFixedCellRoundsTheScrollPositionUpToACellEdge)
{
    Build(101, 10);
    CGridCtrl &grid = *view.grid;
    EXPECT_EQ(grid.GetTopLeftNonFixedCell(), (GridCellID{1, 1}));
    const struct {
        int vertical, horizontal;
        GridCellID expected;
    } cases[] = {
        {10, 1, {2, 2}},     // inside the first row and column: the next ones
        {20, 100, {2, 2}},   // exactly at the edge
        {21, 101, {3, 3}},
        {1725, 560, {88, 7}}, // the bars' ends: 87 rows of 20 reach 1725, 6 columns of 100 reach 560
    };
    for (const auto &c : cases) {
        ScrollTo(c.vertical, c.horizontal);
        EXPECT_EQ(grid.GetScrollPos(Qt::Vertical), c.vertical);
        EXPECT_EQ(grid.GetTopLeftNonFixedCell(), c.expected) << c.vertical << "," << c.horizontal;
    }
}

TEST_F(GridLayoutTest, VisibleRangesCountTheCrossingCellOnlyWhenNotWhollyVisible)
{
    Build(101, 10);
    CGridCtrl &grid = *view.grid;
    QRect covered;
    // 25 + 14 x 20 = 305 crosses the bottom at 300; 60 + 4 x 100 = 460 the right at 400.
    EXPECT_EQ(grid.GetVisibleNonFixedCellRange(&covered), (GridCellRange{1, 1, 14, 4}));
    EXPECT_EQ(covered, QRect(0, 0, 400, 300));
    EXPECT_EQ(grid.GetFullyVisibleCellRange(), (GridCellRange{1, 1, 13, 3}));

    // A row ending exactly at the bottom is wholly visible: 25 + 13 x 20 + 15.
    grid.SetRowHeight(13, 35);
    EXPECT_EQ(grid.GetVisibleNonFixedCellRange(), (GridCellRange{1, 1, 13, 4}));
    EXPECT_EQ(grid.GetFullyVisibleCellRange(), (GridCellRange{1, 1, 13, 3}));
    grid.SetRowHeight(13, 20);

    ScrollTo(1725, 560);
    EXPECT_EQ(grid.GetVisibleNonFixedCellRange(&covered), (GridCellRange{88, 7, 100, 9}));
    // 13 rows of 20 below 25 reach 285; 3 columns of 100 after 60 reach 360.
    EXPECT_EQ(covered, QRect(0, 0, 360, 285));
}

TEST_F(GridLayoutTest, ASmallGridCoversOnlyItsCells)
{
    Build(5, 3);
    QRect covered;
    EXPECT_EQ(view.grid->GetVisibleNonFixedCellRange(&covered), (GridCellRange{1, 1, 4, 2}));
    EXPECT_EQ(covered, QRect(0, 0, 260, 105));
    EXPECT_EQ(view.grid->GetFullyVisibleCellRange(), (GridCellRange{1, 1, 4, 2}));
}

TEST_F(GridLayoutTest, CellOriginsAndInclusiveRectangles)
{
    Build(101, 10);
    CGridCtrl &grid = *view.grid;
    QPoint origin;
    QRect rect;
    ASSERT_TRUE(grid.GetCellRect(3, 2, &rect));
    EXPECT_EQ(rect.topLeft(), QPoint(160, 65));
    EXPECT_EQ(rect.right(), 160 + 100 - 1);
    EXPECT_EQ(rect.bottom(), 65 + 20 - 1);
    ASSERT_TRUE(grid.GetCellOrigin(0, 0, &origin));
    EXPECT_EQ(origin, QPoint(0, 0));
    ASSERT_TRUE(grid.GetCellOrigin(0, 2, &origin));
    EXPECT_EQ(origin, QPoint(160, 0));
    ASSERT_TRUE(grid.GetCellOrigin(5, 0, &origin));
    EXPECT_EQ(origin, QPoint(0, 105));
    EXPECT_FALSE(grid.GetCellOrigin(101, 0, &origin));
    EXPECT_FALSE(grid.GetCellOrigin(0, 10, &origin));

    // Scrolled by two rows and one column: cells before the first non-fixed one are out;
    // fixed cells keep their place.
    ScrollTo(40, 100);
    EXPECT_EQ(grid.GetTopLeftNonFixedCell(), (GridCellID{3, 2}));
    EXPECT_FALSE(grid.GetCellOrigin(2, 3, &origin));
    EXPECT_FALSE(grid.GetCellOrigin(3, 1, &origin));
    ASSERT_TRUE(grid.GetCellOrigin(3, 2, &origin));
    EXPECT_EQ(origin, QPoint(60, 25));
    ASSERT_TRUE(grid.GetCellOrigin(0, 3, &origin));
    EXPECT_EQ(origin, QPoint(160, 0));
    ASSERT_TRUE(grid.GetCellOrigin(4, 0, &origin));
    EXPECT_EQ(origin, QPoint(0, 45));
}

TEST_F(GridLayoutTest, ACellIsVisibleWhenItStartsInsideTheClientArea)
{
    Build(101, 10);
    CGridCtrl &grid = *view.grid;
    EXPECT_TRUE(grid.IsCellVisible(14, 1));  // starts at 285
    EXPECT_FALSE(grid.IsCellVisible(15, 1)); // starts at 305
    EXPECT_TRUE(grid.IsCellVisible(1, 4));   // starts at 360
    EXPECT_FALSE(grid.IsCellVisible(1, 5));  // starts at 460
    EXPECT_TRUE(grid.IsCellVisible(0, 0));
    ScrollTo(40);
    EXPECT_FALSE(grid.IsCellVisible(2, 1));
    EXPECT_TRUE(grid.IsCellVisible(16, 1));

    CGridCtrl windowless(5, 5);
    EXPECT_FALSE(windowless.IsCellVisible(0, 0));
}

TEST_F(GridLayoutTest, TheCellUnderAPoint)
{
    Build(5, 3);
    CGridCtrl &grid = *view.grid;
    const struct {
        QPoint point;
        bool includeFixed;
        GridCellID expected;
    } cases[] = {
        {{0, 0}, true, {0, 0}},       {{59, 24}, true, {0, 0}},     {{60, 25}, true, {1, 1}},
        {{159, 44}, true, {1, 1}},    {{160, 45}, true, {2, 2}},    {{259, 104}, true, {4, 2}},
        {{260, 50}, true, {2, -1}},   {{100, 105}, true, {-1, 1}},  {{30, 50}, false, {-1, -1}},
        {{100, 10}, false, {-1, -1}}, {{100, 50}, false, {2, 1}},   {{-1, 50}, true, {-1, -1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(grid.CellFromPoint(c.point, c.includeFixed), c.expected) << c.point.x() << "," << c.point.y();
}

TEST_F(GridLayoutTest, TheTextRectangleLeavesOutTheCellsImage)
{
    Build(5, 3);
    CGridCtrl &grid = *view.grid;
    ASSERT_GE(grid.ImageList().size(), 9);
    GridItemRecord item;
    item.row = 2;
    item.col = 1;
    item.mask = GridItemRecord::Image;
    item.image = 4;
    grid.SetItem(&item);
    QRect cell, text;
    ASSERT_TRUE(grid.GetCellRect(2, 1, &cell));
    ASSERT_TRUE(grid.GetTextRect(2, 1, &text));
    EXPECT_EQ(text.left(), cell.left() + 16 + grid.GetMargin());
    EXPECT_EQ(text.right(), cell.right());
    ASSERT_TRUE(grid.GetTextRect(2, 2, &text));
    ASSERT_TRUE(grid.GetCellRect(2, 2, &cell));
    EXPECT_EQ(text, cell);
}

TEST_F(GridLayoutTest, EnsureVisibleScrollsACellIntoViewWhole)
{
    Build(101, 10);
    CGridCtrl &grid = *view.grid;
    grid.EnsureVisible(50, 8);
    QRect rect;
    ASSERT_TRUE(grid.GetCellRect(50, 8, &rect));
    const QRect client = grid.viewport()->rect();
    EXPECT_TRUE(client.contains(rect.topLeft())) << rect.x() << "," << rect.y();
    EXPECT_LE(rect.bottom(), client.height());
    EXPECT_LE(rect.right(), client.width());
    grid.EnsureVisible(2, 1);
    EXPECT_EQ(grid.GetTopLeftNonFixedCell(), (GridCellID{2, 1}));
}

} // namespace
} // namespace vesk::test
