#include "platform/print_job.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace platform {

void printToPdfWithoutPrinter(QPrinter &printer, const QString &pdfPath)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        return;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
}

bool runPrintDialog(QPrinter &printer, QWidget *parent, int pageCount, PrintRange *range)
{
    printer.setFromTo(1, pageCount);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, pageCount);
    dialog.setFromTo(1, pageCount);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    range->first = 1;
    range->last = pageCount;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        range->first = printer.fromPage();
        range->last = std::max(printer.toPage(), range->first);
    }
    return true;
}

} // namespace platform
