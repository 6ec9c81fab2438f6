// Printing the grid's rows page by page: a header with the application's and the
// window's titles, the fixed rows repeated on every page, and a footer with the
// page number and the date.
#include "grid/grid_ctrl.h"

#include "core/date_text.h"
#include "data/data_dialog.h"
#include "platform/print_job.h"
#include "platform/program_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace {

// The printed text the character size is measured with (as written, 52 characters).
const QString kMeasureText = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ");

QFont PrinterFont()
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(9);
    font.setWeight(QFont::Normal);
    return font;
}

// The grid lines of one printed cell in the grid's line mode: horizontal (1, 3)
// along its bottom, reaching one pixel left after the first column, and along the
// top of row 0; vertical (2, 3) along its right, one pixel higher after the page's
// first row, and along the left of column 0.
void PrintCellLines(QPainter &painter, int mode, const QRect &cell, bool firstRow, bool firstColumn, bool rowAbove)
{
    painter.setPen(QPen(Qt::black, 0));
    const int x = cell.x(), y = cell.y(), right = cell.x() + cell.width() - 1, bottom = cell.y() + cell.height() - 1;
    if (mode == 1 || mode == 3) {
        painter.drawLine(firstColumn ? x : x - 1, bottom, right, bottom);
        if (firstRow)
            painter.drawLine(x, y, right, y);
    }
    if (mode == 2 || mode == 3) {
        painter.drawLine(right, rowAbove ? y - 1 : y, right, bottom);
        if (firstColumn)
            painter.drawLine(x, y, x, bottom);
    }
}

} // namespace

int CGridCtrl::OnBeginPrinting(QPainter &painter, const QRect &paper)
{
    printPageStarts_.clear();
    if (!painter.isActive() || m_nRows <= m_nFixedRows || paper.width() <= 0 || paper.height() <= 0)
        return 0;
    printerFont_ = std::make_unique<QFont>(PrinterFont());
    const QFontMetrics metrics(*printerFont_);
    printCharWidth_ = std::max(1, metrics.horizontalAdvance(kMeasureText) / 52);
    printCharHeight_ = std::max(1, metrics.height());
    printPaper_ = paper.size();
    printPageWidth_ = int(std::min<qint64>(GetVirtualWidth() + 8 * printCharWidth_, INT_MAX / 2));
    printPageHeight_ = int(qint64(printPageWidth_) * paper.height() / paper.width());
    printBodyHeight_ = printPageHeight_ - 6 * printCharHeight_ - GetFixedRowHeight();

    // The first row of each page, walked once: a row that would overfill the page
    // begins the next one; a row taller than a page stands on a page of its own.
    qint64 used = 0;
    for (int row = m_nFixedRows; row < m_nRows; ++row) {
        const int height = GetRowHeight(row);
        if (printPageStarts_.empty() || (used > 0 && used + height > printBodyHeight_)) {
            printPageStarts_.push_back(row);
            used = 0;
        }
        used += height;
    }
    return int(printPageStarts_.size());
}

void CGridCtrl::OnPrint(QPainter &painter, int page)
{
    if (!printerFont_ || page < 1 || page > int(printPageStarts_.size()))
        return;
    painter.save();
    painter.setFont(*printerFont_);
    const int cw = printCharWidth_;
    const int ch = printCharHeight_;
    // The grid's pixels scaled onto the paper, a margin of four characters at the left.
    painter.setViewport(QRect(QPoint(0, 0), printPaper_));
    painter.setWindow(QRect(-4 * cw, 0, printPageWidth_, printPageHeight_));

    PrintHeader(painter, QRect(0, 0, printPageWidth_ - 8 * cw, 2 * ch));
    painter.translate(0, 3 * ch);
    PrintColumnHeadings(painter);
    painter.translate(0, GetFixedRowHeight());

    const int first = printPageStarts_[size_t(page - 1)];
    const int end = page < int(printPageStarts_.size()) ? printPageStarts_[size_t(page)] : m_nRows;
    int y = 0;
    for (int row = first; row < end; ++row) {
        const int height = GetRowHeight(row);
        int x = 0;
        for (int col = 0; col < m_nCols; ++col) {
            const int width = GetColumnWidth(col);
            const QRect cell(x, y, width, height);
            DrawCell(painter, row, col, cell);
            PrintCellLines(painter, GridLines, cell, row == 0, col == 0, row > first);
            x += width;
        }
        y += height;
    }
    painter.resetTransform();
    painter.setWindow(QRect(-4 * cw, 2 * ch - printPageHeight_, printPageWidth_, printPageHeight_));
    PrintFooter(painter, QRect(0, 0, printPageWidth_ - 8 * cw, 2 * ch), page);
    painter.restore();
}

void CGridCtrl::OnEndPrinting()
{
    printerFont_.reset();
}

void CGridCtrl::PrintColumnHeadings(QPainter &painter)
{
    int y = 0;
    for (int row = 0; row < m_nFixedRows; ++row) {
        const int height = GetRowHeight(row);
        int x = 0;
        for (int col = 0; col < m_nCols; ++col) {
            const int width = GetColumnWidth(col);
            painter.setFont(*printerFont_);
            const QRect cell(x, y, width, height);
            DrawFixedCell(painter, row, col, cell);
            PrintCellLines(painter, GridLines, cell, row == 0, col == 0, row > 0);
            x += width;
        }
        y += height;
    }
}

void CGridCtrl::PrintHeader(QPainter &painter, const QRect &rect)
{
    QFont bold = *printerFont_;
    bold.setWeight(QFont::Bold);
    painter.setFont(bold);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(Qt::black);
    painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, ApplicationTitle());
    QString title;
    for (const QWidget *ancestor = parentWidget(); ancestor && title.isEmpty(); ancestor = ancestor->parentWidget())
        title = ancestor->windowTitle();
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, title);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
}

void CGridCtrl::PrintFooter(QPainter &painter, const QRect &rect, int page)
{
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    QFont bold = *printerFont_;
    bold.setWeight(QFont::Bold);
    painter.setFont(bold);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QRect text = rect.translated(0, printCharHeight_ / 2);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                     QString::asprintf("Page %d of %d", page, int(printPageStarts_.size())));
    painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                     FormatDateTime(QDateTime::currentDateTime(), QStringLiteral("%c")));
}

int CGridCtrl::PrintGridPages(QPrinter &printer, int first, int last)
{
    platform::PdfOutputGuard pdf(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const int pages = OnBeginPrinting(painter, printer.pageLayout().paintRectPixels(printer.resolution()));
    int printed = 0;
    for (int page = std::max(first, 1); page <= std::min(last, pages); ++page) {
        if (printed > 0 && !printer.newPage())
            break;
        OnPrint(painter, page);
        ++printed;
    }
    OnEndPrinting();
    painter.end();
    // A PDF file the disk could not take whole is no print.
    QString error;
    if (!pdf.finish(&error)) {
        ShowTitledNotice(this, QStringLiteral("打印失败:") + error);
        return 0;
    }
    return printed;
}

int CGridCtrl::PrintGrid()
{
    if (m_nRows <= m_nFixedRows)
        return 0;
    QPrinter printer(QPrinter::HighResolution);
    QDir().mkpath(platform::programPath(QStringLiteral("UserData")));
    platform::printToPdfWithoutPrinter(printer, platform::programPath(QStringLiteral("UserData\\表格打印.pdf")));
    // The pages as the paper now chosen cuts them; the dialog may choose another.
    int pages = 0;
    {
        QImage probe(1, 1, QImage::Format_RGB32);
        QPainter measure(&probe);
        pages = OnBeginPrinting(measure, printer.pageLayout().paintRectPixels(printer.resolution()));
        OnEndPrinting();
    }
    platform::PrintRange range;
    if (!platform::runPrintDialog(printer, this, std::max(pages, 1), &range))
        return 0;
    return PrintGridPages(printer, range.first, range.last);
}
