#pragma once

#include "platform/db/value.h"

#include <QString>

namespace platform::db {

// How the filter and the sort compare the values of a column, by its ADO type.
enum class CompareKind { Number, Boolean, Date, Text };

// False for binary columns, which neither filter nor sort compares.
bool compareKindOf(int adoType, CompareKind *kind);

// A value as the text a text comparison sees.
QString textOfValue(const Value &value);

// Orders a field value against a literal of the kind's form (a real for
// numbers, a boolean, a date, a text); texts ignore letter case. False when
// the value cannot be read as that kind (a loosely kept SQLite value).
bool compareWithLiteral(const Value &value, const Value &literal, CompareKind kind, int *order);

// Orders two values of one column for the sort: nulls first, then numbers,
// dates and texts by kind, texts without regard to letter case.
int compareValues(const Value &a, const Value &b, CompareKind kind);

} // namespace platform::db
