#pragma once

#include "platform/zip_archive.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Spreadsheet workbooks read as texts: .xlsx packages (our own reader on the zip
// layer) and binary .xls files (libfreexl, in a helper process). Workbooks come from users, so nothing a
// file states is trusted: every read is bounded, and a package that inflates out of
// proportion, a sheet whose used range is larger than the limits or that holds too
// many values is refused with a reason instead of filling memory.

namespace platform {

struct SheetLimits {
    // The used range counts from A1 to the last row and column holding a value.
    qint64 maxRows = 1048576;
    qint64 maxColumns = 16384;
    qint64 maxArea = 20000000; // rows x columns of the used range
    qint64 maxCells = 4000000; // cells holding a value, shared strings included
    ZipLimits zip;
};

// The values of one worksheet as texts, rows and columns counted from 1. A number
// reads as its shortest text of up to 15 significant digits ("12.5", "3",
// "1E+16"), a cell formatted as a date as "%Y-%m-%d", "%Y-%m-%d %H:%M:%S" or
// "%H:%M:%S" (a time without a day), a truth value as "True" or "False", an error
// as its code ("#N/A"), text as it stands.
class SheetCells {
public:
    int rowCount() const { return rowCount_; }
    int columnCount() const { return columnCount_; }
    qint64 valueCount() const { return values_; }
    // "" for an empty cell or one outside the used range.
    QString text(int row, int column) const;

    // Each value with its row and column, row by row (after finish()).
    template <class Visit>
    void forEachValue(Visit visit) const
    {
        for (const Row &row : rows_)
            for (const Cell &cell : row.cells)
                visit(row.row, cell.column, cell.text);
    }

    // Building: cells in any order; a later value of the same cell replaces it.
    void set(int row, int column, const QString &text);
    void finish();

private:
    struct Cell {
        int column;
        QString text;
    };
    struct Row {
        int row;
        std::vector<Cell> cells;
    };
    const Row *findRow(int row) const;

    std::vector<Row> rows_;
    int rowCount_ = 0;
    int columnCount_ = 0;
    qint64 values_ = 0;
    bool sorted_ = true;
};

class WorkbookReader {
public:
    explicit WorkbookReader(const SheetLimits &limits = SheetLimits());
    ~WorkbookReader();
    WorkbookReader(const WorkbookReader &) = delete;
    WorkbookReader &operator=(const WorkbookReader &) = delete;

    // Opens a workbook file, an .xlsx package or an .xls file whatever its name
    // says; false with errorString() when it is neither or cannot be read.
    bool open(const QString &path);
    // An .xlsx package in memory.
    bool openXlsx(const QByteArray &bytes);
    void close();
    bool isOpen() const;

    // The worksheets in workbook order (chart sheets are not worksheets).
    QStringList sheetNames() const;
    // The values of a worksheet (0-based); false with errorString() when the sheet
    // is missing, broken or breaks a limit.
    bool readSheet(int index, SheetCells *cells);

    QString errorString() const { return error_; }

    struct Book;

private:
    bool fail(const QString &text);

    SheetLimits limits_;
    std::unique_ptr<Book> book_;
    QString error_;
};

// A date serial number as a spreadsheet cell shows it ("%Y-%m-%d", with the time
// when it has one, only the time below one day), in the 1900 or 1904 date system.
// Empty for a serial no date can have.
QString sheetDateText(double serial, bool date1904);
// A number as a spreadsheet's value reads as text: up to 15 significant digits,
// an exponent as "E+nn".
QString sheetNumberText(double value);

} // namespace platform
