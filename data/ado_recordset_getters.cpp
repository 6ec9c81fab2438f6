// The typed getters of CADORecordset and the rules by which values become text.
#include "data/ado_recordset.h"

#include "core/date_text.h"
#include "core/number_text.h"
#include "data/field_value_reading.h"
#include "platform/db/exact_number.h"

#include <atomic>
#include <cstdint>

using platform::db::Error;
using platform::db::Value;
using platform::db::VarType;

namespace {

// One value shared by every recordset; it is 0 until SetNumberPrecision sets it, and atomic so a
// read on one thread never sees half of a write from another.
std::atomic<int> numberPrecision{0};

} // namespace

void CADORecordset::SetNumberPrecision(int digits)
{
    numberPrecision = digits;
}

int CADORecordset::NumberPrecision()
{
    return numberPrecision;
}

// Without records, or for a name that no field has, this fails with nothing reported; a found name
// goes on to the index form.
bool CADORecordset::ReadValue(const QString &name, Value *value)
{
    if (GetRecordCount() <= 0)
        return false;
    const int index = Rows.fieldIndex(name);
    return index >= 0 && ReadValue(index, value);
}

// Rows.current is tried first. Only when it fails is Rows.value called, and only for the error it
// fills, which is then reported.
bool CADORecordset::ReadValue(int index, Value *value)
{
    if (GetRecordCount() <= 0)
        return false;
    if (Rows.current(index, value))
        return true;
    Error error;
    Rows.value(index, value, &error);
    ReportError(error);
    return false;
}

bool CADORecordset::GetFieldInt(const QString &name, int &value)
{
    return Read(name, value, IntOfValue);
}

bool CADORecordset::GetFieldInt(int index, int &value)
{
    return Read(index, value, IntOfValue);
}

bool CADORecordset::GetFieldLong(const QString &name, int64_t &value)
{
    return Read(name, value, LongOfValue);
}

bool CADORecordset::GetFieldLong(int index, int64_t &value)
{
    return Read(index, value, LongOfValue);
}

// The conversion never fails, so any value that is read overwrites the result; the by-name form
// passes true to DoubleOfValue and the by-index form passes false.
bool CADORecordset::GetFieldDouble(const QString &name, double &value)
{
    return Read(name, value, [](const Value &v, double &out) { return out = DoubleOfValue(v, true), true; });
}

bool CADORecordset::GetFieldDouble(int index, double &value)
{
    return Read(index, value, [](const Value &v, double &out) { return out = DoubleOfValue(v, false), true; });
}

// Whole numbers print in full. A double prints with NumberPrecision digits when read by index and
// 10 when read by name. A date uses the given format, or DateTimeFormat when none is given. Empty
// and null give an empty text and still succeed.
bool CADORecordset::StringOf(const Value &v, const QString &dateFormat, bool byIndex, QString &out) const
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        out.clear();
        return true;
    case VarType::I2:
    case VarType::I4:
    case VarType::I8:
    case VarType::UI1:
    case VarType::UI4:
        out = QString::number(v.integer());
        return true;
    case VarType::R4:
        out = FloatToString(float(v.real()));
        return true;
    case VarType::R8:
        out = DoubleToString(byIndex ? NumberPrecision() : 10, v.toDouble());
        return true;
    case VarType::Decimal: {
        // A decimal converts to text by its digits, as a decimal does: never
        // through a double.
        const QString exact = platform::db::exactNumberTextOf(v.text());
        // When exactNumberTextOf yields nothing, the engine's text is kept as it came.
        out = exact.isEmpty() ? v.text() : exact;
        return true;
    }
    case VarType::Date:
        out = FormatOleDate(v.real(), dateFormat.isEmpty() ? DateTimeFormat() : dateFormat);
        return true;
    case VarType::BStr:
        out = v.text();
        return true;
    default:
        return false; // currency, booleans, bytes
    }
}

// The engine's own text is taken when the field exists and a record is current; its flag is true
// when no date format was asked for, so dates come in the default form. Otherwise the value is
// read and printed by StringOf.
bool CADORecordset::GetFieldString(const QString &name, QString &value, const QString &dateFormat)
{
    const int index = Rows.isOpen() ? Rows.fieldIndex(name) : -1;
    if (index >= 0 && GetRecordCount() > 0 && Rows.currentText(index, dateFormat.isEmpty(), &value))
        return true;
    Value v;
    return ReadValue(name, &v) && StringOf(v, dateFormat, false, value);
}

bool CADORecordset::GetFieldString(int index, QString &value, const QString &dateFormat)
{
    // Most fields are read as the engine's own text: no value to make and print.
    if (GetRecordCount() > 0 && Rows.currentText(index, dateFormat.isEmpty(), &value))
        return true;
    Value v;
    return ReadValue(index, &v) && StringOf(v, dateFormat, true, value);
}

bool CADORecordset::GetFieldDateTime(const QString &name, QDateTime &value)
{
    return Read(name, value, DateTimeOfValue);
}

bool CADORecordset::GetFieldDateTime(int index, QDateTime &value)
{
    return Read(index, value, DateTimeOfValue);
}

bool CADORecordset::GetFieldCurrency(const QString &name, CurrencyValue &value)
{
    return Read(name, value, CurrencyOfValue);
}

bool CADORecordset::GetFieldCurrency(int index, CurrencyValue &value)
{
    return Read(index, value, CurrencyOfValue);
}

bool CADORecordset::IsFieldNull(const QString &name)
{
    const int index = Rows.isOpen() ? Rows.fieldIndex(name) : -1;
    return index >= 0 && IsFieldNull(index);
}

// There is no record count check here: Rows.value decides, and its failure is reported and answers
// false, not null.
bool CADORecordset::IsFieldNull(int index)
{
    Value v;
    Error error;
    if (!Rows.value(index, &v, &error)) {
        ReportError(error);
        return false;
    }
    return v.isNull();
}

// A closed recordset or an unknown name counts as empty; a read failure is reported and answers
// false.
bool CADORecordset::IsFieldEmpty(const QString &name)
{
    const int index = Rows.isOpen() ? Rows.fieldIndex(name) : -1;
    if (index < 0)
        return true;
    Value v;
    Error error;
    if (!Rows.value(index, &v, &error)) {
        ReportError(error);
        return false;
    }
    return v.isNull() || v.isEmpty();
}
