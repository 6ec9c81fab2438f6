#pragma once

#include <QDateTime>

// When an automatic transaction runs. Start times are wall-clock times, as they are
// stored ("%Y-%m-%d %H:%M:%S"); spans between them count wall-clock time.

// The longest period a window timer takes: a 32-bit count of milliseconds, about
// 24.8 days. Longer waits are armed in steps of at most this.
constexpr qint64 MaxTimerPeriodMs = 2147483647;

// Milliseconds from `from` to `to`, negative when `to` lies before.
qint64 WallMsecsBetween(const QDateTime &from, const QDateTime &to);

// Whole seconds from `now` to `start`, half a second rounded away from zero.
qint64 RoundedSecondsUntil(const QDateTime &start, const QDateTime &now);

// A start is due from the moment it is reached; an invalid one never is.
bool IsDue(const QDateTime &start, const QDateTime &now);

// The start advanced by the smallest whole number of cycles that puts it after `now`;
// a start after `now`, or no cycle, stays as it is.
QDateTime NextStartAfter(const QDateTime &start, qint64 cycleSeconds, const QDateTime &now);
