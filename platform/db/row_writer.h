#pragma once

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/row_set.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace platform::db {

// Writes one row of a result back into the table its columns come from (the
// base table and column each column carries), as ADO's client cursor does on
// Update and Delete. Values always travel as bound parameters. The row is found
// by the table's primary key; without one (or without its columns in the
// result) by every short column's old value, and then the write must touch
// exactly one row or it is undone. After an insert or update the row takes the
// values the table now holds (generated keys, defaults, triggers).
class RowWriter {
public:
    RowWriter(Connection &connection, const std::vector<Column> &columns);

    // `changed` flags the columns to write; the others take their defaults.
    bool insert(Value *row, const std::vector<uint8_t> &changed, Error *error);
    // `original` holds the values the row was read with.
    bool update(Value *row, const std::vector<Value> &original, const std::vector<uint8_t> &changed, Error *error);
    bool remove(const Value *row, Error *error);

private:
    // The one table the flagged columns (all columns when none is given) come from.
    bool targetTable(const std::vector<uint8_t> *changed, QString *table, Error *error) const;
    // "where …" finding the row in the table by its old values, with its
    // parameters appended to `params`; *unique is false when no key identifies it.
    bool criteria(const QString &table, const std::vector<Value> &original, std::vector<Value> *params,
                  QString *where, bool *unique, Error *error);
    QString returning(const QString &table, std::vector<int> *indexes) const;
    // Runs a write that must touch exactly one row, undone when it touches more;
    // the values it returns go into the `returned` columns of `row`.
    bool writeOne(const QString &sql, const std::vector<Value> &params, bool unique, Value *row,
                  const std::vector<int> &returned, Error *error);
    bool fromTable(int column, const QString &table) const;

    Connection &connection_;
    const std::vector<Column> &columns_;
};

} // namespace platform::db
