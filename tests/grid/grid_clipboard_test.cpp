// The grid's text exchange: copy gives the selected cells as tab- and line-
// separated Unicode text, cut empties only editable cells, paste and drop take
// nothing and say so, and only a move that the target completed empties the
// dragged cells.
#include "grid_fixture.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

class GridClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A heading row, the operation column and three data columns; row 2 has an
        // empty cell.
        Fill(*window.grid, 5, 4, 1, 1, [](int row, int col) {
            if (row == 0)
                return QStringLiteral("H%1").arg(col);
            if (row == 2 && col == 2)
                return QString();
            if (row == 3)
                return QStringLiteral("中文%1行，第%2列").arg(row).arg(col);
            return QStringLiteral("r%1c%2").arg(row).arg(col);
        });
        for (int col = 0; col < 4; ++col)
            window.grid->SetColumnWidth(col, 80);
        for (int row = 0; row < 5; ++row)
            window.grid->SetRowHeight(row, 20);
        window.Settle();
    }

    QString Clipboard() const { return QGuiApplication::clipboard()->text(); }

    GridWindow window;
};

TEST_F(GridClipboardTest, CopyGivesTheSelectedRowsAsText)
{
    CGridCtrl &grid = *window.grid;
    grid.SetSelectedRange(1, 1, 2, 3);
    grid.OnEditCopy();
    EXPECT_EQ(Clipboard(), QStringLiteral("r1c1\tr1c2\tr1c3\nr2c1\t \tr2c3"));

    // Chinese text keeps every character; Ctrl+C reaches the same copy.
    grid.SetFocusCell(3, 1);
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), QStringLiteral("中文3行，第1列\t中文3行，第2列\t中文3行，第3列"));

    // Unselected cells inside the range give nothing but their tab.
    grid.SetSelectedRange(-1, -1, -1, -1);
    grid.SetItemState(1, 1, GridCellState::Selected);
    grid.SetItemState(2, 3, GridCellState::Selected);
    EXPECT_EQ(CGridCtrl::CopiedText(*grid.CopyTextFromGrid()), QStringLiteral("r1c1\t\t\n\t\tr2c3"));

    // Nothing selected: nothing to copy, and copy is not offered.
    grid.SetSelectedRange(-1, -1, -1, -1);
    EXPECT_EQ(grid.CopyTextFromGrid(), nullptr);
    EXPECT_FALSE(grid.IsEditCommandEnabled(57634));
    QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid.GetSelectedCellRange(), (GridCellRange{1, 1, 4, 3}));
    EXPECT_TRUE(grid.IsEditCommandEnabled(57634));
    EXPECT_TRUE(grid.IsEditCommandEnabled(57642));
}

TEST_F(GridClipboardTest, CutEmptiesOnlyEditableCellsAndKeepsTheRows)
{
    CGridCtrl &grid = *window.grid;
    grid.SetItemState(1, 2, GridCellState::ReadOnly);
    grid.SetFocusCell(1, 1);
    grid.SetSelectedRange(1, 1, 2, 3);
    QTest::keyClick(&grid, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), QStringLiteral("r1c1\tr1c2\tr1c3\nr2c1\t \tr2c3"));
    EXPECT_EQ(grid.GetItemText(1, 1), QString());
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("r1c2"));
    EXPECT_EQ(grid.GetItemText(2, 3), QString());
    EXPECT_TRUE(grid.GetItemState(2, 3) & GridCellState::Modified);
    EXPECT_EQ(grid.GetRowCount(), 5);

    // A grid that may not be edited cuts nothing.
    grid.Editable = 0;
    grid.SetSelectedRange(3, 1, 3, 3);
    EXPECT_FALSE(grid.IsEditCommandEnabled(57635));
    grid.OnEditCut();
    EXPECT_EQ(grid.GetItemText(3, 1), QStringLiteral("中文3行，第1列"));
}

TEST_F(GridClipboardTest, PasteAndDropTakeNothingAndSaySo)
{
    CGridCtrl &grid = *window.grid;
    grid.DragAndDrop = 1;
    QGuiApplication::clipboard()->setText(QStringLiteral("x\ty"));
    grid.SetFocusCell(1, 1);
    EXPECT_TRUE(grid.IsEditCommandEnabled(57637));
    EXPECT_FALSE(grid.OnEditPaste());
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("r1c1"));
    EXPECT_FALSE(grid.GetModified());
    grid.SetItemState(1, 1, GridCellState::ReadOnly | GridCellState::Focused);
    EXPECT_FALSE(grid.IsEditCommandEnabled(57637));

    // A drag over the grid highlights the cell under it; a read-only cell refuses.
    QMimeData data;
    data.setText(QStringLiteral("dropped"));
    QRect target;
    ASSERT_TRUE(grid.GetCellRect(2, 2, &target));
    QDragEnterEvent enter(target.center(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    EXPECT_TRUE(grid.GetItemState(2, 2) & GridCellState::DropHighlighted);
    EXPECT_EQ(grid.GetDropCell(), (GridCellID{2, 2}));
    QRect readOnly;
    ASSERT_TRUE(grid.GetCellRect(1, 1, &readOnly));
    EXPECT_EQ(grid.OnDragOver(readOnly.center(), &data, false), Qt::IgnoreAction);
    QRect other;
    ASSERT_TRUE(grid.GetCellRect(3, 3, &other));
    EXPECT_EQ(grid.OnDragOver(other.center(), &data, true), Qt::CopyAction);
    EXPECT_FALSE(grid.GetItemState(2, 2) & GridCellState::DropHighlighted);
    EXPECT_TRUE(grid.GetItemState(3, 3) & GridCellState::DropHighlighted);

    // The drop is refused: no cell changes, the highlight goes.
    QDropEvent drop(QPointF(other.center()), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid.viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(grid.GetItemText(3, 3), QStringLiteral("中文3行，第3列"));
    EXPECT_FALSE(grid.GetItemState(3, 3) & GridCellState::DropHighlighted);
    EXPECT_FALSE(grid.GetDropCell().IsValid());

    // Without drag and drop the grid takes no drag at all.
    grid.DragAndDrop = 0;
    QDragEnterEvent refused(target.center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid.viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(GridClipboardTest, OnlyACompletedMoveEmptiesTheDraggedCells)
{
    CGridCtrl &grid = *window.grid;
    grid.DragAndDrop = 1;
    grid.SetFocusCell(1, 1);
    grid.SetSelectedRange(1, 1, 1, 3);
    for (Qt::DropAction refused : {Qt::IgnoreAction, Qt::CopyAction}) {
        grid.FinishDrag(refused);
        EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("r1c1"));
        EXPECT_EQ(grid.MouseMode, 0);
    }
    grid.FinishDrag(Qt::MoveAction);
    EXPECT_EQ(grid.GetItemText(1, 1), QString());
    EXPECT_EQ(grid.GetItemText(1, 3), QString());
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("r2c1"));

    // The drag carries a picture of the focus cell.
    const QPixmap image = grid.CreateDragImage();
    EXPECT_EQ(image.size(), QSize(80, 20));
    grid.SetFocusCell(-1, -1);
    EXPECT_TRUE(grid.CreateDragImage().isNull());
}

} // namespace
} // namespace vesk::test

namespace vesk::test {
namespace {

// A drag started by the mouse: a press on a selected cell that is not the focus
// cell, then a move with the button held. No window takes the drop here, so the
// drag ends refused: the source keeps its cells and is back at rest.
class DragCountingGrid : public CGridCtrl {
public:
    QPixmap CreateDragImage() const override
    {
        ++drags;
        return CGridCtrl::CreateDragImage();
    }
    mutable int drags = 0;
};

TEST(GridDragTest, ADragNobodyTakesLeavesTheSourceWhole)
{
    GridWindowOf<DragCountingGrid> window(QSize(250, 150), false, [](DragCountingGrid &grid) { grid.DragAndDrop = 1; });
    DragCountingGrid *source = window.grid;
    Fill(*source, 4, 3, 1, 1, [](int row, int col) { return QStringLiteral("r%1c%2").arg(row).arg(col); });
    for (int col = 0; col < 3; ++col)
        source->SetColumnWidth(col, 80);
    for (int row = 0; row < 4; ++row)
        source->SetRowHeight(row, 20);
    window.Settle();

    QRect cell;
    ASSERT_TRUE(source->GetCellRect(1, 1, &cell));
    QTest::mouseClick(source->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_EQ(source->GetFocusCell(), (GridCellID{1, 1}));
    ASSERT_TRUE(source->hasFocus());
    ASSERT_TRUE(source->GetCellRect(1, 2, &cell));
    QTest::mousePress(source->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(source->MouseMode, 11);
    QMouseEvent move(QEvent::MouseMove, QPointF(cell.center() + QPoint(0, 30)),
                     source->viewport()->mapToGlobal(QPointF(cell.center() + QPoint(0, 30))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(source->viewport(), &move);
    EXPECT_EQ(source->drags, 1);
    EXPECT_EQ(source->MouseMode, 0);
    EXPECT_EQ(source->GetItemText(1, 1), QStringLiteral("r1c1"));
    EXPECT_EQ(source->GetItemText(1, 2), QStringLiteral("r1c2"));
    QTest::mouseRelease(source->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

} // namespace
} // namespace vesk::test
