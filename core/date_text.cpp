/*
 * Formats wall-clock date parts and parses date text, leaving OLE-date conversion to platform::db.
 * formatParts writes the codes %Y %m %d %H %M %S and %% directly. It falls back to strftime for
 * any other code or for a year outside 0–9999. Parsing goes through platform::db::parseDateText
 * into an OLE date, and the QDateTime overload converts that with OleDateToDateTime.
 */
#include "core/date_text.h"

#include "platform/db/ole_date.h"

#include <QDate>
#include <QTime>

#include <ctime>
#include <vector>

using platform::db::DateParts;

namespace {

QString strftimeText(const DateParts &p, const QString &format)
{
    const QDate date(p.year, p.month, p.day);
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    // QDate counts Monday 1 to Sunday 7, so %7 gives tm_wday's Sunday 0. QDate's dayOfYear starts
    // at 1 and tm_yday at 0.
    tm.tm_wday = date.dayOfWeek() % 7;
    tm.tm_yday = date.dayOfYear() - 1;
    tm.tm_isdst = -1;
    const QByteArray pattern = format.toUtf8();
    // strftime returns 0 when its output does not fit, so the buffer is quadrupled up to four
    // times. An output that is really empty also returns 0 and ends as an empty string.
    std::vector<char> buffer(size_t(pattern.size()) * 8 + 64);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const size_t n = std::strftime(buffer.data(), buffer.size(), pattern.constData(), &tm);
        if (n > 0)
            return QString::fromUtf8(buffer.data(), qsizetype(n));
        buffer.resize(buffer.size() * 4);
    }
    return QString();
}

// Result documents write one date per cell, so the system's own codes are
// written straight into the text.
QString formatParts(const DateParts &p, const QString &format)
{
    // Years outside 0–9999 cannot be written as four digits by two()+two().
    if (p.year < 0 || p.year > 9999)
        return strftimeText(p, format);
    const qsizetype n = format.size();
    // No format character yields more than two output characters: %Y turns 2 into 4, plain
    // characters stay 1, other codes 2. So twice the length always suffices, and the result is
    // truncated to what was written.
    QString out(n * 2, Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    char16_t *const begin = dst;
    // Writes the last two decimal digits. For example, year 2024 becomes two(20) then two(24),
    // giving "2024".
    auto two = [&dst](int v) {
        *dst++ = char16_t('0' + v / 10 % 10);
        *dst++ = char16_t('0' + v % 10);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = format[i].unicode();
        // A '%' at the very end has no code after it and is copied as is.
        if (c != '%' || i + 1 >= n) {
            *dst++ = c;
            continue;
        }
        switch (format[++i].unicode()) {
        case 'Y':
            two(p.year / 100);
            two(p.year % 100);
            break;
        case 'm': two(p.month); break;
        case 'd': two(p.day); break;
        case 'H': two(p.hour); break;
        case 'M': two(p.minute); break;
        case 'S': two(p.second); break;
        case '%': *dst++ = '%'; break;
        // Any other code makes strftime redo the whole format, discarding what was written so far.
        default: return strftimeText(p, format);
        }
    }
    out.truncate(dst - begin);
    return out;
}

DateParts partsOf(const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    DateParts p;
    p.year = d.year();
    p.month = d.month();
    p.day = d.day();
    p.hour = t.hour();
    p.minute = t.minute();
    p.second = t.second();
    p.msec = t.msec();
    return p;
}

} // namespace

QString DateTimeFormat()
{
    return QStringLiteral("%Y-%m-%d %H:%M:%S");
}

QString DateOnlyFormat()
{
    return QStringLiteral("%Y-%m-%d");
}

QString TimeOnlyFormat()
{
    return QStringLiteral("%H:%M:%S");
}

QString FormatDateTime(const QDateTime &value, const QString &format)
{
    // An invalid QDateTime formats as an empty string.
    if (!value.isValid())
        return QString();
    return formatParts(partsOf(value), format);
}

QString FormatOleDate(double oleDate, const QString &format)
{
    return formatParts(platform::db::datePartsFromOle(oleDate), format);
}

bool ParseDateText(const QString &text, double *oleDate)
{
    return platform::db::parseDateText(QStringView(text), oleDate);
}

bool ParseDateText(const QString &text, QDateTime *value)
{
    double d = 0;
    if (!ParseDateText(text, &d))
        return false;
    *value = OleDateToDateTime(d);
    return true;
}

QDateTime EarliestDateTime()
{
    return QDateTime(QDate(100, 1, 1), QTime(0, 0));
}

QDateTime OleDateToDateTime(double oleDate)
{
    const DateParts p = platform::db::datePartsFromOle(oleDate);
    // Milliseconds are kept here, although formatting never writes them.
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
}

double DateTimeToOleDate(const QDateTime &value)
{
    return platform::db::oleDateFromParts(partsOf(value));
}
