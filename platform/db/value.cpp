/*
 * Gives Value the behaviour kept out of the header: the destroy, copy and move helpers that keep
 * the union's one live member matched to type_, the narrowing integer factory, the kind-checked
 * accessors, equality and conversion to double. Constructors and assignments in the header rely on
 * destroy running before copyFrom or moveFrom, so a text or byte member is never built over a live
 * one.
 */
#include "platform/db/value.h"

namespace platform::db {

Value Value::fromInteger(int64_t v)
{
    // For example, 3000000000 is above INT32_MAX and becomes I8, while -5 becomes I4.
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

const QString &Value::text() const
{
    // A static empty string lets the reference stay valid when the value holds no text.
    static const QString none;
    return holdsText() ? text_ : none;
}

const QByteArray &Value::bytes() const
{
    static const QByteArray none;
    return holdsBytes() ? bytes_ : none;
}

void Value::destroy()
{
    // Only text and byte kinds own a member that needs destroying; resetting type_ to Empty makes
    // a later destroy, such as the destructor after a move, do nothing.
    if (holdsText())
        text_.~QString();
    else if (holdsBytes())
        bytes_.~QByteArray();
    type_ = VarType::Empty;
    number_.i = 0;
}

void Value::copyFrom(const Value &other)
{
    type_ = other.type_;
    if (other.holdsText())
        new (&text_) QString(other.text_);
    else if (other.holdsBytes())
        new (&bytes_) QByteArray(other.bytes_);
    else
        number_ = other.number_;
}

void Value::moveFrom(Value &&other)
{
    type_ = other.type_;
    if (other.holdsText())
        new (&text_) QString(std::move(other.text_));
    else if (other.holdsBytes())
        new (&bytes_) QByteArray(std::move(other.bytes_));
    else
        number_ = other.number_;
    // The moved-from value is left Empty.
    other.destroy();
}

bool Value::operator==(const Value &other) const
{
    // Kinds must match exactly: I4 3 and I8 3 are not equal.
    if (type_ != other.type_)
        return false;
    if (holdsText())
        return text_ == other.text_;
    if (holdsBytes())
        return bytes_ == other.bytes_;
    if (holdsReal())
        return number_.d == other.number_.d;
    return number_.i == other.number_.i;
}

double Value::toDouble() const
{
    switch (type_) {
    case VarType::Cy:
        // Currency is kept in units of 1/10000, so 12345 units give 1.2345.
        return double(integer()) / 10000.0;
    case VarType::Decimal:
        return text().toDouble();
    case VarType::R4:
    case VarType::R8:
    case VarType::Date:
        return real();
    default:
        // Integers, booleans (true gives -1.0), Empty and Null come here; the last two give 0.
        return double(integer());
    }
}

} // namespace platform::db

static_assert(sizeof(platform::db::Value) == 32, "rows of large results are many values");
