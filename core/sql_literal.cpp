#include "core/sql_literal.h"

QString SqlEscaped(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        out += c;
        if (c == u'\'')
            out += c;
    }
    return out;
}

QString SqlQuoted(QStringView value)
{
    return QLatin1Char('\'') + SqlEscaped(value) + QLatin1Char('\'');
}
