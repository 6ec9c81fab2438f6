#include "data/strip_sql_prefix.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

#include <algorithm>
#include <cstring>
#include <iterator>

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

} // namespace

// Where each "$tag$" of a script stands, indexed once: a "$tag$" that is
// never closed is then looked up, not searched for to the end of the script
// again for every one.
class SqlStatementSplitter::DollarTags {
public:
    explicit DollarTags(const QString &s)
    {
        std::vector<qsizetype> dollars;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] == QLatin1Char('$'))
                dollars.push_back(i);
        }
        // Every "$tag$" begins at a "$" and ends at the next one, with only
        // name characters between them.
        for (size_t k = 0; k + 1 < dollars.size(); ++k) {
            const qsizetype from = dollars[k], to = dollars[k + 1];
            bool name = true;
            for (qsizetype i = from + 1; i < to && name; ++i)
                name = isTagChar(s[i]);
            if (name)
                at_[s.mid(from, to - from + 1)].push_back(from);
        }
    }

    // The first place at or after `from` where the tag stands; -1 for none.
    qsizetype next(QStringView tag, qsizetype from) const
    {
        const auto places = at_.constFind(tag.toString());
        if (places == at_.cend())
            return -1;
        const auto found = std::lower_bound(places->begin(), places->end(), from);
        return found == places->end() ? -1 : *found;
    }

    static bool isTagChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

private:
    QHash<QString, std::vector<qsizetype>> at_;
};

namespace {

using DollarTags = SqlStatementSplitter::DollarTags;

// End of what opens at `pos` and is kept exactly as written: a quoted literal or
// name ('…', "…", […], a doubled quote staying inside) or a block comment
// (/* … */). Something left open runs to the end of the script. `pos` itself when
// nothing opens there. `tags` indexes the script's "$tag$"s when it has any.
qsizetype quotedEnd(const QString &s, qsizetype pos, std::unique_ptr<DollarTags> &tags)
{
    const qsizetype n = s.size();
    const QChar c = s[pos];
    if (c == QLatin1Char('/') && pos + 1 < n && s[pos + 1] == QLatin1Char('*')) {
        const qsizetype close = s.indexOf(QLatin1String("*/"), pos + 2);
        return close < 0 ? n : close + 2;
    }
    if (c == QLatin1Char('$')) {
        // A $tag$ … $tag$ body (PostgreSQL): kept whole when it is closed.
        qsizetype tagEnd = pos + 1;
        while (tagEnd < n && DollarTags::isTagChar(s[tagEnd]))
            ++tagEnd;
        if (tagEnd >= n || s[tagEnd] != QLatin1Char('$') || (tagEnd > pos + 1 && s[pos + 1].isDigit()))
            return pos;
        const QStringView tag = QStringView(s).mid(pos, tagEnd - pos + 1);
        if (!tags)
            tags = std::make_unique<DollarTags>(s);
        const qsizetype close = tags->next(tag, tagEnd + 1);
        return close < 0 ? pos : close + tag.size();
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
qsizetype wordEnd(const QString &s, qsizetype pos, std::unique_ptr<DollarTags> &tags)
{
    const qsizetype n = s.size();
    while (pos < n) {
        // Nothing opens or ends at a letter, digit or "_" of ASCII.
        const char16_t c = s[pos].unicode();
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_') {
            ++pos;
            continue;
        }
        if (isWhite(s[pos]) || commentAt(s, pos))
            break;
        const qsizetype quoted = quotedEnd(s, pos, tags);
        pos = quoted > pos ? quoted : pos + 1;
    }
    return pos;
}

bool isGo(QStringView word)
{
    // Most words neither have two letters nor blanks (Unicode's too) at an end.
    if (word.isEmpty() || (word.size() != 2 && !word.front().isSpace() && !word.back().isSpace()))
        return false;
    return word.trimmed().compare(QLatin1String("go"), Qt::CaseInsensitive) == 0;
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The leading keyword of a word as written, after any opening parentheses
// ("select*" and "(case" give "select" and "case").
QStringView leadingKeywordView(QStringView word)
{
    qsizetype start = 0;
    while (start < word.size() && word[start] == QLatin1Char('('))
        ++start;
    qsizetype end = start;
    while (end < word.size() && isNameChar(word[end]))
        ++end;
    return word.mid(start, end - start);
}

// The same in lower case.
QString leadingKeyword(QStringView word)
{
    return leadingKeywordView(word).toString().toLower();
}

bool isKeyword(QStringView keyword, const char *lowerCase)
{
    return keyword.compare(QLatin1String(lowerCase), Qt::CaseInsensitive) == 0;
}

// The last keyword of a statement in lower case, empty when it ends otherwise.
QString trailingKeyword(QStringView statement)
{
    qsizetype start = statement.size();
    while (start > 0 && isNameChar(statement[start - 1]))
        --start;
    return statement.mid(start).toString().toLower();
}

// The words that begin a statement of SQLite or PostgreSQL (and the few
// Transact-SQL ones stored texts still hold), not followed by "(", which makes
// a function of one ("replace(...)", "values(...)" stays a statement).
bool beginsStatement(QStringView word)
{
    static const QStringList keywords = {
        "abort",      "alter",    "analyze",   "attach",  "begin",    "call",     "checkpoint", "close",
        "cluster",    "comment",  "commit",    "copy",    "create",   "deallocate", "declare",  "delete",
        "detach",     "discard",  "do",        "drop",    "end",      "exec",     "execute",    "explain",
        "fetch",      "grant",    "if",        "import",  "insert",   "listen",   "load",       "lock",
        "merge",      "move",     "notify",    "pragma",  "prepare",  "print",    "reassign",   "refresh",
        "reindex",    "release",  "replace",   "reset",   "revoke",   "rollback", "savepoint",  "security",
        "select",     "set",      "show",      "start",   "table",    "truncate", "unlisten",   "update",
        "use",        "vacuum",   "values",    "with"};
    const QString keyword = leadingKeyword(word);
    if (keyword.isEmpty() || word.startsWith(QLatin1Char('(')) || !keywords.contains(keyword))
        return false;
    return word.size() == keyword.size() || word[keyword.size()] != QLatin1Char('(')
           || keyword == QLatin1String("values");
}

// The keywords a statement gathered is asked whether it holds (asksForMore).
constexpr const char *kAskedKeywords[] = {"values", "select", "default", "set", "conflict", "trigger"};

// The statement gathered so far: its first keyword, which of the keywords
// asked about it holds, and how deep it is inside a body (a trigger's or an
// atomic function's BEGIN … END) or a CASE … END.
// What is asked of each word is kept as it comes, without making a text of
// it, so that no comment between words makes them be looked through again:
// asking whether the statement holds a keyword costs the same however many
// words it has.
struct Gathered {
    QString text;
    QString first;
    unsigned asked = 0; // bit i: kAskedKeywords[i] is one of its keywords
    // Every keyword so far is EXPLAIN or one of its options.
    bool explainOptionsOnly = true;
    int depth = 0;

    bool has(const char *keyword) const
    {
        for (std::size_t i = 0; i < std::size(kAskedKeywords); ++i) {
            if (std::strcmp(kAskedKeywords[i], keyword) == 0)
                return (asked & (1u << i)) != 0;
        }
        Q_ASSERT_X(false, "Gathered::has", keyword);
        return false;
    }

    // Words are joined by a blank: the text ends as its last word does.
    QString trailing() const { return trailingKeyword(text); }

    void append(QStringView word)
    {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += word;
        const QStringView keyword = leadingKeywordView(word);
        // Every keyword asked about is ASCII and at most 8 letters long: a word
        // in lower case in a small buffer is compared without Qt's case
        // folding. Other words fold as Qt folds them.
        char lower[kShortKeyword + 1];
        const bool ascii = shortKeyword(keyword, lower);
        const auto is = [&](const char *lowerCase) {
            return ascii ? std::strcmp(lower, lowerCase) == 0 : isKeyword(keyword, lowerCase);
        };
        for (std::size_t i = 0; i < std::size(kAskedKeywords); ++i) {
            if (is(kAskedKeywords[i]))
                asked |= 1u << i;
        }
        if (first.isEmpty())
            first = keyword.toString().toLower();
        else if (is("case") || (is("begin") && first == QLatin1String("create")))
            ++depth;
        else if (is("end") && depth > 0)
            --depth;
        explainOptionsOnly = explainOptionsOnly
                             && (is("explain") || is("analyze") || is("verbose") || is("query") || is("plan")
                                 || keyword.isEmpty());
    }

    static constexpr qsizetype kShortKeyword = 8;

    // Writes `keyword` in lower case to `lower` when it is ASCII and at most
    // kShortKeyword long; false for any other word (left to isKeyword).
    static bool shortKeyword(QStringView keyword, char *lower)
    {
        if (keyword.size() > kShortKeyword) {
            // Longer than every keyword asked: ASCII, it equals none of them.
            for (const QChar c : keyword) {
                if (c.unicode() >= 0x80)
                    return false;
            }
            lower[0] = '\x01'; // matches nothing
            lower[1] = '\0';
            return true;
        }
        qsizetype i = 0;
        for (; i < keyword.size(); ++i) {
            const char16_t c = keyword[i].unicode();
            if (c >= 0x80)
                return false;
            lower[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        }
        lower[i] = '\0';
        return true;
    }
};

// Whether the statement gathered must go on with `next` although `next` can
// begin a statement: it ends in an operator, an open parenthesis or a keyword
// that asks for more ("as", "where", "union"), or its form wants the word
// (an insert's rows, an update's SET, an upsert's DO, a trigger's body).
bool asksForMore(const Gathered &statement, QStringView next)
{
    const QChar last = statement.text.back();
    if (QStringView(u"(,=<>+-|&").contains(last))
        return true;
    static const QStringList continued = {
        "as",     "union",  "all",     "except",  "intersect", "select", "from",  "where",  "and",
        "or",     "not",    "in",      "on",      "join",      "set",    "values", "by",    "into",
        "then",   "else",   "when",    "case",    "like",      "is",     "distinct", "exists", "between",
        "using",  "table",  "for",     "after",   "before",    "of",     "create", "drop",  "alter",
        "grant",  "revoke", "explain", "lock",    "truncate",  "temp",   "temporary", "unique", "materialized",
        "recursive"};
    const QString trailing = statement.trailing();
    if (continued.contains(trailing))
        return true;
    const QString word = leadingKeyword(next);
    const QString &first = statement.first;
    const bool insert = first == QLatin1String("insert") || first == QLatin1String("replace");
    // An insert without its rows yet takes them from the next words.
    if (insert && !statement.has("values") && !statement.has("select") && !statement.has("default")
        && (word == QLatin1String("select") || word == QLatin1String("with") || word == QLatin1String("values")
            || word == QLatin1String("table")))
        return true;
    // A query after the named subqueries of WITH.
    if (first == QLatin1String("with") && statement.text.endsWith(QLatin1Char(')')))
        return true;
    if (word == QLatin1String("set")
        && ((first == QLatin1String("update") && !statement.has("set")) || first == QLatin1String("alter")
            || trailing == QLatin1String("update") || trailing == QLatin1String("delete")))
        return true;
    // An upsert's DO UPDATE / DO NOTHING, a rule's DO INSTEAD.
    if (word == QLatin1String("do") && (statement.has("conflict") || first == QLatin1String("create")))
        return true;
    if (first == QLatin1String("create")
        && (word == QLatin1String("begin") || (word == QLatin1String("execute") && statement.has("trigger"))
            || word == QLatin1String("start")))
        return true;
    if (first == QLatin1String("alter") && (word == QLatin1String("drop") || word == QLatin1String("reset")))
        return true;
    // EXPLAIN and its options before the statement explained.
    if (first == QLatin1String("explain") && statement.explainOptionsOnly)
        return true;
    return false;
}

} // namespace

SqlStatementSplitter::SqlStatementSplitter(const QString &script) : script_(script) {}

SqlStatementSplitter::~SqlStatementSplitter() = default;

QString SqlStatementSplitter::Next()
{
    const QString &script = script_;
    const qsizetype n = script.size();
    qsizetype pos = pos_;
    Gathered statement;
    // A comment stood between the statement gathered and the next word.
    bool afterComment = false;
    auto finish = [&](qsizetype consumed) {
        pos_ = consumed;
        return statement.text;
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
        const qsizetype end = wordEnd(script, pos, tags_);
        const QStringView word = QStringView(script).mid(pos, end - pos);
        if (isGo(word)) {
            pos = end;
            afterComment = false;
            if (!statement.text.isEmpty())
                return finish(pos);
            continue;
        }
        // A comment between two statements still separates them: the one
        // gathered ended with ";", or the next word begins a statement and the
        // one gathered asks for nothing more. Inside a body nothing ends there.
        if (afterComment && !statement.text.isEmpty() && statement.depth == 0
            && (statement.text.endsWith(QLatin1Char(';')) || (beginsStatement(word) && !asksForMore(statement, word))))
            return finish(pos);
        afterComment = false;
        statement.append(word);
        pos = end;
    }
}

QString StripSqlPrefix(QString &script)
{
    SqlStatementSplitter splitter(script);
    const QString statement = splitter.Next();
    script.remove(0, splitter.Position());
    return statement;
}
