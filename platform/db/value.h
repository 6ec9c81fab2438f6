#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <new>
#include <utility>

namespace platform::db {

// The variant kinds a field value comes in; the numbers are the VARIANT type
// codes, so code and tests read like the wrappers' rules.
enum class VarType : uint16_t {
    Empty = 0,
    Null = 1,
    I2 = 2,
    I4 = 3,
    R4 = 4,
    R8 = 5,
    Cy = 6,
    Date = 7,
    BStr = 8,
    Bool = 11,
    Decimal = 14,
    UI1 = 17,
    UI4 = 19,
    I8 = 20,
    Bytes = 0x2011, // array of bytes
};

// One field value. Integers of every width, booleans (-1 true), currency (units
// of 1/10000) share one 64-bit slot; reals and dates (days since 1899-12-30, the
// fraction the time of day) share a double; decimals keep their exact text.
class Value {
public:
    Value() { number_.i = 0; }
    Value(const Value &other) { copyFrom(other); }
    Value(Value &&other) noexcept { moveFrom(std::move(other)); }
    Value &operator=(const Value &other)
    {
        if (this != &other) {
            destroy();
            copyFrom(other);
        }
        return *this;
    }
    Value &operator=(Value &&other) noexcept
    {
        if (this != &other) {
            destroy();
            moveFrom(std::move(other));
        }
        return *this;
    }
    ~Value() { destroy(); }

    static Value null() { return Value(VarType::Null, int64_t(0)); }
    static Value fromI2(int16_t v) { return Value(VarType::I2, int64_t(v)); }
    static Value fromI4(int32_t v) { return Value(VarType::I4, int64_t(v)); }
    static Value fromI8(int64_t v) { return Value(VarType::I8, v); }
    static Value fromUI1(uint8_t v) { return Value(VarType::UI1, int64_t(v)); }
    static Value fromUI4(uint32_t v) { return Value(VarType::UI4, int64_t(v)); }
    static Value fromBool(bool v) { return Value(VarType::Bool, int64_t(v ? -1 : 0)); }
    static Value fromCurrencyUnits(int64_t units) { return Value(VarType::Cy, units); }
    static Value fromR4(float v) { return Value(VarType::R4, double(v)); }
    static Value fromR8(double v) { return Value(VarType::R8, v); }
    static Value fromDate(double oleDate) { return Value(VarType::Date, oleDate); }
    static Value fromText(QString v) { return Value(VarType::BStr, std::move(v)); }
    static Value fromDecimal(QString exactText) { return Value(VarType::Decimal, std::move(exactText)); }
    static Value fromBytes(QByteArray v) { return Value(std::move(v)); }
    // The narrowest of I4 and I8 that holds the value.
    static Value fromInteger(int64_t v);

    VarType type() const { return type_; }
    bool isEmpty() const { return type_ == VarType::Empty; }
    bool isNull() const { return type_ == VarType::Null; }
    bool isIntegral() const;

    // Integer kinds, booleans (-1/0) and currency units.
    int64_t integer() const { return holdsInteger() ? number_.i : 0; }
    // Reals and dates.
    double real() const { return holdsReal() ? number_.d : 0.0; }
    // Texts and decimals.
    const QString &text() const;
    const QByteArray &bytes() const;
    // Any numeric kind as a double: integers, reals, decimals, currency, booleans, dates.
    double toDouble() const;

    bool operator==(const Value &other) const;

private:
    Value(VarType type, int64_t v) : type_(type) { number_.i = v; }
    Value(VarType type, double v) : type_(type) { number_.d = v; }
    Value(VarType type, QString &&v) : type_(type) { new (&text_) QString(std::move(v)); }
    explicit Value(QByteArray &&v) : type_(VarType::Bytes) { new (&bytes_) QByteArray(std::move(v)); }

    bool holdsText() const { return type_ == VarType::BStr || type_ == VarType::Decimal; }
    bool holdsBytes() const { return type_ == VarType::Bytes; }
    bool holdsReal() const { return type_ == VarType::R4 || type_ == VarType::R8 || type_ == VarType::Date; }
    bool holdsInteger() const { return !holdsText() && !holdsBytes() && !holdsReal(); }
    void destroy();
    void copyFrom(const Value &other);
    void moveFrom(Value &&other);

    // One slot for every kind keeps a value at 32 bytes: rows of large results
    // are many of these.
    union {
        union {
            int64_t i;
            double d;
        } number_;
        QString text_;
        QByteArray bytes_;
    };
    VarType type_ = VarType::Empty;
};

} // namespace platform::db
