/*
 * Gives each DatabaseTest a database of its own. On PostgreSQL, SetUp creates a database with a
 * unique name through the "postgres" database, and TearDown drops it with force; on SQLite, the
 * database is a file in the fixture's temporary directory. exec runs SQL on the fixture's
 * connection, while execElsewhere opens a separate session: a second connection on SQLite, and a
 * plain libpq session on PostgreSQL.
 */
#include "database_fixture.h"

#include "data/new_database.h"
#include "platform/db/driver.h"
#include "support/test_env.h"

#include <QRandomGenerator>
#include <libpq-fe.h>
#include <QRegularExpression>

namespace vesk::test {

QString postgresConnectionString(const QString &database)
{
    return platform::db::postgresInitString(postgresConnInfo(), database);
}

// Gives gtest the parameter's name for the instantiated test names.
QString engineName(const ::testing::TestParamInfo<platform::db::Engine> &info)
{
    return info.param == platform::db::Engine::Postgres ? QStringLiteral("Postgres") : QStringLiteral("Sqlite");
}

void DatabaseTest::SetUp()
{
    if (onPostgres()) {
        VESK_REQUIRE_POSTGRES();
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The name is "vesk_", then the test name in lowercase with everything but a-z and 0-9
        // removed and cut to 30 characters, then "_" and a number from 0 to 999999; for example
        // "FlowFlagList" with the number 42 gives vesk_flowflaglist_42. The name is at most 42
        // characters of plain letters and digits, so it works unquoted in "create database".
        databaseName_ = QStringLiteral("vesk_%1_%2")
                            .arg(QString::fromUtf8(test->name()).toLower().remove(QRegularExpression(QStringLiteral("[^a-z0-9]"))).left(30))
                            .arg(QRandomGenerator::global()->generate() % 1000000);
        // Kept so that TearDown can reconnect to "postgres" and drop the test database.
        adminString_ = postgresConnectionString(QStringLiteral("postgres"));
        CADOConnection admin;
        VESK_DB_ASSERT(admin, Open(adminString_));
        VESK_DB_ASSERT(admin, Execute(QStringLiteral("create database ") + databaseName_));
        connectionString_ = postgresConnectionString(databaseName_);
    } else {
        ASSERT_TRUE(folder_.isValid());
        const QString file = folder_.filePath(QStringLiteral("test.db"));
        platform::db::Error error;
        ASSERT_TRUE(platform::db::createSqliteDatabase(file, &error)) << qPrintable(error.description);
        connectionString_ = FileConnectionString(file);
    }
    // Both engines end up with db open on the test's own database.
    VESK_DB_ASSERT(db, Open(connectionString_));
}

void DatabaseTest::TearDown()
{
    // The fixture closes its own connection first, because PostgreSQL does not drop a database
    // while this connection still uses it.
    db.Close();
    // databaseName_ is still empty when SetUp stopped before naming a database, and then nothing
    // is dropped; "with (force)" also ends any sessions left open, and a failed drop is ignored.
    if (onPostgres() && !databaseName_.isEmpty()) {
        CADOConnection admin;
        if (admin.Open(adminString_))
            admin.Execute(QStringLiteral("drop database if exists ") + databaseName_ + QStringLiteral(" with (force)"));
    }
}

void DatabaseTest::exec(const QString &script)
{
    ASSERT_TRUE(db.Execute(script)) << qPrintable(db.GetLastErrorText());
}

void DatabaseTest::execElsewhere(const QString &sql)
{
    // On SQLite, the separate session is a second connection on the same file.
    if (!onPostgres()) {
        CADOConnection other;
        VESK_DB_ASSERT(other, Open(connectionString_));
        VESK_DB_ASSERT(other, Execute(sql));
        return;
    }
    // Connects with the cluster's connection info and this test's database name.
    const QByteArray info = (postgresConnInfo() + QStringLiteral(" dbname=") + databaseName_).toUtf8();
    PGconn *conn = PQconnectdb(info.constData());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    PGresult *result = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    const QByteArray message = PQresultErrorMessage(result);
    // The result and the connection are released before the assertion, so a failure does not leave
    // them open.
    PQclear(result);
    PQfinish(conn);
    // Only PGRES_COMMAND_OK is accepted, so a statement that returns rows counts as a failure
    // here.
    ASSERT_EQ(status, PGRES_COMMAND_OK) << message.constData();
}

} // namespace vesk::test

namespace platform::db {
// Lets gtest print the engine by name in failure messages.
void PrintTo(Engine engine, std::ostream *out)
{
    *out << (engine == Engine::Postgres ? "Postgres" : "Sqlite");
}
} // namespace platform::db
