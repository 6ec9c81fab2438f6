/*
 * Checks the text helpers for numbers and a rect helper against fixed expectations, and checks the
 * fast fixed-decimal writers against a slower reference built on std::to_chars.
 * referenceFormatNumber takes the shortest fixed text of a double, cuts it to the requested
 * decimals and rounds half up on the first dropped digit. expectSameText runs one value through
 * WriteFormatNumber and FormatNumber at every precision from -1 to 16, and through
 * WriteShortestFixed once. The fast-writer test feeds it hand-picked edge values, then random bit
 * patterns, decimal-looking values with their neighbours, and halves, all from a fixed seed so
 * failures repeat.
 */
#include "core/fit_rect.h"
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

TEST(NumberTextTest, IntegersAndGeneralFormat)
{
    EXPECT_EQ(IntToString(-42), QStringLiteral("-42"));
    EXPECT_EQ(LongToString(std::numeric_limits<std::int32_t>::min()), QStringLiteral("-2147483648"));
    EXPECT_EQ(ULongToString(4294967295u), QStringLiteral("4294967295"));
    // Each expected text is what printf %.*g gives at that precision; a precision of 0 counts as
    // 1, so 7.7 gives "8".
    const struct {
        int digits;
        double value;
        const char *expected;
    } cases[] = {
        {10, 3.14159265358979, "3.141592654"},
        {10, 2.5, "2.5"},
        {10, 1e20, "1e+20"},
        {10, 0.00001234, "1.234e-05"},
        {3, 1234.5, "1.23e+03"},
        {6, -0.5, "-0.5"},
        {0, 7.7, "8"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DoubleToString(c.digits, c.value), QLatin1String(c.expected)) << c.expected;
    // The float nearest 0.1 is 0.100000001490116…; ten significant digits of it round to
    // 0.1000000015.
    EXPECT_EQ(FloatToString(0.1f), QStringLiteral("0.1000000015"));
}

TEST(NumberTextTest, FormatNumberFixedDecimals)
{
    // Precisions 16 and -1 lie outside 0..15 and give two decimals, the same fall-back the
    // reference applies.
    const struct {
        int precision;
        double value;
        const char *expected;
    } cases[] = {
        {2, 3.14159, "3.14"},  {16, 3.14159, "3.14"}, {-1, 3.14159, "3.14"},
        {0, 2.5, "3"},         {0, 3.5, "4"},         {1, 7.3, "7.3"},
        {15, 0.1, "0.100000000000000"}, {2, -1234567.891, "-1234567.89"}, {2, 0, "0.00"},
        // Halves round away from zero in the decimal text the value reads as.
        {2, 2.675, "2.68"},    {1, 0.15, "0.2"},     {2, -0.125, "-0.13"},
        {0, 9.5, "10"},        {2, 99.999, "100.00"}, {3, 1e20, "100000000000000000000.000"},
        {2, 1e-20, "0.00"},    {6, 2.71828, "2.718280"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatNumber(c.precision, c.value), QLatin1String(c.expected)) << c.expected;
}

// The fixed-decimals text as first written: the shortest text from
// std::to_chars, cut and rounded digit by digit. The faster writer must give
// the same characters for every double.
QString referenceFormatNumber(int precision, double value)
{
    // An out-of-range precision falls back to two decimals, so -1 and 16 both give "3.14" for
    // 3.14159.
    if (precision < 0 || precision > 15)
        precision = 2;
    char shortest[400];
    // The shortest fixed text that reads back as the value. 400 chars is enough: the largest
    // double has 309 whole digits, and the smallest denormal needs about 326 chars.
    const auto r = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::fixed);
    // Infinities, NaNs and a failed conversion skip the digit work and are written with a fixed
    // precision; for infinity this is "inf" at any precision.
    if (r.ec != std::errc() || !std::isfinite(value)) {
        const auto f = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::fixed, precision);
        return QString::fromLatin1(shortest, f.ptr - shortest);
    }
    const char *p = shortest;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const char *end = r.ptr;
    // A whole number such as 12.0 has no dot ("12"), so the fraction is empty and every decimal is
    // padded with '0'.
    const char *dot = std::find(p, end, '.');
    std::string digits(p, dot);
    const char *fraction = dot == end ? end : dot + 1;
    const qsizetype available = end - fraction;
    for (int i = 0; i < precision; ++i)
        digits += i < available ? fraction[i] : '0';
    // Rounding looks only at the first dropped digit of the shortest text. For 2.675 at 2
    // decimals, digits is "267" and the dropped digit is '5', giving "268". For 99.999 at 2
    // decimals, "9999" carries through every digit, and the '1' inserted in front makes "10000",
    // read as "100.00".
    if (available > precision && fraction[precision] >= '5') {
        qsizetype i = qsizetype(digits.size()) - 1;
        for (; i >= 0 && digits[size_t(i)] == '9'; --i)
            digits[size_t(i)] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[size_t(i)];
    }
    QString out;
    // The sign comes from the shortest text, so -0.0 and -0.001 at two decimals both keep it and
    // give "-0.00".
    if (negative)
        out += QLatin1Char('-');
    // The decimals are always the last precision digits, so a carry that inserts a leading '1'
    // lengthens only the whole part.
    const size_t whole = digits.size() - size_t(precision);
    out += QLatin1String(digits.data(), qsizetype(whole));
    if (precision > 0) {
        out += QLatin1Char('.');
        out += QLatin1String(digits.data() + whole, precision);
    }
    return out;
}

// The expected output of WriteShortestFixed: the shortest fixed text std::to_chars gives for the
// value.
QByteArray referenceShortest(double value)
{
    char text[400];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return QByteArray(text, r.ptr - text);
}

QByteArray shortestFixed(double value)
{
    // The writers fill a caller's buffer of kNumberTextRoom chars and return the position after
    // the last char written.
    char text[kNumberTextRoom];
    return QByteArray(text, WriteShortestFixed(text, value) - text);
}

// Checks one value at every precision a caller may pass, through both writers.
void expectSameText(double value)
{
    // -1 and 16 are included to exercise the fall-back for precisions outside 0..15.
    for (int precision = -1; precision <= 16; ++precision) {
        const QString expected = referenceFormatNumber(precision, value);
        char text[kNumberTextRoom];
        const QString written = QString::fromLatin1(text, WriteFormatNumber(text, precision, value) - text);
        // On a mismatch the failure shows the precision and the value's shortest text, then stops
        // checking this value.
        ASSERT_EQ(written, expected) << precision << " " << referenceShortest(value).constData();
        ASSERT_EQ(FormatNumber(precision, value), expected);
    }
    ASSERT_EQ(shortestFixed(value), referenceShortest(value));
}

TEST(NumberTextTest, FastNumberTextMatchesGeneralConversion)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Signed zeros; halves with no exact double (2.675, 1.005, 0.15); values near 2^52 and 2^53,
    // where the spacing between doubles reaches 0.5, 1 and 2; denormals; the extremes; infinities
    // and NaNs.
    const double edges[] = {
        0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.5, 0.125, 2.675, 1.005, 0.15, 0.045, 0.1 + 0.2, 1.0 / 3.0,
        -2.0 / 3.0, 123.456, -98765.4321, 0.000001, 0.0000005, 0.00000049999999999999999, 1e-7, 1e-15,
        1e-16, 1e-17, 1e-18, 5e-324, -5e-324, std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest(), 1e22, 1e23, 1e300, -1e300,
        4503599627370495.5, 4503599627370496.0, 4503599627370497.0, 9007199254740991.0,
        9007199254740992.0, 9007199254740993.0, 18014398509481985.0, 123456789012345678.0,
        450359962737049.55, 45035996273704.955, 0.9999999999999999, 9.9999999999999995, 99.999,
        999999.9999995, 0.9999995, 9.5, 10.5, -0.0049999, 0.005, 0.0050000000000000001,
        1234567.891, 0.30000000000000004, 1.7976931348623157e+308, 2.2250738585072014e-308,
        inf, -inf, nan, -nan};
    for (const double value : edges)
        expectSameText(value);
    EXPECT_EQ(FormatNumber(2, -0.0), QStringLiteral("-0.00"));
    EXPECT_EQ(FormatNumber(2, -0.001), QStringLiteral("-0.00"));
    EXPECT_EQ(FormatNumber(6, 4503599627370495.5), QStringLiteral("4503599627370495.500000"));
    EXPECT_EQ(FormatNumber(3, inf), QStringLiteral("inf"));
    EXPECT_EQ(shortestFixed(-12.5), QByteArray("-12.5"));
    EXPECT_EQ(shortestFixed(1e-7), QByteArray("0.0000001"));

    std::mt19937_64 random(73);
    // Any bit pattern: mostly values of seventeen digits and far exponents.
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t bits = random();
        double value;
        // The 64 random bits are reinterpreted as a double, so NaNs, infinities and denormals also
        // turn up.
        std::memcpy(&value, &bits, sizeof value);
        expectSameText(value);
    }
    // Values as stored: a whole number of cents, thousandths and so on, near
    // every magnitude, and their neighbours a spacing away.
    for (int i = 0; i < 100000; ++i) {
        const int decimals = int(random() % 19);
        // A random shift of 0 to 63 bits spreads whole over every bit length. Dividing by
        // 10^decimals, with decimals from 0 to 18, then gives values with that many decimal
        // places.
        const double whole = double(random() >> (random() % 64));
        const double value = whole / std::pow(10.0, decimals) * (random() % 2 ? -1 : 1);
        expectSameText(value);
        expectSameText(std::nextafter(value, inf));
        expectSameText(std::nextafter(value, -inf));
    }
    // Halves, or their nearest doubles, at the decimals kept.
    for (int i = 0; i < 20000; ++i) {
        const int decimals = int(random() % 8);
        // For example, 123 with 2 decimals gives 1.235, a tie when three decimals are asked for.
        const double value = (double(random() % 100000000) + 0.5) / std::pow(10.0, decimals);
        expectSameText(value);
    }
}

// The number a text starts with, after spaces and one '+': whatever follows it
// is left; a text that starts otherwise reads as 0. Long runs of ASCII read as
// short ones do.
TEST(NumberTextTest, LeadingNumbers)
{
    const QString longDigits = QStringLiteral("1") + QString(99, u'0');
    const QString longTail = QStringLiteral("12.5") + QString(200, u'x');
    // The leading-blank case uses U+3000, an ideographic space. longDigits reads as 1e99 as a
    // real, but it does not fit an int64, so LeadingInteger reports false.
    const struct {
        QString text;
        double real;
        std::int64_t integer;
        bool fits;
    } cases[] = {
        {QStringLiteral("  +12.5元"), 12.5, 12, true},
        {QStringLiteral("\u3000-7 件"), -7, -7, true},
        {QStringLiteral("3abc"), 3, 3, true},
        {QStringLiteral("abc"), 0, 0, true},
        {QStringLiteral("++1"), 0, 0, true},
        {QStringLiteral("名字 1"), 0, 0, true},
        {QString(), 0, 0, true},
        {longTail, 12.5, 12, true},
        {QStringLiteral(" ") + longDigits, 1e99, 0, false},
        {QStringLiteral("9223372036854775807"), 9223372036854775807.0, std::numeric_limits<std::int64_t>::max(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        EXPECT_EQ(LeadingReal(c.text), c.real);
        // Preset to -1, so a value that was never written shows up. It is only compared when the
        // text fits.
        std::int64_t value = -1;
        EXPECT_EQ(LeadingInteger(c.text, &value), c.fits);
        if (c.fits)
            EXPECT_EQ(value, c.integer);
    }
}

TEST(NumberTextTest, ColorToHtml)
{
    // The low byte is red: 0x000CA535 gives red 35, green A5, blue 0C. The top byte is ignored, as
    // 0xFF000001 shows.
    EXPECT_EQ(ColorToHtml(0x000CA535), QStringLiteral("#35A50C"));
    EXPECT_EQ(ColorToHtml(0x00FFFFFF), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(ColorToHtml(0xFF000001), QStringLiteral("#010000"));
}

TEST(NumberTextTest, FitRect)
{
    // With fit on, the width-by-height shape is scaled into the box, keeping its aspect, and
    // centred. For example, 300x100 in 100x100 becomes 100x33 at y 33, which is (100-33)/2 in
    // integers. With fit off, the box comes back as it is. A zero width or height gives an empty
    // QRect either way.
    const struct {
        QRect box;
        bool fit;
        int width, height;
        QRect expected;
    } cases[] = {
        {QRect(0, 0, 200, 100), true, 100, 100, QRect(50, 0, 100, 100)},
        {QRect(10, 20, 100, 200), true, 100, 100, QRect(10, 70, 100, 100)},
        {QRect(0, 0, 100, 100), true, 300, 100, QRect(0, 33, 100, 33)},
        {QRect(5, 5, 200, 100), false, 100, 100, QRect(5, 5, 200, 100)},
        {QRect(0, 0, 200, 100), true, 0, 100, QRect()},
        {QRect(0, 0, 200, 100), false, 100, 0, QRect()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FitRect(c.box, c.fit, c.width, c.height), c.expected);
}

} // namespace
