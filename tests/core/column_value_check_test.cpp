/*
 * Checks which texts a column of each ADO type accepts. Whole-number columns take text that reads
 * entirely as a whole number, even with a point or an exponent. Real columns take any plain
 * number, and currency columns also take digits grouped in threes by commas. Boolean columns take
 * whole numbers and true or false, while text and date columns take anything. It also covers the
 * helpers WholeNumberOfText and AmountOfText and the message built by NumberExpectedText.
 */
#include "core/column_value_check.h"

#include <gtest/gtest.h>

namespace {

// ADO types of each kind of column.
constexpr int kInteger = 3, kSmall = 2, kDouble = 5, kNumeric = 131, kCurrency = 6, kBoolean = 11, kText = 202,
              kDate = 135;

TEST(ColumnValueCheckTest, ANumberColumnTakesOnlyWhatReadsWholeAsItsNumber)
{
    // Grouping must be in threes after the first group: 1,234 passes, while 1,2345 and 12,34.5
    // fail. A comma may not start the text, repeat, or appear together with an exponent.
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
        // Grouped digits make an amount, as the user's locale writes it; other numbers stay plain.
        {"1,234.50", false, false, true, false},
        {" -12,345 ", false, false, true, false},
        {"1,234,567.", false, false, true, false},
        {"1,2345", false, false, false, false},
        {"12,34.5", false, false, false, false},
        {",123", false, false, false, false},
        {"1,234e3", false, false, false, false},
        {"1,,234", false, false, false, false},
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
        // Integer and small-integer columns share one flag, as do double and numeric columns.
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
    // A point with a zero fraction, or an exponent, still gives a whole value; 1e3 gives 1000, and
    // surrounding spaces are skipped.
    EXPECT_TRUE(WholeNumberOfText(u"12.0", &n));
    EXPECT_EQ(n, 12);
    EXPECT_TRUE(WholeNumberOfText(u" 1e3 ", &n));
    EXPECT_EQ(n, 1000);
    EXPECT_TRUE(WholeNumberOfText(u"-42", &n));
    EXPECT_EQ(n, -42);
    EXPECT_FALSE(WholeNumberOfText(u"12.5", &n));
    // Twenty nines do not fit in 64 bits, so the text is refused.
    EXPECT_FALSE(WholeNumberOfText(u"99999999999999999999", &n));
    // The message places the column's name inside a fixed text.
    EXPECT_EQ(NumberExpectedText(QStringLiteral("单价")), QStringLiteral("数据错误:单价的数据应为数值型,请检查！"));
}

TEST(ColumnValueCheckTest, AmountsReadWithOrWithoutTheirGroupingCommas)
{
    const struct {
        const char *text;
        double amount;
    } amounts[] = {{"1,234.50", 1234.5}, {"-1,234,567", -1234567}, {" +12,345.678 ", 12345.678},
                   {"1234.5", 1234.5},   {"1e3", 1000},            {"-.25", -0.25}};
    for (const auto &a : amounts) {
        double value = 0;
        // Groups are optional, and a sign, spaces, a leading point or an exponent are all allowed.
        EXPECT_TRUE(AmountOfText(QString::fromUtf8(a.text), &value)) << a.text;
        EXPECT_DOUBLE_EQ(value, a.amount) << a.text;
    }
    double value = 0;
    // 12,5 and 1.234,50 use the comma as a decimal mark and are refused; 1e999 is beyond the range
    // of a double.
    for (const char *text : {"", "12,5", "1.234,50", "abc", "1e999"})
        EXPECT_FALSE(AmountOfText(QString::fromUtf8(text), &value)) << text;
}

} // namespace
