/*
 * Compares stored start times as wall-clock readings, and from those spans decides whether a start
 * is due and where a cycle moves it.
 */
#include "automation/transaction_schedule.h"

namespace {

// The same wall-clock reading without a time zone, so that spans never take a
// daylight-saving jump with them.
QDateTime wall(const QDateTime &value)
{
    return QDateTime(value.date(), value.time(), Qt::UTC);
}

} // namespace

qint64 WallMsecsBetween(const QDateTime &from, const QDateTime &to)
{
    return wall(from).msecsTo(wall(to));
}

qint64 RoundedSecondsUntil(const QDateTime &start, const QDateTime &now)
{
    const qint64 ms = WallMsecsBetween(now, start);
    // Integer division truncates toward zero, so the sign picks the direction: 1499 ms gives 1,
    // 1500 gives 2, -1500 gives -2.
    return ms >= 0 ? (ms + 500) / 1000 : (ms - 500) / 1000;
}

bool IsDue(const QDateTime &start, const QDateTime &now)
{
    return start.isValid() && now.isValid() && WallMsecsBetween(start, now) >= 0;
}

QDateTime NextStartAfter(const QDateTime &start, qint64 cycleSeconds, const QDateTime &now)
{
    if (cycleSeconds <= 0 || !IsDue(start, now))
        return start;
    // Example: start 10:00, cycle 600 s, now 10:25: 1500 s / 600 s = 2, plus 1 is 3 cycles, giving
    // 10:30; at exactly 10:20 it also gives 10:30.
    const qint64 cycles = WallMsecsBetween(start, now) / (cycleSeconds * 1000) + 1;
    const QDateTime next = wall(start).addSecs(cycles * cycleSeconds);
    return QDateTime(next.date(), next.time());
}
