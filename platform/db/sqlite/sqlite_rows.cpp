#include "platform/db/sqlite/sqlite_rows.h"

#include "platform/db/column_traits.h"
#include "platform/db/ole_date.h"
#include "platform/db/sqlite/sqlite_types.h"

#include <algorithm>
#include <charconv>

namespace platform::db::sqlite {

namespace {

// What a row set keeps for a cell besides its text or bytes, and how often a
// growing result is measured.
constexpr int64_t kCellBytes = 9;
constexpr int64_t kMeasureEvery = 1 << 20;

// A result column as the prepared statement describes it; false when its
// type is declared nowhere (an expression's): the values must tell it.
bool describeColumn(sqlite3_stmt *st, int i, Column *c)
{
    c->name = QString::fromUtf8(sqlite3_column_name(st, i));
    if (const char *table = sqlite3_column_table_name(st, i))
        c->baseTable = QString::fromUtf8(table);
    if (const char *origin = sqlite3_column_origin_name(st, i))
        c->baseColumn = QString::fromUtf8(origin);
    if (!declaredColumn(sqlite3_column_decltype(st, i), c))
        return false;
    c->attributes = columnAttributes(c->type, !c->baseColumn.isEmpty());
    return true;
}

// A result the request's memory does not take goes at once.
bool measure(RowSet *rows, int64_t bytes, QString *refusal)
{
    if (rows->measure(bytes, refusal))
        return true;
    rows->clear();
    return false;
}

int bindValue(sqlite3_stmt *st, int at, const Value &v)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        return sqlite3_bind_null(st, at);
    case VarType::I2:
    case VarType::I4:
    case VarType::I8:
    case VarType::UI1:
    case VarType::UI4:
        return sqlite3_bind_int64(st, at, v.integer());
    case VarType::Bool:
        return sqlite3_bind_int(st, at, v.integer() ? 1 : 0);
    case VarType::R4: {
        // SQLite keeps doubles: a single-precision value is stored as the
        // number it says (19.99), not as the double nearest its float
        // (19.989999771118164), so that a statement finds it by that number.
        char text[32];
        const auto written = std::to_chars(text, text + sizeof text, float(v.real()));
        double shortest = v.real();
        if (written.ec == std::errc())
            std::from_chars(text, written.ptr, shortest);
        return sqlite3_bind_double(st, at, shortest);
    }
    case VarType::R8:
    case VarType::Cy:
        return sqlite3_bind_double(st, at, v.toDouble());
    case VarType::Date: {
        const QByteArray text = formatDateText(v.real()).toUtf8();
        return sqlite3_bind_text(st, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    case VarType::Bytes:
        return sqlite3_bind_blob64(st, at, v.bytes().constData(), sqlite3_uint64(v.bytes().size()),
                                   SQLITE_TRANSIENT);
    default: {
        const QByteArray text = v.text().toUtf8();
        return sqlite3_bind_text(st, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

} // namespace

int bindValues(sqlite3_stmt *statement, const std::vector<Value> &values)
{
    const int placeholders = sqlite3_bind_parameter_count(statement);
    for (int i = 0; i < int(values.size()) && i < placeholders; ++i) {
        if (const int rc = bindValue(statement, i + 1, values[size_t(i)]); rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

std::vector<int> describeColumns(sqlite3_stmt *statement, RowSet *rows)
{
    const int count = sqlite3_column_count(statement);
    rows->columns.resize(size_t(count));
    std::vector<int> inferred;
    for (int i = 0; i < count; ++i) {
        if (!describeColumn(statement, i, &rows->columns[size_t(i)]))
            inferred.push_back(i);
    }
    return inferred;
}

void settleDescribedColumns(sqlite3_stmt *statement, RowSet *rows, const std::vector<int> &inferred, bool mayStep)
{
    if (inferred.empty())
        return;
    if (mayStep && sqlite3_step(statement) == SQLITE_ROW) {
        rows->beginRow();
        for (int i = 0; i < int(rows->columns.size()); ++i)
            putCell(statement, i, -1, rows);
        rows->endRow();
    }
    for (int i : inferred)
        settleInferredColumn(rows, i);
    while (rows->rowCount() > 0)
        rows->removeRow(rows->rowCount() - 1);
}

int fetchRows(sqlite3_stmt *statement, RowSet *rows, QString *refusal)
{
    // A table another connection changed shows only once the statement ran
    // (the first step prepares it again): its columns are read after.
    int rc = sqlite3_step(statement);
    const std::vector<int> inferred = describeColumns(statement, rows);
    const int count = int(rows->columns.size());
    std::vector<int> types(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        types[size_t(i)] = std::find(inferred.begin(), inferred.end(), i) == inferred.end()
                               ? rows->columns[size_t(i)].type
                               : -1;
    int64_t held = 0;
    int64_t measured = 0;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(statement)) {
        rows->beginRow();
        for (int i = 0; i < count; ++i) {
            putCell(statement, i, types[size_t(i)], rows);
            const int type = sqlite3_column_type(statement, i);
            held += kCellBytes + (type == SQLITE_TEXT || type == SQLITE_BLOB ? sqlite3_column_bytes(statement, i) : 0);
        }
        rows->endRow();
        if (held - measured >= kMeasureEvery) {
            measured = held;
            if (!measure(rows, held, refusal))
                return kRowsRefused;
        }
    }
    if (rc != SQLITE_DONE)
        return rc;
    // Small results count too: a request may hold many at once.
    if (!measure(rows, held, refusal))
        return kRowsRefused;
    for (int i : inferred)
        settleInferredColumn(rows, i);
    return SQLITE_DONE;
}

} // namespace platform::db::sqlite
