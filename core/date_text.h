#pragma once

#include <QDateTime>
#include <QString>

// Dates as the system stores and exchanges them: "%Y-%m-%d %H:%M:%S" and
// "%Y-%m-%d", written and read the same way whatever the locale and time zone.
// A value is a wall-clock time; "ole dates" are the days since 1899-12-30 with
// the time of day as the fraction, the form database values take.

QString DateTimeFormat(); // "%Y-%m-%d %H:%M:%S"
QString DateOnlyFormat(); // "%Y-%m-%d"
QString TimeOnlyFormat(); // "%H:%M:%S"

// strftime codes. %Y %m %d %H %M %S and %% are written here without any locale;
// a format with another code goes through the C library's strftime.
QString FormatDateTime(const QDateTime &value, const QString &format = DateTimeFormat());
QString FormatOleDate(double oleDate, const QString &format = DateTimeFormat());

// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" (month, day and hour may have one
// digit, '/' may separate the date, seconds may carry a fraction) and
// "HH:MM:SS". False for anything else, and for dates that do not exist.
bool ParseDateText(const QString &text, QDateTime *value);
bool ParseDateText(const QString &text, double *oleDate);

// The earliest moment a date widget holds, 0100-01-01 00:00:00: the lower bound of
// every date widget that shows stored dates (a widget's own default bound, 1752,
// would turn older dates into itself). An older date is no date to such a widget.
QDateTime EarliestDateTime();

QDateTime OleDateToDateTime(double oleDate);
double DateTimeToOleDate(const QDateTime &value);
