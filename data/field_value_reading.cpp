/*
 * Converts a database value to the typed form a getter asks for. Each function switches on the
 * value's type: empty and null read as zero, a null date or a null currency, and any other kind it
 * cannot take returns false. IntOfValue builds on LongOfValue and adds booleans and a 32-bit range
 * check.
 */
#include "data/field_value_reading.h"

#include "core/date_text.h"

using platform::db::Value;
using platform::db::VarType;

bool LongOfValue(const Value &v, int64_t &out)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        out = 0;
        return true;
    default:
        if (!v.isIntegral())
            return false;
        out = v.integer();
        return true;
    }
}

bool IntOfValue(const Value &v, int &out)
{
    int64_t n = 0;
    if (v.type() == VarType::Bool)
        n = v.integer();
    else if (!LongOfValue(v, n))
        return false;
    // Only what fits: a wider value is refused rather than wrapped.
    if (n < INT32_MIN || n > INT32_MAX)
        return false;
    // For example, 3000000000 exceeds INT32_MAX, so the function returns false and leaves out
    // untouched.
    out = int(n);
    return true;
}

double DoubleOfValue(const Value &v, bool byName)
{
    switch (v.type()) {
    case VarType::R4:
    case VarType::R8:
    case VarType::Decimal:
        return v.toDouble();
    case VarType::Date:
    case VarType::Cy:
        // Read by name, a date or currency gives its real value; read by index, it gives 0.0.
        return byName ? v.toDouble() : 0.0;
    default:
        return v.isIntegral() ? v.toDouble() : 0.0;
    }
}

bool DateTimeOfValue(const Value &v, QDateTime &out)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        out = QDateTime();
        return true;
    case VarType::Date:
        out = OleDateToDateTime(v.real());
        return true;
    default:
        return false;
    }
}

bool CurrencyOfValue(const Value &v, CurrencyValue &out)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        out = CurrencyValue{0, CurrencyValue::Null};
        return true;
    case VarType::Cy:
        out = CurrencyValue{v.integer(), CurrencyValue::Valid};
        return true;
    default:
        return false;
    }
}

