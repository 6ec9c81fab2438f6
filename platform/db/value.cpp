#include "platform/db/value.h"

namespace platform::db {

Value Value::fromInteger(int64_t v)
{
    if (v >= INT32_MIN && v <= INT32_MAX)
        return fromI4(int32_t(v));
    return fromI8(v);
}

bool Value::isIntegral() const
{
    switch (type_) {
    case VarType::I2:
    case VarType::I4:
    case VarType::I8:
    case VarType::UI1:
    case VarType::UI4:
        return true;
    default:
        return false;
    }
}

int64_t Value::integer() const
{
    if (const auto *v = std::get_if<int64_t>(&data_))
        return *v;
    return 0;
}

double Value::real() const
{
    if (const auto *v = std::get_if<double>(&data_))
        return *v;
    return 0.0;
}

const QString &Value::text() const
{
    static const QString none;
    if (const auto *v = std::get_if<QString>(&data_))
        return *v;
    return none;
}

const QByteArray &Value::bytes() const
{
    static const QByteArray none;
    if (const auto *v = std::get_if<QByteArray>(&data_))
        return *v;
    return none;
}

double Value::toDouble() const
{
    switch (type_) {
    case VarType::Cy:
        return double(integer()) / 10000.0;
    case VarType::Decimal:
        return text().toDouble();
    case VarType::R4:
    case VarType::R8:
    case VarType::Date:
        return real();
    default:
        return double(integer());
    }
}

} // namespace platform::db
