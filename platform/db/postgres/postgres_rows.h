#pragma once

#include "platform/db/postgres/postgres_column_origins.h"
#include "platform/db/postgres/postgres_statement.h"
#include "platform/db/row_set.h"

#include <vector>

namespace platform::db::postgres {

// The rows of a query's result as libpq keeps them, without a copy: a cell
// becomes a value (cellValue) when it is read.
class ResultRows final : public RowSource {
public:
    ResultRows(ResultPtr result, std::vector<Oid> types);

    int64_t rowCount() const override;
    Value value(int64_t row, int column) const override;
    bool plainText(int64_t row, int column, bool withDates, CellText *out, VarType *kind) const override;

private:
    ResultPtr result_;
    std::vector<Oid> types_;
};

// The result's columns as the wrappers describe them, with the table and
// column each comes from; its rows stay in the result, which the row set keeps.
void readRows(ResultPtr result, RowSet *rows, ColumnOrigins *origins);
// The columns alone, into the row set's (rows it holds stay); their types.
std::vector<Oid> describeColumns(const PGresult *res, RowSet *rows, ColumnOrigins *origins);

} // namespace platform::db::postgres
