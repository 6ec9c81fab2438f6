#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

// Whether a value's text can go into a column of the ADO type as the number it
// says: always for columns that do not hold numbers; for integer, real,
// currency and boolean columns an empty text (stored as 0) or a number as
// IsPlainNumber reads it, blanks around it allowed, whole for integer and
// boolean columns; a boolean column also takes "true" and "false", a currency
// column an amount with grouped digits (AmountOfText). "abc", "1.2.3", "-",
// "12,5" and "2026-01-01" are no numbers: every write path refuses them rather
// than store 0, 1, 12 or 2026.
bool IsValueForColumnType(QStringView text, int adoType);

// An amount as the user's locale writes it: a number as IsPlainNumber reads it
// (blanks around it allowed), or one whose whole part is grouped by commas in
// threes ("1,234.50", "-12,345"). False for any other text ("12,5", "1,2345",
// "abc") and for an amount too large to hold.
bool AmountOfText(QStringView text, double *value);

// The whole number a text that passed the check above gives an integer column
// ("12", "12.0", "1e3"); false when it does not fit 64 bits.
bool WholeNumberOfText(QStringView text, std::int64_t *value);

// What the user reads when a value is refused, naming the field.
QString NumberExpectedText(const QString &field);
