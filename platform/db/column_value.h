#pragma once

#include "platform/db/error.h"
#include "platform/db/row_set.h"
#include "platform/db/value.h"

#include <QString>

namespace platform::db {

// The value a column of that type holds for a value written into it: numbers,
// texts, dates and booleans are converted between each other as the providers
// convert them, empty becomes null. A value that does not fit the column (a
// number outside its range, a text longer than its size, a text that is no
// number or date) is refused with DB_E_DATAOVERFLOW or DB_E_CANTCONVERTVALUE:
// nothing is ever stored cut or wrapped.
bool valueForColumn(const Value &value, const Column &column, Value *out, Error *error);

// Any number a value holds, texts read as numbers; false for bytes and nulls.
bool numberOfValue(const Value &value, double *out);

// Reads a number the way the engines write them ("12", "-3.5", "1e3"), blanks
// around it allowed; false for anything else.
bool parseNumberText(QStringView text, double *out);
bool parseIntegerText(QStringView text, int64_t *out);

// The shortest text that reads back as the same real.
QString realText(double value);

} // namespace platform::db
