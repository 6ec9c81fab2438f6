/*
 * Decides whether a decimal column's value text can be shown as it stands. Otherwise it writes the
 * text's leading number with the column's decimals.
 */
#include "grid/decimal_cell_text.h"

#include "core/number_text.h"

// A text without a minus is non-zero at once, so "0.00" passes with precision 2. A 16-digit text
// never passes, because a double could not keep every digit.
bool IsWrittenWithPrecision(const QString &text, int precision)
{
    const qsizetype size = text.size();
    qsizetype at = text.startsWith(u'-') ? 1 : 0;
    const qsizetype integerFrom = at;
    while (at < size && text[at] >= u'0' && text[at] <= u'9')
        ++at;
    const qsizetype integerDigits = at - integerFrom;
    if (integerDigits == 0 || (integerDigits > 1 && text[integerFrom] == u'0'))
        return false;
    qsizetype decimals = 0;
    if (at < size && text[at] == u'.') {
        ++at;
        while (at < size && text[at] >= u'0' && text[at] <= u'9') {
            ++at;
            ++decimals;
        }
        if (decimals == 0)
            return false;
    }
    if (at != size || decimals != precision || integerDigits + decimals > 15)
        return false;
    // A minus zero is left to the formatter.
    bool nonZero = integerFrom == 0;
    for (qsizetype i = integerFrom; i < size && !nonZero; ++i)
        nonZero = text[i] >= u'1' && text[i] <= u'9';
    return nonZero;
}

QString DecimalCellText(const QString &text, int precision)
{
    if (IsWrittenWithPrecision(text, precision))
        return text;
    // Anything not already written right is reduced to its leading number: "12.5abc" with
    // precision 2 is written from 12.5.
    return FormatNumber(precision, LeadingReal(text));
}
