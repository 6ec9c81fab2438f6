// The PostgreSQL servers the program runs on: from version 15, whose
// pg_stat_force_next_flush() every transaction calls. An older one is
// refused by name and number, as libpq numbers its versions.
#include "platform/db/driver.h"

#include <gtest/gtest.h>

namespace {

TEST(PostgresVersionTest, ServersBeforeFifteenAreRefusedByTheirNumber)
{
    const struct {
        int number;
        const char *shown; // empty: served
    } cases[] = {
        {150000, ""}, {150004, ""}, {160002, ""}, {149999, "14.9999"}, {140011, "14.11"}, {100023, "10.23"},
        {90624, "9.6.24"},
    };
    for (const auto &c : cases) {
        const QString refusal = platform::db::postgresVersionRefusal(c.number);
        if (*c.shown == '\0') {
            EXPECT_TRUE(refusal.isEmpty()) << c.number;
            continue;
        }
        EXPECT_TRUE(refusal.contains(QStringLiteral("版本是%1,").arg(QString::fromLatin1(c.shown))))
            << c.number << ": " << qPrintable(refusal);
        EXPECT_TRUE(refusal.contains(QStringLiteral("PostgreSQL 15或更高版本"))) << qPrintable(refusal);
    }
}

} // namespace
