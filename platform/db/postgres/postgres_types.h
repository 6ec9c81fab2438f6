#pragma once

#include "platform/db/row_set.h"

#include <libpq-fe.h>

namespace platform::db::postgres {

// The ADO type the SQL Server provider reports for the same kind of column
// (int → adInteger, nvarchar(n) → adVarWChar, ntext → adLongVarWChar, datetime →
// adDBTimeStamp, image → adLongVarBinary…), with its defined size and precision.
void describeColumn(Oid type, int typmod, Column *column);

// One cell of the text-format result as a column of that ADO type holds it.
Value cellValue(const char *text, int length, Oid type);

// Whether a non-null cell's text as libpq gives it is, as it stands, the text a
// value of the column makes (see cellValue): integers, and the types read as
// text; with `withDates`, timestamps "YYYY-MM-DD HH:MM:SS" of years 1000 to
// 9999 (the default date format's text).
bool cellTextIsValueText(const char *text, int length, Oid type, bool withDates);
// The type of the value such a text stands for.
VarType plainTextKind(Oid type);

// The bytes of a bytea value in its hex text form ("\x4142").
QByteArray decodeByteaHex(const char *text, int length);

} // namespace platform::db::postgres
