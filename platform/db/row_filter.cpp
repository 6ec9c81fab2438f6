/*
 * Compiles a recordset filter criterion into a tree of Node objects and tests rows against it.
 * Lexer cuts the text into tokens only as the Parser asks for them. Parser descends recursively:
 * expression for OR, term for AND, factor for parentheses, comparison for a field, an operator and
 * a literal. It resolves each field to a column index and each literal to a Value of the column's
 * compare kind. Each node and literal text is charged to a ResultMeasure as it is made.
 * RowFilter::parse releases that measure before parsing and again after a failure. Matching walks
 * the tree for each row, handing ordering to compareWithLiteral and patterns to likeMatches.
 */
#include "platform/db/row_filter.h"

#include "platform/db/ado_types.h"
#include "platform/db/column_value.h"
#include "platform/db/exact_number.h"
#include "platform/db/ole_date.h"
#include "platform/db/row_compare.h"
#include "platform/request_deadline.h"
#include "platform/request_memory.h"

#include <QHash>

namespace platform::db {

namespace {

// The source named in every error raised by this filter.
const QString kSource = QStringLiteral("ADODB.Recordset");

// IsNull and IsNotNull come both from "is [not] null" and from "= null" or "<> null".
enum class Op { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Like, IsNull, IsNotNull };

// Name is a bracketed or double-quoted field. Word is any bare run, so keywords and plain field
// names alike, and keywords are recognized later by isWord. text holds the content without its
// quotes.
struct Token {
    enum Kind { End, Word, Name, String, Date, Number, Operator, Open, Close } kind = End;
    QString text;
};

// Keeps a reference to the criterion, so the text must outlive the lexer; pos_ only moves forward.
class Lexer {
public:
    explicit Lexer(const QString &text) : s_(text) {}

    // Returns false only for an unclosed quote, '#' or '[', with the error set. Reaching the end
    // yields an End token every time it is asked.
    bool next(Token *t, Error *error)
    {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
        // quoted appends to text, so the previous token's text must be cleared first.
        t->text.clear();
        if (pos_ >= s_.size()) {
            t->kind = Token::End;
            return true;
        }
        const QChar c = s_[pos_];
        if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            t->kind = c == QLatin1Char('(') ? Token::Open : Token::Close;
            ++pos_;
            return true;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return quoted(c, c == QLatin1Char('\'') ? Token::String : Token::Name, t, error);
        if (c == QLatin1Char('#'))
            return quoted(c, Token::Date, t, error);
        if (c == QLatin1Char('[')) {
            // A bracketed name runs to the first ']'. There is no doubling inside brackets, so
            // such a name cannot hold ']'.
            const qsizetype close = s_.indexOf(QLatin1Char(']'), pos_ + 1);
            if (close < 0)
                return syntax(error, QStringLiteral("an unclosed '['"));
            t->kind = Token::Name;
            t->text = s_.mid(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            return true;
        }
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=') || c == QLatin1Char('!')) {
            t->kind = Token::Operator;
            t->text = c;
            ++pos_;
            // One character may join: '=' after any of the four, or '>' after '<'. "<=" and "<>"
            // are single tokens, while "=<" lexes as "=" then "<".
            if (pos_ < s_.size() && (s_[pos_] == QLatin1Char('=') || (c == QLatin1Char('<') && s_[pos_] == QLatin1Char('>')))) {
                t->text += s_[pos_];
                ++pos_;
            }
            return true;
        }
        // The first character alone decides the kind. "-5" and "1e3" are Numbers, "x-5" is a Word,
        // and the run stops at any break character, so "5<3" splits into three tokens.
        const bool number = c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+');
        const qsizetype start = pos_;
        while (pos_ < s_.size() && !isBreak(s_[pos_]))
            ++pos_;
        t->kind = number ? Token::Number : Token::Word;
        t->text = s_.mid(start, pos_ - start);
        return true;
    }

    // Wraps the description in the invalid-argument message, with kSource as the error's source.
    static bool syntax(Error *error, const QString &what)
    {
        return fail(error, hr::kInvalidArgument, kSource,
                    QStringLiteral("参数类型不正确,或不在可以接受的范围之内,或与其他参数冲突(筛选条件中有%1)。")
                        .arg(what));
    }

private:
    // The characters that end a bare word or number: spaces and every character that starts
    // another token.
    static bool isBreak(QChar c)
    {
        return c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('\'')
               || c == QLatin1Char('"') || c == QLatin1Char('#') || c == QLatin1Char('[') || c == QLatin1Char('<')
               || c == QLatin1Char('>') || c == QLatin1Char('=') || c == QLatin1Char('!');
    }

    // A quote inside is written twice.
    bool quoted(QChar quote, Token::Kind kind, Token *t, Error *error)
    {
        ++pos_;
        while (pos_ < s_.size()) {
            if (s_[pos_] == quote) {
                // '' inside '...' and "" inside "..." give one quote, so 'O''Brien' yields
                // O'Brien. A date has no doubling: its second '#' always closes it.
                if (pos_ + 1 < s_.size() && s_[pos_ + 1] == quote && quote != QLatin1Char('#')) {
                    t->text += quote;
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                t->kind = kind;
                return true;
            }
            t->text += s_[pos_++];
        }
        return syntax(error, QStringLiteral("an unclosed %1").arg(quote));
    }

    const QString &s_;
    qsizetype pos_ = 0;
};

// Only Word tokens count, so a quoted 'and' is a literal, never a keyword; case is ignored.
bool isWord(const Token &t, const char *word)
{
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

} // namespace

// And and Or use only terms. A Test uses column, op, compare and literal, and literal is left
// empty for the null tests.
struct RowFilter::Node {
    enum Kind { And, Or, Test } kind = Test;
    // The terms of AND and OR sit side by side, so that only parentheses nest.
    std::vector<std::unique_ptr<Node>> terms;
    int column = -1;
    Op op = Op::Equal;
    CompareKind compare = CompareKind::Text;
    Value literal;

    // And stops at the first false term and Or at the first true one. join always gives both at
    // least two terms.
    bool matches(const RowSet &rows, int64_t row) const
    {
        switch (kind) {
        case And:
            for (const auto &t : terms) {
                if (!t->matches(rows, row))
                    return false;
            }
            return true;
        case Or:
            for (const auto &t : terms) {
                if (t->matches(rows, row))
                    return true;
            }
            return false;
        case Test:
            break;
        }
        const Value v = rows.value(row, column);
        const bool missing = v.isNull() || v.isEmpty();
        if (op == Op::IsNull)
            return missing;
        if (op == Op::IsNotNull)
            return !missing;
        // A null or empty field fails every comparison, "<>" included. Note <> 'x' is false when
        // Note is null.
        if (missing)
            return false;
        if (op == Op::Like)
            return likeMatches(textOfValue(v), literal.text());
        int order = 0;
        // A value the kind cannot read, such as text kept in a numeric SQLite column, matches no
        // comparison.
        if (!compareWithLiteral(v, literal, compare, &order))
            return false;
        switch (op) {
        case Op::Equal: return order == 0;
        case Op::NotEqual: return order != 0;
        case Op::Less: return order < 0;
        case Op::Greater: return order > 0;
        case Op::LessEqual: return order <= 0;
        case Op::GreaterEqual: return order >= 0;
        default: return false;
        }
    }
};

namespace {

// Owns the lexer and a one-token lookahead in token_. Every method expects token_ to hold its
// first token and leaves it on the token after what it read.
class Parser {
public:
    Parser(const QString &text, const std::vector<Column> &columns, Error *error, platform::ResultMeasure &measure)
        : lexer_(text), columns_(columns), error_(error), measure_(measure)
    {
    }

    std::unique_ptr<RowFilter::Node> parse()
    {
        // Primes token_ with the first token.
        if (!advance())
            return nullptr;
        std::unique_ptr<RowFilter::Node> node = expression();
        // Trailing tokens are an error: "a = 1 b" parses a comparison, then stops at b.
        if (node && token_.kind != Token::End) {
            Lexer::syntax(error_, QStringLiteral("条件应结束处的%1").arg(token_.text));
            return nullptr;
        }
        return node;
    }

private:
    bool advance() { return lexer_.next(&token_, error_); }

    // Parses one or more operands of part separated by word. A single operand is returned as it
    // is, with no node charged. "a=1 or b=2 or c=3" gives one Or node with three terms, not a
    // nested pair.
    std::unique_ptr<RowFilter::Node> join(RowFilter::Node::Kind kind, const char *word,
                                          std::unique_ptr<RowFilter::Node> (Parser::*part)())
    {
        std::unique_ptr<RowFilter::Node> first = (this->*part)();
        if (!first || !isWord(token_, word))
            return first;
        if (!counted(kNodeBytes))
            return nullptr;
        auto node = std::make_unique<RowFilter::Node>();
        node->kind = kind;
        node->terms.push_back(std::move(first));
        while (isWord(token_, word)) {
            if (!advance())
                return nullptr;
            std::unique_ptr<RowFilter::Node> next = (this->*part)();
            if (!next)
                return nullptr;
            // The terms' list moves as it grows: its old room beside the new.
            if (node->terms.size() == node->terms.capacity()
                && !counted(int64_t(node->terms.capacity()) * 2 * int64_t(sizeof(void *))))
                return nullptr;
            node->terms.push_back(std::move(next));
        }
        return node;
    }

    // OR is made of AND terms, so AND binds tighter: "a=1 or b=2 and c=3" tests a=1 or (b=2 and
    // c=3).
    std::unique_ptr<RowFilter::Node> expression() { return join(RowFilter::Node::Or, "or", &Parser::term); }
    std::unique_ptr<RowFilter::Node> term() { return join(RowFilter::Node::And, "and", &Parser::factor); }

    std::unique_ptr<RowFilter::Node> factor()
    {
        if (token_.kind == Token::Open) {
            // Each parenthesis recurses through expression, term and factor; the depth limit
            // bounds that stack.
            if (depth_ >= kMaxDepth) {
                Lexer::syntax(error_, QStringLiteral("嵌套超过%1层的括号").arg(kMaxDepth));
                return nullptr;
            }
            if (!advance())
                return nullptr;
            ++depth_;
            std::unique_ptr<RowFilter::Node> inner = expression();
            --depth_;
            if (!inner)
                return nullptr;
            if (token_.kind != Token::Close) {
                Lexer::syntax(error_, QStringLiteral("没有配对')'的'('"));
                return nullptr;
            }
            if (!advance())
                return nullptr;
            return inner;
        }
        return comparison();
    }

    std::unique_ptr<RowFilter::Node> comparison()
    {
        // A field is a bare word or a bracketed or double-quoted name; a single-quoted string here
        // is refused.
        if (token_.kind != Token::Word && token_.kind != Token::Name) {
            Lexer::syntax(error_, token_.kind == Token::End ? QStringLiteral("no field where one is expected")
                                                            : QStringLiteral("'%1' where a field is expected").arg(token_.text));
            return nullptr;
        }
        // The node is charged before it is made, so a refused budget allocates nothing.
        if (!counted(kNodeBytes))
            return nullptr;
        auto node = std::make_unique<RowFilter::Node>();
        node->column = columnIndex(token_.text);
        if (node->column < 0) {
            Lexer::syntax(error_, QStringLiteral("未知的字段%1").arg(token_.text));
            return nullptr;
        }
        const Column &column = columns_[size_t(node->column)];
        if (!advance())
            return nullptr;
        if (isWord(token_, "is")) {
            if (!advance())
                return nullptr;
            node->op = Op::IsNull;
            if (isWord(token_, "not")) {
                node->op = Op::IsNotNull;
                if (!advance())
                    return nullptr;
            }
            if (!isWord(token_, "null")) {
                Lexer::syntax(error_, QStringLiteral("IS后没有NULL"));
                return nullptr;
            }
            return advance() ? std::move(node) : nullptr;
        }
        if (!operatorOf(token_, &node->op)) {
            Lexer::syntax(error_, QStringLiteral("应为比较处的%1").arg(token_.text));
            return nullptr;
        }
        if (!advance())
            return nullptr;
        // Copied because advance overwrites token_. The literal's text is charged, whatever kind
        // it becomes.
        const Token literal = token_;
        if (!advance() || !counted(platform::textBytes(literal.text.size())))
            return nullptr;
        // Only a bare null counts: 'null' in quotes is a String token and compares as text.
        if (isWord(literal, "null")) {
            if (node->op != Op::Equal && node->op != Op::NotEqual) {
                Lexer::syntax(error_, QStringLiteral("按大小比较的NULL"));
                return nullptr;
            }
            node->op = node->op == Op::Equal ? Op::IsNull : Op::IsNotNull;
            return node;
        }
        // Binary columns are refused only after the null tests, so "Blob is null" and "Blob =
        // null" still parse.
        if (!compareKindOf(column.type, &node->compare)) {
            Lexer::syntax(error_, QStringLiteral("对二进制字段%1的比较").arg(column.name));
            return nullptr;
        }
        if (node->op == Op::Like) {
            // LIKE needs a text column and a single-quoted pattern; Code like A* is refused
            // because A* is a Word.
            if (node->compare != CompareKind::Text || literal.kind != Token::String) {
                Lexer::syntax(error_, QStringLiteral("字段或模式不是文本的LIKE"));
                return nullptr;
            }
            node->literal = Value::fromText(literal.text);
            return node;
        }
        if (!literalValue(literal, node->compare, &node->literal)) {
            Lexer::syntax(error_, QStringLiteral("不能与字段%2比较的值%1")
                                      .arg(literal.text, column.name));
            return nullptr;
        }
        return node;
    }

    // LIKE is a word, so "like" and "LIKE" both match; the symbols must be exactly one of the
    // listed forms, so "==" is refused.
    static bool operatorOf(const Token &t, Op *op)
    {
        if (isWord(t, "like")) {
            *op = Op::Like;
            return true;
        }
        if (t.kind != Token::Operator)
            return false;
        static const struct {
            const char *text;
            Op op;
        } ops[] = {{"=", Op::Equal},     {"<>", Op::NotEqual},    {"!=", Op::NotEqual},
                   {"<", Op::Less},      {">", Op::Greater},      {"<=", Op::LessEqual},
                   {">=", Op::GreaterEqual}};
        for (const auto &o : ops) {
            if (t.text == QLatin1String(o.text)) {
                *op = o.op;
                return true;
            }
        }
        return false;
    }

    // Builds the literal for kind from the token, or returns false when the token cannot be one.
    // For a date, a bare number is taken as the date's serial value, while #...# and quoted texts
    // are parsed.
    static bool literalValue(const Token &t, CompareKind kind, Value *out)
    {
        double d = 0;
        switch (kind) {
        case CompareKind::Number:
            if (isWord(t, "true") || isWord(t, "false")) {
                *out = Value::fromR8(isWord(t, "true") ? -1.0 : 0.0);
                return true;
            }
            if ((t.kind != Token::Number && t.kind != Token::String) || !parseNumberText(t.text, &d))
                return false;
            // Its digits as written: compared exactly (compareWithLiteral).
            if (const QString exact = exactNumberTextOf(t.text); !exact.isEmpty())
                *out = Value::fromDecimal(exact);
            else
                *out = Value::fromR8(d);
            return true;
        case CompareKind::Boolean:
            if (isWord(t, "true") || isWord(t, "false")) {
                *out = Value::fromBool(isWord(t, "true"));
                return true;
            }
            if ((t.kind != Token::Number && t.kind != Token::String) || !parseNumberText(t.text, &d))
                return false;
            *out = Value::fromBool(d != 0.0);
            return true;
        case CompareKind::Date:
            if (t.kind == Token::Number && parseNumberText(t.text, &d)) {
                *out = Value::fromDate(d);
                return true;
            }
            if ((t.kind != Token::Date && t.kind != Token::String) || !parseDateText(QStringView(t.text), &d))
                return false;
            *out = Value::fromDate(d);
            return true;
        case CompareKind::Text:
            // A bare number is kept as text, so Code = 0123 compares the text "0123", not a
            // number.
            if (t.kind != Token::String && t.kind != Token::Number)
                return false;
            *out = Value::fromText(t.text);
            return true;
        }
        return false;
    }

    // A criterion may name columns thousands of times: the names are looked
    // up, the first of two alike counting, not compared with every column.
    int columnIndex(const QString &name)
    {
        if (byName_.isEmpty()) {
            // Filled on the first lookup, from last column to first, so that an earlier column
            // overwrites a later one of the same folded name.
            for (size_t i = columns_.size(); i-- > 0;)
                byName_.insert(columns_[i].name.toCaseFolded(), int(i));
        }
        return byName_.value(name.toCaseFolded(), -1);
    }

    // Counts `bytes` more of the compiled filter; false, with the budget's
    // words as the error, once they would not fit.
    bool counted(int64_t bytes)
    {
        // held_ is the running total of this parse, and grow is given that total, not the
        // increment.
        held_ += bytes;
        if (measure_.grow(held_))
            return true;
        return fail(error_, hr::kInvalidArgument, kSource, platform::requestMemoryRefusal());
    }

    // Counts nested parentheses, checked in factor.
    static constexpr int kMaxDepth = 64;
    // A node and its heap block.
    static constexpr int64_t kNodeBytes = int64_t(sizeof(RowFilter::Node)) + 16;

    Lexer lexer_;
    const std::vector<Column> &columns_;
    Error *error_;
    platform::ResultMeasure &measure_;
    int64_t held_ = 0;
    Token token_;
    int depth_ = 0;
    QHash<QString, int> byName_;
};

} // namespace

RowFilter::RowFilter() = default;
RowFilter::~RowFilter() = default;
RowFilter::RowFilter(RowFilter &&) noexcept = default;
RowFilter &RowFilter::operator=(RowFilter &&) noexcept = default;

bool RowFilter::parse(const QString &criterion, const std::vector<Column> &columns, Error *error)
{
    // The old tree goes and its bytes are released before parsing, so a new filter is not charged
    // on top of the old one.
    root_.reset();
    measure_.release();
    root_ = Parser(criterion, columns, error, measure_).parse();
    if (!root_)
        measure_.release();
    return root_ != nullptr;
}

bool RowFilter::matches(const RowSet &rows, int64_t row) const
{
    // Without a compiled filter, because none was parsed or the last parse failed, no row matches.
    return root_ && root_->matches(rows, row);
}

bool likeMatches(QStringView text, QStringView pattern)
{
    // Greedy matching with one point to come back to: the last wildcard.
    // That takes up to the text's length times the pattern's: a request's
    // time is looked at now and then (its filter then fails as a whole).
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    auto wildcard = [](QChar c) { return c == QLatin1Char('*') || c == QLatin1Char('%'); };
    // Example: text "abc", pattern "a*c". a matches a, then * marks p=1 and t=1. c fails against
    // b, so the match retries with p=2 and t=2, and c then matches c. The pattern ends with the
    // text, so the result is true.
    for (uint32_t steps = 1; t < text.size(); ++steps) {
        // A timed-out request makes the row a non-match here.
        if (steps % 65536 == 0 && platform::requestTimeIsUp())
            return false;
        if (p < pattern.size() && wildcard(pattern[p])) {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && pattern[p].toCaseFolded() == text[t].toCaseFolded()) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Wildcards left at the end match the empty rest: "" matches "*", but "ab" does not match "a".
    while (p < pattern.size() && wildcard(pattern[p]))
        ++p;
    return p == pattern.size();
}

} // namespace platform::db
