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
struct RowSet {
    std::vector<Column> columns;
    std::vector<Value> cells;

    int columnCount() const { return int(columns.size()); }
    int64_t rowCount() const { return columns.empty() ? 0 : int64_t(cells.size() / columns.size()); }
    const Value &at(int64_t row, int column) const { return cells[size_t(row) * columns.size() + size_t(column)]; }
    Value &at(int64_t row, int column) { return cells[size_t(row) * columns.size() + size_t(column)]; }
    void clear()
    {
        columns.clear();
        cells.clear();
    }
};

} // namespace platform::db
