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

// The bytes of a bytea value in its hex text form ("\x4142").
QByteArray decodeByteaHex(const char *text, int length);

} // namespace platform::db::postgres
