#pragma once

#include <QString>

// Decimal text as the C library reads it: leading blanks, a sign, the digits that
// follow; anything else ends the number, and no digits give 0. Kept within 32 bits.
int DecimalTextValue(const QString &text);
