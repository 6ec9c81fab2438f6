#include "core/column_value_check.h"

#include <gtest/gtest.h>

namespace {

// ADO types of each kind of column.
constexpr int kInteger = 3, kSmall = 2, kDouble = 5, kNumeric = 131, kCurrency = 6, kBoolean = 11, kText = 202,
              kDate = 135;

TEST(ColumnValueCheckTest, ANumberColumnTakesOnlyWhatReadsWholeAsItsNumber)
{
    const struct {
        const char *text;
        bool integer; // also small integers
        bool real;    // double and numeric
        bool currency;
        bool boolean;
    } cases[] = {
        {"", true, true, true, true}, // stored as 0, as an emptied field always was
        {"12", true, true, true, true},
        {" -12 ", true, true, true, true},
        {"+7", true, true, true, true},
        {"12.0", true, true, true, true},
        {"1e3", true, true, true, true},
        {"12.5", false, true, true, false},
        {"-0.25", false, true, true, false},
        {".5", false, true, true, false},
        {"1,234.50", false, false, false, false},
        {"true", false, false, false, true},
        {"FALSE", false, false, false, true},
        {"-1", true, true, true, true},
        // What used to be stored as 0, 1 or 2026.
        {"abc", false, false, false, false},
        {"1.2.3", false, false, false, false},
        {"-", false, false, false, false},
        {".", false, false, false, false},
        {"2026-01-01", false, false, false, false},
        {"12,5", false, false, false, false},
        {"12abc", false, false, false, false},
        {"1 2", false, false, false, false},
        {"１２", false, false, false, false}, // full-width digits
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValueForColumnType(text, kInteger), c.integer);
        EXPECT_EQ(IsValueForColumnType(text, kSmall), c.integer);
        EXPECT_EQ(IsValueForColumnType(text, kDouble), c.real);
        EXPECT_EQ(IsValueForColumnType(text, kNumeric), c.real);
        EXPECT_EQ(IsValueForColumnType(text, kCurrency), c.currency);
        EXPECT_EQ(IsValueForColumnType(text, kBoolean), c.boolean);
        // Columns that hold no numbers take any text.
        EXPECT_TRUE(IsValueForColumnType(text, kText));
        EXPECT_TRUE(IsValueForColumnType(text, kDate));
    }
}

TEST(ColumnValueCheckTest, WholeNumbersReadWithTheirPointOrExponent)
{
    std::int64_t n = 0;
    EXPECT_TRUE(WholeNumberOfText(u"12.0", &n));
    EXPECT_EQ(n, 12);
    EXPECT_TRUE(WholeNumberOfText(u" 1e3 ", &n));
    EXPECT_EQ(n, 1000);
    EXPECT_TRUE(WholeNumberOfText(u"-42", &n));
    EXPECT_EQ(n, -42);
    EXPECT_FALSE(WholeNumberOfText(u"12.5", &n));
    EXPECT_FALSE(WholeNumberOfText(u"99999999999999999999", &n));
    EXPECT_EQ(NumberExpectedText(QStringLiteral("单价")), QStringLiteral("数据错误:单价的数据应为数值型,请检查！"));
}

} // namespace
