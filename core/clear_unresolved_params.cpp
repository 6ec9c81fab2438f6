#include "core/clear_unresolved_params.h"

#include "core/sql_date_literal.h"
#include "core/text_regions.h"
#include "core/word_substitution.h"

#include <QDateTime>
#include <QStringList>

namespace {

// Where the "#" that closes a Jet date ends, when only a time's characters stand
// between `from` and it; else the position before `from` (nothing of the text
// after the word is taken).
qsizetype closingHash(const QString &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('#'))
            return i;
        if (!c.isDigit() && !QStringLiteral(" :-/.").contains(c))
            break;
    }
    return from - 1;
}

void clearParams(QString &text, QChar marker, const QString &names, const QString &neutralDate)
{
    const QChar hash = QLatin1Char('#');
    for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString word = marker + name;
        qsizetype at = text.indexOf(word);
        while (at >= 0) {
            if (!StandsAsWholeWord(text, at, word.size())) {
                at = text.indexOf(word, at + 1);
                continue;
            }
            // Every occurrence is looked at where it stands in the text as cleared
            // so far: the literals put in before keep their quotes paired.
            qsizetype from = at;
            qsizetype length = word.size();
            QString literal = QStringLiteral("0");
            if (IsInsideLiteral(text, at, ParamTarget::Sql)) {
                // A literal the word fills alone stands for a value of whatever
                // type its column has ("ID='?编号'" a number, "Made>='?起始'" a
                // date): NULL every column takes, where '' is no number or date
                // to PostgreSQL. A word within a longer literal leaves it empty.
                literal.clear();
                if (FillsQuotedLiteralAlone(text, at, word.size(), RegionAt(text, at - 1, ParamTarget::Sql))) {
                    from = at - 1;
                    length = word.size() + 2;
                    literal = QStringLiteral("NULL");
                }
            } else if (at > 0 && text.at(at - 1) == hash) {
                // The "#...#" date around the word ("#?d#", "#?d 08:00#") becomes
                // the engine's own date.
                from = at - 1;
                length = closingHash(text, at + word.size()) + 1 - from;
                literal = neutralDate;
            }
            text.replace(from, length, literal);
            at = text.indexOf(word, from + literal.size());
        }
    }
}

} // namespace

QString ClearUnresolvedParams(const QString &sql, int databaseKind)
{
    const QString neutralDate = SqlDateLiteral(QDateTime(QDate(1900, 1, 1), QTime(0, 0)), databaseKind);
    QString text = sql;
    clearParams(text, QLatin1Char('?'), CollectParamNames(sql), neutralDate);
    clearParams(text, QLatin1Char('~'), CollectTildeParamNames(sql), neutralDate);
    return text;
}
