// instr(), replace(), trim(), ltrim(), rtrim(), like(), glob(), length(),
// substr() and soundex() of the program's SQLite connections are its own
// (they take time in proportion to their values, and look at the request's
// time): they answer as the engine's own do, which a plain connection of the
// engine gives beside them, on values that are UTF-8 and on values that are
// not.
#include "platform/db/connection.h"
#include "platform/db/row_set.h"
#include "platform/db/sqlite/sqlite_measure_functions.h"
#include "platform/db/sqlite/sqlite_pattern_functions.h"
#include "platform/db/sqlite/sqlite_search_functions.h"
#include "platform/db/sqlite/sqlite_trim_functions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>
#include <string>
#include <vector>

namespace {

// typeof() and hex() of the expression; the engine's words when it fails.
QString answerOf(sqlite3 *db, const QString &expression)
{
    const QByteArray sql = ("select typeof(" + expression + ") || ':' || hex(" + expression + ")").toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    QString answer;
    if (sqlite3_step(st) == SQLITE_ROW)
        answer = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    else
        answer = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return answer;
}

// The engine's own functions beside the program's, on plain connections.
class SqliteOwnFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &engine), SQLITE_OK);
        ASSERT_EQ(sqlite3_open(":memory:", &own), SQLITE_OK);
        platform::db::registerSearchFunctions(own);
        platform::db::registerTrimFunctions(own);
        platform::db::registerPatternFunctions(own);
        platform::db::registerMeasureFunctions(own);
    }
    void TearDown() override
    {
        sqlite3_close(engine);
        sqlite3_close(own);
    }

    void expectSame(const QString &expression)
    {
        EXPECT_EQ(answerOf(own, expression), answerOf(engine, expression)) << qPrintable(expression);
    }

    sqlite3 *engine = nullptr;
    sqlite3 *own = nullptr;
};

TEST(SqliteSearchFunctionsTest, AnswerAsTheEnginesOwn)
{
    QTemporaryDir folder;
    QFile empty(folder.filePath("t.db"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    platform::db::Connection db;
    platform::db::Error error;
    ASSERT_TRUE(db.open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + folder.filePath("t.db"),
                        QString(), QString(), &error))
        << error.description.toStdString();
    sqlite3 *engine = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &engine), SQLITE_OK);

    const char *expressions[] = {
        "instr('abcabc', 'c')",
        "instr('abc', 'x')",
        "instr('abc', '')",
        "instr('', 'a')",
        "instr('中文字中文', '字')",
        "instr('中文字中文', '文')",
        "instr(x'00010203', x'0203')",
        "instr(x'000102', x'')",
        "instr(x'616263', 'c')",
        "instr('abc', x'63')",
        "instr(123456, 45)",
        "instr(12.5, '.')",
        "instr(null, 'a')",
        "instr('a', null)",
        "instr(x'e4b8ade69687', x'96')",
        "instr('a' || char(0) || 'b', 'b')",
        "instr('中文', cast(x'b8ad' as text))",
        "instr(cast(x'b8ade6' as text), cast(x'b8ad' as text))",
        "instr(cast(x'61b8ad' as text), cast(x'b8ad' as text))",
        "replace('aaa', 'a', 'bb')",
        "replace('abcabc', 'bc', '')",
        "replace('abc', '', 'x')",
        "replace('abc', 'b', null)",
        "replace(null, 'b', 'x')",
        "replace('abc', null, 'x')",
        "replace('中文中文', '文', '字')",
        "replace(12345, 3, 'x')",
        "replace(x'616263', 'b', 'x')",
        "replace('aaaa', 'aa', 'a')",
        "replace('abc', 'abcd', 'x')",
        "trim('  a b  ')",
        "trim('xxaxx', 'x')",
        "ltrim('xyxaxy', 'yx')",
        "rtrim('xyxaxy', 'yx')",
        "trim('中文字中', '中')",
        "trim('abc', '')",
        "trim(null, 'a')",
        "trim('abc', null)",
        "trim(12300, 0)",
        "trim(x'616161', 'a')",
        "'abc' like 'A%'",
        "'abc' like '_b_'",
        "'中文' like '中_'",
        "'a%c' like 'a\\%c' escape '\\'",
        "'abc' like 'a%' escape '%'",
        "'abc' like 'a' escape 'ab'",
        "'abc' glob 'a*'",
        "'abc' glob 'A*'",
        "'b' glob '[a-c]'",
        "null like 'a'",
        "'a' like null",
        "x'61' like 'a'",
    };
    for (const char *e : expressions) {
        const QString expression = QString::fromUtf8(e);
        platform::db::RowSet rows;
        bool produced = false;
        const QString sql = QStringLiteral("select typeof(%1) || ':' || hex(%1)").arg(expression);
        const QString expected = answerOf(engine, expression);
        if (expected.startsWith(QLatin1String("error: "))) {
            EXPECT_FALSE(db.execute(sql, {}, &rows, &produced, nullptr, &error)) << e;
            EXPECT_EQ(QStringLiteral("error: ") + error.description, expected) << e;
            continue;
        }
        ASSERT_TRUE(db.execute(sql, {}, &rows, &produced, nullptr, &error)) << e << ": " << error.description.toStdString();
        ASSERT_EQ(rows.rowCount(), 1) << e;
        EXPECT_EQ(rows.value(0, 0).text(), expected) << e;
    }
    sqlite3_close(engine);
}

// Pieces that values and sets are made of: ASCII of both cases, the
// patterns' own characters, UTF-8 of two and three bytes, and bytes that are
// no UTF-8 (lone continuation and lead bytes, a lead with too many
// continuation bytes, a surrogate, an overlong form).
const std::vector<std::string> kPieces = {
    "a", "b", "A", "B", "%", "_", "*", "?", "[", "]", "^", "-", "\\", " ",
    "\xc3\xa9", "\xe4\xb8\xad", "\x80", "\xa9", "\xc3", "\xe4\xb8", "\xc3\xa9\xa9\xa9", "\xed\xa0\x80", "\xc1\x81", "\xff",
};

std::string randomText(std::mt19937 &random, int most)
{
    std::string text;
    const int pieces = std::uniform_int_distribution<int>(0, most)(random);
    for (int i = 0; i < pieces; ++i)
        text += kPieces[std::uniform_int_distribution<size_t>(0, kPieces.size() - 1)(random)];
    return text;
}

// The bytes as an SQL text value.
QString textLiteral(const std::string &bytes)
{
    return QStringLiteral("cast(x'%1' as text)")
        .arg(QString::fromLatin1(QByteArray::fromStdString(bytes).toHex()));
}

TEST_F(SqliteOwnFunctionsTest, TrimAnswersAsTheEnginesOwnOnAnyBytes)
{
    std::mt19937 random(20261214);
    for (int i = 0; i < 4000; ++i) {
        const std::string value = randomText(random, 10);
        const std::string set = randomText(random, 5);
        for (const char *function : {"trim", "ltrim", "rtrim"})
            expectSame(QStringLiteral("%1(%2, %3)").arg(QLatin1String(function), textLiteral(value), textLiteral(set)));
        if (HasFailure())
            return;
    }
    // Characters of the set that begin one another: the first in the set counts.
    for (const char *set : {"c3", "c3a9", "a9", "c3a9a9", "a9c3a9", "c3a9c3", "a9c3", "c3a9a9a9c3a9a9c3"}) {
        for (const char *value : {"c3a9a9a9", "c3a9a9a9c3a9", "a9a9c3", "c3c3a9a9", "c3a9a9a9c3a9a9a9"}) {
            for (const char *function : {"trim", "ltrim", "rtrim"})
                expectSame(QStringLiteral("%1(cast(x'%2' as text), cast(x'%3' as text))")
                               .arg(QLatin1String(function), QLatin1String(value), QLatin1String(set)));
        }
    }
}

TEST_F(SqliteOwnFunctionsTest, LikeAndGlobAnswerAsTheEnginesOwnOnAnyBytes)
{
    std::mt19937 random(1214);
    const char *escapes[] = {"'\\'", "'%'", "'_'", "'a'", "'中'", "''", "'ab'", "null"};
    for (int i = 0; i < 6000; ++i) {
        const std::string pattern = randomText(random, 7);
        const std::string value = randomText(random, 9);
        const QString p = textLiteral(pattern);
        const QString v = textLiteral(value);
        expectSame(QStringLiteral("like(%1, %2)").arg(p, v));
        expectSame(QStringLiteral("glob(%1, %2)").arg(p, v));
        expectSame(QStringLiteral("like(%1, %2, %3)").arg(p, v, QLatin1String(escapes[i % std::size(escapes)])));
        if (HasFailure())
            return;
    }
    // Values that hold a match further on, after false starts.
    const char *cases[][2] = {
        {"%aab%", "aaaab"}, {"%a_b%b", "axbbab"}, {"a%b%c", "abcbc"}, {"%abc", "abcabc"}, {"%_", ""},
        {"%__", "a"}, {"%[ab]c%", "xxbc"}, {"*[ab]c*", "xxbc"}, {"*[^ab]c", "bacc"}, {"*[]]*", "a]"},
        {"*[a-]*", "-"}, {"*[z-a]*", "m"}, {"*[a-c-e]", "-"}, {"*[", "a["}, {"%\\", "a\\"}, {"%%_%_%", "ab"},
    };
    for (const auto &c : cases) {
        const QString p = textLiteral(c[0]);
        const QString v = textLiteral(c[1]);
        expectSame(QStringLiteral("like(%1, %2)").arg(p, v));
        expectSame(QStringLiteral("like(%1, %2, '\\')").arg(p, v));
        expectSame(QStringLiteral("glob(%1, %2)").arg(p, v));
    }
    // A pattern from a column changes row by row; the same pattern is kept.
    expectSame(QStringLiteral("(select group_concat(v like p, '') from (select 'abc' as v, 'a%' as p union all "
                              "select 'abc', 'b%' union all select 'xbc', '%b%'))"));
    expectSame(QStringLiteral("(select group_concat(v like '%b_' escape e, '') from (select 'ab_' as v, '_' as e "
                              "union all select 'abc', 'b' union all select 'abc', '_'))"));
}

// length(), substr() (also called substring()), soundex() and the trims
// without a set: over values of every type, bytes that are no UTF-8, a zero
// byte inside a text, and starts and counts on both sides of the value.
TEST_F(SqliteOwnFunctionsTest, MeasuresAnswerAsTheEnginesOwn)
{
    std::vector<QString> values = {
        QStringLiteral("null"), QStringLiteral("''"), QStringLiteral("'abc'"), QStringLiteral("'中文字'"),
        QStringLiteral("12345"), QStringLiteral("-1.5"), QStringLiteral("x''"), QStringLiteral("x'00e4b8ad01'"),
        QStringLiteral("'ab' || char(0) || 'cd'"), QStringLiteral("'  a b  '"), QStringLiteral("'   '"),
        QStringLiteral("'Robert'"), QStringLiteral("'Tymczak'"), QStringLiteral("'Pfister'"), QStringLiteral("'123 Ashcraft'"),
        QStringLiteral("zeroblob(3)"),
    };
    std::mt19937 random(1215);
    for (int i = 0; i < 300; ++i)
        values.push_back(textLiteral(randomText(random, 8)));
    const char *places[] = {"null", "0", "1", "2", "3", "7", "-1", "-2", "-5", "-9", "2.7", "'2'", "2147483648"};
    for (const QString &v : values) {
        expectSame(QStringLiteral("length(%1)").arg(v));
        for (const char *function : {"trim", "ltrim", "rtrim"})
            expectSame(QStringLiteral("%1(%2)").arg(QLatin1String(function), v));
        if (sqlite3_compileoption_used("SOUNDEX"))
            expectSame(QStringLiteral("soundex(%1)").arg(v));
        for (const char *from : places) {
            expectSame(QStringLiteral("substr(%1, %2)").arg(v, QLatin1String(from)));
            for (const char *count : places)
                expectSame(QStringLiteral("substring(%1, %2, %3)").arg(v, QLatin1String(from), QLatin1String(count)));
        }
        if (HasFailure())
            return;
    }
}

// A run of more than 1024 characters between two wildcards is compared at
// every place, as the engine does.
TEST_F(SqliteOwnFunctionsTest, LongRunsBetweenWildcardsAnswerAlike)
{
    const QString run = QStringLiteral("replace(hex(zeroblob(%1)), '0', 'a')");
    for (int halfRun : {40, 300, 520, 600}) {
        expectSame(QStringLiteral("%1 like '%' || %2 || '%'").arg(run.arg(1400), run.arg(halfRun)));
        expectSame(QStringLiteral("%1 || 'b' like '%' || %2 || 'b%'").arg(run.arg(1400), run.arg(halfRun)));
        expectSame(QStringLiteral("%1 || 'b' glob '*' || %2 || '?*'").arg(run.arg(1400), run.arg(halfRun)));
    }
}

} // namespace
