#include "platform/workbook_reader.h"

#include "platform/db/ole_date.h"
#include "platform/workbook_books.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace platform {

QString SheetCells::text(int row, int column) const
{
    const Row *found = findRow(row);
    if (!found)
        return QString();
    const auto &cells = found->cells;
    const auto at = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const Cell &cell, int wanted) { return cell.column < wanted; });
    return at != cells.end() && at->column == column ? at->text : QString();
}

const SheetCells::Row *SheetCells::findRow(int row) const
{
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), row,
                                     [](const Row &r, int wanted) { return r.row < wanted; });
    return at != rows_.end() && at->row == row ? &*at : nullptr;
}

void SheetCells::set(int row, int column, const QString &text)
{
    if (rows_.empty() || rows_.back().row != row) {
        if (!rows_.empty() && rows_.back().row > row)
            sorted_ = false;
        rows_.push_back(Row{row, {}});
    }
    auto &cells = rows_.back().cells;
    if (!cells.empty() && cells.back().column >= column)
        sorted_ = false;
    cells.push_back(Cell{column, text});
    ++values_;
    rowCount_ = std::max(rowCount_, row);
    columnCount_ = std::max(columnCount_, column);
}

void SheetCells::finish()
{
    if (sorted_)
        return;
    // Rows or cells out of order (allowed, if rare): gather each row's cells, the
    // last value of a cell winning.
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row &a, const Row &b) { return a.row < b.row; });
    std::vector<Row> merged;
    for (Row &row : rows_) {
        if (!merged.empty() && merged.back().row == row.row) {
            auto &into = merged.back().cells;
            into.insert(into.end(), std::make_move_iterator(row.cells.begin()), std::make_move_iterator(row.cells.end()));
        } else {
            merged.push_back(std::move(row));
        }
    }
    values_ = 0;
    for (Row &row : merged) {
        auto &cells = row.cells;
        std::stable_sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) { return a.column < b.column; });
        std::vector<Cell> unique;
        for (Cell &cell : cells) {
            if (!unique.empty() && unique.back().column == cell.column)
                unique.back() = std::move(cell);
            else
                unique.push_back(std::move(cell));
        }
        values_ += qint64(unique.size());
        cells = std::move(unique);
    }
    rows_ = std::move(merged);
    sorted_ = true;
}

bool usedRangeFits(const QString &sheet, qint64 rows, qint64 columns, const SheetLimits &limits, QString *error)
{
    if (rows <= limits.maxRows && columns <= limits.maxColumns && rows * columns <= limits.maxArea)
        return true;
    *error = QStringLiteral("工作表\"%1\"的已用区域过大(至少%2行×%3列),超出了可读取的范围(最多%4行、%5列、共%6个单元格)")
                 .arg(sheet)
                 .arg(rows)
                 .arg(columns)
                 .arg(limits.maxRows)
                 .arg(limits.maxColumns)
                 .arg(limits.maxArea);
    return false;
}

bool valueCountFits(const QString &sheet, qint64 values, const SheetLimits &limits, QString *error)
{
    if (values <= limits.maxCells)
        return true;
    *error = QStringLiteral("工作表\"%1\"的数据过多,超过了%2个单元格").arg(sheet).arg(limits.maxCells);
    return false;
}

QString oleDateCellText(double oleDate)
{
    // To the nearest second, as a cell shows it.
    const double seconds = std::round(oleDate * 86400.0);
    const double days = std::floor(seconds / 86400.0);
    const bool hasTime = seconds != days * 86400.0;
    const db::DateParts p = db::datePartsFromOle(seconds / 86400.0);
    const QString day = QString::asprintf("%04d-%02d-%02d", p.year, p.month, p.day);
    const QString time = QString::asprintf("%02d:%02d:%02d", p.hour, p.minute, p.second);
    if (days == 0)
        return time;
    return hasTime ? day + u' ' + time : day;
}

QString sheetDateText(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466.0)
        return QString();
    double ole = serial;
    if (date1904) {
        ole += 1462.0;
    } else if (serial >= 1.0 && serial < 61.0) {
        // The 1900 system counts a 29 February 1900 that never was: its first two
        // months are one day off the calendar.
        ole = serial < 60.0 ? serial + 1.0 : serial;
    }
    return oleDateCellText(ole);
}

QString sheetNumberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0");
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(u'e');
    if (e >= 0) {
        // "1e+16" as "1E+16", "1.5e-07" as "1.5E-07".
        text[e] = u'E';
    }
    return text;
}

WorkbookReader::WorkbookReader(const SheetLimits &limits) : limits_(limits) {}

WorkbookReader::~WorkbookReader() = default;

bool WorkbookReader::fail(const QString &text)
{
    error_ = text;
    return false;
}

bool WorkbookReader::open(const QString &path)
{
    close();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开文件%1:%2").arg(path, file.errorString()));
    if (file.size() > limits_.zip.maxTotalSize)
        return fail(QStringLiteral("Excel文件%1过大").arg(path));
    const QByteArray head = file.read(8);
    if (head.startsWith("PK")) {
        file.seek(0);
        return openXlsx(file.readAll());
    }
    // The compound file of a binary workbook.
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1")) {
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
    if (index < 0 || index >= book_->names.size())
        return fail(QStringLiteral("工作表%1不存在").arg(index + 1));
    *cells = SheetCells();
    QString error;
    if (!book_->readSheet(index, limits_, cells, &error)) {
        *cells = SheetCells();
        return fail(error);
    }
    cells->finish();
    return true;
}

} // namespace platform
