/*
 * Reads, rounds, compares and writes decimal numbers as digit strings with an exponent, never
 * through a double. parseExactNumber builds a value, and normalize then keeps the one form the
 * other functions rely on: no leading or trailing zeros, and zero empty and unsigned.
 * roundedExactNumber, compareExactNumbers, exactNumberText and exactNumberToInteger all read that
 * form. exactNumberOfValue turns field values into text first and then parses them, so every
 * source passes through the same parser and normalization.
 */
#include "platform/db/exact_number.h"

#include <charconv>
#include <cmath>

namespace platform::db {

namespace {

// Moves the trailing zeros of the digits into the exponent and drops the
// leading ones; zero loses its sign.
void normalize(ExactNumber *n)
{
    // Strips the leading zeros first, so an all-zero string is already empty before the trailing
    // pass.
    qsizetype first = 0;
    while (first < n->digits.size() && n->digits.at(first) == '0')
        ++first;
    n->digits.remove(0, first);
    qsizetype trailing = 0;
    while (trailing < n->digits.size() && n->digits.at(n->digits.size() - 1 - trailing) == '0')
        ++trailing;
    n->digits.chop(trailing);
    // Moving trailing zeros into the exponent keeps the value: digits "3500", exponent -2 become
    // "35", exponent 0, both 35.
    n->exponent += int(trailing);
    if (n->digits.isEmpty()) {
        n->exponent = 0;
        n->negative = false;
    }
}

// Characters of the whole part and of the decimals of the fixed form.
qint64 wholeLength(const ExactNumber &n)
{
    // Position of the first digit relative to the point, at least 1 for the "0" of numbers below
    // one. For "35" × 10^-3 the whole part is "0" (1 character) and the decimals are 3.
    return n.isZero() ? 1 : std::max<qint64>(qint64(n.digits.size()) + n.exponent, 1);
}

qint64 decimalCount(const ExactNumber &n)
{
    return n.isZero() ? 0 : std::max<qint64>(-qint64(n.exponent), 0);
}

bool fromShortest(const char *first, const char *last, ExactNumber *out)
{
    // Feeds text from std::to_chars back through the parser. That text may use exponent form
    // ("1e+20"), which the parser accepts.
    return parseExactNumber(QString::fromLatin1(first, last - first), out);
}

} // namespace

bool parseExactNumber(QStringView text, ExactNumber *out)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    ExactNumber n;
    // Digits before and after the point go into one string, and `decimals` remembers how many
    // followed the point.
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
        n.negative = t.at(i++) == u'-';
    bool point = false;
    bool anyDigit = false;
    qint64 decimals = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= u'0' && c <= u'9') {
            n.digits.append(char(c.unicode()));
            anyDigit = true;
            if (point)
                ++decimals;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Refuses a sign or point without digits, such as "-" or ".".
    if (!anyDigit)
        return false;
    qint64 exponent = 0;
    if (i < t.size() && (t.at(i) == u'e' || t.at(i) == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
            negativeExponent = t.at(i++) == u'-';
        bool exponentDigit = false;
        for (; i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9'; ++i) {
            // Capping the accumulation keeps the int64 from overflowing. Any capped value is large
            // enough that the length bound later refuses the number.
            exponentDigit = true;
            // Far beyond any bound below: the number is refused there.
            if (exponent < 1000000)
                exponent = exponent * 10 + (t.at(i).unicode() - u'0');
        }
        if (!exponentDigit)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    // Trailing text, including a second point, makes the parse fail. The raw digit count is
    // bounded before normalizing, so an overlong input never gets normalized.
    if (i != t.size() || n.digits.size() > kLongestExactNumber)
        return false;
    // "-3.50e2": digits "350", decimals 2, exponent 2, giving exponent 0. normalize then turns
    // this into "35" × 10^1, which is -350.
    n.exponent = int(exponent - decimals);
    normalize(&n);
    // Bounds the written form: "1e5000" is only one digit but would print as 5001 characters, so
    // it is refused.
    if (wholeLength(n) + decimalCount(n) > kLongestExactNumber)
        return false;
    *out = n;
    return true;
}

QString exactNumberText(const ExactNumber &n, int minDecimals)
{
    QByteArray whole;
    QByteArray fraction;
    if (n.isZero()) {
        whole = "0";
    } else if (n.exponent >= 0) {
        // Puts back the zeros that normalize moved into the exponent.
        whole = n.digits + QByteArray(n.exponent, '0');
    } else {
        const qsizetype point = n.digits.size() + n.exponent;
        if (point > 0) {
            whole = n.digits.left(point);
            fraction = n.digits.mid(point);
        } else {
            whole = "0";
            // digits "5", exponent -3: point is -2, so the whole part is "0" and the fraction is
            // "00" + "5", giving "0.005".
            fraction = QByteArray(-point, '0') + n.digits;
        }
    }
    // Pads with zeros and never cuts. A number with more decimals than minDecimals keeps all of
    // them.
    if (fraction.size() < minDecimals)
        fraction.append(QByteArray(minDecimals - fraction.size(), '0'));
    QByteArray text = n.negative ? QByteArray("-") + whole : whole;
    if (!fraction.isEmpty())
        text += '.' + fraction;
    return QString::fromLatin1(text);
}

ExactNumber roundedExactNumber(const ExactNumber &n, int decimals)
{
    // Returns the number unchanged when it already has no more than `decimals` decimals.
    if (n.isZero() || n.exponent >= -decimals)
        return n;
    // The digits that stay: those down to the last decimal kept.
    const qint64 keep = qint64(n.digits.size()) + n.exponent + decimals;
    ExactNumber r;
    r.negative = n.negative;
    r.exponent = -decimals;
    // keep below zero means the first digit lies past the first dropped place, so the result
    // rounds to zero: 0.05 to 0 decimals has keep -1. keep 0 still rounds on the first digit: 0.5
    // gives "1".
    if (keep < 0) {
        return ExactNumber{};
    }
    // Only the first dropped digit decides. Because the sign is carried separately, rounding on
    // magnitude is half away from zero.
    const bool up = n.digits.at(keep) >= '5';
    r.digits = n.digits.left(keep);
    // Carries through trailing nines: "1999" rounded up becomes "2000". With all nines, a new
    // leading "1" is added ("99" becomes "100").
    if (up) {
        qsizetype i = r.digits.size() - 1;
        for (; i >= 0 && r.digits.at(i) == '9'; --i)
            r.digits[i] = '0';
        if (i < 0)
            r.digits.prepend('1');
        else
            r.digits[i] = char(r.digits.at(i) + 1);
    }
    // Re-normalizing drops the zeros a carry leaves, such as the "000" of "2000".
    normalize(&r);
    return r;
}

int compareExactNumbers(const ExactNumber &a, const ExactNumber &b)
{
    const int signA = a.isZero() ? 0 : (a.negative ? -1 : 1);
    const int signB = b.isZero() ? 0 : (b.negative ? -1 : 1);
    if (signA != signB)
        return signA < signB ? -1 : 1;
    if (signA == 0)
        return 0;
    // Magnitudes: the place of the first digit, then the digits themselves.
    int magnitude = 0;
    // With normalized digits the leading digit is never zero, so the number with the higher
    // first-digit place has the larger magnitude.
    const qint64 placeA = qint64(a.digits.size()) + a.exponent;
    const qint64 placeB = qint64(b.digits.size()) + b.exponent;
    if (placeA != placeB) {
        magnitude = placeA < placeB ? -1 : 1;
    } else {
        // At equal places the digits align, so the first difference decides. If all the shared
        // digits match, the longer string has further non-zero digits and is larger.
        const qsizetype common = std::min(a.digits.size(), b.digits.size());
        for (qsizetype i = 0; i < common && magnitude == 0; ++i)
            if (a.digits.at(i) != b.digits.at(i))
                magnitude = a.digits.at(i) < b.digits.at(i) ? -1 : 1;
        if (magnitude == 0 && a.digits.size() != b.digits.size())
            magnitude = a.digits.size() < b.digits.size() ? -1 : 1;
    }
    // For negatives the larger magnitude is the smaller number.
    return signA < 0 ? -magnitude : magnitude;
}

bool exactNumberToInteger(const ExactNumber &n, int64_t *out)
{
    if (n.isZero()) {
        *out = 0;
        return true;
    }
    // Refuses fractions and anything over 19 digits, since int64 holds at most 19.
    if (n.exponent < 0 || qint64(n.digits.size()) + n.exponent > 19)
        return false;
    const QByteArray text = (n.negative ? QByteArray("-") : QByteArray()) + n.digits + QByteArray(n.exponent, '0');
    int64_t value = 0;
    // from_chars reports an out-of-range error for 19-digit values beyond the int64 limits, so
    // those fail too.
    const auto [end, ec] = std::from_chars(text.constData(), text.constData() + text.size(), value);
    if (ec != std::errc() || end != text.constData() + text.size())
        return false;
    *out = value;
    return true;
}

bool exactNumberOfValue(const Value &v, ExactNumber *out)
{
    char buffer[64];
    switch (v.type()) {
    case VarType::I2:
    case VarType::I4:
    case VarType::I8:
    case VarType::UI1:
    case VarType::UI4:
    case VarType::Bool: {
        // Integers and truth values print exactly, so no rounding is involved.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v.integer());
        return fromShortest(buffer, r.ptr, out);
    }
    case VarType::Cy: {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v.integer());
        if (!fromShortest(buffer, r.ptr, out))
            return false;
        // Currency holds ten-thousandths: 199900 reads as "1999" × 10^2, and the exponent becomes
        // -2, giving 19.99. Zero is skipped to keep it exponent-free.
        if (!out->isZero())
            out->exponent -= 4;
        return true;
    }
    case VarType::R4: {
        // Narrowing back to float before printing gives the shortest text for the float itself,
        // not for its widened double.
        const float f = float(v.real());
        if (!std::isfinite(f))
            return false;
        // Infinities and NaN were refused above, so to_chars always prints digits here.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, f);
        return r.ec == std::errc() && fromShortest(buffer, r.ptr, out);
    }
    case VarType::R8: {
        const double d = v.real();
        if (!std::isfinite(d))
            return false;
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, d);
        return r.ec == std::errc() && fromShortest(buffer, r.ptr, out);
    }
    case VarType::Decimal:
    case VarType::BStr:
        return parseExactNumber(v.text(), out);
    default:
        return false;
    }
}

QString exactNumberTextOf(QStringView text, int minDecimals)
{
    ExactNumber n;
    // An empty result marks text that is not a number.
    return parseExactNumber(text, &n) ? exactNumberText(n, minDecimals) : QString();
}

} // namespace platform::db
