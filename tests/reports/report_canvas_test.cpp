// The report designer's canvas: the sheet with its shadow and margin marks,
// band labels, the pens of marked, current and plain cells, borders kept
// inside their band, what each cell kind shows, and query cells that get
// their value after painting instead of during it (both engines).
#include "report_designer_fixture.h"

#include "platform/font_faces.h"
#include "reports/designer/report_design_drawing.h"
#include "reports/designer/report_view.h"
#include "reports/output/himetric_painter.h"
#include "support/event_wait.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace vesk::test {
namespace {

// Design y is negative downwards and maps to positive pixel y, so a band edge at -3000 lands on
// pixel row 300.
constexpr double kPixelsPerMm = 10; // one pixel is 0.1 mm: a unit of 100 is 10 pixels

const QColor kRed(255, 0, 0);
const QColor kOrange(255, 200, 0);
// Both the grey guides of unset borders and the band labels are drawn in this grey.
const QColor kGuide(220, 220, 220);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 255, 0);
const QColor kMagenta(255, 0, 255);

QImage Canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A grey background, so the white sheet and every drawn colour stand apart from untouched
    // pixels.
    image.fill(QColor(0xC8, 0xC8, 0xC8));
    return image;
}

// Whether a pixel within one of (x, y) has the colour.
bool ColourNear(const QImage &image, int x, int y, const QColor &colour)
{
    // Looks at the 3x3 block around the point, which allows a line to be off by one pixel; pixels
    // outside the image are skipped.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.rect().contains(x + dx, y + dy) && image.pixelColor(x + dx, y + dy) == colour)
                return true;
    return false;
}

int CountColour(const QImage &image, const QRect &area, const QColor &colour)
{
    int count = 0;
    // QRect's right() and bottom() are inclusive, so the loops cover exactly the area; pixels
    // outside the image count as no match.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.rect().contains(x, y) && image.pixelColor(x, y) == colour;
    return count;
}

CReportCell &Cell(CReportBand &band, const ReportRect &rect, quint32 borderColour = 0)
{
    auto cell = std::make_unique<CReportCell>();
    cell->Rect = rect;
    cell->BorderColor = qint32(borderColour);
    cell->CellKind = ReportCellKind::Line; // no content over the borders
    // The reference points at the heap cell, whose address does not change when the unique_ptr
    // moves into the band.
    CReportCell &added = *cell;
    band.AddCell(std::move(cell));
    return added;
}

class ReportCanvasTest : public ::testing::Test {
protected:
    void SetUp() override { platform::installFaceSubstitutions(); }
};

TEST_F(ReportCanvasTest, TheSheetHasItsShadowAndMarginMarksOnlyWithMargins)
{
    for (const int margin : {10, 0}) {
        SCOPED_TRACE(margin);
        CReportPage page;
        page.PageWidth = 100;
        page.PageHeight = 60;
        // Page sizes and margins are in millimetres here: 100 x 60 mm draws as 1000 x 600 pixels,
        // and a 10 mm margin puts the margin lines at pixels 100 and 900 across and 100 and 500
        // down.
        page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = margin;
        QImage image = Canvas(1100, 700);
        QPainter painter(&image);
        HiMetricPainter canvas(painter, kPixelsPerMm, kPixelsPerMm);
        DrawDesignSheet(canvas, page);
        painter.end();
        EXPECT_EQ(image.pixelColor(500, 300), QColor(Qt::white));
        // Pixel 1010 lies inside the 1000..1020 strip that the 2 mm shadow adds right of the
        // sheet; 610 is the same below it.
        EXPECT_EQ(image.pixelColor(1010, 300), QColor(0x40, 0x40, 0x40)) << "the 2 mm shadow";
        EXPECT_EQ(image.pixelColor(500, 610), QColor(0x40, 0x40, 0x40));
        const QColor markGrey(0x78, 0x78, 0x78);
        // Counted over the whole image: with no margins the sheet has no marks at all.
        const int marks = CountColour(image, image.rect(), markGrey);
        if (margin == 0) {
            EXPECT_EQ(marks, 0);
            continue;
        }
        // The top left corner's arms run 10 mm left and up along the margin lines,
        // the bottom right corner's right and down.
        EXPECT_GT(CountColour(image, QRect(2, 99, 96, 3), markGrey), 10);
        EXPECT_GT(CountColour(image, QRect(99, 2, 3, 96), markGrey), 10);
        EXPECT_GT(CountColour(image, QRect(902, 499, 96, 3), markGrey), 10);
        EXPECT_GT(CountColour(image, QRect(899, 502, 3, 96), markGrey), 10);
        EXPECT_EQ(CountColour(image, QRect(110, 110, 780, 380), markGrey), 0) << "marks only at the corners";
    }
}

TEST_F(ReportCanvasTest, BandsAreLabelledByTheirKind)
{
    // Kind 13 is the detail band of group 1; kinds 7 and 17 have no name.
    const QList<std::pair<qint32, bool>> cases{{3, true}, {13, true}, {24, true}, {7, false}, {17, false}};
    for (const auto &[kind, labelled] : cases) {
        SCOPED_TRACE(kind);
        CReportBand band;
        band.BandKind = kind;
        // Pixels 100..900 across and 100..300 down.
        band.Rect = {1000, -1000, 9000, -3000};
        QImage image = Canvas(1000, 400);
        QPainter painter(&image);
        HiMetricPainter canvas(painter, kPixelsPerMm, kPixelsPerMm);
        DrawDesignBand(canvas, band, nullptr);
        painter.end();
        // The label starts 5 mm from the sheet's edge on the band's top edge.
        const int label = CountColour(image, QRect(50, 100, 300, 60), kGuide);
        EXPECT_EQ(label > 0, labelled) << label;
        EXPECT_EQ(CountColour(image, QRect(0, 0, 1000, 95), kGuide), 0) << "nothing above the band's top edge";
        // The outline is dotted, so only part of the 2400 pixels along the top edge are red, hence
        // a lower bound.
        EXPECT_GT(CountColour(image, QRect(100, 99, 800, 3), kRed), 100) << "the dotted outline";
    }
}

TEST_F(ReportCanvasTest, CellsShowTheirMarksAndKeepTheirBordersInsideTheBand)
{
    CReportBand band;
    band.BandKind = 3;
    band.Rect = {1000, -1000, 9000, -3000}; // pixels 100..900 by 100..300
    // Cell rectangles are relative to the band's left and top: current spans 1000+1000..1000+3000
    // and -1000-500..-1000-1500, so pixels 200..400 across and 150..250 down.
    CReportCell &current = Cell(band, {1000, -500, 3000, -1500});
    CReportCell &marked = Cell(band, {4000, -500, 6000, -1500});
    // A BorderColor of 0xFF000 0 keeps blue in the high byte, so plain's left border shows in
    // kBlue; its other borders are unset and show as guides.
    CReportCell &plain = Cell(band, {1000, -1600, 3000, -1900}, 0xFF0000);
    plain.RightBorder = plain.TopBorder = plain.BottomBorder = 0;
    CReportCell &markedOpen = Cell(band, {4000, -1600, 6000, -1900});
    markedOpen.TopBorder = 0;
    // Pixels 750..850 across and 100..300 down, so its top and bottom borders fall exactly on the
    // band's edges.
    Cell(band, {6500, 0, 7500, -2000}, 0x00FF00); // a cell the band's whole height
    // Pixels 880..1050 across, past the band's right edge at 900; BackColor 0x00FFFF has red and
    // green in its low bytes and paints as yellow.
    CReportCell &beyond = Cell(band, {7800, -500, 9500, -1000}, 0xFF00FF);
    beyond.BackColor = 0x00FFFF;
    // All three are marked, but current is also passed to DrawDesignBand, which draws it in red
    // instead of the marked orange.
    current.RuntimeFlag = marked.RuntimeFlag = markedOpen.RuntimeFlag = 1;

    QImage image = Canvas(1200, 400);
    QPainter painter(&image);
    HiMetricPainter canvas(painter, kPixelsPerMm, kPixelsPerMm);
    DrawDesignBand(canvas, band, &current);
    painter.end();

    EXPECT_TRUE(ColourNear(image, 200, 200, kRed)) << "the current cell in red";
    EXPECT_TRUE(ColourNear(image, 400, 200, kRed));
    EXPECT_TRUE(ColourNear(image, 500, 200, kOrange)) << "another marked cell in orange";
    EXPECT_TRUE(ColourNear(image, 700, 200, kOrange));
    EXPECT_TRUE(ColourNear(image, 200, 275, kBlue)) << "a set border in its colour";
    EXPECT_TRUE(ColourNear(image, 400, 275, kGuide)) << "an unset border as a grey guide";
    EXPECT_TRUE(ColourNear(image, 300, 260, kGuide));
    EXPECT_TRUE(ColourNear(image, 600, 260, kRed)) << "a marked cell's unset border in red";
    EXPECT_TRUE(ColourNear(image, 500, 275, kOrange));

    // On the band's own edges no border is drawn; inside, the others are.
    EXPECT_TRUE(ColourNear(image, 750, 200, kGreen));
    EXPECT_EQ(CountColour(image, QRect(752, 97, 96, 6), kGreen), 0) << "top border on the band's top edge";
    EXPECT_EQ(CountColour(image, QRect(752, 297, 96, 6), kGreen), 0) << "bottom border on the band's bottom edge";
    // A cell reaching past the band: its borders stop at the band's edge.
    EXPECT_TRUE(ColourNear(image, 890, 150, kMagenta));
    // Nothing magenta from x 903 rightwards, and no right border where the cell's own edge at 1050
    // would be.
    EXPECT_EQ(CountColour(image, QRect(903, 140, 200, 20), kMagenta), 0);
    EXPECT_EQ(CountColour(image, QRect(1045, 100, 10, 200), kMagenta), 0);
    EXPECT_EQ(image.pixelColor(890, 175), QColor(255, 255, 0)) << "the background fills the cell";
}

TEST_F(ReportCanvasTest, EachKindShowsItsOwnText)
{
    const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QRegularExpression dateTime(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    const QRegularExpression time(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
    struct Case {
        qint32 kind;
        QString field;
        qint32 refColumn;
        QString query;
        QString shown; // or, for dates, the pattern
        const QRegularExpression *pattern;
    };
    // Every case gets the same CellText and ValueText but its own field, reference column and
    // query, so each row shows which of these its kind displays.
    const QList<Case> cases{
        {ReportCellKind::Text, QStringLiteral("F"), -1, {}, QStringLiteral("文字"), nullptr},
        {ReportCellKind::Field, QStringLiteral("Qty"), -1, {}, QStringLiteral("Qty"), nullptr},
        {ReportCellKind::Line, QStringLiteral("Qty"), -1, {}, QString(), nullptr},
        {ReportCellKind::Image, QStringLiteral("Qty"), -1, {}, QString(), nullptr},
        {ReportCellKind::Date, {}, -1, {}, {}, &date},
        {ReportCellKind::DateTime, {}, -1, {}, {}, &dateTime},
        {ReportCellKind::Time, {}, -1, {}, {}, &time},
        {ReportCellKind::PageNumber, {}, -1, {}, QStringLiteral("第1页"), nullptr},
        {ReportCellKind::PageCount, {}, -1, {}, QStringLiteral("共1页"), nullptr},
        {ReportCellKind::Query, {}, -1, {}, QString(), nullptr},
        {ReportCellKind::Query, {}, -1, QStringLiteral("select 1"), QStringLiteral("值"), nullptr},
        {ReportCellKind::GrandTotal, QStringLiteral("Price"), 4, {}, QStringLiteral("Price"), nullptr},
        {ReportCellKind::PageAverage, {}, 4, {}, QStringLiteral("4"), nullptr},
        {ReportCellKind::Barcode, {}, -1, {}, QString(), nullptr},
        {ReportCellKind::RecordNumber, QStringLiteral("序号"), -1, {}, QStringLiteral("序号"), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        CReportCell cell;
        cell.CellKind = c.kind;
        cell.CellText = QStringLiteral("文字");
        cell.FieldName = c.field;
        cell.RefColumn = c.refColumn;
        cell.Query = c.query;
        cell.ValueText = QStringLiteral("值");
        const QString shown = DesignCellText(cell);
        if (c.pattern)
            EXPECT_TRUE(c.pattern->match(shown).hasMatch()) << qPrintable(shown);
        else
            EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(ReportCanvasTest, TextIsDrawnInTheCellWithItsFontAndNotForAlignmentThree)
{
    for (const int align : {0, 3}) {
        SCOPED_TRACE(align);
        CReportBand band;
        band.Rect = {1000, -1000, 9000, -3000};
        CReportCell &cell = Cell(band, {1000, -500, 5000, -1500});
        cell.CellKind = ReportCellKind::Text;
        cell.CellText = QStringLiteral("订单明细");
        // The cell spans pixels 200..600 across and 150..250 down; the counted area stays a few
        // pixels inside so border pixels are not counted.
        cell.Font.SetHeight(-500);
        // 0x0000FF keeps red in the low byte, so the glyphs are counted as kRed.
        cell.Font.TextColor = 0x0000FF;
        cell.HAlign = align;
        cell.LeftBorder = cell.TopBorder = cell.RightBorder = cell.BottomBorder = 0;
        QImage image = Canvas(1000, 400);
        QPainter painter(&image);
        // Without antialiasing glyph pixels have exactly the text colour and the exact-colour
        // count works.
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        HiMetricPainter canvas(painter, kPixelsPerMm, kPixelsPerMm);
        DrawDesignCell(canvas, cell, band.Rect, false);
        painter.end();
        const int inked = CountColour(image, QRect(205, 155, 390, 90), kRed);
        if (align == 3)
            EXPECT_EQ(inked, 0);
        else
            EXPECT_GT(inked, 100);
    }
}

class QueryCellTest : public ReportDesignerTest {};
VESK_SERVER_TEST_SUITE(QueryCellTest);

TEST_P(QueryCellTest, AQueryCellGetsItsValueAfterPaintingAndOnlyOnce)
{
    useLocal();
    recordRequests();
    CReportView view;
    view.resize(900, 700);
    view.Page = CReportView::DefaultDesign();
    CReportBand &header = *view.Page->Band(0);
    CReportCell &customer = AddCell(header, ReportCellKind::Query, 0, 6000);
    customer.Query = QStringLiteral("select Customer,Note from orders where OrderID=1");
    CReportCell &broken = AddCell(header, ReportCellKind::Query, 6000, 6000);
    broken.Query = QStringLiteral("select Nothing from nowhere");
    CReportCell &known = AddCell(header, ReportCellKind::Query, 12000, 5000);
    known.Query = QStringLiteral("select Note from orders where OrderID=2");
    known.ValueText = QStringLiteral("已有");
    // Counts the recorded requests whose SQL starts with "select", which are the query cells'
    // lookups.
    const auto queries = [&] {
        int count = 0;
        for (const auto &request : executor->requests)
            count += request->SqlText.startsWith(QStringLiteral("select"));
        return count;
    };

    view.grab();
    // grab paints at once; the lookups are started only after painting, so none has been recorded
    // yet.
    EXPECT_EQ(queries(), 0) << "no request while painting";
    EXPECT_TRUE(customer.ValueText.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !customer.ValueText.isEmpty(); }));
    EXPECT_EQ(customer.ValueText, QStringLiteral("张三"));
    EXPECT_TRUE(waitUntil([&] { return queries() >= 2; }));
    runEventsFor(30);
    // known already has a ValueText and is not asked; runEventsFor gives any extra request time to
    // arrive before the count is checked.
    EXPECT_EQ(queries(), 2) << "each query without a value ran once";
    EXPECT_TRUE(broken.ValueText.isEmpty());
    EXPECT_EQ(known.ValueText, QStringLiteral("已有"));

    view.grab();
    runEventsFor(30);
    // The query that got no value is not asked again on a later repaint.
    EXPECT_EQ(queries(), 2) << "a failed query is not run at every repaint";
    // A new query text is a new question.
    broken.Query = QStringLiteral("select Customer from orders where OrderID=3");
    view.grab();
    ASSERT_TRUE(waitUntil([&] { return !broken.ValueText.isEmpty(); }));
    EXPECT_EQ(broken.ValueText, QStringLiteral("李四"));
    EXPECT_EQ(queries(), 3);
}

} // namespace
} // namespace vesk::test
