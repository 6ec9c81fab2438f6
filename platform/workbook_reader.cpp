/*
 * Opens a workbook by the first bytes of its file rather than its name. Zip packages go to the
 * .xlsx book and compound files to the .xls book, and sheets are then read from whichever book is
 * open. The reader keeps one book and the last error, and each open first closes, so a failed open
 * leaves no book. Beside this, it turns spreadsheet date serials into the text a cell shows.
 */
#include "platform/workbook_reader.h"

#include "platform/db/ole_date.h"
#include "platform/workbook_books.h"

#include <QFile>

#include <cmath>

namespace platform {

QString oleDateCellText(double oleDate)
{
    // To the nearest second, as a cell shows it.
    const double seconds = std::round(oleDate * 86400.0);
    // Whole days of the rounded value: 0.99999999 rounds to 86400 seconds, so days is 1 and
    // hasTime false, and the day alone is returned.
    const double days = std::floor(seconds / 86400.0);
    const bool hasTime = seconds != days * 86400.0;
    const db::DateParts p = db::datePartsFromOle(seconds / 86400.0);
    const QString day = QString::asprintf("%04d-%02d-%02d", p.year, p.month, p.day);
    const QString time = QString::asprintf("%02d:%02d:%02d", p.hour, p.minute, p.second);
    // Below one day only the time is returned: 0.5 gives 43200 seconds and days 0.
    if (days == 0)
        return time;
    return hasTime ? day + u' ' + time : day;
}

QString sheetDateText(double serial, bool date1904)
{
    // Non-finite, negative and too-large serials give empty text before any conversion.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466.0)
        return QString();
    // Starts as the serial itself, which the 1900 system keeps from serial 60 on; for example,
    // serial 1 becomes 2 below, while serial 60 stays 60.
    double ole = serial;
    if (date1904) {
        // The 1904 system counts from a later day, so serial 0 becomes 1462.
        ole += 1462.0;
    } else if (serial >= 1.0 && serial < 61.0) {
        // The 1900 system counts a 29 February 1900 that never was: its first two
        // months are one day off the calendar.
        ole = serial < 60.0 ? serial + 1.0 : serial;
    }
    return oleDateCellText(ole);
}

WorkbookReader::WorkbookReader(const SheetLimits &limits) : limits_(limits) {}

WorkbookReader::~WorkbookReader() = default;

// Stores the message and returns false, so callers can write return fail(...).
bool WorkbookReader::fail(const QString &text)
{
    error_ = text;
    return false;
}

bool WorkbookReader::open(const QString &path)
{
    // Drops any open book and the old error first, so a failed open leaves isOpen() false.
    close();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开文件%1:%2").arg(path, file.errorString()));
    // Checked before any read, so an oversize file is refused without being loaded; the zip
    // total-size limit bounds both kinds.
    if (file.size() > limits_.zip.maxTotalSize)
        return fail(QStringLiteral("Excel文件%1过大").arg(path));
    const QByteArray head = file.read(8);
    // A zip package begins with PK; the whole file is then read again from its start for the .xlsx
    // book.
    if (head.startsWith("PK")) {
        file.seek(0);
        return openXlsx(file.readAll());
    }
    // The compound file of a binary workbook.
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1")) {
        // Closed here because the .xls book reopens the file by its path.
        file.close();
        QString error;
        book_ = openXlsBook(path, limits_, &error);
        return book_ ? true : fail(error);
    }
    return fail(QStringLiteral("%1不是Excel文件").arg(path));
}

bool WorkbookReader::openXlsx(const QByteArray &bytes)
{
    close();
    QString error;
    book_ = openXlsxBook(bytes, limits_, &error);
    return book_ ? true : fail(error);
}

void WorkbookReader::close()
{
    book_.reset();
    error_.clear();
}

bool WorkbookReader::isOpen() const
{
    return book_ != nullptr;
}

QStringList WorkbookReader::sheetNames() const
{
    return book_ ? book_->names : QStringList();
}

bool WorkbookReader::readSheet(int index, SheetCells *cells)
{
    if (!book_)
        return fail(QStringLiteral("没有打开的Excel文件"));
    // Keeps the index within the book's names before the book is asked, since the answered book
    // indexes its sheets without a check.
    if (index < 0 || index >= book_->names.size())
        return fail(QStringLiteral("工作表%1不存在").arg(index + 1));
    *cells = SheetCells();
    QString error;
    // The cells start cleared and are cleared again on failure, so a caller never keeps a partly
    // read sheet.
    if (!book_->readSheet(index, limits_, cells, &error)) {
        *cells = SheetCells();
        return fail(error);
    }
    // finish() runs only on success, after every value is set.
    cells->finish();
    return true;
}

} // namespace platform
