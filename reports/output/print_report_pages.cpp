/*
 * Prints filled report pages. RenderReportPages reads each page's cells from the report table and
 * draws them through a HiMetricPainter at the device's own resolution. It opens the QPainter only
 * on the first page that loads, so a run with no readable page starts no job. PrintReportPages
 * sets the printer to the report's sheet, runs the dialog, sets the sheet again and renders the
 * chosen range.
 */
#include "reports/output/print_report_pages.h"

#include "data/data_dialog.h"
#include "platform/message_box.h"
#include "platform/print_job.h"
#include "platform/program_folder.h"
#include "reports/fill/report_table.h"
#include "reports/model/report_band.h"
#include "reports/output/draw_report_cell.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

int RenderReportPages(QPagedPaintDevice &device, ReportTable &table, const ReportRun &run, int first, int last)
{
    first = std::max(first, 1);
    last = std::min(last, int(run.PageCount));
    if (first > last)
        return 0;
    QPainter painter;
    int drawn = 0;
    for (int page = first; page <= last; ++page) {
        const std::unique_ptr<CReportBand> cells = table.LoadPage(run.RunId, page);
        if (!cells)
            continue;
        // The painter begins on the first page drawn and calls newPage before each later one; a
        // device that refuses a new page ends the run with the pages drawn so far.
        if (drawn == 0) {
            if (!painter.begin(&device))
                return 0;
        } else if (!device.newPage()) {
            break;
        }
        // The device's own resolution: 0.01 mm is resolution / 2540 pixels.
        const double perMmX = device.logicalDpiX() / 25.4, perMmY = device.logicalDpiY() / 25.4;
        HiMetricPainter himetric(painter, perMmX, perMmY);
        for (qsizetype i = 0; i < cells->CellCount(); ++i) {
            if (const CReportCell *cell = cells->Cell(i))
                DrawReportCell(himetric, *cell);
        }
        ++drawn;
    }
    // The painter is ended only when it was begun, which happens only if some page loaded.
    if (painter.isActive())
        painter.end();
    return drawn;
}

int PrintReportPages(QWidget *parent, ReportTable &table, const ReportRun &run)
{
    if (run.PageCount < 1)
        return 0;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("报表打印"));
    // ExactMatch keeps the report's own size rather than a nearby standard paper size.
    const QPageSize sheet(QSizeF(run.Sheet.Width, run.Sheet.Height), QPageSize::Millimeter, QString(),
                          QPageSize::ExactMatch);
    printer.setPageSize(sheet);
    printer.setPageOrientation(QPageLayout::Portrait);
    // The report's positions are on the sheet itself: no printer margin is added.
    printer.setFullPage(true);
    platform::printToPdfWithoutPrinter(printer, platform::programPath(QStringLiteral("UserData\\报表打印.pdf")));
    platform::PrintRange range;
    if (!platform::runPrintDialog(printer, parent, run.PageCount, &range))
        return 0;
    // The cells stand where the report put them on its own sheet, whatever
    // paper the dialog last showed.
    printer.setPageSize(sheet);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    const int first = range.first, last = range.last;
    platform::PdfOutputGuard pdf(printer);
    const int printed = RenderReportPages(printer, table, run, first, last);
    // When no page was drawn although the first page does load, the painter could not begin on the
    // printer.
    if (printed == 0 && table.LoadPage(run.RunId, first))
        platform::messageBox(parent, QStringLiteral("打印机初始化失败!"), ApplicationTitle(), platform::MB_OK);
    // A PDF file the disk could not take whole is no print.
    QString error;
    if (!pdf.finish(&error)) {
        platform::messageBox(parent, QStringLiteral("打印失败:") + error, ApplicationTitle(), platform::MB_OK);
        return 0;
    }
    return printed;
}
