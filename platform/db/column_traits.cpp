/*
 * Maps ADO data type numbers to the facts the engines need: whether a column is long or fixed, its
 * fixed byte size, its field attribute flags, and the type class that conversions are chosen by.
 * Each function is a pure switch on the type number. Unlisted types fall to false, 0 or Other.
 */
#include "platform/db/column_traits.h"

#include "platform/db/ado_types.h"

namespace platform::db {

using namespace ado;

bool isLongType(int t)
{
    return t == adLongVarChar || t == adLongVarWChar || t == adLongVarBinary;
}

bool isFixedType(int t)
{
    switch (t) {
    case adSmallInt:
    case adInteger:
    case adSingle:
    case adDouble:
    case adCurrency:
    case adDate:
    case adBoolean:
    case adDecimal:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adBigInt:
    case adUnsignedBigInt:
    case adGUID:
    case adNumeric:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp:
        return true;
    default:
        return false;
    }
}

// Byte sizes of the fixed types. Any type not listed, text and binary included, gives 0.
int32_t fixedDefinedSize(int t)
{
    switch (t) {
    case adTinyInt:
    case adUnsignedTinyInt:
        return 1;
    case adSmallInt:
    case adUnsignedSmallInt:
    case adBoolean:
        return 2;
    case adInteger:
    case adUnsignedInt:
    case adSingle:
        return 4;
    case adDouble:
    case adCurrency:
    case adDate:
    case adBigInt:
    case adUnsignedBigInt:
        return 8;
    case adDBDate:
        return 6;
    case adDBTime:
        return 6;
    case adDBTimeStamp:
    case adGUID:
        return 16;
    case adDecimal:
    case adNumeric:
        return 19;
    default:
        return 0;
    }
}

int32_t columnAttributes(int t, bool updatable)
{
    // Every column is marked as possibly null, whatever its type. For example, adInteger on a
    // table column gives 0x40|0x20|0x10|0x4 = 0x74.
    int32_t a = adFldMayBeNull | adFldIsNullable;
    if (isFixedType(t))
        a |= adFldFixed;
    if (isLongType(t))
        a |= adFldLong;
    if (updatable)
        a |= adFldUpdatable;
    return a;
}

// adDecimal is not listed, so it falls to Other, while adNumeric is Real; valueForColumn sends
// both to toDecimal.
TypeClass typeClassOf(int t)
{
    switch (t) {
    case adSmallInt:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
        return TypeClass::SmallInteger;
    case adInteger:
    case adUnsignedInt:
    case adBigInt:
    case adUnsignedBigInt:
        return TypeClass::Integer;
    case adSingle:
    case adDouble:
    case adNumeric:
        return TypeClass::Real;
    case adCurrency:
        return TypeClass::Currency;
    case adDate:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp:
        return TypeClass::Date;
    case adBoolean:
        return TypeClass::Boolean;
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
        return TypeClass::Binary;
    case adChar:
    case adWChar:
    case adVarChar:
    case adLongVarChar:
    case adVarWChar:
    case adLongVarWChar:
        return TypeClass::Text;
    default:
        return TypeClass::Other;
    }
}

} // namespace platform::db
