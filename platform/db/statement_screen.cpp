#include "platform/db/statement_screen.h"

#include "platform/request_deadline.h"
#include "platform/request_memory.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

namespace platform::db {

namespace {

// The screen's passes look at the request's time now and then: a text any
// user sends may be long.
constexpr qsizetype kTokensBetweenLooks = 4096;
const QString kTimeIsUp = QStringLiteral("请求执行超过时限,已停止");

// One significant piece of SQL text: blanks and comments are skipped.
struct Token {
    enum Kind { Word, QuotedName, Literal, Parameter, Symbol } kind;
    QString text; // words in lower case; a symbol's character
    qsizetype start = 0, end = 0; // where it lies in the text
};

// What the screen holds of a text it reads (its tokens, the calls it learns)
// counts in the calling thread's request's memory as it grows, looked at
// with the request's time: a text that would take more is refused with the
// budget's words (and the request with it).
class ScreenMeasure {
public:
    // Counts `bytes` more; false once they would not fit.
    bool take(int64_t bytes)
    {
        held_ += bytes;
        if (held_ - measure_.bytes() < kStep)
            return true;
        return measure_.grow(held_ + kStep);
    }
    static int64_t tokenBytes(const Token &token)
    {
        return int64_t(sizeof(Token)) + platform::textBytes(token.text.size());
    }
    static QString refusal() { return platform::requestMemoryRefusal(); }

private:
    static constexpr int64_t kStep = int64_t(1) << 20;
    platform::ResultMeasure measure_;
    int64_t held_ = 0;
};

// Splits SQL text as the engine reads it, far enough to tell statements,
// keywords and names apart: comments (PostgreSQL nests block comments),
// quoted literals (PostgreSQL's E'..' with backslash escapes and $tag$..$tag$
// bodies), quoted names ("..", and on SQLite [..] and `..`), parameters. A
// parameter is what the engine takes for one: on PostgreSQL only $n (a "?",
// ":" or "@" there is an operator's or a slice's character, and the name after
// it a name like any other); on SQLite also ?, ?n, :name, @name and $name.
class Lexer {
public:
    Lexer(const QString &text, bool postgres)
        : s_(text)
        , postgres_(postgres)
    {
    }

    // False at the end of the text.
    bool next(Token &token)
    {
        skipTrivia();
        if (i_ >= s_.size())
            return false;
        const qsizetype start = i_;
        read(token);
        token.start = start;
        token.end = i_;
        return true;
    }

private:
    void read(Token &token)
    {
        const QChar c = s_.at(i_);
        if (c == u'\'') {
            literal(false);
            token = {Token::Literal, QString()};
        } else if (c == u'"' || (!postgres_ && c == u'`')) {
            token = {Token::QuotedName, quoted(c, c).toLower()};
        } else if (!postgres_ && c == u'[') {
            token = {Token::QuotedName, quoted(u'[', u']').toLower()};
        } else if (c == u'$' && postgres_ && dollarBody()) {
            token = {Token::Literal, QString()};
        } else if (isWordStart(c)) {
            const qsizetype start = i_;
            while (i_ < s_.size() && isWordPart(s_.at(i_)))
                ++i_;
            const QString word = s_.mid(start, i_ - start).toLower();
            if (postgres_ && i_ < s_.size() && s_.at(i_) == u'\'' && word == QLatin1String("e")) {
                literal(true);
                token = {Token::Literal, QString()};
            } else if (postgres_ && word == QLatin1String("u") && s_.mid(i_, 1) == QLatin1String("&")) {
                // U&'..' and U&"..": escapes could spell any name; reported as
                // a symbol the screen refuses.
                ++i_;
                token = {Token::Symbol, QStringLiteral("u&")};
            } else {
                token = {Token::Word, word};
            }
        } else if (c.isDigit()) {
            while (i_ < s_.size() && (s_.at(i_).isLetterOrNumber() || s_.at(i_) == u'.'))
                ++i_;
            token = {Token::Literal, QString()};
        } else if (postgres_ && c == u'$' && i_ + 1 < s_.size() && s_.at(i_ + 1).isDigit()) {
            ++i_;
            while (i_ < s_.size() && s_.at(i_).isDigit())
                ++i_;
            token = {Token::Parameter, QString()};
        } else if (!postgres_
                   && (c == u'?' || c == u'$'
                       || ((c == u':' || c == u'@') && i_ + 1 < s_.size() && isWordStart(s_.at(i_ + 1))))) {
            ++i_;
            while (i_ < s_.size() && isWordPart(s_.at(i_)))
                ++i_;
            token = {Token::Parameter, QString()};
        } else {
            ++i_;
            token = {Token::Symbol, QString(c)};
        }
    }

    static bool isWordStart(QChar c) { return c.isLetter() || c == u'_' || c.unicode() >= 0x80; }
    static bool isWordPart(QChar c) { return isWordStart(c) || c.isDigit() || c == u'$'; }

    void skipTrivia()
    {
        while (i_ < s_.size()) {
            const QChar c = s_.at(i_);
            if (c.isSpace()) {
                ++i_;
            } else if (c == u'-' && s_.mid(i_, 2) == QLatin1String("--")) {
                while (i_ < s_.size() && s_.at(i_) != u'\n')
                    ++i_;
            } else if (c == u'/' && s_.mid(i_, 2) == QLatin1String("/*")) {
                blockComment();
            } else {
                return;
            }
        }
    }

    void blockComment()
    {
        int depth = 0;
        while (i_ < s_.size()) {
            if (s_.mid(i_, 2) == QLatin1String("/*") && (depth == 0 || postgres_)) {
                ++depth;
                i_ += 2;
            } else if (s_.mid(i_, 2) == QLatin1String("*/")) {
                i_ += 2;
                if (--depth == 0)
                    return;
            } else {
                ++i_;
            }
        }
    }

    // From the opening quote past the closing one; a doubled quote stands for one.
    void literal(bool backslashEscapes)
    {
        ++i_;
        while (i_ < s_.size()) {
            const QChar c = s_.at(i_++);
            if (backslashEscapes && c == u'\\') {
                ++i_;
            } else if (c == u'\'') {
                if (i_ < s_.size() && s_.at(i_) == u'\'')
                    ++i_;
                else
                    return;
            }
        }
    }

    QString quoted(QChar open, QChar close)
    {
        ++i_;
        QString name;
        while (i_ < s_.size()) {
            const QChar c = s_.at(i_++);
            if (c == close) {
                if (open == close && i_ < s_.size() && s_.at(i_) == close) {
                    name += c;
                    ++i_;
                    continue;
                }
                break;
            }
            name += c;
        }
        return name;
    }

    // A $tag$..$tag$ body; false (nothing consumed) when "$" starts none.
    bool dollarBody()
    {
        qsizetype j = i_ + 1;
        if (j < s_.size() && s_.at(j).isDigit())
            return false; // $1: a parameter
        while (j < s_.size() && s_.at(j) != u'$') {
            if (!isWordPart(s_.at(j)) || s_.at(j) == u'$')
                return false;
            ++j;
        }
        if (j >= s_.size())
            return false;
        const QString tag = s_.mid(i_, j - i_ + 1);
        const qsizetype end = s_.indexOf(tag, j + 1);
        i_ = end < 0 ? s_.size() : end + tag.size();
        return true;
    }

    const QString &s_;
    const bool postgres_;
    qsizetype i_ = 0;
};

bool isQuery(const Token &first)
{
    return first.kind == Token::Symbol ? first.text == QLatin1String("(")
                                       : first.text == QLatin1String("select") || first.text == QLatin1String("with")
                                             || first.text == QLatin1String("values") || first.text == QLatin1String("table");
}

bool opensAllowedStatement(const QList<Token> &tokens, bool postgres)
{
    qsizetype at = 0;
    while (at < tokens.size() && tokens[at].kind == Token::Symbol && tokens[at].text == QLatin1String("("))
        ++at;
    if (at >= tokens.size() || tokens[at].kind != Token::Word)
        return false;
    const QString &word = tokens[at].text;
    static const QStringList queries{QStringLiteral("select"), QStringLiteral("with"), QStringLiteral("values")};
    if (queries.contains(word))
        return true;
    if (at > 0)
        return false; // only queries stand in parentheses
    static const QStringList writes{QStringLiteral("insert"), QStringLiteral("update"), QStringLiteral("delete")};
    if (writes.contains(word))
        return true;
    return postgres ? word == QLatin1String("table") || word == QLatin1String("merge")
                    : word == QLatin1String("replace");
}

// PostgreSQL's calls whose work grows with two values at once and which look
// at no cancel, not even while the statement is planned (where a constant
// expression is worked out): the server could neither stop them nor end
// their session. A restricted statement gives each the value it looks for
// (the text searched for, the characters trimmed or translated, the LIKE
// pattern, the one side of a containment, an overlap or a test for any or
// all of several keys) as a short constant, so
// that the call takes time in proportion to the other value alone; XPath,
// whose work grows with its document in a way no constant bounds, is refused.
class UnstoppableCalls {
public:
    UnstoppableCalls(const QList<Token> &tokens, const QString &sql, ScreenMeasure &measure)
        : t_(tokens)
        , sql_(sql)
        , measure_(measure)
    {
        learnBrackets();
    }

    QString refusal() const
    {
        if (!fitted_)
            return ScreenMeasure::refusal();
        for (qsizetype i = 0, looked = 0; i < t_.size(); ++i) {
            if (++looked % kTokensBetweenLooks == 0 && platform::requestTimeIsUp())
                return kTimeIsUp;
            const Token &token = t_[i];
            if (token.kind == Token::Word && (token.text == QLatin1String("like") || token.text == QLatin1String("ilike"))) {
                if (!shortConstantAt(i + 1))
                    return QStringLiteral("%1的模式只能是不超过%2个字符的常量").arg(token.text.toUpper()).arg(kLongest);
                continue;
            }
            if ((token.kind == Token::Word || token.kind == Token::QuotedName) && isSymbol(i + 1, u'(')) {
                const QString why = callRefusal(token.text, i + 1);
                if (!why.isEmpty())
                    return why;
                continue;
            }
            qsizetype next = i;
            const QString op = operatorAt(i, &next);
            if (op.isEmpty())
                continue;
            if (op == QLatin1String("~~") || op == QLatin1String("~~*") || op == QLatin1String("!~~")
                || op == QLatin1String("!~~*")) {
                if (!shortConstantAt(next))
                    return QStringLiteral("%1的模式只能是不超过%2个字符的常量").arg(op).arg(kLongest);
            } else if (op == QLatin1String("@>") || op == QLatin1String("&&") || op == QLatin1String("?|")
                       || op == QLatin1String("?&")) {
                if (!shortConstantAt(next))
                    return QStringLiteral("%1右边只能是不超过%2个字符的常量").arg(op).arg(kLongest);
            } else if (op == QLatin1String("<@") || op.startsWith(QLatin1String("<@"))) {
                if (!shortConstantBefore(i))
                    return QStringLiteral("<@左边只能是不超过%1个字符的常量").arg(kLongest);
            }
            i = next - 1;
        }
        return QString();
    }

private:
    // The characters a constant the calls look for may have.
    static constexpr int kLongest = 100;

    // The function called at `open` (its "("): why it may not run as it is
    // written; empty when it may.
    QString callRefusal(const QString &name, qsizetype open) const
    {
        static const QStringList xpath{QStringLiteral("xpath"), QStringLiteral("xpath_exists"),
                                       QStringLiteral("xmlexists"), QStringLiteral("xmltable")};
        static const QStringList wholeValues{QStringLiteral("arraycontains"), QStringLiteral("arraycontained"),
                                             QStringLiteral("arrayoverlap"), QStringLiteral("jsonb_contains"),
                                             QStringLiteral("jsonb_contained"), QStringLiteral("jsonb_exists_any"),
                                             QStringLiteral("jsonb_exists_all"), QStringLiteral("operator")};
        if (xpath.contains(name) || wholeValues.contains(name))
            return QStringLiteral("语句不能调用%1").arg(name);
        // The arguments that must be short constants, from the second on.
        static const QStringList second{
            QStringLiteral("strpos"),      QStringLiteral("split_part"),   QStringLiteral("btrim"),
            QStringLiteral("ltrim"),       QStringLiteral("rtrim"),        QStringLiteral("replace"),
            QStringLiteral("like"),        QStringLiteral("notlike"),      QStringLiteral("textlike"),
            QStringLiteral("textnlike"),   QStringLiteral("texticlike"),   QStringLiteral("texticnlike"),
            QStringLiteral("bytealike"),   QStringLiteral("byteanlike"),   QStringLiteral("namelike"),
            QStringLiteral("namenlike"),   QStringLiteral("nameiclike"),   QStringLiteral("nameicnlike"),
            QStringLiteral("bpcharlike"),  QStringLiteral("bpcharnlike"),  QStringLiteral("bpchariclike"),
            QStringLiteral("bpcharicnlike")};
        static const QStringList secondAndThird{QStringLiteral("translate"), QStringLiteral("string_to_array"),
                                                QStringLiteral("string_to_table")};
        const bool position = name == QLatin1String("position");
        const bool trim = name == QLatin1String("trim");
        if (!position && !trim && !second.contains(name) && !secondAndThird.contains(name))
            return QString();
        const Call &call = calls_.at(open);
        const qsizetype close = call.close;
        std::vector<std::pair<qsizetype, qsizetype>> arguments; // token ranges at the top level
        qsizetype from = open + 1;
        for (const qsizetype comma : call.commas) {
            if (comma >= close)
                break;
            arguments.push_back({from, comma});
            from = comma + 1;
        }
        arguments.push_back({from, close});
        const qsizetype in = call.in < close ? call.in : -1;
        const qsizetype fromWord = call.from < close ? call.from : -1;
        const QString refused = QStringLiteral("%1()查找的值只能是不超过%2个字符的常量").arg(name).arg(kLongest);
        if (position && in >= 0)
            return shortConstantIn(open + 1, in) ? QString() : refused;
        if (trim) {
            // trim([both|leading|trailing] [characters] from text [, characters])
            // or trim([both|leading|trailing] text [, characters]).
            qsizetype start = open + 1;
            if (isWord(start, "both") || isWord(start, "leading") || isWord(start, "trailing"))
                ++start;
            if (fromWord >= 0 && fromWord > start && !shortConstantIn(start, fromWord))
                return refused;
        }
        const qsizetype last = secondAndThird.contains(name) ? 2 : trim ? qsizetype(arguments.size()) - 1 : 1;
        for (qsizetype a = 1; a < qsizetype(arguments.size()) && a <= last; ++a) {
            if (!shortConstantIn(arguments[size_t(a)].first, arguments[size_t(a)].second))
                return refused;
        }
        return QString();
    }

    // Whether the tokens from `from` to `to` are exactly one short constant.
    bool shortConstantIn(qsizetype from, qsizetype to) const
    {
        int length = 0;
        return constantEnd(from, &length) == to && length <= kLongest;
    }

    // Whether a short constant starts at `at` and the expression goes on with
    // nothing that would take it into a longer value.
    bool shortConstantAt(qsizetype at) const
    {
        int length = 0;
        const qsizetype end = constantEnd(at, &length);
        return end >= 0 && length <= kLongest && !isSymbol(end, u'|');
    }

    // Whether a short constant ends just before the operator at `at`.
    bool shortConstantBefore(qsizetype at) const
    {
        qsizetype k = at - 1;
        while (k >= 0 && isSymbol(k, u']') && isSymbol(k - 1, u'['))
            k -= 2;
        if (isCastName(k))
            k -= 3;
        if (k < 0 || t_[k].kind != Token::Literal || (k > 0 && isSymbol(k - 1, u'|')))
            return false;
        return contentLength(t_[k]) <= kLongest;
    }

    // Past a constant starting at `at`: literals joined by "||", an ARRAY of
    // literals, in parentheses or not, with a cast or not; -1 when none
    // starts there. `length` counts the characters of its literals.
    qsizetype constantEnd(qsizetype at, int *length) const
    {
        qsizetype opened = 0;
        while (isSymbol(at + opened, u'('))
            ++opened;
        qsizetype k = innerConstantEnd(at + opened, length);
        for (; k >= 0 && opened > 0; --opened)
            k = isSymbol(k, u')') ? castEnd(k + 1) : -1;
        return k;
    }

    qsizetype innerConstantEnd(qsizetype at, int *length) const
    {
        qsizetype k = at;
        if (isWord(k, "array") && isSymbol(k + 1, u'[')) {
            k += 2;
            while (k < t_.size() && t_[k].kind == Token::Literal) {
                *length += contentLength(t_[k]);
                ++k;
                if (!isSymbol(k, u','))
                    break;
                ++k;
            }
            return isSymbol(k, u']') ? castEnd(k + 1) : -1;
        }
        if (k >= t_.size() || t_[k].kind != Token::Literal)
            return -1;
        *length += contentLength(t_[k]);
        ++k;
        while (isSymbol(k, u'|') && isSymbol(k + 1, u'|') && k + 2 < t_.size() && t_[k + 2].kind == Token::Literal) {
            *length += contentLength(t_[k + 2]);
            k += 3;
        }
        return castEnd(k);
    }

    // Past a "::type" or "::type[]" at `at`, if there is one.
    qsizetype castEnd(qsizetype at) const
    {
        if (!isCastName(at + 2))
            return at;
        qsizetype k = at + 3;
        while (isSymbol(k, u'[') && isSymbol(k + 1, u']'))
            k += 2;
        return k;
    }

    // The operator whose first character is the token at `at` (characters
    // written together), and where the tokens after it start.
    QString operatorAt(qsizetype at, qsizetype *next) const
    {
        static const QString chars = QStringLiteral("+-*/<>=~!@#%^&|`?");
        QString op;
        qsizetype k = at;
        for (; k < t_.size(); ++k) {
            const Token &token = t_[k];
            if (k > at && token.start != t_[k - 1].end)
                break;
            const QChar c = sql_.at(token.start);
            if (!chars.contains(c))
                break;
            op += c;
        }
        *next = k;
        return op;
    }

    // What a call's arguments are made of, learnt for every "(" in one pass:
    // its matching ")" (the end of the statement when there is none), and the
    // commas, the first IN and the first FROM outside any bracket inside it.
    struct Call {
        qsizetype close = 0;
        std::vector<qsizetype> commas;
        qsizetype in = std::numeric_limits<qsizetype>::max();
        qsizetype from = std::numeric_limits<qsizetype>::max();
    };

    void learnBrackets()
    {
        std::vector<qsizetype> parens; // the "(" still open
        std::vector<qsizetype> brackets; // "(" and "[" still open, each ")" or "]" closing the last
        for (qsizetype k = 0; k < t_.size(); ++k) {
            if (isSymbol(k, u'(')) {
                // A call's entry, and its place on the stacks.
                if (!measure_.take(kCallBytes)) {
                    fitted_ = false;
                    return;
                }
                calls_[k].close = t_.size();
                parens.push_back(k);
                brackets.push_back(k);
            } else if (isSymbol(k, u'[')) {
                brackets.push_back(k);
            } else if (isSymbol(k, u')') || isSymbol(k, u']')) {
                if (isSymbol(k, u')') && !parens.empty()) {
                    calls_[parens.back()].close = k;
                    parens.pop_back();
                }
                if (!brackets.empty())
                    brackets.pop_back();
            } else if (!brackets.empty() && isSymbol(brackets.back(), u'(')) {
                Call &call = calls_[brackets.back()];
                if (isSymbol(k, u',')) {
                    if (!measure_.take(int64_t(sizeof(qsizetype)) * 2)) {
                        fitted_ = false;
                        return;
                    }
                    call.commas.push_back(k);
                }
                else if (isWord(k, "in") && call.in > k)
                    call.in = k;
                else if (isWord(k, "from") && call.from > k)
                    call.from = k;
            }
        }
    }

    int contentLength(const Token &token) const
    {
        const QChar first = sql_.at(token.start);
        const bool quoted = first == u'\'' || first == u'$' || first == u'e' || first == u'E';
        return int(token.end - token.start) - (quoted ? 2 : 0);
    }

    // The type's name of a cast ("::type"), right after its two colons.
    bool isCastName(qsizetype k) const
    {
        return k >= 2 && k < t_.size() && (t_[k].kind == Token::Word || t_[k].kind == Token::QuotedName)
               && isSymbol(k - 1, u':') && isSymbol(k - 2, u':') && t_[k - 2].end == t_[k - 1].start;
    }

    bool isSymbol(qsizetype k, char16_t c) const
    {
        return k >= 0 && k < t_.size() && t_[k].kind == Token::Symbol && t_[k].text.size() == 1 && t_[k].text[0] == c;
    }

    bool isWord(qsizetype k, const char *word) const
    {
        return k >= 0 && k < t_.size() && t_[k].kind == Token::Word && t_[k].text == QLatin1String(word);
    }

    // What one call's entry takes: its node in the map, its bucket, and its
    // place on the stacks of open brackets.
    static constexpr int64_t kCallBytes = int64_t(sizeof(Call)) + 48 + 2 * int64_t(sizeof(qsizetype));

    const QList<Token> &t_;
    const QString &sql_;
    ScreenMeasure &measure_;
    std::unordered_map<qsizetype, Call> calls_;
    bool fitted_ = true;
};

} // namespace

QString restrictedStatementRefusal(const QString &sql, bool postgres, bool queriesOnly)
{
    Lexer lexer(sql, postgres);
    QList<QList<Token>> statements{{}};
    ScreenMeasure measure;
    Token token;
    for (qsizetype read = 1; lexer.next(token); ++read) {
        if (read % kTokensBetweenLooks == 0 && platform::requestTimeIsUp())
            return kTimeIsUp;
        // A token's place in its list (which moves as the list grows) and its text.
        if (!measure.take(ScreenMeasure::tokenBytes(token) + int64_t(sizeof(Token))))
            return ScreenMeasure::refusal();
        if (token.kind == Token::Symbol && token.text == QLatin1String(";")) {
            if (!statements.last().isEmpty())
                statements.append(QList<Token>());
            continue;
        }
        statements.last().append(token);
    }
    if (statements.last().isEmpty())
        statements.removeLast();
    if (statements.size() > 1)
        return QStringLiteral("一次只能执行一条语句");
    if (statements.isEmpty())
        return QString();
    const QList<Token> &statement = statements.first();
    if (!opensAllowedStatement(statement, postgres))
        return QStringLiteral("只能执行查询、插入、修改和删除语句");
    static const QStringList writes{QStringLiteral("insert"), QStringLiteral("update"), QStringLiteral("delete"),
                                    QStringLiteral("merge")};
    if (queriesOnly
        && (!isQuery(statement.first()) || std::any_of(statement.begin(), statement.end(), [](const Token &t) {
               return t.kind == Token::Word && writes.contains(t.text);
           })))
        return QStringLiteral("这里只能执行查询");
    const Token *previous = nullptr;
    for (const Token &t : statement) {
        // A row lock (FOR UPDATE, FOR NO KEY UPDATE, FOR SHARE, FOR KEY
        // SHARE) holds every row the query reads, not only those the
        // statement writes, for as long as its call runs: a call that answers
        // no cancel would keep other users' saves of any of them waiting.
        static const QStringList rowLocks{QStringLiteral("update"), QStringLiteral("share"), QStringLiteral("no"),
                                          QStringLiteral("key")};
        const bool followsFor =
            previous && previous->kind == Token::Word && previous->text == QLatin1String("for");
        previous = &t;
        if (postgres && followsFor && t.kind == Token::Word && rowLocks.contains(t.text))
            return QStringLiteral("查询不能锁定行");
        // U& escapes could spell the name of a call the screen bounds.
        if (t.kind == Token::Symbol && t.text == QLatin1String("u&"))
            return QStringLiteral("语句不能使用U&转义");
    }
    if (postgres)
        return UnstoppableCalls(statement, sql, measure).refusal();
    return QString();
}

StatementShape statementShape(const QString &sql, bool postgres)
{
    StatementShape shape;
    // Without a semicolon there is one statement at most, and most texts open
    // with their first word.
    if (!sql.contains(u';')) {
        qsizetype i = 0;
        while (i < sql.size() && sql.at(i).isSpace())
            ++i;
        qsizetype end = i;
        while (end < sql.size() && sql.at(end).isLetter() && sql.at(end).unicode() < 128)
            ++end;
        if (end > i && (end == sql.size() || !sql.at(end).isLetterOrNumber())) {
            shape.statements = 1;
            shape.firstWord = sql.mid(i, end - i).toLower();
            return shape;
        }
    }
    Lexer lexer(sql, postgres);
    Token token;
    bool opened = false;
    while (lexer.next(token)) {
        if (token.kind == Token::Symbol && token.text == QLatin1String(";")) {
            opened = false;
            continue;
        }
        if (!opened) {
            opened = true;
            if (++shape.statements == 1 && token.kind == Token::Word)
                shape.firstWord = token.text;
        }
    }
    return shape;
}

QStringList splitStatements(const QString &sql, bool postgres)
{
    Lexer lexer(sql, postgres);
    QStringList statements;
    Token token;
    qsizetype from = -1;
    qsizetype to = -1;
    QString first;
    int depth = 0;
    // The statements count in the request's memory as they are split off: a
    // text of more than it takes is split into none (and the request refused).
    ScreenMeasure measure;
    bool fitted = true;
    const auto close = [&] {
        if (from >= 0) {
            fitted = fitted && measure.take(2 * int64_t(sizeof(QString)) + platform::textBytes(to - from));
            if (fitted)
                statements << sql.mid(from, to - from);
        }
        from = -1;
        first.clear();
        depth = 0;
    };
    while (fitted && lexer.next(token)) {
        if (token.kind == Token::Symbol && token.text == QLatin1String(";") && depth == 0) {
            close();
            continue;
        }
        if (from < 0) {
            from = token.start;
            first = token.kind == Token::Word ? token.text : QString();
        } else if (token.kind == Token::Word) {
            // A body's statements end with ";" inside their CREATE: a trigger's
            // BEGIN … END (SQLite), a function's BEGIN ATOMIC … END.
            if (token.text == QLatin1String("case") || (token.text == QLatin1String("begin") && first == QLatin1String("create")))
                ++depth;
            else if (token.text == QLatin1String("end") && depth > 0)
                --depth;
        }
        to = token.end;
    }
    close();
    if (!fitted)
        return QStringList();
    return statements;
}

namespace {

// The first words of a statement, in lower case: at most `count`, fewer when
// anything but a word comes first.
QStringList leadingWords(const QString &statement, bool postgres, int count)
{
    Lexer lexer(statement, postgres);
    Token token;
    QStringList words;
    while (words.size() < count && lexer.next(token) && token.kind == Token::Word)
        words << token.text;
    return words;
}

bool opensTransactionControl(const QString &statement, bool postgres)
{
    static const QStringList both{QStringLiteral("begin"),    QStringLiteral("commit"),    QStringLiteral("end"),
                                  QStringLiteral("rollback"), QStringLiteral("savepoint"), QStringLiteral("release")};
    static const QStringList postgresOnly{QStringLiteral("start"), QStringLiteral("abort")};
    const QStringList words = leadingWords(statement, postgres, 2);
    if (words.isEmpty())
        return false;
    const QString &first = words.first();
    if (both.contains(first) || (postgres && postgresOnly.contains(first)))
        return true;
    // PREPARE TRANSACTION; a PREPARE of a statement names it.
    return postgres && first == QLatin1String("prepare") && words.value(1) == QLatin1String("transaction");
}

} // namespace

bool controlsTransaction(const QString &sql, bool postgres)
{
    if (!sql.contains(u';'))
        return opensTransactionControl(sql, postgres);
    const QStringList statements = splitStatements(sql, postgres);
    return std::any_of(statements.begin(), statements.end(),
                       [postgres](const QString &statement) { return opensTransactionControl(statement, postgres); });
}

} // namespace platform::db
