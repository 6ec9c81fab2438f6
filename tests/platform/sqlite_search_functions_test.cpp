// instr() and replace() of the program's SQLite connections are its own (they
// search in time proportional to the bytes): they answer as the engine's own
// do, which a plain connection of the engine gives beside them.
#include "platform/db/connection.h"
#include "platform/db/row_set.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// typeof() and quote() of the expression on the engine's own connection.
QString engineAnswer(sqlite3 *db, const QString &expression)
{
    const QByteArray sql = ("select typeof(" + expression + ") || ':' || quote(" + expression + ")").toUtf8();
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
    };
    for (const char *e : expressions) {
        const QString expression = QString::fromLatin1(e);
        platform::db::RowSet rows;
        bool produced = false;
        ASSERT_TRUE(db.execute(QStringLiteral("select typeof(%1) || ':' || quote(%1)").arg(expression), {}, &rows,
                               &produced, nullptr, &error))
            << e << ": " << error.description.toStdString();
        ASSERT_EQ(rows.rowCount(), 1) << e;
        EXPECT_EQ(rows.value(0, 0).text(), engineAnswer(engine, expression)) << e;
    }
    sqlite3_close(engine);
}

} // namespace
