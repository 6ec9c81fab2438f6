#pragma once

#include <QDateTime>
#include <QString>

// A date written into SQL text as the engine of the connection reads it. The
// file engine (database kind 0, SQLite) keeps dates as their text
// "YYYY-MM-DD HH:MM:SS", so a date is that text in quotes and compares as it is
// stored; the server engine (kind 1, PostgreSQL) gets a typed literal,
// TIMESTAMP '...', that compares with date and timestamp columns alike.
// Milliseconds are written only when there are some, as the stored text has them.
QString SqlDateLiteral(const QDateTime &value, int databaseKind);

// The literal of a date text a user typed; false, with the literal untouched, when
// the text does not read as a date (ParseDateText), so nothing of it reaches SQL.
bool SqlDateLiteralOfText(const QString &text, int databaseKind, QString *literal);
