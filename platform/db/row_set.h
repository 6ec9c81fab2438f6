#pragma once

#include "platform/db/value.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace platform::db {

// What the engine said about one column of a result.
struct Column {
    QString name;
    int type = 202;           // ADO data type number
    int32_t definedSize = 0;
    int32_t attributes = 0;   // ADO field attributes
    uint8_t precision = 255;
    uint8_t numericScale = 255;
    // The table column the values come from; empty for computed columns.
    QString baseTable;
    QString baseColumn;
};

// A whole result held in memory, row after row: the client-side cursor's rows.
// Rows live in chunks of a fixed number of rows, so reading a large result
// never moves the rows already read.
class RowSet {
public:
    std::vector<Column> columns;

    int columnCount() const { return int(columns.size()); }
    int64_t rowCount() const { return rows_; }
    const Value &at(int64_t row, int column) const { return cell(row, column); }
    Value &at(int64_t row, int column) { return const_cast<Value &>(cell(row, column)); }

    // A new last row of empty values, columnCount() of them, to be filled in.
    Value *appendRow();
    // Takes one row out; the rows after it move up by one.
    void removeRow(int64_t row);
    void clear();

private:
    static constexpr int kChunkShift = 10;
    static constexpr int64_t kChunkRows = int64_t(1) << kChunkShift;

    const Value &cell(int64_t row, int column) const
    {
        return chunks_[size_t(row >> kChunkShift)][size_t(row & (kChunkRows - 1)) * columns.size() + size_t(column)];
    }

    std::vector<std::vector<Value>> chunks_;
    int64_t rows_ = 0;
};

} // namespace platform::db
