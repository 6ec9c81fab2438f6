#include "core/fit_rect.h"
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(NumberTextTest, IntegersAndGeneralFormat)
{
    EXPECT_EQ(IntToString(-42), QStringLiteral("-42"));
    EXPECT_EQ(LongToString(std::numeric_limits<std::int32_t>::min()), QStringLiteral("-2147483648"));
    EXPECT_EQ(ULongToString(4294967295u), QStringLiteral("4294967295"));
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
    EXPECT_EQ(FloatToString(0.1f), QStringLiteral("0.1000000015"));
}

TEST(NumberTextTest, FormatNumberFixedDecimals)
{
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

TEST(NumberTextTest, ColorToHtml)
{
    EXPECT_EQ(ColorToHtml(0x000CA535), QStringLiteral("#35A50C"));
    EXPECT_EQ(ColorToHtml(0x00FFFFFF), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(ColorToHtml(0xFF000001), QStringLiteral("#010000"));
}

TEST(NumberTextTest, FitRect)
{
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
