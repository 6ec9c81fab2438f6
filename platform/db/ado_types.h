#pragma once

#include <cstdint>

// The numbers that ADO gives its data types, field attributes and failures. They
// travel in result documents ("TYPE") and error texts, so they keep ADO's values.
namespace platform::db {

namespace ado {

// DataTypeEnum
enum DataType : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adBoolean = 11,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

// Integer columns: the ones that may key rows.
constexpr bool IsIntegerType(int type)
{
    return type == adSmallInt || type == adInteger || (type >= adTinyInt && type <= adUnsignedBigInt);
}

// Number columns: the integers, single, double, currency and numeric.
constexpr bool IsNumberType(int type)
{
    return (type >= adSmallInt && type <= adCurrency) || (type >= adTinyInt && type <= adUnsignedBigInt)
           || type == adNumeric;
}

// FieldAttributeEnum
enum FieldAttribute : int {
    adFldUpdatable = 0x4,
    adFldUnknownUpdatable = 0x8,
    adFldFixed = 0x10,
    adFldIsNullable = 0x20,
    adFldMayBeNull = 0x40,
    adFldLong = 0x80,
    adFldRowID = 0x100,
    adFldKeyColumn = 0x8000,
};

// Defined sizes the providers report for unbounded columns.
constexpr int32_t kMemoSize = 536870910;       // Jet Memo
constexpr int32_t kLongTextSize = 1073741823;  // ntext
constexpr int32_t kLongBinarySize = 2147483647; // image, OLE object

} // namespace ado

// Failure codes (HRESULT) as the providers raise them.
namespace hr {
constexpr uint32_t kUnspecified = 0x80004005;       // E_FAIL
constexpr uint32_t kErrorsInCommand = 0x80040E14;   // DB_E_ERRORSINCOMMAND
constexpr uint32_t kNoTable = 0x80040E37;           // DB_E_NOTABLE
constexpr uint32_t kIntegrityViolation = 0x80040E2F; // DB_E_INTEGRITYVIOLATION
constexpr uint32_t kCantConvert = 0x80040E07;       // DB_E_CANTCONVERTVALUE
constexpr uint32_t kDataOverflow = 0x80040E57;      // DB_E_DATAOVERFLOW
constexpr uint32_t kRowNotFound = 0x80040E38;       // the row to update or delete is gone or not one
constexpr uint32_t kAuthFailed = 0x80040E4D;        // DB_SEC_E_AUTH_FAILED
constexpr uint32_t kPermissionDenied = 0x80040E09;  // DB_SEC_E_PERMISSIONDENIED
constexpr uint32_t kTimeout = 0x80040E31;           // DB_E_ABORTLIMITREACHED ("Query timeout expired")
constexpr uint32_t kNoCurrentRecord = 0x800A0BCD;   // adErrNoCurrentRecord
constexpr uint32_t kItemNotFound = 0x800A0CC1;      // adErrItemNotFound
constexpr uint32_t kObjectClosed = 0x800A0E78;      // adErrObjectClosed
constexpr uint32_t kInvalidArgument = 0x800A0BB9;   // adErrInvalidArgument
constexpr uint32_t kNotSupported = 0x800A0CB3;      // adErrFeatureNotAvailable
constexpr uint32_t kProviderNotFound = 0x800A0E7A;  // adErrProviderNotFound
constexpr uint32_t kInvalidConnection = 0x800A0E7D; // adErrInvalidConnection
} // namespace hr

} // namespace platform::db
