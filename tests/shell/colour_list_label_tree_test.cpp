// The small widgets of dialogs: the list with coloured cells, the caption that
// grows upward from its parent's bottom, and the tree whose branches move by
// dragging.
#include "support/grab_png.h"

#include "shell/color_list_ctrl.h"
#include "shell/sta_text.h"
#include "shell/tree_ctr.h"

#include "core/log_font.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives each cell its own item so every cell has a model index and a visual rectangle to click;
// the list is owned by its parent.
CColorListCtrl *FilledList(QWidget *parent, int rows, int columns)
{
    auto *list = new CColorListCtrl(parent);
    list->setGeometry(0, 0, 420, 320);
    list->setColumnCount(columns);
    list->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            list->setItem(r, c, new QTableWidgetItem(QStringLiteral("项%1-%2").arg(r).arg(c)));
    return list;
}

TEST(ColorListCtrlTest, CellColoursGrowRowByRowAndAClickColoursTheRows)
{
    QWidget window;
    window.resize(420, 320);
    CColorListCtrl *list = FilledList(&window, 7, 5);
    // SetCellColour returns the colour the cell had before: 0 for a fresh cell, as here. Setting a
    // cell in row N gives rows 0 to N their colour arrays, so after (2,4) three rows count.
    EXPECT_EQ(list->SetCellColour(0, 1, 0x112233), 0);
    EXPECT_EQ(list->SetCellColour(2, 4, 0x445566), 0);
    EXPECT_EQ(list->ColouredRowCount(), 3);
    EXPECT_EQ(list->SetCellColour(5, 0, 0xFF), 0); // rows 3 to 5 get their arrays
    EXPECT_EQ(list->ColouredRowCount(), 6);
    // Cells in a row that only just got its array read 0, while row 6 has none and reads -1.
    EXPECT_EQ(list->CellColour(4, 2), 0);
    EXPECT_EQ(list->CellColour(6, 0), -1); // no array yet
    EXPECT_EQ(list->SetCellColour(0, 1, 0x0), 0x112233);
    // Row 7 and column 5 are one past the 7x5 table, and -1 is below it; each is rejected with -1
    // and no array is added, as the unchanged count shows.
    for (const auto &[row, column] : {std::pair{7, 0}, {-1, 0}, {0, 5}, {0, -1}})
        EXPECT_EQ(list->SetCellColour(row, column, 1), -1) << row << "," << column;
    EXPECT_EQ(list->ColouredRowCount(), 6);

    // A click on row 2: its first four columns red, those of every other row green.
    window.show();
    // The window is shown first so the viewport has its size and visualRect gives the real place
    // of cell (2,1).
    const QRect cell = list->visualRect(list->model()->index(2, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    // The click also gives row 6 its array, so all seven rows count.
    EXPECT_EQ(list->ColouredRowCount(), 7);
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 5; ++column) {
            // Only the first four columns are recoloured, so column 4 is compared with what it
            // already holds (0x445566 in row 2, checked just below).
            const qint64 expected = column == 4 ? list->CellColour(row, 4) : row == 2 ? 0x0000FF : 0x00C800;
            EXPECT_EQ(list->CellColour(row, column), expected) << row << "," << column;
        }
    EXPECT_EQ(list->CellColour(2, 4), 0x445566);
    // A click below the rows changes nothing.
    list->SetCellColour(0, 0, 0x123456);
    // A point two pixels above the viewport's bottom edge, which the test takes to lie below the
    // last row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, list->viewport()->height() - 2));
    EXPECT_EQ(list->CellColour(0, 0), 0x123456);

    // The red and green texts are painted.
    const QImage image = list->grab().toImage();
    vesk::test::grabToPng(list, QStringLiteral("shell-colour-list"));
    bool red = false, green = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red = red || (c.red() > 200 && c.green() < 60 && c.blue() < 60);
            green = green || (c.green() > 150 && c.red() < 60 && c.blue() < 60);
        }
    EXPECT_TRUE(red && green);
}

// The caption keeps its x and width, but its top becomes the parent's height minus the line count
// times the line height: with one line and a 150-pixel parent, y = 150 - h.
TEST(StaTextTest, ItStandsOnItsParentsBottomAndGrowsUpByItsLines)
{
    QWidget picture;
    picture.resize(200, 150);
    CLogFont font(QStringLiteral("宋体"));
    font.SetHeight(-14);
    font.TextColor = 0x0000FF;
    auto *caption = new CStaText(&picture);
    caption->Font = &font;
    caption->setGeometry(10, 10, 180, 20);
    // Measuring with the caption's own font makes the expected line height and text widths match
    // what the caption uses.
    const QFontMetrics metrics(font.ToQFont());

    caption->setText(QStringLiteral("短标题"));
    EXPECT_EQ(caption->LineCount(), 1);
    EXPECT_EQ(caption->FittedRect(), QRect(10, 150 - metrics.height(), 180, metrics.height()));

    // A text two and a half times as wide takes three lines.
    QString longText;
    // The phrase is repeated until the text is at least 450 pixels wide (2.5 widths of 180), then
    // trimmed back to 450 pixels or less. The assert makes sure it still exceeds two widths (360),
    // so it needs three lines.
    while (metrics.horizontalAdvance(longText) < 180 * 5 / 2)
        longText += QStringLiteral("图片说明 ");
    longText = longText.trimmed();
    while (metrics.horizontalAdvance(longText) > 180 * 5 / 2)
        longText.chop(1);
    ASSERT_GT(metrics.horizontalAdvance(longText), 360);
    caption->setText(longText);
    EXPECT_EQ(caption->LineCount(), 3);
    picture.show();
    // LineCount is already 3 before showing; only the geometry waits for a paint, which repaint
    // forces and processEvents lets settle.
    caption->repaint(); // painting moves it
    QApplication::processEvents();
    EXPECT_EQ(caption->geometry(), QRect(10, 150 - 3 * metrics.height(), 180, 3 * metrics.height()));
    vesk::test::grabToPng(&picture, QStringLiteral("shell-sta-text"));

    // The parent grows: the caption follows its bottom.
    picture.resize(200, 190);
    caption->repaint();
    QApplication::processEvents();
    // QRect::bottom() is top + height - 1, so a caption standing on a 190-pixel parent ends at
    // 189.
    EXPECT_EQ(caption->geometry().bottom(), 189);
}

class TreeCtrTest : public ::testing::Test {
protected:
    // Item 甲1a carries the user-role value 42 so that copies can be checked for carrying item
    // data. Expanding all items and showing the tree gives every item a visible rectangle to press
    // and drop on.
    void SetUp() override
    {
        tree.resize(260, 300);
        // 甲 (甲1 (甲1a), 甲2), 乙, 丙
        a = new QTreeWidgetItem(&tree, {QStringLiteral("甲")});
        a1 = new QTreeWidgetItem(a, {QStringLiteral("甲1")});
        a1a = new QTreeWidgetItem(a1, {QStringLiteral("甲1a")});
        a1a->setData(0, Qt::UserRole, 42);
        new QTreeWidgetItem(a, {QStringLiteral("甲2")});
        b = new QTreeWidgetItem(&tree, {QStringLiteral("乙")});
        new QTreeWidgetItem(&tree, {QStringLiteral("丙")});
        tree.expandAll();
        tree.show();
        QApplication::processEvents();
    }

    // Building the event and sending it straight to the viewport delivers it at once, with the
    // exact buttons held, so presses, moves and releases happen in the order written.
    void Send(QEvent::Type type, const QPoint &at, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, tree.viewport()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &event);
    }

    QPoint Middle(QTreeWidgetItem *item) { return tree.visualItemRect(item).center(); }

    // Presses on an item, waits, moves over the target point and releases there.
    void Drag(QTreeWidgetItem *from, const QPoint &to, int waitMs = 80)
    {
        const QPoint start = Middle(from);
        Send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        QTest::qWait(waitMs);
        Send(QEvent::MouseMove, start + QPoint(0, 12), Qt::LeftButton);
        Send(QEvent::MouseMove, to, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    // The tree as text: each item with its children in brackets.
    QString Shape() const
    {
        // std::function lets the lambda call itself for each child; the fixture's tree reads
        // "甲(甲1(甲1a),甲2),乙,丙".
        std::function<QString(QTreeWidgetItem *)> of = [&](QTreeWidgetItem *item) {
            QString text = item->text(0);
            if (item->childCount()) {
                QStringList children;
                for (int i = 0; i < item->childCount(); ++i)
                    children << of(item->child(i));
                text += QLatin1Char('(') + children.join(u',') + QLatin1Char(')');
            }
            return text;
        };
        QStringList top;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            top << of(tree.topLevelItem(i));
        return top.join(u',');
    }

    CTreeCtr tree;
    QTreeWidgetItem *a, *a1, *a1a, *b;
};

TEST_F(TreeCtrTest, CopyBranchCopiesTheItemWithItsDescendants)
{
    // The copy is a new item under 乙 and 甲1 stays where it was; its child keeps the value 42.
    QTreeWidgetItem *copy = tree.CopyBranch(a1, b);
    EXPECT_EQ(Shape(), QStringLiteral("甲(甲1(甲1a),甲2),乙(甲1(甲1a)),丙"));
    EXPECT_EQ(copy->parent(), b);
    EXPECT_EQ(copy->child(0)->data(0, Qt::UserRole).toInt(), 42);
    // With a null parent the copy goes to the top level.
    tree.CopyBranch(b, nullptr, a);
    EXPECT_EQ(Shape(), QStringLiteral("甲(甲1(甲1a),甲2),乙(甲1(甲1a)),乙(甲1(甲1a)),丙"));
    // Into itself: the branch as it was, once.
    tree.CopyBranch(a, a1a);
    EXPECT_EQ(Shape(), QStringLiteral("甲(甲1(甲1a(甲(甲1(甲1a),甲2))),甲2),乙(甲1(甲1a)),乙(甲1(甲1a)),丙"));
}

TEST_F(TreeCtrTest, ABranchDraggedOntoAnItemMovesUnderIt)
{
    // Dropping onto 乙 moves 甲1 with its child under it; afterwards the drag has ended, the moved
    // item is both current and SelectedItem, and the target is expanded.
    Drag(a1, Middle(b));
    EXPECT_EQ(Shape(), QStringLiteral("甲(甲2),乙(甲1(甲1a)),丙"));
    EXPECT_FALSE(tree.IsDragging());
    EXPECT_EQ(tree.currentItem()->text(0), QStringLiteral("甲1"));
    EXPECT_EQ(tree.SelectedItem, tree.currentItem());
    EXPECT_TRUE(b->isExpanded());

    // Near the left edge it goes to the root, at the end.
    Drag(tree.currentItem(), QPoint(5, Middle(a).y()));
    EXPECT_EQ(Shape(), QStringLiteral("甲(甲2),乙,丙,甲1(甲1a)"));
}

TEST_F(TreeCtrTest, ABranchDroppedOnItsOwnDescendantIsDuplicatedUnderIt)
{
    // Dropping onto its own descendant leaves 甲 where it is and puts a copy under 甲1a; the copy
    // becomes current and keeps the value 42 two levels down.
    Drag(a, Middle(a1a));
    EXPECT_EQ(Shape(), QStringLiteral("甲(甲1(甲1a(甲(甲1(甲1a),甲2))),甲2),乙,丙"));
    EXPECT_EQ(tree.currentItem()->parent(), a1a);
    EXPECT_EQ(tree.currentItem()->child(0)->child(0)->data(0, Qt::UserRole).toInt(), 42);
    EXPECT_FALSE(tree.IsDragging());
}

TEST_F(TreeCtrTest, DropsThatMoveNothing)
{
    const QString before = Shape();
    Drag(a1, Middle(a1)); // onto itself
    EXPECT_EQ(Shape(), before);
    Drag(a1, Middle(b), 0); // begun at once after the press: no drag
    EXPECT_EQ(Shape(), before);
    // With DragEnabled at 0 the same drag that would move 甲1 under 乙 changes nothing and no drag
    // is left running.
    tree.DragEnabled = 0;
    Drag(a1, Middle(b));
    EXPECT_EQ(Shape(), before);
    EXPECT_FALSE(tree.IsDragging());
}

TEST_F(TreeCtrTest, HoveringWhileDraggingOpensTheItem)
{
    // 乙 gets a child and is collapsed so that expanding it on hover can be seen.
    b->addChild(new QTreeWidgetItem({QStringLiteral("乙1")}));
    b->setExpanded(false);
    const QPoint start = Middle(a1);
    Send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    QTest::qWait(80);
    Send(QEvent::MouseMove, start + QPoint(0, 12), Qt::LeftButton);
    Send(QEvent::MouseMove, Middle(b), Qt::LeftButton);
    ASSERT_TRUE(tree.IsDragging());
    EXPECT_EQ(tree.DropTargetNow(), b);
    // Calling OnHoverTimer directly stands in for waiting on the timer: it expands the item under
    // the drag and makes it current. The release then drops 甲1 under 乙 as its second child.
    tree.OnHoverTimer();
    EXPECT_TRUE(b->isExpanded());
    EXPECT_EQ(tree.currentItem(), b);
    Send(QEvent::MouseButtonRelease, Middle(b), Qt::NoButton);
    EXPECT_EQ(b->childCount(), 2);
}

} // namespace
