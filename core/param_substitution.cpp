#include "core/param_substitution.h"

#include "core/login_state.h"
#include "core/split_head.h"
#include "core/sql_literal.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "core/xml_escape.h"
#include "platform/db/exact_number.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

namespace {

// A value that stays inside whatever comment it stands in: no line break can
// end a line comment, no "*/" a block comment, no "/*" open another one.
QString inertInComment(const QString &value)
{
    QString out = value;
    for (QChar &c : out) {
        if (c == u'\r' || c == u'\n' || c.unicode() == 0x2028 || c.unicode() == 0x2029)
            c = u' ';
    }
    out.replace(QStringLiteral("*/"), QStringLiteral("* /"));
    out.replace(QStringLiteral("/*"), QStringLiteral("/ *"));
    return out;
}

} // namespace

bool HoldsUnfilledMark(QStringView text, ParamTarget target)
{
    std::optional<TextRegions> regions;
    for (qsizetype at = text.indexOf(u'?'); at >= 0; at = text.indexOf(u'?', at + 1)) {
        if (!StartsParamWord(text, at))
            continue;
        if (!regions)
            regions.emplace(text, target);
        if (regions->at(at) == TextRegion::Code)
            return true;
    }
    return false;
}

bool HoldsParamWord(QStringView text)
{
    for (qsizetype at = text.indexOf(u'?'); at >= 0; at = text.indexOf(u'?', at + 1))
        if (StartsParamWord(text, at))
            return true;
    return false;
}

QString ScriptEscaped(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\'': out += QStringLiteral("\\'"); break;
        case u'"': out += QStringLiteral("\\\""); break;
        case u'`': out += QStringLiteral("\\`"); break;
        case u'$': out += QStringLiteral("\\$"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case 0x2028: out += QStringLiteral("\\u2028"); break;
        case 0x2029: out += QStringLiteral("\\u2029"); break;
        default: out += c; break;
        }
    }
    return out;
}

namespace {

// A number as it stands in code: its exact value, without a "+" sign, leading
// zeros, an exponent or zeros after the point (a script reads "010" as octal, or
// refuses it; "3+?n" must not become "3++5"; SQLite reads
// "1234567890123456789.000000" as a real, a neighbour of the whole number), a
// negative one in parentheses so that it can follow a minus sign.
QString plainNumber(QStringView number)
{
    QString exact = platform::db::exactNumberTextOf(number);
    if (exact.isEmpty()) {
        // Too long to write out: its digits as they stand.
        const bool negative = number.startsWith(u'-');
        if (negative || number.startsWith(u'+'))
            number = number.mid(1);
        qsizetype zeros = 0;
        while (zeros + 1 < number.size() && number.at(zeros) == u'0' && number.at(zeros + 1).isDigit())
            ++zeros;
        exact = (negative ? QStringLiteral("-") : QString()) + number.mid(zeros).toString();
    }
    return exact.startsWith(u'-') ? QStringLiteral("(") + exact + u')' : exact;
}

// A value in the forms it takes where a parameter may stand.
class ValueForms {
public:
    ValueForms(const HeldValue &held, ParamTarget target)
        : target_(target)
    {
        const QString value = held.TextFor(target);
        if (target == ParamTarget::Text) {
            plain_ = value;
            return;
        }
        // A statement reads a null as NULL: in code, and for a literal it fills
        // alone (the quotes go with it); in a longer literal it is empty.
        null_ = target == ParamTarget::Sql && held.IsNull();
        const QString trimmed = value.trimmed();
        number_ = null_ || IsPlainNumber(trimmed);
        plain_ = null_ ? QStringLiteral("NULL") : number_ ? plainNumber(trimmed) : trimmed;
        quoted_ = target == ParamTarget::Sql ? SqlEscaped(value) : ScriptEscaped(value);
        commented_ = inertInComment(value);
    }

    // The form for a word standing in `region`, or null where the value cannot
    // stand: outside literals and comments only a number can.
    const QString *in(TextRegion region) const
    {
        if (target_ == ParamTarget::Text)
            return &plain_;
        switch (region) {
        case TextRegion::Literal:
            return &quoted_;
        case TextRegion::Comment:
            return &commented_;
        case TextRegion::Code:
            return number_ ? &plain_ : nullptr;
        }
        return nullptr;
    }

    // Whether the value is NULL to the statement: a literal it fills alone is
    // replaced whole by NULL.
    bool isNull() const { return null_; }
    const QString &nullLiteral() const { return plain_; }

    // What the forms of the value take at least, counted before they are made.
    static int64_t LeastBytes(const HeldValue &held, ParamTarget target)
    {
        return 3 * platform::textBytes(held.TextFor(target).size());
    }
    // What they take.
    int64_t Bytes() const
    {
        return platform::textBytes(plain_.size()) + platform::textBytes(quoted_.size())
               + platform::textBytes(commented_.size());
    }

private:
    ParamTarget target_;
    bool number_ = false;
    bool null_ = false;
    QString plain_; // the value as it is, the bare number, or NULL
    QString quoted_;
    QString commented_;
};

// The regions of a designed text, read once and only when a value's form
// depends on them.
class LazyRegions {
public:
    LazyRegions(QStringView text, ParamTarget target)
        : text_(text)
        , target_(target)
    {
    }

    TextRegion at(qsizetype position)
    {
        if (target_ == ParamTarget::Text)
            return TextRegion::Code;
        if (!regions_)
            regions_.emplace(text_, target_);
        return regions_->at(position);
    }

private:
    QStringView text_;
    ParamTarget target_;
    std::optional<TextRegions> regions_;
};

// Every occurrence of `word` (only where it stands as a whole word when
// `wholeWord` is set) replaced by the value as fits where it stands. Where an
// occurrence stands is read from the text as it was given: a value put in is
// never searched again.
bool replaceParam(QString &text, const QString &word, const HeldValue &value, ParamTarget target, bool wholeWord)
{
    if (word.isEmpty())
        return true;
    const QString designed = text;
    const ValueForms forms(value, target);
    LazyRegions regions(designed, target);
    bool allFitted = true;
    QString filled;
    qsizetype copied = 0;
    for (qsizetype at = designed.indexOf(word); at >= 0; at = designed.indexOf(word, at + word.size())) {
        if (wholeWord && !StandsAsWholeWord(designed, at, word.size()))
            continue;
        const TextRegion region = regions.at(at);
        if (forms.isNull() && region == TextRegion::Literal
            && FillsQuotedLiteralAlone(designed, at, word.size(), at > 0 ? regions.at(at - 1) : TextRegion::Code)
            && copied <= at - 1) {
            filled += QStringView(designed).mid(copied, at - 1 - copied);
            filled += forms.nullLiteral();
            copied = at + word.size() + 1;
            continue;
        }
        const QString *replacement = forms.in(region);
        if (!replacement) {
            allFitted = false;
            continue;
        }
        filled += QStringView(designed).mid(copied, at - copied);
        filled += *replacement;
        copied = at + word.size();
    }
    if (copied > 0) {
        filled += QStringView(designed).mid(copied);
        text = filled;
    }
    return allFitted;
}

// Punctuation of Chinese text (full-width and CJK marks, quotes, dashes,
// ellipses). A name may hold it ("?金额（元）"), but a text glued to a name often
// begins with it ("?Name。", "?姓名，"): a name is cut there only when the whole
// word names nothing.
bool isWidePunctuation(QChar unit)
{
    const char16_t u = unit.unicode();
    return (u >= 0x2010 && u <= 0x205E) || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFE10 && u <= 0xFE1F)
           || (u >= 0xFE30 && u <= 0xFE6B) || (u >= 0xFF01 && u <= 0xFF0F) || (u >= 0xFF1A && u <= 0xFF20)
           || (u >= 0xFF3B && u <= 0xFF40) || (u >= 0xFF5B && u <= 0xFF65);
}

// An opening bracket or quote of Chinese text ("《", "（", "“", "【"): a name may
// begin with one ("?《合同》编号").
bool isOpeningPunctuation(QChar unit)
{
    return isWidePunctuation(unit)
           && (unit.category() == QChar::Punctuation_Open || unit.category() == QChar::Punctuation_InitialQuote);
}

// A bracket or quote of Chinese text, opening or closing.
bool isBracketPunctuation(QChar unit)
{
    if (!isWidePunctuation(unit))
        return false;
    switch (unit.category()) {
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
        return true;
    default:
        return false;
    }
}

} // namespace

bool StartsParamWord(QStringView text, qsizetype position)
{
    const qsizetype next = position + 1;
    if (next >= text.size() || IsWordDelimiter(text.at(next)))
        return false;
    return !isWidePunctuation(text.at(next)) || isOpeningPunctuation(text.at(next));
}

namespace {

// The longest start of a word that may stand for a name when the whole word
// names nothing: names of columns and controls are far shorter, and trying every
// start of a long word would cost the square of its length.
constexpr qsizetype kLongestCutName = 128;

// Whether a name may end just before `end` of the word: where a run of Chinese
// punctuation begins or ends, or where ASCII meets a character beyond it
// ("?Name您好"). Never inside a run of ASCII ("?A" does not stand for "?AB") nor
// inside a run of Chinese ("?客户编号" is no "?客户").
bool mayEndBefore(QStringView word, qsizetype end)
{
    const QChar before = word.at(end - 1);
    const QChar at = word.at(end);
    if (isWidePunctuation(at) != isWidePunctuation(before))
        return true;
    return at.unicode() >= 0x80 && before.unicode() < 0x80;
}

// The part of a word that stands for a parameter nothing answers: up to its first
// Chinese punctuation, which is the text's own ("?姓名，您好"); a word that opens
// with a bracket or quote keeps its brackets and quotes ("?《合同》编号，请").
QStringView unansweredPart(QStringView word)
{
    const bool bracketed = !word.isEmpty() && isOpeningPunctuation(word.front());
    for (qsizetype i = 0; i < word.size(); ++i)
        if (isWidePunctuation(word.at(i)) && !(bracketed && isBracketPunctuation(word.at(i))))
            return word.left(i);
    return word;
}

// The names a "?" may stand for, in the order FillParams tries them: in plain
// mode the listed names the text after the marker starts with, in their order
// (a listed name may hold a delimiter); otherwise the whole word (up to a
// delimiter), then its starts that end where a name may end, longest first and
// none longer than kLongestCutName. `next` gives them one at a time, so that a
// word whose whole answers costs no more.
class CandidateNames {
public:
    CandidateNames(QStringView word, QStringView after, const QStringList *listed)
        : word_(word)
        , after_(after)
        , listed_(listed)
    {
    }

    std::optional<QString> next()
    {
        if (word_.isEmpty())
            return std::nullopt; // a "?" alone names nothing
        if (listed_) {
            while (listedAt_ < listed_->size()) {
                const QString &name = listed_->at(listedAt_++);
                if (!name.isEmpty() && after_.startsWith(name))
                    return name;
            }
            return std::nullopt;
        }
        if (end_ < 0) {
            end_ = qMin(word_.size() - 1, kLongestCutName);
            return word_.toString();
        }
        for (; end_ > 0; --end_) {
            if (mayEndBefore(word_, end_))
                return word_.left(end_--).toString();
        }
        return std::nullopt;
    }

private:
    QStringView word_;
    QStringView after_;
    const QStringList *listed_;
    qsizetype listedAt_ = 0;
    qsizetype end_ = -1;
};

// The texts of the designed text that stand for the login ("CurUser()" and its
// kin), each occurrence in the order of the text.
struct MacroAt {
    qsizetype position;
    qsizetype length;
    const QString *value;
};

std::vector<MacroAt> identityWordsOf(const QString &designed, const QList<QPair<QString, QString>> &words)
{
    std::vector<MacroAt> found;
    for (const auto &[word, value] : words)
        for (qsizetype at = designed.indexOf(word); at >= 0; at = designed.indexOf(word, at + word.size()))
            found.push_back({at, word.size(), &value});
    std::sort(found.begin(), found.end(), [](const MacroAt &a, const MacroAt &b) { return a.position < b.position; });
    return found;
}

// As ReplaceIdentityWords writes them: they stand inside quoted literals of
// statements.
QList<QPair<QString, QString>> identityWords()
{
    const LoginState login = CurrentLogin();
    return {{QStringLiteral("CurUser()"), SqlEscaped(login.UserName)},
            {QStringLiteral("CurLevel()"), SqlEscaped(login.GroupLevel)},
            {QStringLiteral("CurParentLevel()"), SqlEscaped(login.ParentGroupLevel)}};
}

} // namespace

ParamFill FillParams(QString &text, ParamTarget target, const ParamLookup &lookup, const ParamFillRules &rules)
{
    return FillParams(text, target, {ParamSource{u'?', lookup}}, rules);
}

ParamFill FillParams(QString &text, ParamTarget target, const QList<ParamSource> &sources, const ParamFillRules &rules)
{
    ParamFill fill;
    const QString designed = text;
    // The filled text and the forms of the values asked count in the calling
    // thread's request's memory before they grow: a fill that would not fit
    // stops, the text as it was (and the request is refused).
    TextRoom ownRoom;
    TextRoom &room = rules.room ? *rules.room : ownRoom;
    platform::ResultMeasure formsMeasure;
    int64_t formsBytes = 0;
    bool refused = false;
    QString filled;
    // Per marker: the names listed for the plain replacement, and each name's
    // answer, asked once, its value's forms made once.
    struct Marker {
        const ParamSource *source;
        QStringList listed;
        QHash<QString, const ValueForms *> answers; // null: nothing answers the name
        qsizetype next = -1; // its next occurrence at or after the search point
    };
    std::vector<Marker> markers;
    for (const ParamSource &source : sources) {
        if (!designed.contains(source.marker))
            continue;
        QStringList listed;
        if (rules.plain)
            listed = !rules.names.isEmpty() ? rules.names
                     : (source.marker == u'~' ? CollectTildeParamNames(designed) : CollectParamNames(designed))
                           .split(u';', Qt::SkipEmptyParts);
        markers.push_back({&source, listed, {}});
    }
    const QList<QPair<QString, QString>> macros = rules.identity ? identityWords() : QList<QPair<QString, QString>>();
    const std::vector<MacroAt> macroAt = identityWordsOf(designed, macros);
    if (markers.empty() && macroAt.empty())
        return fill;
    std::deque<ValueForms> answered; // the forms of every value asked, where they stay
    const auto answerOf = [&](Marker &marker, const QString &name) -> const ValueForms * {
        auto found = marker.answers.constFind(name);
        if (found != marker.answers.cend())
            return *found;
        const std::optional<HeldValue> value = marker.source->lookup(name);
        if (value && !formsMeasure.grow(formsBytes + ValueForms::LeastBytes(*value, target))) {
            refused = true;
            return nullptr;
        }
        const ValueForms *forms = value ? &answered.emplace_back(*value, target) : nullptr;
        if (forms) {
            formsBytes += forms->Bytes();
            refused = !formsMeasure.grow(formsBytes);
        }
        marker.answers.insert(name, forms);
        return forms;
    };
    // Appends the pieces, room made first.
    const auto append = [&](QStringView piece, const QString &value) {
        if (refused || !room.Ensure(filled, filled.size() + piece.size() + value.size())) {
            refused = true;
            return false;
        }
        filled += piece;
        filled += value;
        return true;
    };
    const std::optional<ValueForms> unanswered =
        rules.unanswered ? std::optional<ValueForms>(ValueForms(*rules.unanswered, target)) : std::nullopt;
    LazyRegions regions(designed, target);
    // The next marker at or after `from`, and which one it is; each marker's next
    // occurrence is searched again only once `from` has passed it.
    const auto nextMarker = [&](qsizetype from, Marker **which) {
        qsizetype first = -1;
        for (Marker &marker : markers) {
            if (marker.next != -2 && marker.next < from)
                marker.next = designed.indexOf(marker.source->marker, from);
            if (marker.next < 0) {
                marker.next = -2; // no more
                continue;
            }
            if (first < 0 || marker.next < first) {
                first = marker.next;
                *which = &marker;
            }
        }
        return first;
    };

    struct {
        QSet<QString> unanswered, refused;
    } reported;
    qsizetype copied = 0;
    auto macro = macroAt.begin();
    Marker *marker = nullptr;
    qsizetype at = nextMarker(0, &marker);
    while (true) {
        while (macro != macroAt.end() && macro->position < copied)
            ++macro;
        if (refused)
            break;
        if (macro != macroAt.end() && (at < 0 || macro->position < at)) {
            if (!append(QStringView(designed).mid(copied, macro->position - copied), *macro->value))
                break;
            copied = macro->position + macro->length;
            if (at >= 0 && at < copied)
                at = nextMarker(copied, &marker);
            continue;
        }
        if (at < 0)
            break;
        const QChar mark = marker->source->marker;
        // A marker no name follows is text ("a ? b : c").
        if (!StartsParamWord(designed, at)) {
            at = nextMarker(at + 1, &marker);
            continue;
        }
        // A marker that is a word character ("~") starts a word only after a
        // delimiter: inside a word ("3~5天") it is the text's own. Told before
        // the word is measured, so that a run of them is read once.
        if (!IsWordDelimiter(mark) && at > 0 && !IsWordDelimiter(designed.at(at - 1))) {
            at = nextMarker(at + 1, &marker);
            continue;
        }
        qsizetype end = at + 1;
        while (end < designed.size() && !IsWordDelimiter(designed.at(end)))
            ++end;
        const QStringView run = QStringView(designed).mid(at + 1, end - at - 1);
        const ValueForms *forms = nullptr;
        QString name;
        CandidateNames candidates(run, QStringView(designed).mid(at + 1), rules.plain ? &marker->listed : nullptr);
        while (const std::optional<QString> candidate = candidates.next()) {
            if (const ValueForms *answer = answerOf(*marker, *candidate)) {
                forms = answer;
                name = *candidate;
                break;
            }
            if (refused)
                break;
        }
        if (refused)
            break;
        if (const QStringView own = unansweredPart(run); !forms && !own.isEmpty()) {
            name = own.toString();
            if (!reported.unanswered.contains(mark + name)) {
                reported.unanswered.insert(mark + name);
                fill.unanswered << mark + name;
            }
            if (unanswered)
                forms = &*unanswered;
        }
        const TextRegion region = regions.at(at);
        // A null filling a quoted literal alone is NULL, its quotes gone with it.
        if (forms && forms->isNull() && region == TextRegion::Literal
            && FillsQuotedLiteralAlone(designed, at, 1 + name.size(), at > 0 ? regions.at(at - 1) : TextRegion::Code)
            && copied <= at - 1) {
            if (!append(QStringView(designed).mid(copied, at - 1 - copied), forms->nullLiteral()))
                break;
            copied = at + 1 + name.size() + 1;
            at = nextMarker(copied, &marker);
            continue;
        }
        const QString *value = forms ? forms->in(region) : nullptr;
        if (!value) {
            fill.complete = false; // the marker and its run stay as they are
            if (forms && !reported.refused.contains(mark + name)) {
                reported.refused.insert(mark + name);
                fill.refused << mark + name;
            }
            at = nextMarker(qMax(end, at + 1), &marker);
            continue;
        }
        if (!append(QStringView(designed).mid(copied, at - copied), *value))
            break;
        copied = at + 1 + name.size();
        at = nextMarker(copied, &marker);
    }
    if (refused || !append(QStringView(designed).mid(copied), QString())) {
        fill.complete = false;
        fill.memoryRefused = true;
        room.Release();
        return fill;
    }
    text = std::move(filled);
    return fill;
}

bool IsXmlDocumentText(QStringView text)
{
    qsizetype first = 0;
    while (first < text.size() && (text.at(first).isSpace() || text.at(first).unicode() == 0xFEFF))
        ++first;
    return first < text.size() && text.at(first) == u'<' && CXmlDoc(text.toString()).IsWellFormed();
}

ParamFill FillMessageParams(QString &text, MessageValues form, const ParamLookup &lookup, const ParamFillRules &rules)
{
    switch (form) {
    case MessageValues::Text:
        return FillParams(text, ParamTarget::Text, lookup, rules);
    case MessageValues::Sql: {
        // A statement takes the login's words in the same pass: its receiver runs
        // it as filled, and a value's own "CurUser()" is its text.
        ParamFillRules statementRules = rules;
        statementRules.identity = true;
        return FillParams(text, ParamTarget::Sql, lookup, statementRules);
    }
    case MessageValues::Url:
    case MessageValues::Markup:
    case MessageValues::List:
        break;
    }
    const auto written = [form](const QString &value) {
        if (form == MessageValues::List)
            return WholeListValue(value);
        if (form == MessageValues::Url)
            return QString::fromLatin1(QUrl::toPercentEncoding(value));
        QString escaped;
        XmlAppendEscaped(escaped, value, true);
        return escaped;
    };
    ParamFillRules writtenRules = rules;
    if (rules.unanswered)
        writtenRules.unanswered = written(*rules.unanswered);
    return FillParams(
        text, ParamTarget::Text,
        [&](const QString &name) -> std::optional<HeldValue> {
            std::optional<HeldValue> value = lookup(name);
            if (value)
                *value = written(value->PersonText());
            return value;
        },
        writtenRules);
}

bool ReplaceParamWord(QString &text, const QString &word, const HeldValue &value, ParamTarget target)
{
    return replaceParam(text, word, value, target, true);
}

bool ReplaceParamText(QString &text, const QString &word, const HeldValue &value, ParamTarget target)
{
    return replaceParam(text, word, value, target, false);
}

void ReplaceIdentityWords(QString &sql, bool inMarkup)
{
    const LoginState login = CurrentLogin();
    const auto literal = [inMarkup](const QString &value) {
        QString text = SqlEscaped(value);
        if (!inMarkup)
            return text;
        QString escaped;
        XmlAppendEscaped(escaped, text, true);
        return escaped;
    };
    sql.replace(QStringLiteral("CurUser()"), literal(login.UserName));
    sql.replace(QStringLiteral("CurLevel()"), literal(login.GroupLevel));
    sql.replace(QStringLiteral("CurParentLevel()"), literal(login.ParentGroupLevel));
}
