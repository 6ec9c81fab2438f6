/*
 * Tests reading connection init strings and stored date texts: which engine a provider name
 * selects, how host, port, database, login and file path come from the key=value pairs, how values
 * are quoted, and how date texts convert to and from a day count with the time as its fraction,
 * both ways.
 */
#include "platform/db/init_string.h"
#include "platform/db/ole_date.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using platform::db::ConnectionParams;
using platform::db::Engine;

// Provider names match regardless of case; an unknown or empty provider gives Engine::None. The
// provider is placed after Data Source to show it is found anywhere in the string.
TEST(DbInitStringTest, ProviderNamesTheEngine)
{
    const struct {
        const char *provider;
        Engine engine;
    } cases[] = {
        {"Microsoft.Jet.OLEDB.4.0", Engine::Sqlite}, {"microsoft.jet.oledb.3.51", Engine::Sqlite},
        {"SQLite", Engine::Sqlite},                  {"SQLOLEDB.1", Engine::Postgres},
        {"sqloledb", Engine::Postgres},              {"MSDASQL", Engine::Postgres},
        {"PostgreSQL", Engine::Postgres},            {"Oracle", Engine::None},
        {"", Engine::None},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(platform::db::engineForInitString(QStringLiteral("Data Source=x;Provider=") + QString::fromUtf8(c.provider)),
                  c.engine)
            << c.provider;
    }
}

TEST(DbInitStringTest, ReadsTheServerDatabaseAndLogin)
{
    ConnectionParams p;
    platform::db::Error error;
    // A quoted value may hold ';', and a doubled quote stands for one, so the password reads
    // a;b"c; the data source splits at its comma into host and port, with the space trimmed.
    ASSERT_TRUE(platform::db::connectionParams(
        QStringLiteral("Provider=SQLOLEDB.1;Password=\"a;b\"\"c\";Persist Security Info=True;User ID=sa;"
                       "Initial Catalog=Sales;Data Source=db.example, 5433"),
        QString(), QString(), &p, &error));
    EXPECT_EQ(p.engine, Engine::Postgres);
    EXPECT_EQ(p.host, QStringLiteral("db.example"));
    EXPECT_EQ(p.port, QStringLiteral("5433"));
    EXPECT_EQ(p.database, QStringLiteral("Sales"));
    EXPECT_EQ(p.user, QStringLiteral("sa"));
    EXPECT_EQ(p.password, QStringLiteral("a;b\"c"));

    const struct {
        const char *dataSource;
        const char *host;
        const char *port;
    } servers[] = {
        {"(local)", "localhost", ""}, {"db1\\Sales", "db1", ""}, {"10.0.0.5:6000", "10.0.0.5", "6000"},
        {"/run/postgresql", "/run/postgresql", ""}, {"", "localhost", ""},
    };
    for (const auto &s : servers) {
        ASSERT_TRUE(platform::db::connectionParams(QStringLiteral("Provider=PostgreSQL;Data Source=") + QString::fromUtf8(s.dataSource),
                                                   QString(), QString(), &p, &error));
        EXPECT_EQ(p.host, QString::fromUtf8(s.host)) << s.dataSource;
        EXPECT_EQ(p.port, QString::fromUtf8(s.port)) << s.dataSource;
    }

    // A named instance on this computer is the cluster in the program folder's subfolder.
    {
        // A dot or (local) followed by a backslash name gives that subfolder of the program folder
        // as host; the part after a comma is the port.
        vesk::test::ProgramFolderScope folder;
        for (const char *local : {".\\Lanchuansoft", "(local)\\Lanchuansoft,5433"}) {
            ASSERT_TRUE(platform::db::connectionParams(QStringLiteral("Provider=SQLOLEDB.1;Data Source=") + QString::fromUtf8(local),
                                                       QString(), QString(), &p, &error));
            EXPECT_EQ(p.host, folder.file(QStringLiteral("Lanchuansoft"))) << local;
        }
        // p holds the last case's result, whose comma gave 5433.
        EXPECT_EQ(p.port, QStringLiteral("5433"));
    }
    EXPECT_EQ(platform::db::quoteInitStringValue(QStringLiteral("plain")), QStringLiteral("plain"));
    // Quoting wraps the value in quotes and doubles an inner quote, the reverse of the reading
    // above.
    EXPECT_EQ(platform::db::quoteInitStringValue(QStringLiteral("a;b\"c")), QStringLiteral("\"a;b\"\"c\""));

    // A relative file is found in the program folder.
    vesk::test::ProgramFolderScope folder;
    ASSERT_TRUE(platform::db::connectionParams(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Data\\vesk.db"),
                                               QString(), QString(), &p, &error));
    // The backslash path is read relative to the program folder with forward slashes.
    EXPECT_EQ(p.sqlitePath, folder.file(QStringLiteral("Data/vesk.db")));
    // Without a data source there is no file to open; without a provider there is no engine.
    EXPECT_FALSE(platform::db::connectionParams(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0"), QString(), QString(), &p, &error));
    EXPECT_FALSE(platform::db::connectionParams(QStringLiteral("Data Source=x"), QString(), QString(), &p, &error));
}

TEST(DbOleDateTest, ReadsAndWritesTheStoredTexts)
{
    // 14:07:09 is 50829 seconds, so it adds 50829/86400 to the day count. Single-digit fields, a T
    // separator and a zone suffix are accepted, milliseconds are kept and written only when
    // present, and a time alone lands on day 0. A negative value keeps its fraction as the time of
    // day: -1.25 is the day before day 0 at a quarter of a day, 06:00.
    const struct {
        const char *text;
        double ole;
        const char *written;
    } cases[] = {
        {"1899-12-30", 0.0, "1899-12-30 00:00:00"},
        {"2013-03-05 14:07:09", 41338 + 50829.0 / 86400, "2013-03-05 14:07:09"},
        {"2013-3-5T14:07:09.250+08", 41338 + 50829.25 / 86400, "2013-03-05 14:07:09.250"},
        {"2000/02/29 23:59:59", 36585 + 86399.0 / 86400, "2000-02-29 23:59:59"},
        {"1899-12-29 06:00:00", -1.25, "1899-12-29 06:00:00"},
        {"1800-01-01", -36522.0, "1800-01-01 00:00:00"},
        {"12:30:00", 0.5 + 1800.0 / 86400, "1899-12-30 12:30:00"},
    };
    for (const auto &c : cases) {
        // Preset to 123 so that a parse which left the value untouched cannot pass the EXPECT_NEAR
        // check.
        double ole = 123;
        ASSERT_TRUE(platform::db::parseDateText(QString::fromUtf8(c.text), &ole)) << c.text;
        EXPECT_NEAR(ole, c.ole, 1e-9) << c.text;
        EXPECT_EQ(platform::db::formatDateText(ole), QString::fromUtf8(c.written)) << c.text;
        double latin = 0;
        EXPECT_TRUE(platform::db::parseDateText(QLatin1String(c.text), &latin));
        // The Latin-1 overload must give exactly the same value, not just a near one.
        EXPECT_EQ(latin, ole);
    }
    // Rejected are an empty text, a day the month lacks, month 13, hour 24, trailing characters
    // and a time without seconds.
    for (const char *bad : {"", "2013-02-29", "2013-13-01", "2013-01-01 24:00:00", "infinity", "2013-01-01x", "1:2"}) {
        double ole = 0;
        EXPECT_FALSE(platform::db::parseDateText(QString::fromUtf8(bad), &ole)) << bad;
    }
}

} // namespace

// Only a text the default date format would give back unchanged is taken as it
// stands: every place of the pattern checked, and the date and time real.
TEST(DbOleDateTest, PlainDateTimeTextsAreExactlyTheDefaultFormat)
{
    const struct {
        const char *text;
        bool plain;
    } cases[] = {
        {"2020-01-01 00:01:00", true},   {"1000-01-01 00:00:00", true},  {"2000-02-29 23:59:59", true},
        {"9999-12-31 23:59:59", true},   {"0999-12-31 23:59:59", false}, {"2013-02-29 12:00:00", false},
        {"2013-13-01 12:00:00", false},  {"2013-00-10 12:00:00", false}, {"2013-01-00 12:00:00", false},
        {"2013-01-01 24:00:00", false},  {"2013-01-01 12:60:00", false}, {"2013-01-01 12:00:60", false},
        {"2013-01-01T12:00:00", false},  {"2013/01/01 12:00:00", false}, {"2013-01-01 12.00:00", false},
        {"2013-01-01 12:00:00.5", false}, {"2013-01-01 12:00:0", false}, {"2013-01-01", false},
        {"2013-01-01 12:00:0x", false},  {"2013-01-01 1/:00:00", false}, {"+013-01-01 12:00:00", false},
    };
    // Plain means exactly the 19-character pattern: four-digit year from 1000, dashes, one space,
    // colons and no fraction, with the month, day and time in range. The length is passed apart
    // from the text.
    for (const auto &c : cases)
        EXPECT_EQ(platform::db::isPlainDateTimeText(c.text, int(std::strlen(c.text))), c.plain) << c.text;
}
