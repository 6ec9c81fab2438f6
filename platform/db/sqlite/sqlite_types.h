#pragma once

#include "platform/db/row_set.h"

#include <sqlite3.h>

namespace platform::db::sqlite {

// SQLite keeps values loosely; the declared column type decides what a column is,
// named as the Jet provider names the same kind of column (Long, Text(n), Memo,
// DateTime, Currency, YesNo, LongBinary…). False when there is no declared type
// (an expression); the type is then taken from the values.
bool declaredColumn(const char *declaredType, Column *column);

// The value of one cell as a column of that ADO type holds it.
Value cellValue(sqlite3_stmt *statement, int index, int adoType);

// Puts the cell into the row being built (RowSet::beginRow): texts as the
// engine's UTF-8 bytes, other values as cellValue (a type of -1: as
// looseCellValue) makes them.
void putCell(sqlite3_stmt *statement, int index, int adoType, RowSet *rows);

// A cell of an expression column, kept as the engine stored it until the
// column's type is known (settleInferredColumn).
Value looseCellValue(sqlite3_stmt *statement, int index);

// Gives an expression column the type its values agree on (texts over reals over
// integers; integers are 32-bit unless one needs 64; no values: an integer, as an
// aggregate of an empty table) and brings its cells to that type.
void settleInferredColumn(RowSet *rows, int column);

} // namespace platform::db::sqlite
