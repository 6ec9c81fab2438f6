#pragma once

#include <QString>

// A decimal number as fields show it: a text of digits, "." and "-" only, with
// exactly one "." and at most one "-", is written with the system's decimals
// ("SoftPrecision"); any other text is returned as it is.
QString WithSystemDecimals(const QString &text);
