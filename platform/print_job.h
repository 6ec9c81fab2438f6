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

// A print job's PDF file written whole or not at all. While the guard lives, a
// printer that is to write a PDF file writes it beside that file; finish() puts
// it in place once the job has ended and the file is whole (it ends as every PDF
// file does), else removes it and says why. The printer's own engine tells no
// write it could not make, so a disk that filled while it wrote shows only so.
class PdfOutputGuard {
public:
    explicit PdfOutputGuard(QPrinter &printer);
    ~PdfOutputGuard(); // unfinished: the part written is removed
    PdfOutputGuard(const PdfOutputGuard &) = delete;
    PdfOutputGuard &operator=(const PdfOutputGuard &) = delete;

    // True when there was no PDF file to write, or it is in place whole; false
    // with "无法写入文件…" otherwise.
    bool finish(QString *error);

private:
    QPrinter &printer_;
    QString path_; // the PDF file the job ends as; empty for a printer
    QString part_;
};

// Shows the print dialog over `parent` for pages 1 to `pageCount` (no selection,
// page ranges allowed). False when it was cancelled; otherwise `range` holds the
// pages chosen, all of them unless a range was asked for.
bool runPrintDialog(QPrinter &printer, QWidget *parent, int pageCount, PrintRange *range);

} // namespace platform
