/*
 * Checks the server's command-line parsing: one argument list sets every option and each value
 * must land in the server's settings, limits or home folder; then each of several bad lists must
 * leave a message in Error, and "--help" must set Help.
 */
#include "server/server_options.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerOptionsTest, ReadsEverySettingAndRefusesBadOnes)
{
    // "--plain-replies" takes no value; its presence turns CompressReplies off, while an empty
    // list leaves it on.
    const ServerOptions good = ParseServerOptions(
        {"--home", "/srv/vesk", "--connection", "Provider=PostgreSQL;Data Source=db", "--listen", "127.0.0.1", "--port",
         "7000", "--max-connections", "16", "--timeout", "500", "--request-deadline", "900", "--max-frame", "1024",
         "--max-request", "2048", "--max-upload", "4096", "--session-minutes", "5", "--plain-replies",
         "--request-timeout", "9000", "--import-timeout", "0", "--requests-per-user", "3", "--max-value", "65536", "--sqlite-memory", "33554432"});
    ASSERT_TRUE(good.Error.isEmpty()) << qPrintable(good.Error);
    const ApplicationServer::Settings &s = good.Settings;
    EXPECT_EQ(good.Home, QStringLiteral("/srv/vesk"));
    EXPECT_EQ(s.ConnectionString, QStringLiteral("Provider=PostgreSQL;Data Source=db"));
    EXPECT_EQ(s.ListenAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.Port, 7000);
    EXPECT_EQ(s.Limits.MaxConnections, 16);
    EXPECT_EQ(s.Limits.WaitTimeoutMs, 500);
    EXPECT_EQ(s.Limits.RequestDeadlineMs, 900);
    EXPECT_EQ(s.Limits.MaxFrameLength, 1024);
    EXPECT_EQ(s.Limits.MaxRequestBytes, 2048);
    EXPECT_EQ(s.Limits.MaxUploadBytes, 4096);
    EXPECT_EQ(s.SessionIdleLimit, std::chrono::minutes(5));
    EXPECT_FALSE(s.CompressReplies);
    EXPECT_EQ(s.RequestTimeoutMs, 9000);
    // Zero is accepted here, while "--import-timeout -1" below is refused.
    EXPECT_EQ(s.ImportTimeoutMs, 0);
    EXPECT_EQ(s.RequestsPerUser, 3);
    EXPECT_EQ(s.SqliteValueBytes, 65536);
    EXPECT_EQ(s.SqliteMemoryBytes, 33554432);
    EXPECT_TRUE(ParseServerOptions({}).Settings.CompressReplies);

    // Each list fails on one ground: a port past 65535, a non-number, a zero count, a flag with no
    // value, an unknown flag, a negative size, or a SQLite memory of 1000 against the 33554432
    // accepted above.
    for (const QStringList &bad : {QStringList{"--port", "70000"}, QStringList{"--port", "x"},
                                   QStringList{"--max-connections", "0"}, QStringList{"--timeout"},
                                   QStringList{"--frobnicate", "1"}, QStringList{"--max-frame", "-1"},
                                   QStringList{"--requests-per-user", "0"}, QStringList{"--sqlite-memory", "1000"},
                                   QStringList{"--import-timeout", "-1"}})
        EXPECT_FALSE(ParseServerOptions(bad).Error.isEmpty()) << qPrintable(bad.join(u' '));
    EXPECT_TRUE(ParseServerOptions({"--help"}).Help);
}

} // namespace
