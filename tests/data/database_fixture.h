#pragma once

#include "data/ado_connection.h"
#include "platform/db/init_string.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace vesk::test {

// Tests of the data layer run once on each engine: an SQLite file in a fresh
// folder, and a fresh database on the PostgreSQL cluster of scripts/test.
class DatabaseTest : public ::testing::TestWithParam<platform::db::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    bool onPostgres() const { return GetParam() == platform::db::Engine::Postgres; }
    // The connection string of this test's own database.
    const QString &connectionString() const { return connectionString_; }
    // Runs a script on the test's connection; a failure fails the test with the database's words.
    void exec(const QString &script);
    // Runs one statement on a session of its own that this process's
    // connections hear nothing about (a plain libpq session on PostgreSQL).
    void execElsewhere(const QString &sql);
    // Picks the text for the engine under test.
    QString pick(const char *sqlite, const char *postgres) const
    {
        return QString::fromUtf8(onPostgres() ? postgres : sqlite);
    }

    CADOConnection db;

private:
    QTemporaryDir folder_;
    QString connectionString_;
    QString adminString_;
    QString databaseName_;
};

// The connection string of a PostgreSQL database on the test cluster.
QString postgresConnectionString(const QString &database);

QString engineName(const ::testing::TestParamInfo<platform::db::Engine> &info);

} // namespace vesk::test

namespace platform::db {
void PrintTo(Engine engine, std::ostream *out);
}

#define VESK_DATABASE_TEST_SUITE(suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(Engines, suite,                                                            \
                             ::testing::Values(platform::db::Engine::Sqlite, platform::db::Engine::Postgres), \
                             [](const auto &info) { return ::vesk::test::engineName(info).toStdString(); })

// Asserts a wrapper call and shows what the database said when it fails.
#define VESK_DB_ASSERT(object, call) ASSERT_TRUE((object).call) << qPrintable((object).GetLastErrorText())
#define VESK_DB_EXPECT(object, call) EXPECT_TRUE((object).call) << qPrintable((object).GetLastErrorText())
