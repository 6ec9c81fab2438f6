// The title tip: shown only for a text wider than its cell, laid over the cell; it
// holds the mouse, passes clicks and pointer moves on to the window underneath and
// hides on a key. Driven through the grid's pointer handling with real events.
#include "grid_fixture.h"

#include "grid/title_tip_wnd.h"

#include "support/event_wait.h"
#include "support/grab_png.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// Notes the mouse presses that reach a window.
class PressRecorder : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            presses.append(static_cast<QMouseEvent *>(event)->position().toPoint());
        return false;
    }
    QList<QPoint> presses;
};

class TitleTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CGridCtrl &grid = *view.grid;
        Fill(grid, 6, 4, 1, 1, [](int row, int col) { return QStringLiteral("R%1C%2").arg(row).arg(col); });
        for (int row = 0; row < 6; ++row)
            grid.SetRowHeight(row, row == 0 ? 25 : 20);
        grid.SetColumnWidth(0, 60);
        for (int col = 1; col < 4; ++col)
            grid.SetColumnWidth(col, 100);
        grid.SetItemText(2, 2, QStringLiteral("这一格的文字太长了,格子放不下它的全部内容"));
        grid.SetItemText(3, 1, QStringLiteral("第二个放不下的长文字,也会显示提示"));
        view.Settle();
        ASSERT_NE(grid.TitleTip(), nullptr);
        ASSERT_EQ(QApplication::focusWidget(), view.grid);
    }

    TitleTipWnd &Tip() { return *view.grid->TitleTip(); }
    QWidget *Viewport() { return view.grid->viewport(); }

    // Pointer input as the window system delivers it, so that the tip's hold on the
    // mouse takes effect; points in the grid's client coordinates.
    void MoveTo(const QPoint &point)
    {
        QTest::mouseMove(view.window.windowHandle(), Viewport()->mapTo(&view.window, point));
        QCoreApplication::processEvents();
    }
    void Click(QTest::MouseAction action, const QPoint &point)
    {
        QTest::mouseEvent(action, view.window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          Viewport()->mapTo(&view.window, point));
        QCoreApplication::processEvents();
    }

    GridWindow view;
};

TEST_F(TitleTipTest, ATextThatFitsExactlyShowsNoTip)
{
    const QFontMetrics metrics(view.grid->font());
    const QString text = QStringLiteral("正好放得下");
    const int width = metrics.horizontalAdvance(text);
    const int offset = 3;
    // Fits when the text is no wider than the rectangle less the offsets and 2 pixels.
    Tip().Show(QRect(60, 25, width + 2 * offset + 2, 20), text, offset);
    EXPECT_FALSE(Tip().isVisible());
    Tip().Show(QRect(60, 25, width + 2 * offset + 1, 20), text, offset);
    ASSERT_TRUE(Tip().isVisible());
    // Laid over the rectangle: from its left + offset - the tip's margin, as tall as it.
    const QPoint corner = Viewport()->mapToGlobal(QPoint(60, 25));
    EXPECT_EQ(Tip().geometry(), QRect(corner.x() + offset - 2, corner.y(), width + 2 * 2 + 2, 20));
    EXPECT_EQ(Tip().HitRect(), QRect(-offset, 0, width + 2 * offset + 1, 20));
    EXPECT_EQ(QWidget::mouseGrabber(), &Tip());
    Tip().Hide();
    EXPECT_FALSE(Tip().isVisible());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(TitleTipTest, NoTipWhileNoWindowHasTheFocus)
{
    view.grid->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    Tip().Show(QRect(60, 25, 10, 20), QStringLiteral("long enough text"), 0);
    EXPECT_FALSE(Tip().isVisible());
}

TEST_F(TitleTipTest, ThePointerOnACutTextShowsItAndLeavingPassesTheMoveOn)
{
    CGridCtrl &grid = *view.grid;
    MoveTo(QPoint(200, 55)); // cell (2, 2)
    ASSERT_TRUE(waitUntil([&] { return Tip().isVisible(); }));
    EXPECT_EQ(Tip().Text(), grid.GetItemText(2, 2));
    QRect text;
    ASSERT_TRUE(grid.GetTextRect(2, 2, &text));
    EXPECT_EQ(Tip().geometry().topLeft(), Viewport()->mapToGlobal(text.topLeft()) + QPoint(grid.GetMargin() - 2, 0));
    EXPECT_EQ(Tip().height(), 20);
    EXPECT_GT(Tip().width(), 100);

    // The picture of the grid with its tip where it lies.
    QImage picture = view.window.grab().toImage();
    {
        QPainter painter(&picture);
        painter.drawImage(view.window.mapFromGlobal(Tip().geometry().topLeft()), Tip().grab().toImage());
    }
    const QString path = QDir::temp().filePath(QStringLiteral("vesk-dialogs/grid_title_tip.png"));
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(picture.save(path));

    // Moving inside the cell keeps it; a cell whose text fits hides it.
    MoveTo(QPoint(230, 60));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Tip().isVisible());
    MoveTo(QPoint(200, 95)); // cell (4, 2): fits
    ASSERT_TRUE(waitUntil([&] { return !Tip().isVisible(); }));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // Leaving one tip for another cut text shows the next tip at once.
    MoveTo(QPoint(200, 55));
    ASSERT_TRUE(waitUntil([&] { return Tip().isVisible(); }));
    MoveTo(QPoint(100, 75)); // cell (3, 1)
    ASSERT_TRUE(waitUntil([&] { return Tip().isVisible() && Tip().Text() == grid.GetItemText(3, 1); }));
}

TEST_F(TitleTipTest, AClickThroughTheTipReachesTheCellUnderneath)
{
    PressRecorder recorder;
    Viewport()->installEventFilter(&recorder);
    MoveTo(QPoint(200, 55));
    ASSERT_TRUE(waitUntil([&] { return Tip().isVisible(); }));
    // The press lands on the tip (it holds the mouse) and goes on to the grid.
    Click(QTest::MousePress, QPoint(210, 57));
    ASSERT_EQ(recorder.presses.size(), 1);
    EXPECT_EQ(recorder.presses[0], QPoint(210, 57));
    EXPECT_EQ(view.grid->CellFromPoint(recorder.presses[0]), (GridCellID{2, 2}));
    Click(QTest::MouseRelease, QPoint(210, 57));
    // No window took the mouse: the tip holds it again.
    EXPECT_TRUE(Tip().isVisible());
    EXPECT_EQ(QWidget::mouseGrabber(), &Tip());
    Viewport()->removeEventFilter(&recorder);
}

TEST_F(TitleTipTest, AKeyHidesItAndGoesOnToTheFocusWindow)
{
    MoveTo(QPoint(200, 55));
    ASSERT_TRUE(waitUntil([&] { return Tip().isVisible(); }));
    const int before = view.grid->GetScrollPos(Qt::Vertical);
    view.grid->SetRowCount(60);
    view.Settle();
    QTest::keyClick(view.grid, Qt::Key_Down);
    EXPECT_FALSE(Tip().isVisible());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(view.grid->GetScrollPos(Qt::Vertical), before + 20);
}

TEST_F(TitleTipTest, TheHighlightLookUsesItsFontAndColours)
{
    Tip().HighlightFont = view.grid->font();
    Tip().Show(QRect(60, 25, 20, 20), QStringLiteral("高亮的提示文字"), 0);
    ASSERT_TRUE(Tip().isVisible());
    const QImage image = Tip().grab().toImage();
    EXPECT_EQ(QColor(image.pixel(1, 1)), Tip().HighlightBack);
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::black)); // the border
    Tip().Hide();
    Tip().HighlightFont.reset();
}

} // namespace
} // namespace vesk::test
