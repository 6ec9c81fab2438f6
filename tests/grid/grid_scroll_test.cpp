// Scrolling: each scroll code with the layout of the layout test (fixed row 25,
// rows 20, fixed column 60, columns 100, client 400 x 300), the bars, the keys
// and the wheel driving them, repaints that match a full paint, and scroll-bar
// updates gathered while rows are added one by one.
#include "grid_fixture.h"

#include "grid/grid_scroll_code.h"

#include "controls/title_tip_wnd.h"

#include <QScreen>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

class GridScrollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CGridCtrl &grid = *view.grid;
        Fill(grid, 101, 10, 1, 1, [](int row, int col) { return QStringLiteral("R%1C%2").arg(row).arg(col); });
        for (int row = 0; row < 101; ++row)
            grid.SetRowHeight(row, row == 0 ? 25 : 20);
        grid.SetColumnWidth(0, 60);
        for (int col = 1; col < 10; ++col)
            grid.SetColumnWidth(col, 100);
        view.Settle();
        ASSERT_EQ(grid.viewport()->size(), QSize(400, 300));
    }

    int V() const { return view.grid->GetScrollPos(Qt::Vertical); }
    int H() const { return view.grid->GetScrollPos(Qt::Horizontal); }
    GridCellID TopLeft() const { return view.grid->GetTopLeftNonFixedCell(); }

    // What the window shows now, against what a full paint of the grid shows.
    void ExpectShownAsPainted()
    {
        QCoreApplication::processEvents();
        QWidget *viewport = view.grid->viewport();
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(view.window.winId())
                                 .toImage()
                                 .copy(QRect(viewport->mapTo(&view.window, QPoint(0, 0)), viewport->size()))
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage painted = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), painted.size());
        EXPECT_TRUE(shown == painted) << "the window shows something else than a full paint";
    }

    GridWindow view{QSize(402, 302)};
};

TEST_F(GridScrollTest, LinesMoveByTheSizeOfTheRowOrColumnAtTheEdge)
{
    CGridCtrl &grid = *view.grid;
    grid.OnVScroll(SB_LINEUP); // at 0: nothing
    EXPECT_EQ(V(), 0);
    grid.OnVScroll(SB_LINEDOWN);
    EXPECT_EQ(V(), 20);
    EXPECT_EQ(TopLeft(), (GridCellID{2, 1}));
    grid.SetRowHeight(2, 35);
    grid.OnVScroll(SB_LINEDOWN); // by the height of row 2
    EXPECT_EQ(V(), 55);
    EXPECT_EQ(TopLeft(), (GridCellID{3, 1}));
    grid.OnVScroll(SB_LINEUP); // back by the row before the first one
    EXPECT_EQ(V(), 20);
    grid.OnHScroll(SB_LINERIGHT);
    EXPECT_EQ(H(), 100);
    EXPECT_EQ(TopLeft(), (GridCellID{2, 2}));
    grid.OnHScroll(SB_LINELEFT);
    grid.OnHScroll(SB_LINELEFT);
    EXPECT_EQ(H(), 0);
    ExpectShownAsPainted();
}

TEST_F(GridScrollTest, PagesThumbAndEnds)
{
    CGridCtrl &grid = *view.grid;
    grid.OnVScroll(SB_PAGEDOWN);
    EXPECT_EQ(V(), 275); // the client height less the fixed row
    EXPECT_EQ(TopLeft().row, 1 + 14); // 14 rows of 20 reach 275
    grid.OnVScroll(SB_PAGEUP);
    EXPECT_EQ(V(), 0);
    grid.OnVScroll(SB_THUMBTRACK, 333);
    EXPECT_EQ(V(), 333);
    EXPECT_EQ(TopLeft().row, 18);
    grid.OnVScroll(SB_BOTTOM);
    EXPECT_EQ(V(), 1725);
    grid.OnVScroll(SB_PAGEDOWN); // at the end: nothing
    EXPECT_EQ(V(), 1725);
    grid.OnVScroll(SB_LINEDOWN);
    EXPECT_EQ(V(), 1725);
    grid.OnVScroll(SB_TOP);
    EXPECT_EQ(V(), 0);
    grid.OnHScroll(SB_PAGERIGHT);
    EXPECT_EQ(H(), 340);
    grid.OnHScroll(SB_PAGERIGHT);
    EXPECT_EQ(H(), 560); // not beyond the maximum
    grid.OnHScroll(SB_LEFT);
    EXPECT_EQ(H(), 0);
    grid.OnHScroll(SB_RIGHT);
    EXPECT_EQ(H(), 560);
    grid.OnVScroll(8, 100); // codes above 7 do nothing
    EXPECT_EQ(V(), 0);
    ExpectShownAsPainted();
}

TEST_F(GridScrollTest, LineScrollsNearTheEndMoveTheCellsByWhatTheFirstCellMoved)
{
    CGridCtrl &grid = *view.grid;
    grid.OnVScroll(SB_THUMBTRACK, 1710); // first row 87 (1720 reached)
    ExpectShownAsPainted();
    grid.OnVScroll(SB_LINEDOWN); // stops at 1725: first row 88
    EXPECT_EQ(V(), 1725);
    EXPECT_EQ(TopLeft().row, 88);
    ExpectShownAsPainted();
    grid.OnVScroll(SB_LINEUP);
    ExpectShownAsPainted();
}

TEST_F(GridScrollTest, TheBarsTheKeysAndTheWheelDriveTheScrollCodes)
{
    CGridCtrl &grid = *view.grid;
    QScrollBar *bar = grid.verticalScrollBar();
    // A click on the bar's arrow is a line: one row, whatever the bar's own step.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(V(), 20);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(V(), 295);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(V(), 1725);
    bar->setSliderPosition(500); // dragging the thumb
    EXPECT_EQ(V(), 500);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(V(), 0);
    ExpectShownAsPainted();

    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(V(), 20);
    QTest::keyClick(&grid, Qt::Key_PageDown);
    EXPECT_EQ(V(), 295);
    QTest::keyClick(&grid, Qt::Key_Up); // back by the row before the first one
    EXPECT_EQ(V(), 275);
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(H(), 100);
    QTest::keyClick(&grid, Qt::Key_PageUp);
    EXPECT_EQ(V(), 0);
    ExpectShownAsPainted();

    // The wheel: lines x rotation / 120, backward down, forward up.
    grid.OnVScroll(SB_TOP);
    grid.MouseWheelLines = 3;
    const auto turn = [&](int rotation) {
        QWheelEvent wheel(QPointF(200, 150), grid.viewport()->mapToGlobal(QPointF(200, 150)), QPoint(),
                          QPoint(0, rotation), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid.viewport(), &wheel);
        QCoreApplication::processEvents();
    };
    turn(-120);
    EXPECT_EQ(V(), 60);
    turn(-240);
    EXPECT_EQ(V(), 180);
    turn(120);
    EXPECT_EQ(V(), 120);
    // A fine wheel's small turns add up to lines.
    turn(-40);
    EXPECT_EQ(V(), 140);
    turn(-20);
    EXPECT_EQ(V(), 140);
    turn(-20);
    EXPECT_EQ(V(), 160);
    // Page scrolling wheels.
    grid.MouseWheelLines = -1;
    turn(-120);
    EXPECT_EQ(V(), 160 + 275);
    ExpectShownAsPainted();
}

TEST_F(GridScrollTest, ScrollingTakesTheFocusAndHidesTheTitleTip)
{
    CGridCtrl &grid = *view.grid;
    ASSERT_NE(grid.TitleTip(), nullptr);
    grid.SetItemText(2, 2, QString(60, QLatin1Char('W')));
    QRect text;
    ASSERT_TRUE(grid.GetTextRect(2, 2, &text));
    grid.TitleTip()->Show(text, grid.GetItemText(2, 2), grid.GetMargin());
    ASSERT_TRUE(grid.TitleTip()->isVisible());
    grid.OnVScroll(SB_LINEDOWN);
    EXPECT_FALSE(grid.TitleTip()->isVisible());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    grid.clearFocus();
    ASSERT_FALSE(grid.hasFocus());
    grid.OnHScroll(SB_LINERIGHT);
    EXPECT_TRUE(grid.hasFocus());
}

TEST_F(GridScrollTest, RowsAddedOneByOneSetTheBarsOnce)
{
    CGridCtrl &grid = *view.grid;
    QSignalSpy ranges(grid.verticalScrollBar(), &QAbstractSlider::rangeChanged);
    for (int i = 0; i < 2000; ++i)
        grid.InsertRow(QString::number(i));
    EXPECT_EQ(ranges.count(), 0);
    view.Settle();
    EXPECT_EQ(ranges.count(), 1);
    EXPECT_EQ(grid.GetVScrollMax(), 25 + 2100 * 20 - 25 - 1);
    EXPECT_EQ(grid.verticalScrollBar()->maximum(), 25 + 2100 * 20 - 300);
}

} // namespace
} // namespace vesk::test
