#include "database_fixture.h"

#include "data/new_database.h"
#include "platform/db/driver.h"
#include "support/test_env.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace vesk::test {

QString postgresConnectionString(const QString &database)
{
    // VESK_TEST_PG is a libpq string: "host=… port=… user=… dbname=…".
    QString host, port, user, password;
    for (const QString &piece : postgresConnInfo().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = piece.section(QLatin1Char('='), 0, 0);
        const QString value = piece.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            host = value;
        else if (key == QLatin1String("port"))
            port = value;
        else if (key == QLatin1String("user"))
            user = value;
        else if (key == QLatin1String("password"))
            password = value;
    }
    QString s = QStringLiteral("Provider=PostgreSQL;Data Source=%1,%2;Initial Catalog=%3;User ID=%4")
                    .arg(host, port, database, user);
    if (!password.isEmpty())
        s += QStringLiteral(";Password=") + password;
    return s;
}

QString engineName(const ::testing::TestParamInfo<platform::db::Engine> &info)
{
    return info.param == platform::db::Engine::Postgres ? QStringLiteral("Postgres") : QStringLiteral("Sqlite");
}

void DatabaseTest::SetUp()
{
    if (onPostgres()) {
        VESK_REQUIRE_POSTGRES();
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        databaseName_ = QStringLiteral("vesk_%1_%2")
                            .arg(QString::fromUtf8(test->name()).toLower().remove(QRegularExpression(QStringLiteral("[^a-z0-9]"))).left(30))
                            .arg(QRandomGenerator::global()->generate() % 1000000);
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
    VESK_DB_ASSERT(db, Open(connectionString_));
}

void DatabaseTest::TearDown()
{
    db.Close();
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

} // namespace vesk::test

namespace platform::db {
void PrintTo(Engine engine, std::ostream *out)
{
    *out << (engine == Engine::Postgres ? "Postgres" : "Sqlite");
}
} // namespace platform::db
