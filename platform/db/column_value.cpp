/*
 * Converts a value written into a column to the variant type that column holds. A value that does
 * not fit is refused with an overflow or can't-convert error rather than stored cut.
 * valueForColumn picks a converter by the column's type class. Each converter reads the value as
 * an integer, an exact decimal, a real or a text, checks it against the column's range or size,
 * and builds the output Value. The parsing helpers underneath read whole texts with
 * std::from_chars.
 */
#include "platform/db/column_value.h"

#include "platform/db/ado_types.h"
#include "platform/db/column_traits.h"
#include "platform/db/exact_number.h"
#include "platform/db/ole_date.h"

#include <charconv>
#include <cfloat>
#include <cmath>

namespace platform::db {

using namespace ado;

namespace {

const QString kFieldSource = QStringLiteral("ADODB.Field");

// Inclusive bounds of an integer column type.
struct Range {
    int64_t low;
    int64_t high;
};

// Every type of both integer type classes is listed, so toInteger, which ignores the return,
// always gets its column's range.
bool integerRange(int type, Range *range)
{
    switch (type) {
    case adTinyInt: *range = {INT8_MIN, INT8_MAX}; return true;
    case adUnsignedTinyInt: *range = {0, UINT8_MAX}; return true;
    case adSmallInt: *range = {INT16_MIN, INT16_MAX}; return true;
    case adUnsignedSmallInt: *range = {0, UINT16_MAX}; return true;
    case adInteger: *range = {INT32_MIN, INT32_MAX}; return true;
    case adUnsignedInt: *range = {0, UINT32_MAX}; return true;
    case adBigInt: *range = {INT64_MIN, INT64_MAX}; return true;
    // The upper bound stops at INT64_MAX because the value checked against it is an int64_t.
    case adUnsignedBigInt: *range = {0, INT64_MAX}; return true;
    default: return false;
    }
}

// Text of a value for error messages. Texts and decimals are quoted and cut to 40 characters, and
// bytes are shown as a count. Every other type goes through integer().
QString shown(const Value &v)
{
    switch (v.type()) {
    case VarType::BStr:
    case VarType::Decimal:
        return QLatin1Char('\'') + v.text().left(40) + QLatin1Char('\'');
    case VarType::Date:
        return formatDateText(v.real());
    case VarType::R4:
    case VarType::R8:
        return realText(v.real());
    case VarType::Cy:
        return realText(v.toDouble());
    case VarType::Bytes:
        return QStringLiteral("%1 bytes").arg(v.bytes().size());
    default:
        return QString::number(v.integer());
    }
}

// Both error helpers return what fail returns, so a converter can return them directly.
bool overflow(Error *error, const Value &v, const Column &c, const QString &limit)
{
    return fail(error, hr::kDataOverflow, kFieldSource,
                QStringLiteral("值%1超出字段%2的范围(%3)。").arg(shown(v), c.name, limit));
}

bool cantConvert(Error *error, const Value &v, const Column &c)
{
    return fail(error, hr::kCantConvert, kFieldSource,
                QStringLiteral("值%1不能转换为字段%2的类型。").arg(shown(v), c.name));
}

bool toInteger(const Value &v, const Column &c, Value *out, Error *error)
{
    Range range{};
    integerRange(c.type, &range);
    int64_t n = 0;
    // Integers and booleans are taken through integer() with no rounding or parsing.
    if (v.isIntegral() || v.type() == VarType::Bool) {
        n = v.integer();
    } else if (v.type() == VarType::BStr || v.type() == VarType::Decimal) {
        // By its digits, also beyond the 53 bits of a real: a whole number that
        // does not fit is refused, never stored as a neighbour.
        ExactNumber exact;
        if (!parseExactNumber(v.text(), &exact))
            return cantConvert(error, v, c);
        // Rounded to zero places first, so a text with a fraction becomes a whole number. A number
        // beyond int64 is an overflow, never a wrapped value.
        if (!exactNumberToInteger(roundedExactNumber(exact, 0), &n))
            return overflow(error, v, c, QStringLiteral("%1到%2").arg(range.low).arg(range.high));
    } else {
        double d = 0;
        if (!numberOfValue(v, &d) || !std::isfinite(d))
            return cantConvert(error, v, c);
        d = std::round(d);
        // Both bounds are 2^63 in magnitude and exact as doubles. Checking before the cast keeps
        // the int64_t conversion defined, so 1e19 fails here.
        if (d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return overflow(error, v, c, QStringLiteral("%1到%2").arg(range.low).arg(range.high));
        n = int64_t(d); // checked against the column's range below
    }
    // The column's own range applies next: 300 into adTinyInt (-128 to 127) overflows with the
    // limit text "-128到127".
    if (n < range.low || n > range.high)
        return overflow(error, v, c, QStringLiteral("%1到%2").arg(range.low).arg(range.high));
    // The storage type is chosen per column type. Tiny and small signed integers become I2,
    // unsigned tiny becomes UI1, unsigned small and 32-bit integers become I4, unsigned int
    // becomes UI4, and the 64-bit types become I8. The range check above keeps each cast lossless.
    switch (c.type) {
    case adTinyInt:
    case adSmallInt:
        *out = Value::fromI2(int16_t(n));
        break;
    case adUnsignedTinyInt:
        *out = Value::fromUI1(uint8_t(n));
        break;
    case adUnsignedSmallInt:
    case adInteger:
        *out = Value::fromI4(int32_t(n));
        break;
    case adUnsignedInt:
        *out = Value::fromUI4(uint32_t(n));
        break;
    default:
        *out = Value::fromI8(n);
        break;
    }
    return true;
}

bool toReal(const Value &v, const Column &c, Value *out, Error *error)
{
    double d = 0;
    if (!numberOfValue(v, &d))
        return cantConvert(error, v, c);
    if (c.type == adSingle) {
        // Infinities and NaN pass as they are; only a finite value beyond FLT_MAX, such as 1e39,
        // is refused.
        if (std::isfinite(d) && std::fabs(d) > double(FLT_MAX))
            return overflow(error, v, c, QStringLiteral("4字节实数"));
        *out = Value::fromR4(float(d));
    } else {
        *out = Value::fromR8(d);
    }
    return true;
}

// Digits before the point may not exceed precision minus scale.
bool toDecimal(const Value &v, const Column &c, Value *out, Error *error)
{
    // Every digit the value has: a decimal or a text by its digits, a real as
    // the shortest text that reads back as it.
    ExactNumber exact;
    if (!exactNumberOfValue(v, &exact))
        return cantConvert(error, v, c);
    // The digit check runs only when precision is 1 to 38 and scale does not exceed it; otherwise
    // any exact number is accepted.
    if (c.precision > 0 && c.precision <= 38 && c.numericScale <= c.precision) {
        const int whole = c.precision - c.numericScale;
        const ExactNumber kept = roundedExactNumber(exact, c.numericScale);
        // The rounded copy is used only for this check, and zero always fits. The stored text is
        // built from the unrounded exact number.
        if (!kept.isZero() && qsizetype(kept.digits.size()) + kept.exponent > whole)
            return overflow(error, v, c, QStringLiteral("小数点前最多%1位").arg(whole));
    }
    *out = Value::fromDecimal(exactNumberText(exact));
    return true;
}

bool toCurrency(const Value &v, const Column &c, Value *out, Error *error)
{
    if (v.type() == VarType::Cy) {
        *out = v;
        return true;
    }
    if (v.type() == VarType::Decimal || v.type() == VarType::BStr) {
        // Units of 1/10000 counted from the digits.
        ExactNumber exact;
        if (!parseExactNumber(v.text(), &exact))
            return cantConvert(error, v, c);
        // Rounding to four places and then raising the exponent by 4 turns the amount into whole
        // units: 12.3456 becomes 123456. Zero is left as it is.
        ExactNumber units = roundedExactNumber(exact, 4);
        if (!units.isZero())
            units.exponent += 4;
        int64_t n = 0;
        if (!exactNumberToInteger(units, &n))
            return overflow(error, v, c, QStringLiteral("货币金额"));
        *out = Value::fromCurrencyUnits(n);
        return true;
    }
    double d = 0;
    if (!numberOfValue(v, &d) || !std::isfinite(d))
        return cantConvert(error, v, c);
    // Reals are scaled and rounded, so 1.23456 gives 12346 units. The bound check keeps the
    // int64_t cast defined.
    const double units = std::round(d * 10000.0);
    if (std::fabs(units) >= 9223372036854775807.0)
        return overflow(error, v, c, QStringLiteral("货币金额"));
    *out = Value::fromCurrencyUnits(int64_t(units));
    return true;
}

bool toDate(const Value &v, const Column &c, Value *out, Error *error)
{
    double d = 0;
    switch (v.type()) {
    // A Date value is returned unchanged, without the year range check applied below.
    case VarType::Date:
        *out = v;
        return true;
    case VarType::BStr:
        if (!parseDateText(QStringView(v.text()), &d))
            return cantConvert(error, v, c);
        break;
    case VarType::R4:
    case VarType::R8:
    case VarType::I2:
    case VarType::I4:
    case VarType::I8:
        d = v.toDouble();
        break;
    // Only texts, reals and I2/I4/I8 integers convert. Bool, Cy, bytes and the other types are
    // refused.
    default:
        return cantConvert(error, v, c);
    }
    // Years 1 to 9999, the span every engine keeps.
    if (!std::isfinite(d) || d < -657434.0 || d >= 2958466.0)
        return overflow(error, v, c, QStringLiteral("年份1到9999"));
    *out = Value::fromDate(d);
    return true;
}

bool toBoolean(const Value &v, const Column &c, Value *out, Error *error)
{
    // Only the words true and false, trimmed and case-insensitive, are read as text. Any other
    // text must parse as a number, so " 2 " gives true and "yes" is refused.
    if (v.type() == VarType::BStr) {
        const QString t = v.text().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            *out = Value::fromBool(true);
            return true;
        }
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            *out = Value::fromBool(false);
            return true;
        }
    }
    double d = 0;
    // NaN is refused, while an infinity counts as true.
    if (!numberOfValue(v, &d) || std::isnan(d))
        return cantConvert(error, v, c);
    *out = Value::fromBool(d != 0.0);
    return true;
}

// Counts characters rather than UTF-16 units: the low half of a surrogate pair adds nothing, so
// one emoji counts 1 against definedSize.
qsizetype characterCount(const QString &text)
{
    qsizetype n = 0;
    for (const QChar ch : text)
        n += ch.isLowSurrogate() ? 0 : 1;
    return n;
}

bool toText(const Value &v, const Column &c, Value *out, Error *error)
{
    QString text;
    switch (v.type()) {
    case VarType::BStr:
    case VarType::Decimal:
        text = v.text();
        break;
    case VarType::R4:
    case VarType::R8:
    case VarType::Cy:
        text = realText(v.toDouble());
        break;
    case VarType::Date:
        text = formatDateText(v.real());
        break;
    case VarType::Bytes:
        return cantConvert(error, v, c);
    default:
        text = QString::number(v.integer());
        break;
    }
    // Long columns, and columns with a definedSize of 0 or less, have no length limit.
    if (!isLongType(c.type) && c.definedSize > 0 && characterCount(text) > c.definedSize)
        return overflow(error, v, c, QStringLiteral("最多%1个字符").arg(c.definedSize));
    *out = Value::fromText(std::move(text));
    return true;
}

bool toBinary(const Value &v, const Column &c, Value *out, Error *error)
{
    // A binary column takes only Bytes values; a text is refused rather than encoded.
    if (v.type() != VarType::Bytes)
        return cantConvert(error, v, c);
    if (!isLongType(c.type) && c.definedSize > 0 && v.bytes().size() > c.definedSize)
        return overflow(error, v, c, QStringLiteral("最多%1字节").arg(c.definedSize));
    *out = v;
    return true;
}

} // namespace

bool valueForColumn(const Value &v, const Column &c, Value *out, Error *error)
{
    // Empty and null both become Null before any type is looked at.
    if (v.isEmpty() || v.isNull()) {
        *out = Value::null();
        return true;
    }
    switch (typeClassOf(c.type)) {
    case TypeClass::SmallInteger:
    case TypeClass::Integer:
        return toInteger(v, c, out, error);
    case TypeClass::Real:
        return c.type == adNumeric ? toDecimal(v, c, out, error) : toReal(v, c, out, error);
    case TypeClass::Currency:
        return toCurrency(v, c, out, error);
    case TypeClass::Date:
        return toDate(v, c, out, error);
    case TypeClass::Boolean:
        return toBoolean(v, c, out, error);
    case TypeClass::Binary:
        return toBinary(v, c, out, error);
    case TypeClass::Text:
        return toText(v, c, out, error);
    case TypeClass::Other:
        break;
    }
    // Among Other-class columns, adDecimal still goes through toDecimal; any other type stores the
    // value unchanged.
    if (c.type == adDecimal)
        return toDecimal(v, c, out, error);
    *out = v;
    return true;
}

bool numberOfValue(const Value &v, double *out)
{
    switch (v.type()) {
    case VarType::Decimal:
    case VarType::BStr:
        return parseNumberText(v.text(), out);
    case VarType::Bytes:
    case VarType::Empty:
    case VarType::Null:
        return false;
    default:
        *out = v.toDouble();
        return true;
    }
}

namespace {

// The whole text, blanks around it allowed, as one number of that type.
template <typename Number>
bool parseWhole(QStringView text, Number *out)
{
    // The text is trimmed and turned into Latin-1. std::from_chars accepts no leading '+', so one
    // is skipped by hand. An empty text, or a '+' alone, is refused.
    const QByteArray latin = text.trimmed().toLatin1();
    const char *begin = latin.constData();
    const char *end = begin + latin.size();
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end)
        return false;
    const auto r = std::from_chars(begin, end, *out);
    // Requiring r.ptr == end rejects a partial read such as "12abc". A number out of the type's
    // range gives a non-zero ec and fails too.
    return r.ec == std::errc() && r.ptr == end;
}

} // namespace

bool parseNumberText(QStringView text, double *out)
{
    return parseWhole(text, out);
}

bool parseIntegerText(QStringView text, int64_t *out)
{
    return parseWhole(text, out);
}

QString realText(double value)
{
    char buffer[64];
    // to_chars with no format argument writes the shortest text that reads back as the same
    // double. On an error the result is an empty text.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, r.ec == std::errc() ? r.ptr - buffer : 0);
}

} // namespace platform::db
