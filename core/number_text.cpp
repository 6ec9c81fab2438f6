#include "core/number_text.h"

#include "platform/db/exact_number.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>

QString IntToString(int value)
{
    return QString::number(value);
}

QString LongToString(std::int32_t value)
{
    return QString::number(value);
}

QString ULongToString(std::uint32_t value)
{
    return QString::number(value);
}

namespace {

// std::to_chars gives printf's "%.*g" and "%.*f" texts without the C locale
// and without printf's parsing of the format; result documents hold one
// number per cell.
QString charsText(double value, std::chars_format form, int precision)
{
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, form, precision);
    if (r.ec != std::errc())
        return QString::asprintf(form == std::chars_format::fixed ? "%.*f" : "%.*g", precision, value);
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

} // namespace

QString DoubleToString(int digits, double value)
{
    // printf takes a negative precision as none given.
    return charsText(value, std::chars_format::general, digits < 0 ? 6 : digits);
}

QString FloatToString(float value)
{
    return DoubleToString(10, double(value));
}

namespace {

constexpr double kPowerOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
constexpr std::uint64_t kWholePowerOfTen[] = {1ull,
                                              10ull,
                                              100ull,
                                              1000ull,
                                              10000ull,
                                              100000ull,
                                              1000000ull,
                                              10000000ull,
                                              100000000ull,
                                              1000000000ull,
                                              10000000000ull,
                                              100000000000ull,
                                              1000000000000ull,
                                              10000000000000ull,
                                              100000000000000ull,
                                              1000000000000000ull,
                                              10000000000000000ull,
                                              100000000000000000ull};

// Most stored numbers were typed or computed with a few decimals: `magnitude`
// (positive and finite) as digits / 10^decimals with the fewest decimals that
// read back as it, found without the general conversion. False where the
// general conversion must decide.
//
// Below 2^52 / 10^k the spacing of doubles times 10^k is under one, so at
// most one integer n can read back at k decimals: the one nearest to the
// exact magnitude * 10^k, which fma gives as a sum of two doubles. Reading
// n / 10^k back rounds the exact quotient once, as the division n / 10^k of
// two exact doubles does, so that division is the test. The first k that
// passes gives the shortest text; no shorter text of another whole part can
// read back too, as the power of ten between them would have passed first.
bool fewDecimals(double magnitude, std::uint64_t *digits, int *decimals)
{
    const std::uint64_t biased = std::bit_cast<std::uint64_t>(magnitude) >> 52;
    if (biased <= 53 || biased >= 0x7FF)
        return false; // far below any value of a few decimals, or not finite
    // Half the spacing of doubles at the magnitude.
    const double halfSpacing = std::bit_cast<double>((biased - 53) << 52);
    constexpr double kLimit = 4503599627370496.0; // 2^52
    for (int k = 0; k < int(std::size(kPowerOfTen)); ++k) {
        const double scale = kPowerOfTen[k];
        const double scaled = magnitude * scale;
        if (!(scaled < kLimit))
            return false;
        double nearest = (scaled + kLimit) - kLimit; // rounded to a whole number
        const double reach = halfSpacing * scale;
        // The rounded product is within two reaches of the exact one: no
        // text of k decimals reads back where it lies farther than three.
        const double rough = scaled - nearest;
        if (std::fabs(rough) > 3 * reach)
            continue;
        double off = rough + std::fma(magnitude, scale, -scaled);
        if (off > 0.5) {
            nearest += 1;
            off -= 1;
        } else if (off < -0.5) {
            nearest -= 1;
            off += 1;
        }
        if (std::fabs(off) > reach * (1 + 1e-9))
            continue;
        if (nearest / scale == magnitude) {
            *digits = std::uint64_t(nearest);
            *decimals = k;
            return true;
        }
    }
    return false;
}

// `digits` / 10^decimals in fixed form.
char *writeDecimal(char *at, std::uint64_t digits, int decimals)
{
    const std::uint64_t unit = kWholePowerOfTen[decimals];
    at = std::to_chars(at, at + 24, digits / unit).ptr;
    if (decimals == 0)
        return at;
    *at++ = '.';
    char fraction[24];
    const char *end = std::to_chars(fraction, fraction + sizeof fraction, digits % unit).ptr;
    const int written = int(end - fraction);
    at = std::fill_n(at, decimals - written, '0');
    return std::copy(static_cast<const char *>(fraction), end, at);
}

// The general path: the shortest text from std::to_chars, its decimals cut
// to `precision` and rounded half away from zero.
char *formatFromShortest(char *out, int precision, double value)
{
    char shortest[kNumberTextRoom];
    const char *end = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::fixed).ptr;
    const char *p = shortest;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const char *dot = std::find(p, end, '.');
    // The whole part, then the kept decimals, after one spare place for a carry.
    char digits[kNumberTextRoom];
    char *const first = digits + 1;
    char *last = std::copy(p, dot, first);
    const char *fraction = dot == end ? end : dot + 1;
    const std::ptrdiff_t available = end - fraction;
    for (int i = 0; i < precision; ++i)
        *last++ = i < available ? fraction[i] : '0';
    char *begin = first;
    if (available > precision && fraction[precision] >= '5') {
        char *i = last - 1;
        for (; i >= first && *i == '9'; --i)
            *i = '0';
        if (i < first)
            *--begin = '1';
        else
            ++*i;
    }
    if (negative)
        *out++ = '-';
    const char *whole = last - precision;
    out = std::copy(static_cast<const char *>(begin), whole, out);
    if (precision > 0) {
        *out++ = '.';
        out = std::copy(whole, static_cast<const char *>(last), out);
    }
    return out;
}

} // namespace

char *WriteShortestFixed(char *first, double value)
{
    std::uint64_t digits = 0;
    int decimals = 0;
    if (fewDecimals(std::fabs(value), &digits, &decimals)) {
        if (std::signbit(value))
            *first++ = '-';
        return writeDecimal(first, digits, decimals);
    }
    return std::to_chars(first, first + kNumberTextRoom, value, std::chars_format::fixed).ptr;
}

char *WriteFormatNumber(char *first, int precision, double value)
{
    if (precision < 0 || precision > 15)
        precision = 2;
    if (!std::isfinite(value))
        return std::to_chars(first, first + kNumberTextRoom, value, std::chars_format::fixed, precision).ptr;
    // The shortest text that reads back as the value, rounded half away from
    // zero in decimal: 2.5 gives "3" and a typed 2.675 gives "2.68", as users
    // read the numbers they entered.
    std::uint64_t digits = 0;
    int decimals = 0;
    if (!fewDecimals(std::fabs(value), &digits, &decimals))
        return formatFromShortest(first, precision, value);
    if (decimals > precision) {
        const std::uint64_t cut = kWholePowerOfTen[decimals - precision];
        const bool up = digits % cut >= cut / 2;
        digits = digits / cut + (up ? 1 : 0);
        decimals = precision;
    }
    if (std::signbit(value))
        *first++ = '-';
    first = writeDecimal(first, digits, decimals);
    if (precision > decimals) {
        if (decimals == 0)
            *first++ = '.';
        first = std::fill_n(first, precision - decimals, '0');
    }
    return first;
}

QString FormatNumberText(int precision, QStringView text)
{
    if (precision < 0 || precision > 15)
        precision = 2;
    platform::db::ExactNumber exact;
    if (!platform::db::parseExactNumber(text, &exact))
        return FormatNumber(precision, LeadingReal(text));
    return platform::db::exactNumberText(platform::db::roundedExactNumber(exact, precision), precision);
}

QString FormatNumber(int precision, double value)
{
    char text[kNumberTextRoom];
    return QString::fromLatin1(text, WriteFormatNumber(text, precision, value) - text);
}

namespace {

// The ASCII characters that start the text after its leading spaces, without a
// leading '+': what from_chars reads a number from. Pages of a report read one
// of these per value, so a short run is copied onto the stack.
class LeadingLatin {
public:
    explicit LeadingLatin(QStringView text)
    {
        qsizetype i = 0;
        while (i < text.size() && text[i].isSpace())
            ++i;
        qsizetype end = i;
        while (end < text.size() && text[end].unicode() < 128)
            ++end;
        if (i < end && text[i] == u'+')
            ++i;
        const qsizetype size = end - i;
        char *to = size <= kShort ? shortText_ : (longText_.resize(size), longText_.data());
        for (qsizetype k = 0; k < size; ++k)
            to[k] = char(text[i + k].unicode());
        first_ = to;
        last_ = to + size;
    }
    const char *first() const { return first_; }
    const char *last() const { return last_; }

private:
    static constexpr qsizetype kShort = 64;
    char shortText_[kShort];
    QByteArray longText_;
    const char *first_ = nullptr;
    const char *last_ = nullptr;
};

} // namespace

bool LeadingInteger(QStringView text, std::int64_t *value)
{
    const LeadingLatin t(text);
    *value = 0;
    const auto r = std::from_chars(t.first(), t.last(), *value);
    if (r.ec == std::errc::result_out_of_range)
        return false;
    if (r.ec != std::errc())
        *value = 0;
    return true;
}

double LeadingReal(QStringView text)
{
    const LeadingLatin t(text);
    double value = 0;
    const auto r = std::from_chars(t.first(), t.last(), value);
    return r.ec == std::errc() ? value : 0.0;
}

QString ColorToHtml(std::uint32_t colour)
{
    return QString::asprintf("#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                             (colour >> 16) & 0xFF);
}
