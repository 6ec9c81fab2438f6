/*
 * Wraps a QPrinter job in three ways: it falls back to a PDF file when no printer is installed, it
 * guards PDF output so the target file appears only when complete, and it runs the print dialog to
 * get a page range. PdfOutputGuard is constructed after the output file name is set and before
 * printing. It redirects the printer to a ".part" file, and finish() checks and renames that file
 * once the job has ended.
 */
#include "platform/print_job.h"

#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace platform {

void printToPdfWithoutPrinter(QPrinter &printer, const QString &pdfPath)
{
    // When any printer is installed, the printer's settings are left untouched.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        return;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
}

PdfOutputGuard::PdfOutputGuard(QPrinter &printer)
    : printer_(printer)
{
    // Non-PDF or unnamed output leaves part_ empty, which makes both the destructor and finish()
    // do nothing.
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return;
    path_ = printer.outputFileName();
    part_ = path_ + QStringLiteral(".part");
    QFile::remove(part_);
    printer.setOutputFileName(part_);
}

PdfOutputGuard::~PdfOutputGuard()
{
    if (part_.isEmpty())
        return;
    QFile::remove(part_);
    printer_.setOutputFileName(path_);
}

bool PdfOutputGuard::finish(QString *error)
{
    if (part_.isEmpty())
        return true;
    const QString part = part_;
    // part_ is cleared before any check, so the destructor does not remove or reset anything again
    // after finish().
    part_.clear();
    printer_.setOutputFileName(path_);
    // A PDF file ends with its "%%EOF" line; a write the disk refused before it
    // leaves the end unwritten.
    QFile file(part);
    // Only the last 64 bytes are read; trimming drops a trailing line break, so "%%EOF\n" still
    // matches.
    bool whole = file.open(QIODevice::ReadOnly) && file.size() > 0 && file.seek(qMax<qint64>(0, file.size() - 64))
                 && file.readAll().trimmed().endsWith("%%EOF");
    file.close();
    QString reason = QStringLiteral("打印的PDF文件不完整");
    // If the rename fails, errno supplies the reason shown instead of the incomplete-file text.
    if (whole && std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path_).constData()) != 0) {
        whole = false;
        reason = qt_error_string(errno);
    }
    if (whole)
        return true;
    QFile::remove(part);
    if (error)
        *error = QStringLiteral("无法写入文件%1(%2)").arg(QDir::toNativeSeparators(path_), reason);
    return false;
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
    // Only a page range starting above zero replaces the full range; a to-page below the from-page
    // is raised to it, so 5 to 3 becomes 5 to 5.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        range->first = printer.fromPage();
        range->last = std::max(printer.toPage(), range->first);
    }
    return true;
}

} // namespace platform
