// Editing a report design on the designer's canvas with the mouse and the
// keyboard, in a real designer window: inserting, picking, moving, resizing,
// the align, size and spread commands, deleting, and the cell bar.
#include "canvas_mouse.h"
#include "designer_readings.h"

#include "platform/message_box_recorder.h"
#include "reports/designer/cell_bar.h"
#include "reports/designer/report_designer_commands.h"
#include "reports/designer/report_frm.h"
#include "reports/designer/report_view.h"
#include "support/grab_png.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// The default design's bands: 表头 -2000..-3600, 明细头 ..-4400, 明细
// ..-5200, 页尾 ..-6000, each from x 2000 to 19000.
constexpr int kHeader = 0, kGroupHeader = 1, kDetail = 2, kFooter = 3;

CReportCell &PlaceCell(CReportBand &band, const ReportRect &rect)
{
    auto cell = std::make_unique<CReportCell>();
    cell->Rect = rect;
    CReportCell &placed = *cell;
    band.AddCell(std::move(cell));
    return placed;
}

QList<ReportRect> Rects(const QList<CReportCell *> &cells)
{
    QList<ReportRect> rects;
    for (const CReportCell *cell : cells)
        rects << cell->Rect;
    return rects;
}

class ReportEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CReportFrm;
        view = frame->GetView();
        view->Page = CReportView::DefaultDesign();
        mouse = std::make_unique<CanvasMouse>(*view);
        frame->resize(1200, 900);
        frame->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { delete frame; }

    CReportBand &band(int index) { return *view->Page->Band(index); }
    // A fresh default design on the canvas, nothing picked.
    void newPage()
    {
        view->CurrentCell = nullptr;
        view->CurrentBand = nullptr;
        view->Selection.clear();
        view->Page = CReportView::DefaultDesign();
    }
    void command(int id) { frame->CommandAction(id)->trigger(); }

    void hover(qint32 x, qint32 y) { mouse->move(x, y); }
    void click(qint32 x, qint32 y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse->click(x, y, modifiers);
    }
    void drag(qint32 x, qint32 y, qint32 dx, qint32 dy, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse->drag(x, y, dx, dy, modifiers);
    }
    // A point inside a cell of a band, `(fx, fy)` of the way from its top left corner.
    QPoint within(int bandIndex, const CReportCell &cell, double fx = 0.5, double fy = 0.5)
    {
        const ReportRect &b = band(bandIndex).Rect;
        return QPoint(b.left + cell.Rect.left + int((cell.Rect.right - cell.Rect.left) * fx),
                      b.top + cell.Rect.top + int((cell.Rect.bottom - cell.Rect.top) * fy));
    }
    QStringList cellBar() const
    {
        QStringList shown;
        CCellBar &bar = *frame->CellBar();
        for (int id : {CCellBar::IDC_CELL_LEFT, CCellBar::IDC_CELL_RIGHT, CCellBar::IDC_CELL_TOP,
                       CCellBar::IDC_CELL_BOTTOM})
            shown << bar.Edit(id)->text();
        for (int id : {CCellBar::IDC_LEFT_BORDER, CCellBar::IDC_RIGHT_BORDER, CCellBar::IDC_TOP_BORDER,
                       CCellBar::IDC_BOTTOM_BORDER})
            shown << (bar.Border(id)->isChecked() ? QStringLiteral("x") : QStringLiteral("-"));
        for (int id : {CCellBar::IDC_HORZ_ALIGN, CCellBar::IDC_VERT_ALIGN})
            shown << QString::number(bar.Alignment(id)->currentIndex());
        return shown;
    }

    platform::MessageBoxRecorder boxes;
    CReportFrm *frame = nullptr;
    CReportView *view = nullptr;
    std::unique_ptr<CanvasMouse> mouse;
};

TEST_F(ReportEditingTest, InsertingPlacesOneCellWhereTheClickStartsIt)
{
    command(ID_INSERT_CELL);
    EXPECT_EQ(view->InsertPending, 0);
    // Outside every band nothing is placed and the insert stays armed.
    click(1000, -1000);
    EXPECT_EQ(view->InsertPending, 0);
    EXPECT_EQ(view->Modified, 0);

    // 30 mm right of the detail band's left edge and 5 mm below its top.
    click(2000 + 3000, -4400 - 500);
    EXPECT_EQ(view->InsertPending, -1);
    EXPECT_EQ(view->Modified, 1);
    ASSERT_EQ(band(kDetail).CellCount(), 1);
    CReportCell &placed = *band(kDetail).Cell(0);
    EXPECT_EQ(placed.Rect, (ReportRect{3000, -500, 5000, -1300}));
    // The click that placed it also picked it.
    EXPECT_EQ(view->CurrentCell, &placed);
    EXPECT_EQ(view->CurrentBand, &band(kDetail));
    EXPECT_EQ(placed.RuntimeFlag, 1);
    EXPECT_EQ(cellBar(), (QStringList{"3000", "5000", "500", "1300", "x", "x", "x", "x", "1", "1"}));

    // Without the command a click places nothing.
    click(2000 + 9000, -4400 - 500);
    EXPECT_EQ(band(kDetail).CellCount(), 1);

    // On the edge 表头 and 明细头 share, one cell, hanging into the lower band;
    // on the last band's bottom edge, in that band.
    const struct {
        qint32 y;
        int band;
        ReportRect rect;
    } edges[] = {{-3600, kGroupHeader, {1000, 0, 3000, -800}}, {-6000, kFooter, {1000, -800, 3000, -1600}}};
    for (const auto &edge : edges) {
        SCOPED_TRACE(edge.y);
        const qsizetype before = band(kHeader).CellCount() + band(kGroupHeader).CellCount() + band(kFooter).CellCount();
        command(ID_INSERT_CELL);
        click(2000 + 1000, edge.y);
        EXPECT_EQ(band(kHeader).CellCount() + band(kGroupHeader).CellCount() + band(kFooter).CellCount(), before + 1);
        ASSERT_GT(band(edge.band).CellCount(), 0);
        EXPECT_EQ(band(edge.band).Cell(band(edge.band).CellCount() - 1)->Rect, edge.rect);
    }
}

TEST_F(ReportEditingTest, AClickPicksOneCellAndCtrlClicksBuildTheSelectionInOrder)
{
    CReportCell &a = PlaceCell(band(kDetail), {0, 0, 4000, -800});
    CReportCell &b = PlaceCell(band(kDetail), {6000, 0, 9000, -800});
    CReportCell &over = PlaceCell(band(kDetail), {3000, 0, 5000, -800}); // overlaps a

    const QPoint inA = within(kDetail, a, 0.25);
    click(inA.x(), inA.y());
    EXPECT_EQ(view->CurrentCell, &a);
    EXPECT_EQ(a.RuntimeFlag, 1);
    EXPECT_TRUE(view->Selection.isEmpty()) << "a click without Ctrl selects nothing";

    // Ctrl-clicks: b, then the right edge of the overlapping cell (an edge is a hit).
    click(within(kDetail, b).x(), within(kDetail, b).y(), Qt::ControlModifier);
    click(2000 + 5000, -4400 - 400, Qt::ControlModifier);
    EXPECT_EQ(view->Selection, (QList<CReportCell *>{&b, &over}));
    EXPECT_EQ(view->CurrentCell, &over);
    EXPECT_EQ(a.RuntimeFlag + b.RuntimeFlag + over.RuntimeFlag, 3);
    QCoreApplication::processEvents();
    EXPECT_GT(pixelsNear(view, QColor(0xFF, 0xC8, 0x00), 30), 0) << "picked cells in orange";
    grabToPng(frame, QStringLiteral("report-designer-picked"));

    // Where a and the later cell overlap, the later one is current.
    click(2000 + 3500, -4400 - 400);
    EXPECT_EQ(view->CurrentCell, &over);
    EXPECT_TRUE(view->Selection.isEmpty());
    EXPECT_EQ(a.RuntimeFlag + b.RuntimeFlag + over.RuntimeFlag, 2) << "a and the overlapping cell were hit";

    // A click on no cell clears the marks, the current cell and the cell bar.
    click(2000 + 15000, -4400 - 400);
    EXPECT_EQ(view->CurrentCell, nullptr);
    EXPECT_EQ(a.RuntimeFlag + b.RuntimeFlag + over.RuntimeFlag, 0);
    EXPECT_EQ(cellBar(), (QStringList{"", "", "", "", "-", "-", "-", "-", "3", "3"}));
    EXPECT_EQ(view->Modified, 0) << "picking changes nothing";

    // The Ctrl key itself is followed too.
    QTest::keyPress(view, Qt::Key_Control);
    EXPECT_EQ(view->CtrlHeld, 1);
    QTest::keyRelease(view, Qt::Key_Control);
    EXPECT_EQ(view->CtrlHeld, 0);
}

TEST_F(ReportEditingTest, DraggingMovesTheCellAndItsEdgeStripsResizeIt)
{
    CReportCell &cell = PlaceCell(band(kDetail), {1000, -100, 5000, -900});
    const ReportRect &bandRect = band(kDetail).Rect;
    const auto absolute = [&](qint32 x, qint32 y) { return QPoint(bandRect.left + x, bandRect.top + y); };

    // Picked, then dragged from its middle by (5 mm, -3 mm).
    const QPoint middle = absolute(3000, -500);
    click(middle.x(), middle.y());
    drag(middle.x(), middle.y(), 500, -300);
    EXPECT_EQ(cell.Rect, (ReportRect{1500, -400, 5500, -1200}));
    EXPECT_EQ(view->Modified, 1);
    EXPECT_EQ(cellBar().mid(0, 4), (QStringList{"1500", "5500", "400", "1200"}));

    // Each edge strip, 1 mm inside the cell, resizes that edge only.
    const struct {
        const char *edge;
        QPoint hover; // relative to the band, inside the strip
        qint32 dx, dy;
        int zone;
        Qt::CursorShape cursor;
        ReportRect after;
    } strips[] = {
        {"right", {5450, -800}, 1000, 0, CellEdgeRight, Qt::SizeHorCursor, {1500, -400, 6500, -1200}},
        {"bottom", {3000, -1150}, 0, -600, CellEdgeBottom, Qt::SizeVerCursor, {1500, -400, 6500, -1800}},
        {"left", {1550, -800}, -500, 0, CellEdgeLeft, Qt::SizeHorCursor, {1000, -400, 6500, -1800}},
        {"top", {3000, -450}, 0, 200, CellEdgeTop, Qt::SizeVerCursor, {1000, -200, 6500, -1800}},
    };
    for (const auto &strip : strips) {
        SCOPED_TRACE(strip.edge);
        const QPoint at = absolute(strip.hover.x(), strip.hover.y());
        hover(at.x(), at.y());
        EXPECT_EQ(view->ResizeEdge, strip.zone);
        EXPECT_EQ(view->viewport()->cursor().shape(), strip.cursor);
        drag(at.x(), at.y(), strip.dx, strip.dy);
        EXPECT_EQ(cell.Rect, strip.after);
        EXPECT_EQ(view->ResizeEdge, CellEdgeNone) << "released";
    }
    // Away from the strips the cursor is the canvas's own again.
    const QPoint inside = absolute(3000, -1000);
    hover(inside.x(), inside.y());
    EXPECT_EQ(view->ResizeEdge, CellEdgeNone);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);

    // Dragged with Ctrl held, the cell stays.
    drag(inside.x(), inside.y(), 700, 700, Qt::ControlModifier);
    EXPECT_EQ(cell.Rect, (ReportRect{1000, -200, 6500, -1800}));
}

TEST_F(ReportEditingTest, AlignSizeSpreadAndChainFollowThePickingOrder)
{
    // Three cells 10, 20 and 30 mm wide, picked in this order; the last one
    // picked is current and the reference of align and size.
    const QList<ReportRect> start{{5000, -100, 6000, -900}, {0, -1000, 2000, -1500}, {7000, -3000, 10000, -3500}};
    const struct {
        int command;
        QList<ReportRect> after;
    } cases[] = {
        {ID_REPORT_ALIGN_LEFT, {{7000, -100, 8000, -900}, {7000, -1000, 9000, -1500}, start[2]}},
        {ID_REPORT_ALIGN_RIGHT, {{9000, -100, 10000, -900}, {8000, -1000, 10000, -1500}, start[2]}},
        {ID_REPORT_ALIGN_TOP, {{5000, -3000, 6000, -3800}, {0, -3000, 2000, -3500}, start[2]}},
        {ID_REPORT_ALIGN_BOTTOM, {{5000, -2700, 6000, -3500}, {0, -3000, 2000, -3500}, start[2]}},
        {ID_REPORT_SAME_WIDTH, {{5000, -100, 8000, -900}, {0, -1000, 3000, -1500}, start[2]}},
        {ID_REPORT_SAME_HEIGHT, {{5000, -100, 6000, -600}, {0, -1000, 2000, -1500}, start[2]}},
        {ID_REPORT_SAME_SIZE, {{5000, -100, 8000, -600}, {0, -1000, 3000, -1500}, start[2]}},
        // From 0 to 100 mm with 60 mm of cells: two gaps of 20 mm, in picking order.
        {ID_REPORT_SPACE_HORIZONTALLY, {{0, -100, 1000, -900}, {3000, -1000, 5000, -1500}, start[2]}},
        // From -1 mm to -35 mm with 18 mm of cells: gaps of 8 mm.
        {ID_REPORT_SPACE_VERTICALLY, {start[0], {0, -1700, 2000, -2200}, {7000, -3000, 10000, -3500}}},
        {ID_CHAIN_CELLS, {start[0], {6000, -100, 8000, -600}, {8000, -100, 11000, -600}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        newPage();
        band(kDetail).Rect.bottom = -9000; // room for the cells
        QList<CReportCell *> cells;
        for (const ReportRect &rect : start)
            cells << &PlaceCell(band(kDetail), rect);
        for (CReportCell *cell : cells) {
            const QPoint at = within(kDetail, *cell);
            click(at.x(), at.y(), Qt::ControlModifier);
        }
        ASSERT_EQ(view->Selection, cells);
        view->Modified = 0;
        command(c.command);
        EXPECT_EQ(Rects(cells), c.after);
        EXPECT_EQ(view->Modified, 1);
    }

    // Spreading needs two cells: one cell, or none, stays as it is.
    for (const int spread : {ID_REPORT_SPACE_HORIZONTALLY, ID_REPORT_SPACE_VERTICALLY, ID_CHAIN_CELLS}) {
        SCOPED_TRACE(spread);
        newPage();
        CReportCell &only = PlaceCell(band(kDetail), {4000, -100, 5000, -300});
        command(spread);
        const QPoint at = within(kDetail, only);
        click(at.x(), at.y(), Qt::ControlModifier);
        ASSERT_EQ(view->Selection.size(), 1);
        command(spread);
        EXPECT_EQ(only.Rect, (ReportRect{4000, -100, 5000, -300}));
    }
}

TEST_F(ReportEditingTest, DeletingAsksAndTakesTheCurrentCellOrThePickedCells)
{
    CReportCell &a = PlaceCell(band(kDetail), {0, 0, 3000, -800});
    CReportCell &b = PlaceCell(band(kDetail), {4000, 0, 7000, -800});
    CReportCell &c = PlaceCell(band(kFooter), {0, 0, 3000, -800});
    PlaceCell(band(kFooter), {4000, 0, 7000, -800});
    const auto pick = [&](CReportCell &cell, int bandIndex, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPoint at = within(bandIndex, cell);
        click(at.x(), at.y(), modifiers);
    };

    // No: nothing changes.
    pick(a, kDetail);
    boxes.answerWith(platform::IDNO);
    command(ID_DELETE_CELLS);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("真的要删除所选单元格吗?"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    EXPECT_EQ(band(kDetail).CellCount(), 2);
    EXPECT_EQ(view->CurrentCell, &a);

    // One cell picked with Ctrl, another current: only the current one goes.
    boxes.answerWith(platform::IDYES);
    pick(b, kDetail, Qt::ControlModifier);
    pick(a, kDetail, Qt::ControlModifier); // marked already: current, not picked again
    ASSERT_EQ(view->Selection, QList<CReportCell *>{&b});
    ASSERT_EQ(view->CurrentCell, &a);
    command(ID_DELETE_CELLS);
    EXPECT_EQ(band(kDetail).CellCount(), 1);
    EXPECT_EQ(band(kDetail).Cell(0), &b);
    EXPECT_EQ(view->CurrentCell, nullptr);
    EXPECT_TRUE(view->Selection.isEmpty());
    EXPECT_EQ(view->Modified, 1);
    EXPECT_EQ(cellBar().first(), QString());

    // No current cell: nothing goes.
    command(ID_DELETE_CELLS);
    EXPECT_EQ(band(kDetail).CellCount() + band(kFooter).CellCount(), 3);

    // Two picked cells in different bands both go.
    click(2000 + 15000, -4400 - 400); // nothing marked
    pick(b, kDetail, Qt::ControlModifier);
    pick(c, kFooter, Qt::ControlModifier);
    command(ID_DELETE_CELLS);
    EXPECT_EQ(band(kDetail).CellCount(), 0);
    EXPECT_EQ(band(kFooter).CellCount(), 1);
    grabToPng(frame, QStringLiteral("report-designer-deleted"));

    // 删除全部: No keeps everything; Yes takes the bands with their cells.
    boxes.clear();
    boxes.answerWith(platform::IDNO);
    command(ID_DELETE_ALL_CELLS);
    EXPECT_EQ(view->Page->BandCount(), 4);
    boxes.answerWith(platform::IDYES);
    pick(*band(kFooter).Cell(0), kFooter);
    command(ID_DELETE_ALL_CELLS);
    EXPECT_EQ(boxes.texts(), QStringList(2, QStringLiteral("真的要删除所有单元格吗?")));
    EXPECT_EQ(view->Page->BandCount(), 0);
    EXPECT_EQ(view->CurrentCell, nullptr);
    EXPECT_EQ(view->CurrentBand, nullptr);
    // The canvas still paints, and a click finds nothing.
    QCoreApplication::processEvents();
    click(5000, -5000);
    EXPECT_EQ(view->CurrentCell, nullptr);
}

TEST_F(ReportEditingTest, TheCellBarShowsTheCurrentCellAndWritesWhatIsTyped)
{
    CReportCell &cell = PlaceCell(band(kDetail), {1000, -100, 5000, -700});
    cell.CellText = QStringLiteral("金额");
    cell.RightBorder = 0;
    cell.HAlign = 2;
    CCellBar &bar = *frame->CellBar();

    // Nothing is current: typing changes nothing.
    QTest::keyClicks(bar.Edit(CCellBar::IDC_CELL_LEFT), QStringLiteral("77"));
    EXPECT_EQ(cell.Rect.left, 1000);
    EXPECT_EQ(view->Modified, 0);

    const QPoint at = within(kDetail, cell);
    click(at.x(), at.y());
    EXPECT_EQ(cellBar(), (QStringList{"1000", "5000", "100", "700", "x", "-", "x", "x", "2", "1"}));

    // Edits as the C library reads numbers; 上 and 下 are depths.
    const struct {
        int id;
        QString typed;
        qint32 ReportRect::*field;
        qint32 stored;
    } edits[] = {{CCellBar::IDC_CELL_TOP, QStringLiteral("1500"), &ReportRect::top, -1500},
                 {CCellBar::IDC_CELL_BOTTOM, QStringLiteral("2400mm"), &ReportRect::bottom, -2400},
                 {CCellBar::IDC_CELL_LEFT, QStringLiteral("abc"), &ReportRect::left, 0},
                 {CCellBar::IDC_CELL_RIGHT, QStringLiteral(" -7x"), &ReportRect::right, -7}};
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.typed.toStdString());
        QLineEdit *field = bar.Edit(edit.id);
        field->clear();
        QTest::keyClicks(field, edit.typed);
        EXPECT_EQ(cell.Rect.*edit.field, edit.stored);
    }
    EXPECT_EQ(view->Modified, 1);

    // A border box, and the empty fourth alignment entry: alignment 3, whose
    // text is drawn nowhere.
    QTest::mouseClick(bar.Border(CCellBar::IDC_RIGHT_BORDER), Qt::LeftButton);
    EXPECT_EQ(cell.RightBorder, 1);
    QTest::keyClick(bar.Alignment(CCellBar::IDC_VERT_ALIGN), Qt::Key_Up);
    EXPECT_EQ(cell.VAlign, 0);
    cell.Rect = {1000, -100, 5000, -700};
    cell.Font.SetHeight(-500);
    view->RedrawCanvas();
    QCoreApplication::processEvents();
    const int textPixels = pixelsNear(view, Qt::black, 40);
    QTest::keyClick(bar.Alignment(CCellBar::IDC_HORZ_ALIGN), Qt::Key_End);
    EXPECT_EQ(cell.HAlign, 3);
    view->RedrawCanvas();
    QCoreApplication::processEvents();
    EXPECT_LT(pixelsNear(view, Qt::black, 40), textPixels) << "the text is gone";
}

} // namespace
} // namespace vesk::test
