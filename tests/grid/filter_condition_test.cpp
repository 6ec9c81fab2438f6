// How one filter condition becomes SQL: the classes of type codes, the words each
// offers, the value checks and the piece for each engine.
#include "grid/filter_condition.h"

#include <gtest/gtest.h>

namespace {

// Items come out in document order: an ITEM without TYPE gets type 0, elements other than ITEM are
// skipped, and a name listed twice stays as two entries with their own types.
TEST(FilterConditionTest, ReadsTheFieldListInOrder)
{
    const QList<FilterField> fields = ReadFilterFields(QStringLiteral(
        "<Contents><ITEM TYPE=\"3\">Age</ITEM><ITEM>无类型</ITEM><ITEM TYPE=\"202\">Name</ITEM>"
        "<OTHER TYPE=\"7\">x</OTHER><ITEM TYPE=\"7\">Age</ITEM></Contents>"));
    ASSERT_EQ(fields.size(), 4);
    const struct {
        const char *name;
        int type;
    } expected[] = {{"Age", 3}, {"无类型", 0}, {"Name", 202}, {"Age", 7}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fields[i].Name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(fields[i].Type, expected[i].type);
    }
    EXPECT_TRUE(ReadFilterFields(QString()).isEmpty());
    // A root that is never closed yields no fields at all, not the one item read before the error.
    EXPECT_TRUE(ReadFilterFields(QStringLiteral("<Contents><ITEM TYPE=\"3\">Age</ITEM>")).isEmpty());
}

TEST(FilterConditionTest, TypeCodesFallIntoClassesWithTheirWords)
{
    // The first six comparison words; the seventh, 包含, is offered to text fields alone.
    const QStringList six = FilterComparisonWords().mid(0, 6);
    const struct {
        QList<int> codes;
        FilterTypeClass typeClass;
        QStringList words;
    } cases[] = {
        {{2, 3, 4, 5, 6, 16, 17, 18, 19, 20, 21, 131}, FilterTypeClass::Number, six},
        {{11}, FilterTypeClass::Boolean, {QStringLiteral("等于")}},
        {{7, 133, 134, 135}, FilterTypeClass::Date, six},
        {{129, 130, 200, 201, 202, 203}, FilterTypeClass::Text, FilterComparisonWords()},
        {{0, 1, 8, 72, 128, 204, 205}, FilterTypeClass::Other, {}},
    };
    // Each code is checked both for its class and for the words that class offers: Boolean offers
    // only 等于 and Other offers none.
    for (const auto &c : cases) {
        for (int code : c.codes) {
            EXPECT_EQ(FilterTypeClassOf(code), c.typeClass) << code;
            EXPECT_EQ(FilterWordsOf(FilterTypeClassOf(code)), c.words) << code;
        }
    }
    EXPECT_EQ(FilterComparisonWords().size(), 7);
    EXPECT_EQ(FilterComparisonWords().last(), QStringLiteral("包含"));
    // The words map by position to these operators; the seventh, 包含, becomes like.
    const char *const operators[] = {">", ">=", "=", "<=", "<", "<>", "like"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(FilterSqlOperator(FilterComparisonWords()[i]), QString::fromLatin1(operators[i]));
    // A word outside the list passes through unchanged.
    EXPECT_EQ(FilterSqlOperator(QStringLiteral("between")), QStringLiteral("between"));
}

TEST(FilterConditionTest, ValuesAreCheckedByTheirClass)
{
    const struct {
        FilterTypeClass typeClass;
        const char *value;
        bool valid;
    } cases[] = {
        {FilterTypeClass::Number, "18", true},
        {FilterTypeClass::Number, "-3.5", true},
        {FilterTypeClass::Number, ".5", true},
        {FilterTypeClass::Number, "7.", true},
        // Digits, "." and "-" only: an exponent or a plus sign is refused.
        {FilterTypeClass::Number, "1e5", false},
        {FilterTypeClass::Number, "+5", false},
        // Only a whole number stands outside quotes.
        {FilterTypeClass::Number, "1-2", false},
        {FilterTypeClass::Number, "--1", false},
        {FilterTypeClass::Number, "-", false},
        {FilterTypeClass::Number, "1.2.3", false},
        {FilterTypeClass::Number, "--", false},
        {FilterTypeClass::Number, ".", false},
        {FilterTypeClass::Number, "1,000", false},
        {FilterTypeClass::Number, "1 0", false},
        {FilterTypeClass::Number, "1;drop table people", false},
        {FilterTypeClass::Boolean, "1", true},
        {FilterTypeClass::Boolean, "0", true},
        {FilterTypeClass::Boolean, "-1", true},
        {FilterTypeClass::Boolean, "yes", false},
        {FilterTypeClass::Boolean, "1e0", false},
        {FilterTypeClass::Date, "2010-8-06", true},
        {FilterTypeClass::Date, "2010-8-06 13:53:15", true},
        {FilterTypeClass::Date, "2010-13-06", false},
        {FilterTypeClass::Date, "6/8/2010", false},
        {FilterTypeClass::Text, "O'Brien", true},
        {FilterTypeClass::Other, "anything", true},
    };
    // The number check allows one leading minus and at most one dot with at least one digit, so
    // "-", "." and "--" fail while ".5" and "7." pass; Text and Other accept any value, quotes
    // included.
    for (const auto &c : cases)
        EXPECT_EQ(IsFilterValueValid(c.typeClass, QString::fromUtf8(c.value)), c.valid) << c.value;
    EXPECT_EQ(FilterValueRefusal(FilterTypeClass::Number), QStringLiteral("该字段为数值型,请输入数值型数据"));
    // Booleans are checked as numbers and share the number message, so a refused boolean reads as
    // a number refusal.
    EXPECT_EQ(FilterValueRefusal(FilterTypeClass::Boolean), FilterValueRefusal(FilterTypeClass::Number));
    EXPECT_EQ(FilterValueRefusal(FilterTypeClass::Date),
              QStringLiteral("该字段为日期型,请输入日期型数据,比如:2010-8-06或2010-8-06 13:53:15"));
    // Text has no refusal message, as no text value is refused.
    EXPECT_TRUE(FilterValueRefusal(FilterTypeClass::Text).isEmpty());
}

TEST(FilterConditionTest, PiecesTakeEachEnginesLiterals)
{
    const struct {
        const char *field;
        int type;
        const char *word;
        const char *value;
        const char *sqlite; // null: refused
        const char *postgres;
    } cases[] = {
        {"Age", 3, "大于", "18", "Age > 18", "Age > 18"},
        {"Age", 131, "不等于", "-2.5", "Age <> -2.5", "Age <> -2.5"},
        {"Age", 3, "大于", "1-2", nullptr, nullptr},
        {"Age", 3, "大于", "1e5", nullptr, nullptr},
        {"Age", 3, "大于", "-.5", "Age > -.5", "Age > -.5"},
        {"Name", 202, "包含", "Li", "Name like '%Li%'", "Name like '%Li%'"},
        {"Name", 202, "等于", "O'Brien", "Name = 'O''Brien'", "Name = 'O''Brien'"},
        {"Name", 202, "包含", "'; delete from people --", "Name like '%''; delete from people --%'",
         "Name like '%''; delete from people --%'"},
        {"D", 135, "等于", "2010-8-06", "D = '2010-08-06 00:00:00'", "D = TIMESTAMP '2010-08-06 00:00:00'"},
        {"D", 7, "小于", "2010-8-06 13:53:15", "D < '2010-08-06 13:53:15'", "D < TIMESTAMP '2010-08-06 13:53:15'"},
        {"D", 7, "小于", "#2010-8-06#", nullptr, nullptr},
        {"Flag", 11, "等于", "-1", "Flag = 1", "Flag = true"},
        {"Flag", 11, "等于", "0", "Flag = 0", "Flag = false"},
        {"Blob", 205, "等于", "12", "Blob = 12", "Blob = 12"},
        {"Blob", 205, "等于", "a'b", "Blob = 'a''b'", "Blob = 'a''b'"},
        {"Blob", 205, "等于", "1e5", "Blob = '1e5'", "Blob = '1e5'"},
    };
    // Each case is composed for kind 0, SQLite, and kind 1, PostgreSQL; the two differ only in
    // date and boolean literals.
    for (const auto &c : cases) {
        for (int kind : {0, 1}) {
            // Preset so a refusal can be seen to leave the out-parameter untouched.
            QString piece = QStringLiteral("untouched");
            const char *expected = kind == 0 ? c.sqlite : c.postgres;
            // Dates come out zero-padded with seconds, "2010-8-06" becoming '2010-08-06 00:00:00',
            // with a TIMESTAMP prefix on PostgreSQL. A boolean -1 becomes 1 or true. Quotes in
            // text are doubled. A code of the Other class, such as 205, is written bare only when
            // it passes the number check and quoted otherwise, so "1e5" is quoted.
            const bool composed = ComposeFilterPiece({QString::fromUtf8(c.field), c.type}, QString::fromUtf8(c.word),
                                                     QString::fromUtf8(c.value), kind, &piece);
            EXPECT_EQ(composed, expected != nullptr) << c.value << " kind " << kind;
            EXPECT_EQ(piece, expected ? QString::fromUtf8(expected) : QStringLiteral("untouched"))
                << c.value << " kind " << kind;
        }
    }
}

} // namespace
