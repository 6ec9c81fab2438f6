/*
 * Tests how typed date text becomes a SQL literal. Kind 0 gives a quoted timestamp and kind 1 a
 * PostgreSQL TIMESTAMP literal, both with zero-padded fields and with milliseconds only when they
 * were typed. Refused text returns false and leaves the output as it was.
 */
#include "core/sql_date_literal.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

namespace {

TEST(SqlDateLiteralTest, EachEngineGetsItsOwnLiteral)
{
    const struct {
        const char *typed;
        const char *file;   // SQLite, or null when refused
        const char *server; // PostgreSQL
    } cases[] = {
        {"2010-8-06", "'2010-08-06 00:00:00'", "TIMESTAMP '2010-08-06 00:00:00'"},
        {"2010-8-06 13:53:15", "'2010-08-06 13:53:15'", "TIMESTAMP '2010-08-06 13:53:15'"},
        {" 2010/08/06 ", "'2010-08-06 00:00:00'", "TIMESTAMP '2010-08-06 00:00:00'"},
        {"2010-08-06 13:53:15.25", "'2010-08-06 13:53:15.250'", "TIMESTAMP '2010-08-06 13:53:15.250'"},
        {"2010-02-30", nullptr, nullptr},
        {"2010-08-06' or '1'='1", nullptr, nullptr},
        {"#2010-08-06#", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    // Impossible calendar days, text after the date (quotes included), "#" delimiters and empty
    // input are refused by both kinds.
    for (const auto &c : cases) {
        for (int kind : {0, 1}) {
            // A marker value shows that a refusal leaves the output unwritten.
            QString literal = QStringLiteral("untouched");
            const bool read = SqlDateLiteralOfText(QString::fromUtf8(c.typed), kind, &literal);
            const char *expected = kind == 0 ? c.file : c.server;
            EXPECT_EQ(read, expected != nullptr) << c.typed << " kind " << kind;
            EXPECT_EQ(literal, expected ? QString::fromUtf8(expected) : QStringLiteral("untouched"))
                << c.typed << " kind " << kind;
        }
    }
    // The QDateTime overload writes the same form without parsing, checked here at 1900-01-01
    // midnight.
    EXPECT_EQ(SqlDateLiteral(QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 0), QStringLiteral("'1900-01-01 00:00:00'"));
}

} // namespace
