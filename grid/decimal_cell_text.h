#pragma once

#include <QString>

// Whether a number's text already reads as the number written with that many
// decimals would: an optional minus, no leading zero, exactly those decimals, and
// few enough digits for a double to keep them all. Such a text is taken as it is.
bool IsWrittenWithPrecision(const QString &text, int precision);

// A value of a decimal column written with `precision` decimals: the text as it
// stands when it already is, else its leading number (0 when it has none).
QString DecimalCellText(const QString &text, int precision);
