#pragma once

#include <QString>
#include <QStringView>

namespace platform::db {

// Dates travel as days since 1899-12-30 with the time of day as the fraction
// (negative days keep a positive time), the form the wrappers' date values take.
// No time zone is involved: a value is the wall-clock time the database holds.
struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

double oleDateFromParts(const DateParts &parts);
DateParts datePartsFromOle(double oleDate);

// Reads the texts the engines store and send: "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS"
// (also with 'T', fractions of a second and a trailing zone offset, which is
// dropped) and "HH:MM:SS". '/' may separate the date. False for anything else.
bool parseDateText(QStringView text, double *oleDate);
bool parseDateText(QLatin1String text, double *oleDate);

// "YYYY-MM-DD HH:MM:SS", with ".zzz" only when the value has milliseconds.
QString formatDateText(double oleDate);

// True for "YYYY-MM-DD HH:MM:SS" (the year from 1000) naming a real date and
// time of day: the very text the value it reads as gives back in the default
// date format.
bool isPlainDateTimeText(const char *text, int length);

} // namespace platform::db
