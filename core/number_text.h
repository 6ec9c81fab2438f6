#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

// Numbers as plain ASCII text with "." as decimal separator, whatever the locale.

QString IntToString(int value);
QString LongToString(std::int32_t value);
QString ULongToString(std::uint32_t value);

// At most `digits` significant digits ("%g"): exponent form for very large or small values.
QString DoubleToString(int digits, double value);
QString FloatToString(float value);

// Exactly `precision` decimals for 0 to 15, two decimals for any other precision.
QString FormatNumber(int precision, double value);

// A number's text shown with exactly `precision` decimals (0 to 15, else two),
// rounded half away from zero by its digits, never through a double: a key of
// nineteen digits shows its own last digits. A text that is no plain number
// reads as the C library reads its leading characters (LeadingReal).
QString FormatNumberText(int precision, QStringView text);

// Room enough for any text the two writers below give.
constexpr int kNumberTextRoom = 400;
// FormatNumber's characters (ASCII) written at `first`, which has
// kNumberTextRoom bytes; returns the end. A writer of many cells uses it
// without a string made per cell.
char *WriteFormatNumber(char *first, int precision, double value);
// The shortest fixed-point text that reads back as the same number
// (std::to_chars's), written at `first` with kNumberTextRoom bytes.
char *WriteShortestFixed(char *first, double value);

// The C library's reading of a number's leading characters (atoi, atof),
// without its locale: blanks, a sign, then digits; "12abc" reads as 12 and
// "abc" as 0. LeadingInteger is false when the digits do not fit 64 bits.
bool LeadingInteger(QStringView text, std::int64_t *value);
double LeadingReal(QStringView text);

// A colour 0x00BBGGRR as "#RRGGBB" in upper-case hexadecimal.
QString ColorToHtml(std::uint32_t colour);
