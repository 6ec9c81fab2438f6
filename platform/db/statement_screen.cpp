#include "platform/db/statement_screen.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace platform::db {

namespace {

// One significant piece of SQL text: blanks and comments are skipped.
struct Token {
    enum Kind { Word, QuotedName, Literal, Parameter, Symbol } kind;
    QString text; // words in lower case; a symbol's character
    qsizetype start = 0, end = 0; // where it lies in the text
};

// Splits SQL text as the engine reads it, far enough to tell statements,
// keywords and names apart: comments (PostgreSQL nests block comments),
// quoted literals (PostgreSQL's E'..' with backslash escapes and $tag$..$tag$
// bodies), quoted names ("..", and on SQLite [..] and `..`), parameters.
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
        } else if (c == u'?' || c == u'$' || ((c == u':' || c == u'@') && i_ + 1 < s_.size() && isWordStart(s_.at(i_ + 1)))) {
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

// Functions that change the session's role or settings, or run SQL text of
// their own, where the role check would not see it; and the large-object
// functions: large objects belong to no table, so no grant keeps a session
// from making them, and they outlive it.
bool isForbiddenFunction(const QString &name)
{
    static const QStringList names{
        QStringLiteral("set_config"),     QStringLiteral("query_to_xml"),
        QStringLiteral("query_to_xmlschema"), QStringLiteral("query_to_xml_and_xmlschema"),
        QStringLiteral("cursor_to_xml"),  QStringLiteral("cursor_to_xmlschema"),
        QStringLiteral("ts_stat"),        QStringLiteral("ts_rewrite"),
        QStringLiteral("lo_create"),      QStringLiteral("lo_creat"),
        QStringLiteral("lo_import"),      QStringLiteral("lo_export"),
        QStringLiteral("lo_from_bytea"),  QStringLiteral("lo_put"),
        QStringLiteral("lo_get"),         QStringLiteral("lo_open"),
        QStringLiteral("lo_truncate"),    QStringLiteral("lo_truncate64"),
        QStringLiteral("lo_unlink"),      QStringLiteral("lowrite"),
        QStringLiteral("loread"),
    };
    return names.contains(name) || name.startsWith(QLatin1String("dblink"));
}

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

} // namespace

QString restrictedStatementRefusal(const QString &sql, bool postgres, bool queriesOnly)
{
    Lexer lexer(sql, postgres);
    QList<QList<Token>> statements{{}};
    Token token;
    while (lexer.next(token)) {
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
    QString previousWord;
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
        if (t.kind == Token::Symbol && t.text == QLatin1String("u&"))
            return QStringLiteral("语句不能使用U&转义");
        if (t.kind != Token::Word && t.kind != Token::QuotedName)
            continue;
        if (postgres && isForbiddenFunction(t.text))
            return QStringLiteral("语句不能调用%1").arg(t.text);
        // SELECT .. INTO makes a table; only INSERT and MERGE write into one.
        if (postgres && t.kind == Token::Word && t.text == QLatin1String("into") && previousWord != QLatin1String("insert")
            && previousWord != QLatin1String("merge"))
            return QStringLiteral("查询不能建立新表");
        if (t.kind == Token::Word)
            previousWord = t.text;
    }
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
    const auto close = [&] {
        if (from >= 0)
            statements << sql.mid(from, to - from);
        from = -1;
        first.clear();
        depth = 0;
    };
    while (lexer.next(token)) {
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
    return statements;
}

} // namespace platform::db
