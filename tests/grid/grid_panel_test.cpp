// A grid from a stored design, on both engines: the panel dialog builds it as the
// control of kind 8 with its design properties and the opener's rights; filled
// with 100,000 x 20 cells under a fixed heading row and the fixed operation
// column, it shows its operation images and each grid-line mode, scrolls by bar,
// wheel and keys down to its last row, and shows the title tip on a cut text.
#include "../runtime/panel_engine_fixture.h"
#include "grid_fixture.h"
#include "grid_panel_design.h"

#include "grid/grid_design.h"

#include "support/grab_png.h"

#include "runtime/my_log.h"
#include "platform/color_ref.h"
#include "support/event_wait.h"

#include <QPainter>
#include <QWheelEvent>

namespace vesk::test {
namespace {

constexpr int kGridNode = 120;
constexpr int kDataRows = 100000;
constexpr int kColumns = 20;

class GridPanelTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        platform::installFaceSubstitutions();
        RegisterGridControl();
        const auto design = GridPanel();
        StorePanel(db, ModelNodeRow{kGridNode, 0, QStringLiteral("订单明细"), 2, 1}, design.get());
    }

    QString Png(const QString &name) const
    {
        return QStringLiteral("grid-%1-%2").arg(name, onPostgres() ? QStringLiteral("pg") : QStringLiteral("sqlite"));
    }
};

// Fills the grid as a loaded record set looks: headings, keys and row numbers in
// the operation column, single-line cells centred vertically.
void FillOrderLines(CGridCtrl &grid)
{
    grid.SetColumnCount(kColumns);
    grid.SetRowCount(2);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    for (int col = 0; col < kColumns; ++col) {
        GridItemRecord item;
        item.row = 1;
        item.col = col;
        item.mask = GridItemRecord::Format;
        item.format = col == 0 ? 0x25 : 0x24; // centred in column 0, else left; single line, middle
        grid.SetItem(&item);
        item.row = 0;
        item.format = 0x25;
        grid.SetItem(&item);
    }
    // New rows take the format of the row above.
    ASSERT_TRUE(grid.SetRowCount(kDataRows + 1));
    GridItemRecord item;
    item.mask = GridItemRecord::Text;
    item.row = 0;
    item.col = 0;
    item.text = QStringLiteral("操作");
    grid.SetItem(&item);
    for (int col = 1; col < kColumns; ++col) {
        item.col = col;
        item.text = QStringLiteral("字段%1").arg(col);
        grid.SetItem(&item);
    }
    for (int row = 1; row <= kDataRows; ++row) {
        item.row = row;
        item.col = 0;
        item.text = QString::number(row);
        grid.SetItem(&item);
        grid.GetCell(row, 0)->SetKeyValue(QString::number(1000 + row));
        for (int col = 1; col < kColumns; ++col) {
            item.col = col;
            item.text = QStringLiteral("%1-%2").arg(row).arg(col);
            grid.SetItem(&item);
        }
    }
    grid.SetRowHeight(0, 24);
    for (int row = 1; row <= kDataRows; ++row)
        grid.SetRowHeight(row, 20);
    grid.SetColumnWidth(0, 110);
    for (int col = 1; col < kColumns; ++col)
        grid.SetColumnWidth(col, 90);
}

TEST_P(GridPanelTest, AStoredGridShowsAHundredThousandRowsScrollsAndTipsItsCutTexts)
{
    CMyLog dialog;
    dialog.SetNodeID(kGridNode);
    dialog.SetReadOnly(1);
    ASSERT_TRUE(dialog.LoadPanel());
    ASSERT_EQ(dialog.Controls.GetSize(), 1);
    auto *grid = dynamic_cast<CGridCtrl *>(dialog.Controls[0].Value.data());
    ASSERT_NE(grid, nullptr) << "the grid kind is built by the grid control";
    EXPECT_EQ(dialog.Controls[0].Name, QStringLiteral("明细"));
    EXPECT_EQ(GetControlTypeCode(grid), CONTROL_GRID);
    EXPECT_EQ(grid->geometry(), QRect(10, 10, 760, 500));
    EXPECT_EQ(grid->ControlName, QStringLiteral("明细"));
    EXPECT_EQ(grid->SQLText, QStringLiteral("select * from 明细 where 订单=?订单号"));
    EXPECT_EQ(grid->DataKeyField, QStringLiteral("ID"));
    EXPECT_EQ(grid->PageRecordCount, 50);
    EXPECT_EQ(grid->NodeID, kGridNode);
    EXPECT_EQ(grid->ROnly, 1); // the opener's
    EXPECT_EQ(grid->NoAdd, 1); // the design's
    EXPECT_EQ(grid->NoDelete, 0);
    ASSERT_EQ(grid->Operations.size(), 3);
    EXPECT_EQ(grid->Operations[2].SQL, QStringLiteral("delete from 明细 where ID=?ID"));

    ASSERT_NO_FATAL_FAILURE(FillOrderLines(*grid));
    EXPECT_EQ(grid->GetRowCount(), kDataRows + 1);
    EXPECT_EQ(grid->GetColumnCount(), kColumns);
    grid->SetItemText(3, 2, QStringLiteral("这是一段放不下的很长的备注文字"));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, vesk::test::kPatienceMs));
    grid->setFocus();
    QCoreApplication::processEvents();
    grid->ApplyScrollBars();
    EXPECT_EQ(grid->GetVScrollMax(), 24 + kDataRows * 20 - 24 - 1);

    // Each grid-line mode: lines at the right edge of column 1 (110 - 1 + 90) and
    // the bottom edge of row 1 (24 - 1 + 20), in the client area.
    const QColor line = platform::colorFromColorRef(grid->GridLineColor);
    for (int mode = 0; mode <= 3; ++mode) {
        grid->GridLines = mode;
        grid->viewport()->update();
        QCoreApplication::processEvents();
        const QImage client = grid->viewport()->grab().toImage();
        EXPECT_EQ(QColor(client.pixel(199, 60)) == line, mode >= 2) << "mode " << mode;
        EXPECT_EQ(QColor(client.pixel(150, 43)) == line, mode == 1 || mode == 3) << "mode " << mode;
        grabToPng(&dialog, Png(QStringLiteral("lines-%1").arg(mode)));
    }
    // The operation images of row 1, each in the middle of the band a click on it
    // is looked for in, at the top inside the raised border.
    const QImage client = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int drawn = 0;
    for (int i = 0; i < 3; ++i) {
        const QRect band = CGridCtrl::OperationBand(i, 25, 16);
        const QImage cut = client.copy(band.left() + (band.width() - 16) / 2, 25, 16, 16);
        QImage expected(16, 16, QImage::Format_RGB32);
        expected.fill(platform::colorFromColorRef(grid->FixedBkColor));
        QPainter(&expected).drawImage(0, 0, grid->ImageList()[i]);
        drawn += cut == expected;
    }
    EXPECT_EQ(drawn, 3);

    // By bar: a page, then the thumb dragged half-way.
    QScrollBar *bar = grid->verticalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const int page = grid->viewport()->height() - 24;
    EXPECT_EQ(grid->GetScrollPos(Qt::Vertical), page);
    bar->setSliderPosition(bar->maximum() / 2);
    EXPECT_EQ(grid->GetTopLeftNonFixedCell().row, 1 + (bar->maximum() / 2 + 19) / 20);
    grabToPng(&dialog, Png(QStringLiteral("middle")));
    // By wheel: three lines a notch.
    grid->MouseWheelLines = 3;
    const int beforeWheel = grid->GetScrollPos(Qt::Vertical);
    QWheelEvent wheel(QPointF(300, 200), grid->viewport()->mapToGlobal(QPointF(300, 200)), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid->viewport(), &wheel);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->GetScrollPos(Qt::Vertical), beforeWheel + 6 * 20);
    // By keys: a row, a page, a column.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_PageDown);
    EXPECT_EQ(grid->GetScrollPos(Qt::Vertical), beforeWheel + 7 * 20 + page);
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->GetTopLeftNonFixedCell().col, 2);
    // To the end: the last row shows whole.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    const GridCellRange visible = grid->GetFullyVisibleCellRange();
    EXPECT_EQ(visible.maxRow, kDataRows);
    grid->viewport()->update();
    QCoreApplication::processEvents();
    grabToPng(&dialog, Png(QStringLiteral("end")));

    // The title tip over a cut text.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    grid->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(3, 2, &cell));
    QTest::mouseMove(dialog.windowHandle(), grid->viewport()->mapTo(&dialog, cell.center()));
    ASSERT_TRUE(waitUntil([&] { return grid->TitleTip()->isVisible(); }));
    EXPECT_EQ(grid->TitleTip()->Text(), QStringLiteral("这是一段放不下的很长的备注文字"));
    QImage picture = dialog.grab().toImage();
    {
        QPainter painter(&picture);
        painter.drawImage(dialog.mapFromGlobal(grid->TitleTip()->geometry().topLeft()),
                          grid->TitleTip()->grab().toImage());
    }
    const QString path = grabToPng(&dialog, Png(QStringLiteral("title-tip")));
    EXPECT_TRUE(picture.save(path));
    grid->TitleTip()->Hide();
}

VESK_DATABASE_TEST_SUITE(GridPanelTest);

} // namespace
} // namespace vesk::test
