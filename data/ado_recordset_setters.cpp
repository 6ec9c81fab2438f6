// Field setters of CADORecordset, long binary data and records stored in it.
#include "data/ado_recordset.h"
#include "data/last_database_error.h"

#include "core/base64.h"
#include "core/column_value_check.h"
#include "core/date_text.h"
#include "core/number_text.h"
#include "core/object.h"
#include "core/object_encoding.h"
#include "core/sql_literal.h"
#include "platform/db/ado_types.h"
#include "platform/db/column_traits.h"
#include "platform/db/exact_number.h"

#include <QBuffer>
#include <QFileDevice>

using platform::db::Error;
using platform::db::Value;
using platform::db::TypeClass;
using platform::db::typeClassOf;

// Outside an edit this answers false with nothing reported. A closed recordset or an unknown name
// reports an item-not-found failure of ADODB.Fields. Rows.setValue decides whether the value fits
// the column, and its refusal is reported.
bool CADORecordset::SetFieldVariant(const QString &name, const Value &value)
{
    if (EditMode == EditNone)
        return false;
    const int index = Rows.isOpen() ? Rows.fieldIndex(name) : -1;
    Error error;
    if (index < 0)
        return Reported(platform::db::itemNotFound(&error, QStringLiteral("ADODB.Fields")), error);
    return Reported(Rows.setValue(index, value, &error), error);
}

// Each typed setter checks FieldExists first, so an unknown name answers false without the report
// SetFieldVariant would make.
bool CADORecordset::SetFieldInt(const QString &name, int value)
{
    // The column decides what fits; a 16-bit column refuses 70000 rather than
    // keeping its low 16 bits.
    return FieldExists(name) && SetFieldVariant(name, Value::fromInteger(value));
}

bool CADORecordset::SetFieldLong(const QString &name, int64_t value)
{
    return FieldExists(name) && SetFieldVariant(name, Value::fromInteger(value));
}

bool CADORecordset::SetFieldDouble(const QString &name, double value)
{
    return FieldExists(name) && SetFieldVariant(name, Value::fromR8(value));
}

// Any invalid QDateTime, not only a null one, stores null; a valid one is stored as the OLE date
// that DateTimeToOleDate gives.
bool CADORecordset::SetFieldDate(const QString &name, const QDateTime &value)
{
    if (!FieldExists(name))
        return false;
    return SetFieldVariant(name, value.isValid() ? Value::fromDate(DateTimeToOleDate(value)) : Value::null());
}

bool CADORecordset::SetFieldCurrency(const QString &name, const CurrencyValue &value)
{
    if (!FieldExists(name) || value.State == CurrencyValue::Invalid)
        return false;
    return SetFieldVariant(name, value.State == CurrencyValue::Null ? Value::null()
                                                                    : Value::fromCurrencyUnits(value.Units));
}

bool CADORecordset::SetFieldString(const QString &name, const QString &value)
{
    return FieldExists(name) && SetFieldVariant(name, value.isEmpty() ? Value::null() : Value::fromText(value));
}

bool CADORecordset::SetFieldEmpty(const QString &name)
{
    return FieldExists(name) && SetFieldVariant(name, Value());
}

bool CADORecordset::SetFieldNull(const QString &name)
{
    return FieldExists(name) && SetFieldVariant(name, Value::null());
}

// The trimmed text is checked against the column type before anything is stored. A refused text
// sets LastErrorText and the shared last database error directly, with code 0, rather than through
// ReportError. `number` is the text with empty read as "0", so an empty integer field stores 0.
bool CADORecordset::SetFieldFromText(const QString &value, const QString &name)
{
    const QString text = value.trimmed();
    if (!FieldExists(name))
        return false;
    const QString number = text.isEmpty() ? QStringLiteral("0") : text;
    const int type = GetFieldType(name);
    // A text that is no number is refused, never stored as the 0 (or the leading
    // digits) it would read as.
    if (!IsValueForColumnType(text, type)) {
        LastErrorText = NumberExpectedText(name);
        LastErrorCode = 0;
        SetLastDatabaseError(LastErrorText);
        return false;
    }
    switch (typeClassOf(type)) {
    case TypeClass::Boolean:
        // Only "true" and "false", in any letter case, are read as words; any other text falls
        // through and is read as a whole number.
        if (number.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return SetFieldVariant(name, Value::fromBool(true));
        if (number.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return SetFieldVariant(name, Value::fromBool(false));
        [[fallthrough]];
    case TypeClass::SmallInteger:
    case TypeClass::Integer: {
        int64_t n = 0;
        if (!WholeNumberOfText(number, &n)) {
            // Too many digits for any column: refused like a value out of range.
            return SetFieldVariant(name, Value::fromText(number));
        }
        return SetFieldVariant(name, Value::fromInteger(n));
    }
    case TypeClass::Real:
        // A decimal column takes every digit typed, never a double's neighbour.
        if (type == platform::db::ado::adNumeric)
            return SetFieldVariant(name, Value::fromDecimal(platform::db::exactNumberTextOf(number)));
        // Other real columns take the number that LeadingReal reads from the start of the text.
        return SetFieldVariant(name, Value::fromR8(LeadingReal(number)));
    case TypeClass::Currency: {
        // The check above took the text as an amount: its digits, grouping commas gone.
        QString amount = number;
        // A text that IsPlainNumber accepts is kept as it is; otherwise its commas are removed, so
        // "1,234.50" is sent as the decimal 1234.50.
        if (!IsPlainNumber(amount))
            amount.remove(u',');
        return SetFieldVariant(name, Value::fromDecimal(platform::db::exactNumberTextOf(amount)));
    }
    case TypeClass::Date: {
        // Date columns test the trimmed text, not `number`: an empty text stores Empty rather than
        // 0, and a text that ParseDateText can't read fails with nothing reported.
        if (text.isEmpty())
            return SetFieldEmpty(name);
        double when = 0;
        if (!ParseDateText(text, &when))
            return false;
        return SetFieldVariant(name, Value::fromDate(when));
    }
    case TypeClass::Binary: {
        // An empty decode fails without a report. The bytes go through SetFieldBytes, so outside
        // an edit they are refused, and within one they append to earlier chunks.
        const QByteArray bytes = Base64ToBytes(text);
        if (bytes.isEmpty())
            return false;
        return SetFieldBytes(name, bytes.constData(), bytes.size());
    }
    case TypeClass::Text:
        return SetFieldString(name, text);
    case TypeClass::Other:
        break;
    }
    return false;
}

// A bytes value is copied out. A null or empty value gives empty bytes and succeeds. Any other
// kind is reported as a conversion failure that names the field.
bool CADORecordset::ReadBytes(int index, QByteArray *bytes)
{
    Value v;
    if (!ReadValue(index, &v))
        return false;
    if (v.type() == platform::db::VarType::Bytes)
        *bytes = v.bytes();
    else if (v.isNull() || v.isEmpty())
        bytes->clear();
    else
        return Reported(false, {platform::db::hr::kCantConvert, QStringLiteral("ADODB.Field"),
                                QStringLiteral("Field '%1' holds no binary data.").arg(Rows.column(index).name), QString()});
    return true;
}

bool CADORecordset::ReadFieldToFile(const QString &name, QIODevice &file)
{
    return FieldExists(name) && ReadFieldToFile(Rows.fieldIndex(name), file);
}

bool CADORecordset::ReadFieldToFile(int index, QIODevice &file)
{
    QByteArray bytes;
    if (!HasField(index) || !ReadBytes(index, &bytes))
        return false;
    // Writing starts at the device's start; a short write fails and leaves the device as far as it
    // was written.
    if (!file.seek(0) || file.write(bytes) != bytes.size())
        return false;
    // The file holds the value and nothing after it.
    if (auto *disk = qobject_cast<QFileDevice *>(&file))
        disk->resize(bytes.size());
    else if (auto *memory = qobject_cast<QBuffer *>(&file))
        memory->buffer().truncate(bytes.size());
    return file.seek(0);
}

bool CADORecordset::SetFieldBytes(const QString &name, const char *bytes, qsizetype count)
{
    // A negative count is refused; the bytes are copied into a QByteArray before Rows.appendChunk
    // receives them.
    if (EditMode == EditNone || !FieldExists(name) || count < 0)
        return false;
    Error error;
    return Reported(Rows.appendChunk(Rows.fieldIndex(name), QByteArray(bytes, count), &error), error);
}

bool CADORecordset::SetFieldBlobFromFile(const QString &name, QIODevice &file)
{
    // The whole device, read from its start, goes over as one chunk; a device that can't seek
    // fails.
    if (!file.seek(0))
        return false;
    const QByteArray bytes = file.readAll();
    return SetFieldBytes(name, bytes.constData(), bytes.size());
}

std::unique_ptr<CObject> CADORecordset::GetFieldObject(const QString &name)
{
    if (!FieldExists(name))
        return nullptr;
    QByteArray bytes;
    // Empty bytes, as from a null field, give null without BytesToObject being called.
    if (!ReadBytes(Rows.fieldIndex(name), &bytes) || bytes.isEmpty())
        return nullptr;
    return BytesToObject(bytes);
}

bool CADORecordset::SetFieldObject(const CObject *object, const QString &name)
{
    // A null object, or one that ObjectToBytes turns into no bytes, is refused before anything is
    // written.
    if (!FieldExists(name) || !object)
        return false;
    const QByteArray bytes = ObjectToBytes(object);
    if (bytes.isEmpty())
        return false;
    return SetFieldBytes(name, bytes.constData(), bytes.size());
}
