#pragma once

#include "platform/db/value.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace platform::db {

// A number held as its decimal digits, so that it is read, compared and written
// again without passing through a double: the value is digits × 10^exponent,
// negative when `negative` is set. The digits have no leading or trailing zeros
// (trailing zeros go into the exponent); zero has no digits and no sign.
struct ExactNumber {
    bool negative = false;
    QByteArray digits;
    int exponent = 0;

    bool isZero() const { return digits.isEmpty(); }
};

// Characters at most of a number's fixed form: far beyond any double (309
// digits) or a key, and a bound on what a text with a large exponent makes.
constexpr int kLongestExactNumber = 4096;

// Reads a number as SQL and the engines write it: an optional sign, digits
// with at most one point ("12", "-3.5", ".5", "7."), an optional exponent
// ("1e3", "1.0e+20"), blanks around it allowed. False for anything else, and
// for a number whose fixed form would be longer than kLongestExactNumber.
bool parseExactNumber(QStringView text, ExactNumber *out);

// The fixed form: no exponent, no leading zeros, no sign for zero, and exactly
// the decimals the number has, or `minDecimals` when it has fewer ("1500"
// or "1500.000000", "0.1234567", "-0.5").
QString exactNumberText(const ExactNumber &number, int minDecimals = 0);

// The number rounded to `decimals` decimals (0 or more), half away from zero.
ExactNumber roundedExactNumber(const ExactNumber &number, int decimals);

// -1, 0 or 1 as a is below, equal to or above b.
int compareExactNumbers(const ExactNumber &a, const ExactNumber &b);

// The whole number it is, when it is one that fits 64 bits.
bool exactNumberToInteger(const ExactNumber &number, int64_t *out);

// The number a field value holds, exactly: integers, truth values (-1 and 0),
// currency (its units of 1/10000), decimals and texts by their digits, reals
// as the shortest text that reads back as the same double (a single-precision
// real as the same float: 19.99, never 19.989999771118164). False for nulls,
// dates, bytes and texts that are no number.
bool exactNumberOfValue(const Value &value, ExactNumber *out);

// The plain fixed form of a number's text (exactNumberText of it); empty when
// the text is no number.
QString exactNumberTextOf(QStringView text, int minDecimals = 0);

} // namespace platform::db
