/*
 * Converts between calendar parts and OLE dates, which are doubles counting days from 1899-12-30
 * with the time of day as the fraction, and reads and writes their text. parseDateText trims its
 * input and hands it to a parser template that serves both UTF-16 and Latin-1 views. The parser
 * reads either a bare time or a date with an optional time through small digit readers, then
 * builds the value with oleDateFromParts. formatDateText goes the other way through
 * datePartsFromOle, and isPlainDateTimeText checks the one fixed common layout without loops.
 */
#include "platform/db/ole_date.h"

#include <cmath>

namespace platform::db {

namespace {

constexpr qint64 kMsecPerDay = 86400000;
// 1899-12-30 counted from 1970-01-01.
constexpr qint64 kOleBaseDays = -25569;

// Days from 1970-01-01 in the proleptic Gregorian calendar, and back
// (H. Hinnant's civil-day algorithms); every value is read and written this
// way, so it has to be quick.
qint64 daysFromCivil(qint64 y, int m, int d)
{
    // January and February count as months 13 and 14 of the previous year, so the leap day falls
    // at the end of the counted year. For example, daysFromCivil(1970, 1, 1) is 0.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(qint64 z, int *year, int *month, int *day)
{
    // The inverse of daysFromCivil: the shift to a March-based era, then the year of the era, the
    // day of that year, and the month back from it.
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    *day = int(doy - (153 * mp + 2) / 5 + 1);
    *month = int(mp < 10 ? mp + 3 : mp - 9);
    *year = int(yoe + era * 400 + (*month <= 2));
}

bool validDate(int y, int m, int d)
{
    // Years divisible by 100 are leap only when also divisible by 400. February gets its extra day
    // from that rule.
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// The parsers read QString texts and the Latin-1 texts the PostgreSQL driver
// receives, without converting the latter.
template <typename View>
char16_t charAt(View s, qsizetype i)
{
    // Both QStringView and QLatin1String elements give unicode(), so one template reads either
    // view without conversion.
    return s[i].unicode();
}

bool isDigitChar(char16_t c)
{
    return c >= '0' && c <= '9';
}

// Reads exactly `count` digits at pos.
template <typename View>
bool digits(View s, qsizetype &pos, int count, int *out)
{
    // The position moves only on success, so a failed read leaves the caller where it was.
    if (pos + count > s.size())
        return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = charAt(s, pos + i);
        if (!isDigitChar(c))
            return false;
        v = v * 10 + (c - '0');
    }
    pos += count;
    *out = v;
    return true;
}

// One or two digits (month, day, hour as engines may write them unpadded).
template <typename View>
bool shortNumber(View s, qsizetype &pos, int *out)
{
    // Takes a second digit when there is one. A third digit is left in place, so the caller then
    // fails on the separator it expects.
    if (!digits(s, pos, 1, out))
        return false;
    if (pos < s.size() && isDigitChar(charAt(s, pos))) {
        *out = *out * 10 + (charAt(s, pos) - '0');
        ++pos;
    }
    return true;
}

template <typename View>
bool parseTime(View s, qsizetype &pos, DateParts *p)
{
    if (!shortNumber(s, pos, &p->hour) || pos >= s.size() || charAt(s, pos) != ':')
        return false;
    ++pos;
    if (!digits(s, pos, 2, &p->minute))
        return false;
    if (pos < s.size() && charAt(s, pos) == ':') {
        ++pos;
        if (!digits(s, pos, 2, &p->second))
            return false;
        if (pos < s.size() && charAt(s, pos) == '.') {
            ++pos;
            // Only three decimal places count: ".1234" gives 100 + 20 + 3, and the scale then
            // reaches 0, so later digits add nothing. The value is truncated, not rounded.
            int scale = 100;
            p->msec = 0;
            bool any = false;
            while (pos < s.size() && isDigitChar(charAt(s, pos))) {
                p->msec += (charAt(s, pos) - '0') * scale;
                scale /= 10;
                any = true;
                ++pos;
            }
            if (!any)
                return false;
        }
    }
    // Checks the ranges only after reading; minutes and seconds are exactly two digits. A second
    // of 60 is refused.
    return p->hour < 24 && p->minute < 60 && p->second < 60;
}

// A zone offset ("+08", "-05:30", "Z") follows values with zone; the session
// already speaks local time, so the offset is dropped.
template <typename View>
bool atEndOrZone(View s, qsizetype pos)
{
    if (pos >= s.size())
        return true;
    // Only the first character of a zone is checked; what follows it is not read.
    const char16_t c = charAt(s, pos);
    return c == '+' || c == '-' || c == 'Z';
}

template <typename View>
bool parseDate(View s, double *oleDate)
{
    DateParts p;
    qsizetype pos = 0;
    // A ':' at index 1 or 2 marks a bare time ("7:05", "07:05:30"), which gets the date of the
    // default DateParts.
    if (s.size() >= 3 && (charAt(s, 1) == ':' || charAt(s, 2) == ':')) {
        if (!parseTime(s, pos, &p) || !atEndOrZone(s, pos))
            return false;
        *oleDate = oleDateFromParts(p);
        return true;
    }
    if (!digits(s, pos, 4, &p.year) || pos >= s.size())
        return false;
    // The year is exactly four digits, and the same separator must appear on both sides of the
    // month: "yyyy-m-d" or "yyyy/mm/dd".
    const char16_t sep = charAt(s, pos);
    if (sep != '-' && sep != '/')
        return false;
    ++pos;
    if (!shortNumber(s, pos, &p.month) || pos >= s.size() || charAt(s, pos) != sep)
        return false;
    ++pos;
    if (!shortNumber(s, pos, &p.day))
        return false;
    // The day is checked against its month before any time is read, so a 31st of a 30-day month
    // fails.
    if (!validDate(p.year, p.month, p.day))
        return false;
    // Only a blank or 'T' may join the date to a time. Any other trailing character fails.
    if (pos < s.size()) {
        if (charAt(s, pos) != ' ' && charAt(s, pos) != 'T')
            return false;
        ++pos;
        if (!parseTime(s, pos, &p) || !atEndOrZone(s, pos))
            return false;
    }
    *oleDate = oleDateFromParts(p);
    return true;
}

} // namespace

double oleDateFromParts(const DateParts &p)
{
    const qint64 days = daysFromCivil(p.year, p.month, p.day) - kOleBaseDays;
    // The time part is always the positive fraction of a day. 06:00 gives 0.25.
    const double time = double((p.hour * 3600 + p.minute * 60 + p.second) * 1000 + p.msec) / double(kMsecPerDay);
    // Before the base day the whole part counts back while the time still counts forward.
    return days >= 0 ? double(days) + time : double(days) - time;
}

DateParts datePartsFromOle(double oleDate)
{
    // Truncating toward zero gives the day, and fabs gives the time for either sign: -1.25 splits
    // into day -1 and 0.25, which is 06:00 on 1899-12-29.
    double whole = std::trunc(oleDate);
    // Rounding to whole milliseconds can reach a full day, for example 0.99999999999, which the
    // step below moves into the next day.
    qint64 msec = std::llround(std::fabs(oleDate - whole) * double(kMsecPerDay));
    if (msec >= kMsecPerDay) {
        msec -= kMsecPerDay;
        whole += 1; // the next calendar day, whichever side of the base day
    }
    DateParts p;
    civilFromDays(kOleBaseDays + qint64(whole), &p.year, &p.month, &p.day);
    p.hour = int(msec / 3600000);
    p.minute = int(msec / 60000 % 60);
    p.second = int(msec / 1000 % 60);
    p.msec = int(msec % 1000);
    return p;
}

bool parseDateText(QStringView text, double *oleDate)
{
    return parseDate(text.trimmed(), oleDate);
}

bool parseDateText(QLatin1String text, double *oleDate)
{
    return parseDate(text.trimmed(), oleDate);
}

bool isPlainDateTimeText(const char *t, int length)
{
    // Only exactly "yyyy-mm-dd hh:mm:ss" passes, with a year from 1000.
    if (length != 19 || t[0] < '1' || t[0] > '9')
        return false;
    // Every date of many rows passes here: each place checked without a loop.
    const auto is = [t](int i, char c) { return unsigned(t[i] == c); };
    // In unsigned arithmetic, characters below '0' wrap to large values, so a single comparison
    // checks both bounds.
    const auto digit = [t](int i) { return unsigned(unsigned(t[i] - '0') <= 9); };
    // Combining with bitwise & instead of && evaluates every place with no early exits.
    const unsigned plain = is(4, '-') & is(7, '-') & is(10, ' ') & is(13, ':') & is(16, ':') & digit(1) & digit(2)
                           & digit(3) & digit(5) & digit(6) & digit(8) & digit(9) & digit(11) & digit(12) & digit(14)
                           & digit(15) & digit(17) & digit(18);
    if (!plain)
        return false;
    const auto number = [t](int at, int count) {
        int v = 0;
        for (int i = 0; i < count; ++i)
            v = v * 10 + (t[at + i] - '0');
        return v;
    };
    // The fields are checked for range only once the layout is known to hold digits.
    return validDate(number(0, 4), number(5, 2), number(8, 2)) && number(11, 2) < 24 && number(14, 2) < 60
           && number(17, 2) < 60;
}

QString formatDateText(double oleDate)
{
    const DateParts p = datePartsFromOle(oleDate);
    QString out = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                                    p.second);
    // Milliseconds are written only when non-zero, as three digits: 5 ms gives ".005".
    if (p.msec)
        out += QString::asprintf(".%03d", p.msec);
    return out;
}

} // namespace platform::db
