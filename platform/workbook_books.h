#pragma once

// The two kinds of workbook behind WorkbookReader; not for use elsewhere.
#include "platform/workbook_reader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

struct WorkbookReader::Book {
    virtual ~Book() = default;
    QStringList names;
    // The sheet's values into `cells`; false with `error` set.
    virtual bool readSheet(int index, const SheetLimits &limits, SheetCells *cells, QString *error) = 0;
};

std::unique_ptr<WorkbookReader::Book> openXlsxBook(const QByteArray &bytes, const SheetLimits &limits, QString *error);
std::unique_ptr<WorkbookReader::Book> openXlsBook(const QString &path, const SheetLimits &limits, QString *error);

// The helper program that reads .xls files.
QString xlsHelperPath();
// The helper's answer begins with this. Then 1 and the sheets, or 0 and why not.
// Sheets: their count and names, then per sheet 1 and its values (count, then
// row, column and text each), or 0 and why not. Counts and numbers are 4-byte
// little endian; texts their UTF-8 length and bytes.
inline constexpr char kXlsAnswerMagic[] = "VXLS1";
// The helper's side of .xls reading: every sheet of the file read with the
// library, as the answer bytes the program reads back with readXlsAnswer.
QByteArray readXlsWithLibrary(const QString &path, const SheetLimits &limits);
// The book of an answer; none (with the reason) when the answer is a refusal,
// is broken or breaks the limits.
std::unique_ptr<WorkbookReader::Book> readXlsAnswer(const QByteArray &bytes, const SheetLimits &limits, QString *error);

// Checks a used range against the limits as it grows; false with the reason.
bool usedRangeFits(const QString &sheet, qint64 rows, qint64 columns, const SheetLimits &limits, QString *error);
bool valueCountFits(const QString &sheet, qint64 values, const SheetLimits &limits, QString *error);

// The date text of an OLE date (days since 1899-12-30): the day, the day and the
// time, or only the time below one day.
QString oleDateCellText(double oleDate);

} // namespace platform
