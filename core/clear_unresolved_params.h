#pragma once

#include <QString>

// The SQL text with every "?name" and then every "~name" parameter still in it
// replaced by a neutral literal, so that the text can be opened without values.
// Each occurrence takes the literal that fits where it stands: a quoted literal
// it fills alone ('?x') becomes NULL, which a column of any type takes (the
// empty text is no number or date to PostgreSQL); inside a longer quoted
// literal the empty text; a date between "#" marks ("#?d#") the date 1900-01-01
// written as the engine of `databaseKind` reads a date (SqlDateLiteral: no "#"
// is left for SQLite or PostgreSQL to refuse); anywhere else 0.
QString ClearUnresolvedParams(const QString &sql, int databaseKind);
