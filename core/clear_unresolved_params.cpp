#include "core/clear_unresolved_params.h"

#include "core/word_substitution.h"

#include <QStringList>

namespace {

void clearParams(QString &text, const QString &input, QChar marker, const QString &names)
{
    for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString word = marker + name;
        // The literal is chosen from the text as it came in, before any replacement.
        const qsizetype first = input.indexOf(word);
        const QChar before = first > 0 ? input.at(first - 1) : QChar();
        QString literal = QStringLiteral("0");
        if (before == QLatin1Char('\''))
            literal.clear();
        else if (before == QLatin1Char('#'))
            literal = QStringLiteral("1900-01-01");
        ReplaceWord(text, word, literal);
    }
}

} // namespace

QString ClearUnresolvedParams(const QString &sql)
{
    QString text = sql;
    clearParams(text, sql, QLatin1Char('?'), CollectParamNames(sql));
    clearParams(text, sql, QLatin1Char('~'), CollectTildeParamNames(sql));
    return text;
}
