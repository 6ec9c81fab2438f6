#include "data/field_value_reading.h"

#include "core/date_text.h"

using platform::db::Value;
using platform::db::VarType;

bool IntOfValue(const Value &v, int &out)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        out = 0;
        return true;
    case VarType::I2:
    case VarType::I4:
    case VarType::UI1:
    case VarType::Bool:
        out = int(v.integer());
        return true;
    case VarType::I8:
    case VarType::UI4:
        // Only what fits: a wider value is refused rather than wrapped.
        if (v.integer() < INT32_MIN || v.integer() > INT32_MAX)
            return false;
        out = int(v.integer());
        return true;
    default:
        return false;
    }
}

bool LongOfValue(const Value &v, int64_t &out)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        out = 0;
        return true;
    case VarType::I2:
    case VarType::I4:
    case VarType::I8:
    case VarType::UI1:
    case VarType::UI4:
        out = v.integer();
        return true;
    default:
        return false;
    }
}

double DoubleOfValue(const Value &v, bool byName)
{
    switch (v.type()) {
    case VarType::I2:
    case VarType::I4:
    case VarType::I8:
    case VarType::UI1:
    case VarType::UI4:
    case VarType::R4:
    case VarType::R8:
    case VarType::Decimal:
        return v.toDouble();
    case VarType::Date:
    case VarType::Cy:
        return byName ? v.toDouble() : 0.0;
    default:
        return 0.0;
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

