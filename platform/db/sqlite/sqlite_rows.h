#pragma once

#include "platform/db/row_set.h"
#include "platform/db/value.h"

#include <QString>

#include <sqlite3.h>

#include <vector>

namespace platform::db::sqlite {

// Values into a statement and its rows out of it, as the driver's callers see them.

// Binds the values to the statement's placeholders in order (dates as their
// text, so that they sort and compare as written); a value beyond the last
// placeholder is left out. SQLITE_OK, or the code of the bind that failed.
int bindValues(sqlite3_stmt *statement, const std::vector<Value> &values);

// The statement's result columns into `rows`, as its prepared form describes
// them; answers the columns whose type is declared nowhere (an expression's),
// which their values must tell (settleInferredColumn).
std::vector<int> describeColumns(sqlite3_stmt *statement, RowSet *rows);

// The types of the described columns no declaration gives: taken from the
// statement's first row when `mayStep` (a statement that writes nothing), as
// its run would take them; without a row, or when it may not be stepped, they
// are settled as for an empty result. The rows stay empty.
void settleDescribedColumns(sqlite3_stmt *statement, RowSet *rows, const std::vector<int> &inferred, bool mayStep);

// What fetchRows answers when the request's memory does not take the result.
constexpr int kRowsRefused = -1;

// Steps the statement to its end, each row into `rows`, measured against the
// request's memory as the result grows. SQLITE_DONE; the code of the step
// that failed; or kRowsRefused with `refusal` set and `rows` emptied.
int fetchRows(sqlite3_stmt *statement, RowSet *rows, QString *refusal);

} // namespace platform::db::sqlite
