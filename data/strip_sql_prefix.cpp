#include "data/strip_sql_prefix.h"

namespace {

bool isWhite(QChar c)
{
    switch (c.unicode()) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '\f':
    case '\v':
        return true;
    default:
        return false;
    }
}

// End of the word that starts at `pos`: the next white space outside quotes. A
// quote left open runs to the end of the script.
qsizetype wordEnd(const QString &s, qsizetype pos)
{
    const qsizetype n = s.size();
    while (pos < n && !isWhite(s[pos])) {
        const QChar c = s[pos];
        QChar close;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            close = c;
        else if (c == QLatin1Char('['))
            close = QLatin1Char(']');
        else {
            ++pos;
            continue;
        }
        ++pos;
        while (pos < n) {
            if (s[pos] == close) {
                // A doubled quote stands for one and keeps the literal open.
                if (close != QLatin1Char(']') && pos + 1 < n && s[pos + 1] == close) {
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            ++pos;
        }
    }
    return pos;
}

bool isGo(QStringView word)
{
    return word.trimmed().compare(QLatin1String("go"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString StripSqlPrefix(QString &script)
{
    const qsizetype n = script.size();
    qsizetype pos = 0;
    QString statement;
    auto finish = [&](qsizetype consumed) {
        script.remove(0, consumed);
        return statement;
    };
    while (true) {
        while (pos < n && isWhite(script[pos]))
            ++pos;
        if (pos >= n)
            return finish(n);
        const qsizetype end = wordEnd(script, pos);
        const QStringView word = QStringView(script).mid(pos, end - pos);
        if (word.startsWith(QLatin1String("--"))) {
            // The comment takes the rest of its line with it and ends the statement.
            const qsizetype lineEnd = script.indexOf(QLatin1Char('\n'), pos);
            pos = lineEnd < 0 ? n : lineEnd;
            if (!statement.isEmpty())
                return finish(pos);
            continue;
        }
        if (isGo(word)) {
            pos = end;
            if (!statement.isEmpty())
                return finish(pos);
            continue;
        }
        if (!statement.isEmpty())
            statement += QLatin1Char(' ');
        statement += word;
        pos = end;
    }
}
