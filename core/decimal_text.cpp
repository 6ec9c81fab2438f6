/*
 * Parses like atoi: skips spaces and tabs, takes one sign, then digits.
 */
#include "core/decimal_text.h"

int DecimalTextValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = qMin<qint64>(value * 10 + (text[i].unicode() - u'0'), 0x7FFFFFFF);
    return int(negative ? -value : value);
}
