#pragma once

#include <QString>

// Number texts in Chinese numerals, for formulas of panels and reports. Refusals
// come back as the result text.

// A money amount in capital numerals with units: "1001" gives "壹仟零壹元整",
// "-12.3" gives "负壹拾贰元叁角". At most 13 digits before the point; digits after
// the second decimal are ignored.
QString AmountToChinese(const QString &number);

// Each character as a capital numeral ("点" for the point, "负" for a leading
// minus); empty when anything else occurs.
QString DigitsToChineseCapital(const QString &number);

// Each character as an ordinary numeral, "0" kept as it is; empty when anything
// but digits and the point occurs.
QString DigitsToChinese(const QString &number);
