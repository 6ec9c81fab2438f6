// Filled report pages as PDF: 20 pages of a typical list report (a page header
// with title, page number and count and an EAN-13, 25 bordered rows of five
// cells, a page total) read from table Report of an SQLite file and drawn
// through the report painter into a PDF, beside QPdfWriter drawing the same
// primitives (rectangles, lines, texts and bars, prepared beforehand in
// device units); goal: at least half the peer's pages per second. Also one
// page of the print preview drawn at fit width; goal: under 10 ms. Output goes
// to memory; the sides run in turns, each turn after an untimed pass of its own
// (warm heap).
#include "database_bench.h"
#include "interleaved.h"

#include "reports/fill/report_table.h"
#include "reports/model/report_page.h"
#include "reports/output/print_report_pages.h"
#include "reports/preview/print_preview_dlg.h"
#include "platform/color_ref.h"
#include "platform/font_faces.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zint.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The page count drives three things: the pages built, the check that the report painter drew all
// of them, and the items per iteration, so throughput comes out in pages per second.
constexpr int kPages = 20;
// Rows sit 900 units apart starting at -4000, so row 24 has top -25600 and bottom -26500, just
// above the page total at -27000.
constexpr int kRows = 25;
const QString kEan13 = QStringLiteral("6901028157643");

// Set in main before any benchmark runs; each benchmark reads the SQLite file through it.
QString g_connection;
ReportRun g_run;
// Kept after being written to the table so that the QPdfWriter side draws exactly the cells that
// were stored.
std::unique_ptr<CReportPage> g_pages;

// The y axis of Rect grows upward, so the bottom is top minus height; for example, top -2000 and
// height 1500 give bottom -3500. hAlign later indexes left/centre/right as 0/1/2.
CReportCell &addCell(CReportBand &page, qint32 kind, qint32 left, qint32 top, qint32 width, qint32 height,
                     const QString &text, qint32 hAlign = 1)
{
    auto cell = std::make_unique<CReportCell>();
    cell->CellKind = kind;
    cell->Rect = {left, top, left + width, top - height};
    cell->ValueText = text;
    cell->HAlign = hAlign;
    // The reference is taken before the move, because afterwards `cell` is empty.
    CReportCell &added = *cell;
    page.AddCell(std::move(cell));
    return added;
}

// The pages as the fill stores them: cells on the sheet with their final texts.
std::unique_ptr<CReportPage> benchPages()
{
    auto pages = std::make_unique<CReportPage>();
    for (int n = 1; n <= kPages; ++n) {
        auto page = std::make_unique<CReportBand>();
        page->PageNumber = n;
        CReportCell &title = addCell(*page, ReportCellKind::Text, 2000, -2000, 8000, 1500, QStringLiteral("销售清单"));
        title.Font.SetHeight(-600);
        title.Font.SetWeight(700);
        // Clearing the borders means no lines are drawn around the title; the barcode cell below
        // gets the same treatment.
        title.LeftBorder = title.TopBorder = title.RightBorder = title.BottomBorder = 0;
        addCell(*page, ReportCellKind::PageNumber, 10000, -2000, 2500, 1500, QStringLiteral("第%1页").arg(n));
        addCell(*page, ReportCellKind::PageCount, 12500, -2000, 2500, 1500, QStringLiteral("共%1页").arg(kPages));
        CReportCell &code = addCell(*page, ReportCellKind::Barcode, 15000, -1500, 4000, 2000, kEan13);
        code.LeftBorder = code.TopBorder = code.RightBorder = code.BottomBorder = 0;
        double total = 0;
        for (int r = 0; r < kRows; ++r) {
            const qint32 top = -4000 - r * 900;
            // Records number on across pages: page 2, row 0 is record 26, with amount 26 * 12.5 =
            // 325.00.
            const int record = (n - 1) * kRows + r + 1;
            const double amount = record * 12.5;
            total += amount;
            addCell(*page, ReportCellKind::RecordNumber, 2000, top, 1500, 900, QString::number(record));
            addCell(*page, ReportCellKind::Field, 3500, top, 5500, 900, QStringLiteral("客户%1 华北贸易").arg(record), 0);
            addCell(*page, ReportCellKind::Field, 9000, top, 2000, 900, QString::number(record % 9 + 1));
            addCell(*page, ReportCellKind::Field, 11000, top, 3000, 900, QString::number(amount, 'f', 2), 2);
            // The day is r % 28 + 1, padded to two digits, so row 0 gives "01" and row 27 would
            // give "28".
            addCell(*page, ReportCellKind::Field, 14000, top, 5000, 900, QStringLiteral("2024-03-%1 08:30:00").arg(r % 28 + 1, 2, 10, QLatin1Char('0')));
        }
        addCell(*page, ReportCellKind::Text, 2000, -27000, 9000, 1000, QStringLiteral("本页合计"));
        // The page total is the sum of that page's amounts; on page 1 it is 12.5 * (1 + … + 25) =
        // 4062.50.
        addCell(*page, ReportCellKind::PageTotal, 11000, -27000, 3000, 1000, QString::number(total, 'f', 2), 2);
        pages->AddBand(std::move(page));
    }
    return pages;
}

bool storePages(const char *program)
{
    CADOConnection db;
    // Opening the connection and creating the system tables must both succeed before the pages are
    // written; either failure prints the connection's last error.
    if (!db.Open(g_connection) || !CreateSystemTables(db)) {
        std::fprintf(stderr, "%s: %s\n", program, qUtf8Printable(db.GetLastErrorText()));
        return false;
    }
    g_pages = benchPages();
    ReportTable table;
    // The chain stops at the first failure, and a run id of 0 also counts as failure; the pages
    // are written under the new run id.
    if (!table.Open(g_connection) || !(g_run.RunId = table.NewRunId()) || !table.WritePages(g_run.RunId, *g_pages)) {
        std::fprintf(stderr, "%s: %s\n", program, qUtf8Printable(table.Error()));
        return false;
    }
    // Set only after the write succeeds, so g_run describes complete stored pages.
    g_run.PageCount = kPages;
    return true;
}

void pdfPage(QPdfWriter &pdf)
{
    // Both sides and the probe share this setup, so they draw on the same 210 x 290 mm sheet with
    // no margins at 1200 dots per inch.
    pdf.setPageSize(QPageSize(QSizeF(210, 290), QPageSize::Millimeter));
    pdf.setPageMargins(QMarginsF());
    pdf.setResolution(1200);
}

// A PDF of the report's sheet written into memory by `draw`; its size in bytes.
template <class Draw>
qint64 writePdf(Draw draw)
{
    // The inner scope ends the writer and the buffer before the size of `out` is taken.
    QByteArray out;
    {
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdfPage(pdf);
        draw(pdf);
    }
    return out.size();
}

// The table of the pages; false, the benchmark skipped, when it does not open.
bool openTable(ReportTable &table, benchmark::State &state)
{
    if (table.Open(g_connection))
        return true;
    // The benchmark is marked skipped with the table's error text instead of timing a run that
    // cannot read pages.
    state.SkipWithError(qPrintable(table.Error()));
    return false;
}

void BM_ReportPdf_Ours(benchmark::State &state)
{
    ReportTable table;
    if (!openTable(table, state))
        return;
    qint64 bytes = 0;
    const auto pass = [&] {
        int drawn = 0;
        // RenderReportPages reads pages 1 to kPages of the run from the table and returns how many
        // it drew.
        bytes = writePdf([&](QPdfWriter &pdf) { drawn = RenderReportPages(pdf, table, g_run, 1, kPages); });
        return drawn;
    };
    // This untimed first pass warms the heap, and it also rejects a run where pages are missing,
    // so that incomplete output is never timed.
    if (pass() != kPages) {
        state.SkipWithError("not every page was drawn");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(pass());
    // Reports the PDF size from the last pass, for comparison with the peer's output.
    state.counters["bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations() * kPages);
}

// What QPdfWriter is given for one cell, in device units.
struct Primitive {
    QRectF rect;
    // An invalid colour means no fill is drawn.
    QColor background; // invalid: none
    QList<QLineF> lines;
    QFont font;
    QColor textColor;
    int flags = 0;
    QString text;
    // When bars are present, they are drawn instead of text.
    QList<QRectF> bars;
};

std::vector<std::vector<Primitive>> preparePrimitives(double perMm)
{
    // Report units are hundredths of a millimetre, and y is flipped for the device. At 1200 dpi,
    // perMm is about 47.24 and s about 0.4724, so (2000, -2000) maps to roughly (944.9, 944.9).
    const double s = perMm / 100.0;
    const auto map = [s](double x, double y) { return QPointF(x * s, -y * s); };
    // The bars of the EAN-13, once.
    QList<QRectF> unitBars;
    double width = 1, height = 1;
    // The symbol is encoded once into zint's vector form, with quiet zones included.
    if (zint_symbol *symbol = ZBarcode_Create()) {
        symbol->symbology = BARCODE_EANX;
        symbol->output_options |= BARCODE_QUIET_ZONES;
        const QByteArray data = kEan13.toLatin1();
        // On an encoding error no bars are kept, and width and height stay 1, so later scaling
        // never divides by zero.
        if (ZBarcode_Encode_and_Buffer_Vector(symbol, reinterpret_cast<const unsigned char *>(data.constData()),
                                              int(data.size()), 0) < ZINT_ERROR) {
            width = symbol->vector->width;
            height = symbol->vector->height;
            for (const zint_vector_rect *bar = symbol->vector->rectangles; bar; bar = bar->next)
                unitBars << QRectF(bar->x, bar->y, bar->width, bar->height);
        }
        // Deleted whether or not encoding succeeded.
        ZBarcode_Delete(symbol);
    }
    std::vector<std::vector<Primitive>> pages;
    for (qsizetype p = 0; p < g_pages->BandCount(); ++p) {
        const CReportBand &band = *g_pages->Band(p);
        std::vector<Primitive> cells;
        for (qsizetype i = 0; i < band.CellCount(); ++i) {
            const CReportCell &cell = *band.Cell(i);
            const ReportRect &r = cell.Rect;
            Primitive primitive;
            primitive.rect = QRectF(map(r.left, r.top), map(r.right, r.bottom)).normalized();
            // The colour value 0xFFFFFF is treated as no background, so no fill is drawn for it.
            if (quint32(cell.BackColor) != 0xFFFFFF)
                primitive.background = platform::colorFromColorRef(quint32(cell.BackColor));
            // Each border flag adds one line along that edge, in the order right, top, left,
            // bottom.
            if (cell.RightBorder)
                primitive.lines << QLineF(map(r.right, r.bottom), map(r.right, r.top));
            if (cell.TopBorder)
                primitive.lines << QLineF(map(r.right, r.top), map(r.left, r.top));
            if (cell.LeftBorder)
                primitive.lines << QLineF(map(r.left, r.top), map(r.left, r.bottom));
            if (cell.BottomBorder)
                primitive.lines << QLineF(map(r.left, r.bottom), map(r.right, r.bottom));
            platform::LogicalFontRequest font;
            font.face = cell.Font.FaceName();
            // The font height is scaled into device units with its sign kept.
            font.height = qRound(cell.Font.LogFont.lfHeight * s);
            font.weight = cell.Font.LogFont.lfWeight;
            primitive.font = platform::fontForLogicalFont(font);
            primitive.textColor = platform::colorFromColorRef(cell.Font.TextColor);
            static const int horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
            // HAlign indexes this table, so only the values 0, 1 and 2 are meaningful.
            primitive.flags = horizontal[cell.HAlign] | Qt::AlignVCenter | Qt::TextSingleLine;
            if (cell.CellKind == ReportCellKind::Barcode) {
                const QRectF box = primitive.rect;
                // Each bar is scaled from the symbol's width and height into the cell box: x' =
                // left + x * boxWidth / width, and likewise for y and the sizes.
                for (const QRectF &bar : unitBars)
                    primitive.bars << QRectF(box.left() + bar.left() * box.width() / width,
                                             box.top() + bar.top() * box.height() / height,
                                             bar.width() * box.width() / width, bar.height() * box.height() / height);
            } else {
                primitive.text = cell.ValueText;
            }
            // The barcode cell gets bars and no text; every other cell gets its stored text.
            cells.push_back(primitive);
        }
        pages.push_back(std::move(cells));
    }
    return pages;
}

// The prepared primitives, page by page, as a plain QPdfWriter program draws them.
void drawPrimitives(QPdfWriter &pdf, const std::vector<std::vector<Primitive>> &pages)
{
    QPainter painter(&pdf);
    QPen pen(Qt::black);
    // A zero-width pen draws one-device-pixel (cosmetic) lines.
    pen.setWidth(0);
    for (size_t p = 0; p < pages.size(); ++p) {
        // Every page after the first starts with newPage, giving one PDF page per prepared page.
        if (p > 0)
            pdf.newPage();
        for (const Primitive &cell : pages[p]) {
            if (cell.background.isValid())
                painter.fillRect(cell.rect, cell.background);
            // The pen is reset for each cell, because text sets it to the text colour and bars set
            // it to none.
            painter.setPen(pen);
            for (const QLineF &line : cell.lines)
                painter.drawLine(line);
            if (!cell.bars.isEmpty()) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(Qt::black);
                for (const QRectF &bar : cell.bars)
                    painter.drawRect(bar);
                // The brush is cleared again so that later drawing uses no fill; `continue` skips
                // text for barcode cells.
                painter.setBrush(Qt::NoBrush);
                continue;
            }
            painter.setFont(cell.font);
            painter.setPen(cell.textColor);
            painter.drawText(cell.rect, cell.flags, cell.text);
        }
    }
}

void BM_QPdfWriter_SamePrimitives(benchmark::State &state)
{
    std::vector<std::vector<Primitive>> pages;
    {
        // The probe writer exists only to read the resolution that pdfPage sets, and it is
        // discarded before timing.
        QBuffer nowhere;
        QPdfWriter probe(&nowhere); // only for its resolution
        pdfPage(probe);
        pages = preparePrimitives(probe.logicalDpiX() / 25.4);
    }
    const auto pass = [&] { return writePdf([&](QPdfWriter &pdf) { drawPrimitives(pdf, pages); }); };
    // This is the peer's own untimed pass, matching the warm heap of the other side.
    pass();
    for (auto _ : state)
        benchmark::DoNotOptimize(pass());
    state.SetItemsProcessed(state.iterations() * kPages);
}

// One page of the preview at fit width in a 1000 x 800 window, painted as the
// screen paints it.
void BM_PreviewPage_FitWidth(benchmark::State &state)
{
    ReportTable table;
    if (!openTable(table, state))
        return;
    // A preview widget of 1000 x 800 is told the sheet size and page count, zoomed to fit width,
    // and loaded with page 1 of the stored run.
    CPreviewPageWnd page(nullptr);
    page.resize(1000, 800);
    page.SetFilled(SheetSize{210, 290}, kPages);
    page.SetZoom(PreviewFitWidth);
    page.LoadPreviewPage(table, g_run.RunId, 1);
    if (!page.LoadedPage()) {
        state.SkipWithError("the page did not load");
        return;
    }
    QImage image(page.viewport()->size(), QImage::Format_RGB32);
    // The first render is untimed; the loop then measures repainting an already loaded page.
    page.viewport()->render(&image);
    for (auto _ : state)
        page.viewport()->render(&image);
}

} // namespace

int main(int argc, char **argv)
{
    // Runs offscreen unless a platform is already chosen, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before QApplication and given the command line first.
    vesk::bench::Interleaved bench(argc, argv);
    QApplication app(argc, argv);
    platform::installFaceSubstitutions();
    using namespace vesk::bench;
    const char *const program = "bench_report_pdf";
    // The SQLite file lives in a temporary folder that is removed when main returns.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bench.db"));
    g_connection = FileConnectionString(file);
    // If the file or the pages cannot be made, the process exits with 1 before any benchmark runs.
    if (!CreateSqliteFile(program, file) || !storePages(program))
        return 1;

    const auto ms = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); };
    // The goal is met when this side's pages per second are at least half the peer's.
    bench.Add({.label = "20 report pages as PDF: read from table Report and drawn / QPdfWriter drawing the same primitives",
               .ours = {"BM_ReportPdf_Ours", "report pages drawn", BM_ReportPdf_Ours},
               .peer = {"BM_QPdfWriter_SamePrimitives", "QPdfWriter, the same primitives", BM_QPdfWriter_SamePrimitives},
               .goal = Goal{.kind = Goal::AtLeast, .limit = 0.5, .throughput = true},
               .configure = ms});
    bench.AddSingle("BM_PreviewPage_FitWidth", BM_PreviewPage_FitWidth, ms);
    const int result = bench.Run();
    // Seconds holds one preview render; it is printed only when positive, and 0.010 s is the 10 ms
    // goal.
    if (const double preview = bench.Seconds("BM_PreviewPage_FitWidth"); preview > 0)
        std::printf("one preview page at fit width: %.2f ms (goal: under 10 ms: %s)\n", preview * 1000,
                    preview < 0.010 ? "met" : "NOT MET");
    return result;
}
