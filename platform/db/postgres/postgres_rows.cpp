/*
 * Turns a libpq result into a row set without copying its cells. describeColumns fills the row
 * set's column descriptions and returns each column's type Oid, and readRows hands the result and
 * those types to a ResultRows, which the row set keeps as its source. ResultRows then reads each
 * cell from the result only when asked: through cellValue, or as the engine's own text where
 * plainText accepts it. The types vector is indexed by column, so it needs one entry for each
 * column of the result.
 */
#include "platform/db/postgres/postgres_rows.h"

#include "platform/db/column_traits.h"
#include "platform/db/postgres/postgres_types.h"

namespace platform::db::postgres {

ResultRows::ResultRows(ResultPtr result, std::vector<Oid> types)
    : result_(std::move(result))
    , types_(std::move(types))
{
}

int64_t ResultRows::rowCount() const
{
    return PQntuples(result_.get());
}

Value ResultRows::value(int64_t row, int column) const
{
    PGresult *res = result_.get();
    // libpq indexes rows as int; any row below rowCount (PQntuples, itself an int) fits.
    const int r = int(row);
    if (PQgetisnull(res, r, column))
        return Value::null();
    return cellValue(PQgetvalue(res, r, column), PQgetlength(res, r, column), types_[size_t(column)]);
}

bool ResultRows::plainText(int64_t row, int column, bool withDates, CellText *out, VarType *kind) const
{
    PGresult *res = result_.get();
    const int r = int(row);
    const Oid type = types_[size_t(column)];
    if (PQgetisnull(res, r, column)) {
        *out = CellText();
        if (kind)
            *kind = VarType::Null;
        return true;
    }
    const char *text = PQgetvalue(res, r, column);
    const int length = PQgetlength(res, r, column);
    // False leaves `out` and `kind` untouched, so the caller has to read the cell through value()
    // instead.
    if (!cellTextIsValueText(text, length, type, withDates))
        return false;
    *out = CellText{text, nullptr, length};
    if (kind)
        *kind = plainTextKind(type);
    return true;
}

std::vector<Oid> describeColumns(const PGresult *res, RowSet *rows, ColumnOrigins *origins)
{
    const int columns = PQnfields(res);
    std::vector<Oid> types(static_cast<size_t>(columns));
    rows->columns.resize(size_t(columns));
    for (int i = 0; i < columns; ++i) {
        Column &c = rows->columns[size_t(i)];
        c.name = QString::fromUtf8(PQfname(res, i));
        types[size_t(i)] = PQftype(res, i);
        describeColumn(types[size_t(i)], PQfmod(res, i), &c);
        const Oid table = PQftable(res, i);
        // A computed column has no table (InvalidOid), so its base names stay empty and
        // columnAttributes is told it has no base column.
        if (table != InvalidOid) {
            const ColumnOrigins::TableNames &names = origins->tableNames(table, PQftablecol(res, i));
            c.baseTable = names.table;
            c.baseColumn = names.columns.value(PQftablecol(res, i));
        }
        c.attributes = columnAttributes(c.type, !c.baseColumn.isEmpty());
    }
    return types;
}

void readRows(ResultPtr result, RowSet *rows, ColumnOrigins *origins)
{
    // Unlike describeColumns alone, readRows first drops every row the set held.
    rows->clear();
    std::vector<Oid> types = describeColumns(result.get(), rows, origins);
    rows->holdSource(std::make_shared<ResultRows>(std::move(result), std::move(types)));
}

} // namespace platform::db::postgres
