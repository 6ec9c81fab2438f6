/*
 * Checks the date text helpers both ways: printf-style formatting without locale, day numbers
 * turned into text, and parsing of the stored forms, ending with a round trip through a day
 * number.
 */
#include "core/date_text.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

namespace {

TEST(DateTextTest, FormatsWithoutLocale)
{
    const QDateTime when(QDate(2013, 3, 5), QTime(4, 7, 9));
    // "%y/%j" gives "13/064" because 5 March 2013 is day 31 + 28 + 5 = 64 of a non-leap year, and
    // "%%" gives one literal percent sign.
    const struct {
        const char *format;
        const char *text;
    } cases[] = {
        {"%Y-%m-%d %H:%M:%S", "2013-03-05 04:07:09"},
        {"%Y-%m-%d", "2013-03-05"},
        {"%H:%M:%S", "04:07:09"},
        {"%Y年%m月%d日", "2013年03月05日"},
        {"100%% %Y", "100% 2013"},
        {"%y/%j", "13/064"}, // other codes go through strftime
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(when, QString::fromUtf8(c.format)), QString::fromUtf8(c.text)) << c.format;
    EXPECT_EQ(FormatDateTime(when), QStringLiteral("2013-03-05 04:07:09"));
    EXPECT_EQ(FormatDateTime(QDateTime()), QString());
    // Day numbers count from 1899-12-30 and the fraction is the time of day, so 41338.5 is noon on
    // 2013-03-05; for -1.25, six hours are added to day -1.
    EXPECT_EQ(FormatOleDate(41338.5), QStringLiteral("2013-03-05 12:00:00"));
    EXPECT_EQ(FormatOleDate(0, DateOnlyFormat()), QStringLiteral("1899-12-30"));
    EXPECT_EQ(FormatOleDate(-1.25), QStringLiteral("1899-12-29 06:00:00"));
}

TEST(DateTextTest, ParsesTheStoredForms)
{
    // Only year-first dates parse. "2013-02-29" fails because 2013 has no leap day, hour 24 is
    // refused, and a time alone lands on 1899-12-30.
    const struct {
        const char *text;
        const char *read; // as "%Y-%m-%d %H:%M:%S", or null when refused
    } cases[] = {
        {"2013-03-05 14:07:09", "2013-03-05 14:07:09"},
        {"2013-03-05", "2013-03-05 00:00:00"},
        {"2010-8-06 13:53:15", "2010-08-06 13:53:15"},
        {"2010/8/6", "2010-08-06 00:00:00"},
        {" 2013-03-05T14:07:09.5 ", "2013-03-05 14:07:09"},
        {"14:07:09", "1899-12-30 14:07:09"},
        {"2013-02-29", nullptr},
        {"2013-03-05 24:00:00", nullptr},
        {"05/03/2013", nullptr},
        {"", nullptr},
        {"yesterday", nullptr},
    };
    for (const auto &c : cases) {
        QDateTime value;
        const bool ok = ParseDateText(QString::fromUtf8(c.text), &value);
        EXPECT_EQ(ok, c.read != nullptr) << c.text;
        if (ok && c.read) {
            EXPECT_EQ(FormatDateTime(value), QString::fromUtf8(c.read)) << c.text;
        }
    }
    const QDateTime when(QDate(2013, 3, 5), QTime(14, 7, 9, 250));
    // The quarter second must survive the trip through a day number.
    EXPECT_EQ(OleDateToDateTime(DateTimeToOleDate(when)), when);
}

} // namespace
