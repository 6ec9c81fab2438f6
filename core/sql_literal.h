#pragma once

#include <QString>
#include <QStringView>

// A value put between single quotes in SQL text: its single quotes doubled, so
// that it stays one value whatever it holds.
QString SqlEscaped(QStringView value);

// The value as a quoted literal: 'value' with its quotes doubled.
QString SqlQuoted(QStringView value);

// A table or column name as requests name them: words of letters, digits, '_'
// and '$' (any character beyond ASCII counts as a letter), or a name in [..] or
// "..", parts joined by '.'. Nothing else may stand where a request names one.
bool IsSqlName(QStringView name);

// A key value as requests send it: a number, or one quoted literal (N'..'
// too) whose inner quotes are doubled.
bool IsSqlKeyLiteral(QStringView value);

// A key value as the executor's statements take it, for a key column of the
// given ADO type (0 when the type is not known): a number stays bare in a
// number column, written as the exact value it says (no exponent, no zeros
// after the point: "1500.000000" is 1500), anything else is quoted, and so is every key of a column whose
// type is not known (a text key of digits must not stand as a number, and both
// engines read a quoted number against a number column as that number). An
// empty value is no key and stays empty.
QString SqlKeyLiteral(QStringView value, int columnType);

// The value a key literal stands for: a quoted literal's text with its doubled
// quotes undone, anything else as it is. Replies name keys by their values.
QString SqlKeyValue(QStringView literal);

// A number as SQL and scripts read it: digits with an optional sign, point and
// exponent, nothing else.
bool IsPlainNumber(QStringView text);

// A number written with the characters "0123456789.-" only, in the one order
// that reads as a number: an optional leading minus, digits and at most one
// point ("12", "-3.5", ".5", "7."). No sign "+", no exponent, no blanks; "-",
// "1-2", "--1" and "1.2.3" are refused, so what passes stands in SQL text
// outside quotes as the number it says.
bool IsDecimalNumber(QStringView text);
