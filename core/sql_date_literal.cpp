/*
 * Writes dates into SQL text as quoted literals, and turns typed date text into such a literal
 * through ParseDateText.
 */
#include "core/sql_date_literal.h"

#include "core/date_text.h"

QString SqlDateLiteral(const QDateTime &value, int databaseKind)
{
    QString text = FormatDateTime(value, DateTimeFormat());
    if (const int msec = value.time().msec())
        text += QString::asprintf(".%03d", msec);
    // Digits, '-', ':', '.' and one space: nothing that needs escaping.
    const QString quoted = QLatin1Char('\'') + text + QLatin1Char('\'');
    return databaseKind == 1 ? QStringLiteral("TIMESTAMP ") + quoted : quoted;
}

bool SqlDateLiteralOfText(const QString &text, int databaseKind, QString *literal)
{
    QDateTime value;
    // Trimming lets surrounding spaces still read as a date.
    if (!ParseDateText(text.trimmed(), &value))
        return false;
    *literal = SqlDateLiteral(value, databaseKind);
    return true;
}
