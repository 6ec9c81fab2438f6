#pragma once

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/row_set.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace platform::db {

// Writes one row of a result back into the table its columns come from (the
// base table and column each column carries), as ADO's client cursor does on
// Update and Delete. Values always travel as bound parameters. The row is found
// by the table's primary key; without one (or without its columns in the
// result) by the locator columns the caller opened the row by (its key field,
// a transfer's BID), and where those name no single row by every short
// column's old value; without a primary key the write must touch exactly one
// row or it is undone. After an insert or update the row takes the values the
// table now holds (generated keys, defaults, triggers).
class RowWriter {
public:
    RowWriter(Connection &connection, const std::vector<Column> &columns, const QStringList &locator = {});

    // `changed` flags the columns to write; the others take their defaults.
    bool insert(Value *row, const std::vector<uint8_t> &changed, Error *error);
    // `original` holds the values the row was read with.
    bool update(Value *row, const std::vector<Value> &original, const std::vector<uint8_t> &changed, Error *error);
    bool remove(const Value *row, Error *error);

private:
    // The one table the flagged columns (all columns when none is given) come from.
    bool targetTable(const std::vector<uint8_t> *changed, QString *table, Error *error) const;
    // How a row was found: by the table's primary key, by the locator columns,
    // or by every short column's old value.
    enum class Found { ByKey, ByLocator, ByValues };
    // "where …" finding the row in the table by its old values, with its
    // parameters appended to `params`; the locator is tried only `withLocator`.
    bool criteria(const QString &table, const std::vector<Value> &original, bool withLocator,
                  std::vector<Value> *params, QString *where, Found *found, Error *error);
    // The column of the result that holds a table's column; -1 when none holds
    // it with a value.
    int columnOf(const QString &table, const QString &name, const std::vector<Value> &original) const;
    QString returning(const QString &table, std::vector<int> *indexes) const;
    // Runs a write that must touch exactly one row, undone when it touches more;
    // the values it returns go into the `returned` columns of `row`. *touched:
    // the rows it touched.
    bool writeOne(const QString &sql, const std::vector<Value> &params, bool unique, Value *row,
                  const std::vector<int> &returned, int64_t *touched, Error *error);
    // Runs `statement` ("update … set …" or "delete from …") on the row the
    // old values find; `head` holds the parameters of the statement's own part.
    bool writeFound(const QString &table, const QString &statement, const std::vector<Value> &head,
                    const std::vector<Value> &original, Value *row, Error *error);
    bool fromTable(int column, const QString &table) const;

    Connection &connection_;
    const std::vector<Column> &columns_;
    const QStringList locator_;
};

} // namespace platform::db
