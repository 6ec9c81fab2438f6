#pragma once

#include <cstdint>

namespace platform::db {

// Facts that follow from an ADO data type alone, the same on every engine.
bool isLongType(int adoType);      // memo and long binary: read in chunks
bool isFixedType(int adoType);     // numbers, dates, booleans
int32_t fixedDefinedSize(int adoType);
// Field attributes for a column of that type; `updatable` when it is a table column.
int32_t columnAttributes(int adoType, bool updatable);

// The groups of ADO types that values are read, written, shown, filtered and
// sorted by. Decimal (adDecimal) and the remaining types are Other.
enum class TypeClass { SmallInteger, Integer, Real, Currency, Date, Boolean, Binary, Text, Other };
TypeClass typeClassOf(int adoType);

} // namespace platform::db
