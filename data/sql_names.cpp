/*
 * Strips a request's name down to the bare object name and uses it to check that a key column
 * exists in an open recordset. It also words the refusal when a key matches no row or several.
 */
#include "data/sql_names.h"

#include "data/ado_recordset.h"

QString BareSqlName(const QString &name)
{
    QString part = name.trimmed();
    // The last part: a dot inside quotes or brackets belongs to the name.
    qsizetype start = 0;
    QChar close;
    // Scans once and remembers which closing delimiter is awaited. A dot separates parts only
    // outside quotes or brackets, so "main.[a.b]" keeps "[a.b]" after its last separator and then
    // yields "a.b".
    for (qsizetype i = 0; i < part.size(); ++i) {
        const QChar c = part.at(i);
        if (!close.isNull()) {
            if (c == close)
                close = QChar();
        } else if (c == u'"' || c == u'[' || c == u'`') {
            close = c == u'[' ? QChar(u']') : c;
        } else if (c == u'.') {
            start = i + 1;
        }
    }
    part = part.mid(start);
    // Only a matching pair is removed, once. An unmatched opener such as "[x" stays as it is, and
    // an empty name stays empty.
    if (part.size() >= 2
        && ((part.startsWith(u'"') && part.endsWith(u'"')) || (part.startsWith(u'[') && part.endsWith(u']'))
            || (part.startsWith(u'`') && part.endsWith(u'`'))))
        part = part.mid(1, part.size() - 2);
    return part;
}

bool KeyNamesColumn(const CADORecordset &recordset, const QString &keyField)
{
    const QString bare = BareSqlName(keyField);
    return !bare.isEmpty() && recordset.FieldExists(bare);
}

QString KeyRowCountRefusal(const QString &write, const QString &table, const QString &keyField,
                           const QString &keyValue, qint64 rows)
{
    // Any count of zero or below is worded as no row at all.
    if (rows <= 0)
        return QStringLiteral("要%1的行不存在:%2 %3=%4").arg(write, table, keyField, keyValue);
    // One pass: a key's own "%1" is no place for the count.
    return QStringLiteral("要%1的行不唯一:%2 %3=%4 有%5行").arg(write, table, keyField, keyValue, QString::number(rows));
}
