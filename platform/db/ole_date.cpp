#include "platform/db/ole_date.h"

#include <QDate>

#include <cmath>

namespace platform::db {

namespace {

constexpr qint64 kMsecPerDay = 86400000;

qint64 oleBaseJulianDay()
{
    static const qint64 base = QDate(1899, 12, 30).toJulianDay();
    return base;
}

// Reads exactly `count` digits at pos.
bool digits(QStringView s, qsizetype &pos, int count, int *out)
{
    if (pos + count > s.size())
        return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = s[pos + i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    pos += count;
    *out = v;
    return true;
}

// One or two digits (month, day, hour as engines may write them unpadded).
bool shortNumber(QStringView s, qsizetype &pos, int *out)
{
    if (!digits(s, pos, 1, out))
        return false;
    int second = 0;
    if (pos < s.size() && s[pos].isDigit() && digits(s, pos, 1, &second))
        *out = *out * 10 + second;
    return true;
}

bool parseTime(QStringView s, qsizetype &pos, DateParts *p)
{
    if (!shortNumber(s, pos, &p->hour) || pos >= s.size() || s[pos] != QLatin1Char(':'))
        return false;
    ++pos;
    if (!digits(s, pos, 2, &p->minute))
        return false;
    if (pos < s.size() && s[pos] == QLatin1Char(':')) {
        ++pos;
        if (!digits(s, pos, 2, &p->second))
            return false;
        if (pos < s.size() && s[pos] == QLatin1Char('.')) {
            ++pos;
            int scale = 100;
            p->msec = 0;
            bool any = false;
            while (pos < s.size() && s[pos].isDigit()) {
                p->msec += (s[pos].unicode() - '0') * scale;
                scale /= 10;
                any = true;
                ++pos;
            }
            if (!any)
                return false;
        }
    }
    return p->hour < 24 && p->minute < 60 && p->second < 60;
}

// A zone offset ("+08", "-05:30", "Z") follows values with zone; the session
// already speaks local time, so the offset is dropped.
bool atEndOrZone(QStringView s, qsizetype pos)
{
    if (pos >= s.size())
        return true;
    const QChar c = s[pos];
    return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('Z');
}

} // namespace

double oleDateFromParts(const DateParts &p)
{
    const qint64 days = QDate(p.year, p.month, p.day).toJulianDay() - oleBaseJulianDay();
    const double time = double((p.hour * 3600 + p.minute * 60 + p.second) * 1000 + p.msec) / double(kMsecPerDay);
    // Before the base day the whole part counts back while the time still counts forward.
    return days >= 0 ? double(days) + time : double(days) - time;
}

DateParts datePartsFromOle(double oleDate)
{
    double whole = std::trunc(oleDate);
    qint64 msec = std::llround(std::fabs(oleDate - whole) * double(kMsecPerDay));
    if (msec >= kMsecPerDay) {
        msec -= kMsecPerDay;
        whole += 1; // the next calendar day, whichever side of the base day
    }
    const QDate date = QDate::fromJulianDay(oleBaseJulianDay() + qint64(whole));
    DateParts p;
    p.year = date.year();
    p.month = date.month();
    p.day = date.day();
    p.hour = int(msec / 3600000);
    p.minute = int(msec / 60000 % 60);
    p.second = int(msec / 1000 % 60);
    p.msec = int(msec % 1000);
    return p;
}

bool parseDateText(QStringView text, double *oleDate)
{
    const QStringView s = text.trimmed();
    DateParts p;
    qsizetype pos = 0;
    if (s.size() >= 3 && (s[1] == QLatin1Char(':') || s[2] == QLatin1Char(':'))) {
        if (!parseTime(s, pos, &p) || !atEndOrZone(s, pos))
            return false;
        *oleDate = oleDateFromParts(p);
        return true;
    }
    if (!digits(s, pos, 4, &p.year) || pos >= s.size())
        return false;
    const QChar sep = s[pos];
    if (sep != QLatin1Char('-') && sep != QLatin1Char('/'))
        return false;
    ++pos;
    if (!shortNumber(s, pos, &p.month) || pos >= s.size() || s[pos] != sep)
        return false;
    ++pos;
    if (!shortNumber(s, pos, &p.day))
        return false;
    if (!QDate::isValid(p.year, p.month, p.day))
        return false;
    if (pos < s.size()) {
        if (s[pos] != QLatin1Char(' ') && s[pos] != QLatin1Char('T'))
            return false;
        ++pos;
        if (!parseTime(s, pos, &p) || !atEndOrZone(s, pos))
            return false;
    }
    *oleDate = oleDateFromParts(p);
    return true;
}

QString formatDateText(double oleDate)
{
    const DateParts p = datePartsFromOle(oleDate);
    QString out = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                                    p.second);
    if (p.msec)
        out += QString::asprintf(".%03d", p.msec);
    return out;
}

} // namespace platform::db
