#pragma once

#include <QString>

class QPrinter;
class QWidget;

// The program's print jobs: one QPrinter job per print, started from the print
// dialog. Where no printer is installed the dialog offers a PDF file instead, so
// that printing works (and can be tested) without one.

namespace platform {

// The pages a print dialog chose, from 1.
struct PrintRange {
    int first = 1;
    int last = 0;
};

// Without an installed printer, `printer` writes the PDF file at `pdfPath`.
void printToPdfWithoutPrinter(QPrinter &printer, const QString &pdfPath);

// Shows the print dialog over `parent` for pages 1 to `pageCount` (no selection,
// page ranges allowed). False when it was cancelled; otherwise `range` holds the
// pages chosen, all of them unless a range was asked for.
bool runPrintDialog(QPrinter &printer, QWidget *parent, int pageCount, PrintRange *range);

} // namespace platform
