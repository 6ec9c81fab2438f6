// The values of a sheet as the readers build them, and the limits they are held
// to. Also compiled into the helper vesk-xls, which needs nothing else of the
// library.
#include "platform/workbook_books.h"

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
    *error = QStringLiteral("工作表\"%1\"的数据过多,超过了%2个单元格").arg(sheet, QString::number(limits.maxCells));
    return false;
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

} // namespace platform
