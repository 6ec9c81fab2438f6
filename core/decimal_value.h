#pragma once

#include <QString>

// Decimal text as the C library's atoi reads it: leading blanks, a sign, the digits
// that follow; anything else ends the number, no digits give 0, and values beyond
// 32 bits stop at the largest one.
int DecimalValue(const QString &text);
