#include "data/strip_sql_prefix.h"

#include <QStringList>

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

bool commentAt(const QString &s, qsizetype pos)
{
    return pos + 1 < s.size() && s[pos] == QLatin1Char('-') && s[pos + 1] == QLatin1Char('-');
}

// End of what opens at `pos` and is kept exactly as written: a quoted literal or
// name ('…', "…", […], a doubled quote staying inside) or a block comment
// (/* … */). Something left open runs to the end of the script. `pos` itself when
// nothing opens there.
qsizetype quotedEnd(const QString &s, qsizetype pos)
{
    const qsizetype n = s.size();
    const QChar c = s[pos];
    if (c == QLatin1Char('/') && pos + 1 < n && s[pos + 1] == QLatin1Char('*')) {
        const qsizetype close = s.indexOf(QLatin1String("*/"), pos + 2);
        return close < 0 ? n : close + 2;
    }
    QChar close;
    if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
        close = c;
    else if (c == QLatin1Char('['))
        close = QLatin1Char(']');
    else
        return pos;
    ++pos;
    while (pos < n) {
        if (s[pos] == close) {
            // A doubled quote stands for one and keeps the literal open.
            if (close != QLatin1Char(']') && pos + 1 < n && s[pos + 1] == close) {
                pos += 2;
                continue;
            }
            return pos + 1;
        }
        ++pos;
    }
    return n;
}

// End of the word that starts at `pos`: the next white space or "--" outside
// quotes and block comments.
qsizetype wordEnd(const QString &s, qsizetype pos)
{
    const qsizetype n = s.size();
    while (pos < n && !isWhite(s[pos]) && !commentAt(s, pos)) {
        const qsizetype quoted = quotedEnd(s, pos);
        pos = quoted > pos ? quoted : pos + 1;
    }
    return pos;
}

bool isGo(QStringView word)
{
    return word.trimmed().compare(QLatin1String("go"), Qt::CaseInsensitive) == 0;
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The leading keyword of a word in lower case ("select*" gives "select").
QString leadingKeyword(QStringView word)
{
    qsizetype end = 0;
    while (end < word.size() && isNameChar(word[end]))
        ++end;
    return word.left(end).toString().toLower();
}

// The last keyword of a statement in lower case, empty when it ends otherwise.
QString trailingKeyword(QStringView statement)
{
    qsizetype start = statement.size();
    while (start > 0 && isNameChar(statement[start - 1]))
        --start;
    return statement.mid(start).toString().toLower();
}

// Whether a word can begin a statement of its own: a statement's first keyword
// not followed by "(" (which makes a function of it, "replace(...)").
bool beginsStatement(QStringView word)
{
    static const QStringList keywords = {
        "select", "insert", "update", "delete", "create", "drop",    "alter",  "truncate", "exec",
        "execute", "declare", "with", "begin", "commit", "rollback", "grant", "revoke",   "merge",
        "pragma", "vacuum",  "analyze", "call", "do", "print", "use", "replace", "if"};
    const QString keyword = leadingKeyword(word);
    if (keyword.isEmpty() || !keywords.contains(keyword))
        return false;
    return word.size() == keyword.size() || word[keyword.size()] != QLatin1Char('(');
}

// Whether the statement gathered so far must go on: it ends in an operator, an
// open parenthesis or a keyword that asks for more ("as", "where", "union"), or
// it is an insert that has no rows yet and the word brings its query.
bool asksForMore(QStringView statement, QStringView next)
{
    const QChar last = statement.back();
    if (QStringView(u"(,=<>+-|&").contains(last))
        return true;
    static const QStringList continued = {
        "as",   "union", "all",  "except", "intersect", "select", "from", "where",   "and",  "or",
        "not",  "in",    "on",   "join",   "set",       "values", "by",   "into",    "then", "else",
        "when", "case",  "like", "is",     "distinct",  "exists", "between", "using", "table"};
    if (continued.contains(trailingKeyword(statement)))
        return true;
    const QString nextKeyword = leadingKeyword(next);
    if (nextKeyword != QLatin1String("select") && nextKeyword != QLatin1String("with"))
        return false;
    if (leadingKeyword(statement) != QLatin1String("insert"))
        return false;
    const QString lower = statement.toString().toLower();
    for (const QString &word : lower.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString keyword = leadingKeyword(word);
        if (keyword == QLatin1String("values") || keyword == QLatin1String("select"))
            return false;
    }
    return true;
}

} // namespace

QString StripSqlPrefix(QString &script)
{
    const qsizetype n = script.size();
    qsizetype pos = 0;
    QString statement;
    // A comment stood between the statement gathered and the next word.
    bool afterComment = false;
    auto finish = [&](qsizetype consumed) {
        script.remove(0, consumed);
        return statement;
    };
    while (true) {
        while (pos < n && isWhite(script[pos]))
            ++pos;
        if (pos >= n)
            return finish(n);
        if (commentAt(script, pos)) {
            // The comment takes the rest of its line with it, wherever it starts.
            const qsizetype lineEnd = script.indexOf(QLatin1Char('\n'), pos);
            pos = lineEnd < 0 ? n : lineEnd;
            afterComment = true;
            continue;
        }
        const qsizetype end = wordEnd(script, pos);
        const QStringView word = QStringView(script).mid(pos, end - pos);
        if (isGo(word)) {
            pos = end;
            afterComment = false;
            if (!statement.isEmpty())
                return finish(pos);
            continue;
        }
        // A comment between two statements still separates them: the next word
        // begins a statement, and the one gathered is complete.
        if (afterComment && !statement.isEmpty() && beginsStatement(word)
            && (statement.endsWith(QLatin1Char(';')) || !asksForMore(statement, word)))
            return finish(pos);
        afterComment = false;
        if (!statement.isEmpty())
            statement += QLatin1Char(' ');
        statement += word;
        pos = end;
    }
}
