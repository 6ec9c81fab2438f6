// Printing a grid to PDF (no printer here): every page repeats the header, the
// fixed rows and the footer with its page number; the rows are cut into pages once,
// a row taller than a page standing on a page of its own.
#include "../rights/modal_dialogs.h"
#include "support/test_env.h"

#include "grid/grid_ctrl.h"

#include "platform/program_folder.h"
#include "support/event_wait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// Runs pdftotext with -layout, which keeps a row's cells on one line, and writes to stdout ("-");
// a timeout or non-zero exit gives the empty text, which callers read as pdftotext being absent.
QString PdfText(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(vesk::test::kPatienceMs) || text.exitCode() != 0)
        return QString();
    return QString::fromUtf8(text.readAllStandardOutput());
}

// A grid of `rows` data rows under one heading row, in a titled window.
class PrintedGrid {
public:
    // Row 0 holds the headings and rows 1..rows the data, so the grid is built with rows + 1 rows
    // and four columns.
    explicit PrintedGrid(int rows)
    {
        window.setWindowTitle(QStringLiteral("库存明细"));
        window.resize(500, 300);
        // The window is the grid's Qt parent, so the grid is deleted with the window and needs no
        // delete of its own.
        grid = new CGridCtrl(rows + 1, 4, 1, 1, &window);
        grid->CreateFromDefinition(&window, QRect(0, 0, 480, 280));
        const QStringList headings = {QString(), QStringLiteral("品名"), QStringLiteral("Code"), QStringLiteral("Qty")};
        for (int col = 0; col < 4; ++col)
            grid->SetItemText(0, col, headings[col]);
        for (int row = 1; row <= rows; ++row) {
            grid->SetItemText(row, 0, QString::number(row));
            grid->SetItemText(row, 1, QStringLiteral("物料%1").arg(row));
            // The code is zero-padded to three digits (row 7 gives R007X), so each row has one
            // distinct code that R\d{3}X matches up to row 999.
            grid->SetItemText(row, 2, QStringLiteral("R%1X").arg(row, 3, 10, QChar(u'0')));
            grid->SetItemText(row, 3, QString::number(row * 3));
        }
        for (int col = 0; col < 4; ++col)
            grid->SetColumnWidth(col, 110);
    }
    QWidget window;
    CGridCtrl *grid;
};

TEST(GridPrintTest, EveryPageRepeatsHeadingsAndNumbersItselfAndEachRowPrintsOnce)
{
    PrintedGrid printed(120);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("grid.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Only more than one page is asserted: 120 rows must run past one A4 page.
    ASSERT_GT(printed.grid->PrintGridPages(printer, 1, 99), 1);
    const int pages = int(printed.grid->PrintPageStarts().size());
    const QString text = PdfText(printer.outputFileName());
    ASSERT_FALSE(text.isEmpty()) << "pdftotext is needed";
    // pdftotext ends each page with a form feed; SkipEmptyParts drops the empty piece after the
    // last one, so the parts number the pages.
    const QStringList pageTexts = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    int seen = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString &on = pageTexts[page - 1];
        SCOPED_TRACE(page);
        EXPECT_TRUE(on.contains(QStringLiteral("库存明细")));
        EXPECT_TRUE(on.contains(QRegularExpression(QStringLiteral("品名\\s+Code\\s+Qty"))));
        EXPECT_EQ(on.count(QStringLiteral("Page %1 of %2").arg(page).arg(pages)), 1);
        // The first data row of each page must appear on that page, which ties the cut in
        // PrintPageStarts to the printed text.
        const int first = printed.grid->PrintPageStarts()[size_t(page - 1)];
        EXPECT_TRUE(on.contains(QStringLiteral("R%1X").arg(first, 3, 10, QChar(u'0'))));
        seen += int(on.count(QRegularExpression(QStringLiteral("R\\d{3}X"))));
    }
    // Codes counted page by page sum to 120, and each code occurs once in the whole text, so no
    // row is dropped or printed twice.
    EXPECT_EQ(seen, 120);
    for (int row = 1; row <= 120; ++row)
        EXPECT_EQ(text.count(QStringLiteral("R%1X").arg(row, 3, 10, QChar(u'0'))), 1) << row;
    // Renders page 1 at 60 dpi as a PNG in the temp folder to look at; its result is not checked.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                   QStringLiteral("1"), printer.outputFileName(),
                                                   QDir::temp().filePath(QStringLiteral("vesk-dialogs/grid-print"))});
}

TEST(GridPrintTest, PagesAreCutOnceAndATallRowStandsAlone)
{
    PrintedGrid printed(30);
    CGridCtrl &grid = *printed.grid;
    QImage paper(600, 900, QImage::Format_RGB32);
    QPainter painter(&paper);
    // A QImage painter stands in for the printer; the call cuts the rows into pages and returns
    // how many.
    const int pages = grid.OnBeginPrinting(painter, paper.rect());
    ASSERT_GE(pages, 1);
    const std::vector<int> before = grid.PrintPageStarts();
    grid.OnEndPrinting();

    // Row 10 taller than a whole page: a page of its own, the rows after it on the next.
    grid.SetRowHeight(10, 5000);
    const int more = grid.OnBeginPrinting(painter, paper.rect());
    const std::vector<int> starts = grid.PrintPageStarts();
    ASSERT_EQ(int(starts.size()), more);
    EXPECT_EQ(starts.front(), 1);
    // The page starting at row 10 is followed by one starting at row 11, so row 10 stands alone.
    const auto tall = std::find(starts.begin(), starts.end(), 10);
    ASSERT_NE(tall, starts.end());
    ASSERT_NE(tall + 1, starts.end());
    EXPECT_EQ(*(tall + 1), 11);
    EXPECT_GT(more, pages);
    for (int page = 1; page <= more; ++page)
        grid.OnPrint(painter, page); // every page prints, the tall one too
    grid.OnEndPrinting();
    EXPECT_GT(before.size(), 0u);

    // Only the heading row: nothing to print and no page count.
    PrintedGrid empty(0);
    // With only the heading row, no page is counted and no start is kept.
    EXPECT_EQ(empty.grid->OnBeginPrinting(painter, paper.rect()), 0);
    EXPECT_TRUE(empty.grid->PrintPageStarts().empty());
    EXPECT_EQ(empty.grid->PrintGrid(), 0);
}

TEST(GridPrintTest, ThePrintCommandWritesAPdfWhereNoPrinterIsInstalled)
{
    ProgramFolderScope folder;
    PrintedGrid printed(50);
    const QString pdf = platform::programPath(QStringLiteral("UserData\\表格打印.pdf"));
    int printedPages = 0;
    {
        // Accepts the print dialog when it opens; the count shows it opened once, and the scope
        // ends before the PDF is read.
        ModalDialogs<QPrintDialog> answer([](QPrintDialog &dialog) { dialog.accept(); });
        printedPages = printed.grid->PrintGrid();
        EXPECT_EQ(answer.count, 1);
    }
    ASSERT_GT(printedPages, 0);
    const QString text = PdfText(pdf);
    // One form feed per page, so the count must equal the pages PrintGrid returned, and the last
    // footer reads "Page N of N".
    EXPECT_EQ(text.count(u'\f'), printedPages);
    EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %1").arg(printedPages)));
}

} // namespace
} // namespace vesk::test
