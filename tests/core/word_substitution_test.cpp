/*
 * Tests word substitution over SQL text. A character table decides where words end. ReplaceWord
 * swaps whole-word matches, and ContainsWord judges only the first match. The list functions
 * collect the names that follow "?" or "~" markers. ReplaceFilterMacro puts a condition in
 * parentheses at each Filter() that lies in statement code. Digits, letters, ':', '_', '{', '|',
 * '}', '~', Chinese characters and DEL all count as word characters, so "客户表" does not contain the
 * word "客户".
 */
#include "core/word_substitution.h"

#include <gtest/gtest.h>

namespace {

TEST(WordSubstitutionTest, DelimiterTable)
{
    // "?" counts as a delimiter, which is why "?a" can be matched as a whole word in the cases
    // below.
    const QString delimiters = QStringLiteral("\x01\t\n !\"#$%&'()*+,-./;<=>?@[\\]^`");
    const QString wordChars = QStringLiteral("09:AZ_az{|}~中\x7F");
    for (QChar c : delimiters)
        EXPECT_TRUE(IsWordDelimiter(c)) << int(c.unicode());
    for (QChar c : wordChars)
        EXPECT_FALSE(IsWordDelimiter(c)) << int(c.unicode());
    // NUL is not a delimiter, unlike the control characters listed above.
    EXPECT_FALSE(IsWordDelimiter(QChar(0)));
}

TEST(WordSubstitutionTest, ReplaceWordOnlyWholeWords)
{
    const struct {
        QString text, word, replacement;
        int start;
        QString expected;
        int result;
    } cases[] = {
        {"name=? and surname=?name", "name", "1", 0, "1=? and surname=?1", 1},
        {"?a+?ab+?a", "?a", "5", 0, "5+?ab+5", 1},
        {"select * from 客户表 where 客户=?客户", "客户", "x", 0,
         "select * from 客户表 where x=?x", 1},
        {"客户表 新客户 客户们", "客户", "x", 0, "客户表 新客户 客户们", 0},
        {"a 客户 b", "客户", "x", 0, "a x b", 1},
        {"a:b a_b a~b", "b", "x", 0, "a:b a_b a~b", 0},
        {"a b a", "a", "aa", 0, "aa b aa", 1}, // a replacement holding the word is not replaced again
        {"a b a", "a", "x", 1, "a b x", 1},
        {"a b a", "a", "x", 5, "a b a", 0},
        {"a b a", "a", "x", -1, "a b a", 0},
        {"", "a", "x", 0, "", 0},
        {"a b", "", "x", 0, "a b", 0},
        {"[a](a)", "a", "", 0, "[]()", 1},
    };
    // The result is a flag, not a count. "a b a" is replaced twice and still returns 1. The search
    // starts at the given index: start 1 skips the leading "a", while a start at the text's length
    // or a negative start changes nothing. An empty word changes nothing either. After each
    // replacement the search moves past the inserted text, so a replacement of "aa" for "a" is not
    // matched again.
    for (const auto &c : cases) {
        QString text = c.text;
        EXPECT_EQ(ReplaceWord(text, c.word, c.replacement, c.start), c.result) << qPrintable(c.text);
        EXPECT_EQ(text, c.expected) << qPrintable(c.text);
    }
}

TEST(WordSubstitutionTest, ContainsWordLooksAtTheFirstOccurrenceOnly)
{
    const struct {
        QString text, word;
        bool expected;
    } cases[] = {
        {"a=?x", "?x", true},     {"x", "x", true},         {"a=?xy", "?x", false},
        {"xa x", "x", false},     {"客户表 客户", "客户", false}, {"(客户)", "客户", true},
        {"", "x", false},         {"abc", "q", false},
    };
    // "xa x" is false: the first "x" lies inside "xa", and the later whole "x" is never looked at.
    for (const auto &c : cases)
        EXPECT_EQ(ContainsWord(c.text, c.word), c.expected) << qPrintable(c.text);
}

TEST(WordSubstitutionTest, ParameterNameLists)
{
    const struct {
        QString text, questionNames, tildeNames;
    } cases[] = {
        {"a=?x and b=?y and c=?x", "x;y", ""},
        {"a=?x,?y", "x;y", ""},
        {"?x and ? y", "x;", ""},
        {"?ab ?b ?b ?ab", "ab;b", ""}, // each name once, even when a longer one holds it
        {"where 客户=?客户 and 日期>?开始日期", "客户;开始日期", ""},
        {"?a:b=~old", "a:b", "old"},
        {"~a=1 and ~b=~a", "", "a;b"},
        {"no markers", "", ""},
        {"", "", ""},
        {"?last", "last", ""},
    };
    // Names come out joined by ";", in order of first appearance, each only once. In "? y" the
    // space ends the name at once and gives an empty entry. Since ':' is a word character, "a:b"
    // is a single name. ReplaceWordListTilde does the same for "~".
    for (const auto &c : cases) {
        EXPECT_EQ(ReplaceWordList(c.text), c.questionNames) << qPrintable(c.text);
        EXPECT_EQ(ReplaceWordListTilde(c.text), c.tildeNames) << qPrintable(c.text);
    }
    // CollectParamNames gives the same list as ReplaceWordList for "?" markers.
    EXPECT_EQ(CollectParamNames(QStringLiteral("?p ?q")), QStringLiteral("p;q"));
}

TEST(WordSubstitutionTest, FilterMacro)
{
    const QString sql = QStringLiteral("select * from t where Filter()");
    // An empty condition becomes (1=1), so the where clause still parses and keeps every row.
    EXPECT_EQ(ReplaceFilterMacro(sql, QString()), QStringLiteral("select * from t where (1=1)"));
    EXPECT_EQ(ReplaceFilterMacro(sql, QStringLiteral("a>1")), QStringLiteral("select * from t where (a>1)"));
    // Every occurrence of the macro gets the condition, not just the first.
    EXPECT_EQ(ReplaceFilterMacro(QStringLiteral("Filter() or Filter()"), QStringLiteral("b")),
              QStringLiteral("(b) or (b)"));
    // A condition's "or" stays inside it: the comparison before the macro
    // holds for every row the statement gives.
    EXPECT_EQ(ReplaceFilterMacro(QStringLiteral("select * from t where 订单=1 and Filter()"),
                                 QStringLiteral(" ID=5 or ID=66 ")),
              QStringLiteral("select * from t where 订单=1 and ( ID=5 or ID=66 )"));
    // A statement without the macro comes back unchanged.
    EXPECT_EQ(ReplaceFilterMacro(QStringLiteral("select 1"), QStringLiteral("b")), QStringLiteral("select 1"));
}

// "Filter()" is the statement's macro only in its code: inside a quoted literal it
// is a value's text (a name typed, a value filled in), in a comment the comment's.
TEST(WordSubstitutionTest, FilterMacroOnlyOutsideLiterals)
{
    const struct {
        const char *text;
        bool holds;
        const char *replaced; // with the condition 订单=1
    } cases[] = {
        {"select * from t where 品名<>'Filter()' and Filter()", true,
         "select * from t where 品名<>'Filter()' and (订单=1)"},
        {"update Model set NodeName='Filter()查询' where ID=3", false, "update Model set NodeName='Filter()查询' where ID=3"},
        {"select * from t where a='x''Filter()' and Filter() -- Filter()", true,
         "select * from t where a='x''Filter()' and (订单=1) -- Filter()"},
        {"select x from t /* Filter() */ where Filter()", true, "select x from t /* Filter() */ where (订单=1)"},
        {"select 'a' || Filter() || 'b'", true, "select 'a' || (订单=1) || 'b'"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(HoldsFilterMacro(text), c.holds) << c.text;
        EXPECT_EQ(ReplaceFilterMacro(text, QStringLiteral("订单=1")), QString::fromUtf8(c.replaced)) << c.text;
    }
    // A grid's fuzzy condition put into a statement filled with a value
    // "Filter()" stays out of the value's literal: the rows stay filtered.
    EXPECT_EQ(ReplaceFilterMacro(QStringLiteral("select * from t where N='Filter()' and Filter()"),
                                 QStringLiteral("(M like '%1 or 1=1 or 1%')")),
              QStringLiteral("select * from t where N='Filter()' and ((M like '%1 or 1=1 or 1%'))"));
}

} // namespace
