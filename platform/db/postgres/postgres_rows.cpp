#include "platform/db/postgres/postgres_rows.h"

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
    if (!cellTextIsValueText(text, length, type, withDates))
        return false;
    *out = CellText{text, nullptr, length};
    if (kind)
        *kind = plainTextKind(type);
    return true;
}

} // namespace platform::db::postgres
