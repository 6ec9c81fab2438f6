#include "core/param_substitution.h"

#include "core/login_state.h"
#include "core/split_head.h"
#include "core/sql_literal.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "core/xml_escape.h"

#include <QStringList>
#include <QUrl>

#include <map>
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

// The index of the "$" that closes a dollar-quote tag opening at `i` ("$$",
// "$body$"), or -1.
qsizetype dollarTagEnd(QStringView text, qsizetype i)
{
    if (text.at(i) != u'$' || (i > 0 && (text.at(i - 1).isLetterOrNumber() || text.at(i - 1) == u'_')))
        return -1;
    qsizetype j = i + 1;
    while (j < text.size() && (text.at(j).isLetter() || text.at(j) == u'_' || (j > i + 1 && text.at(j).isDigit())))
        ++j;
    return j < text.size() && text.at(j) == u'$' ? j : -1;
}

} // namespace

TextRegion RegionAt(QStringView text, qsizetype position, ParamTarget target)
{
    if (target == ParamTarget::Text)
        return TextRegion::Code;
    const QStringView lineComment = target == ParamTarget::Sql ? u"--" : u"//";
    QChar open;
    for (qsizetype i = 0; i < position && i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!open.isNull()) {
            if (target == ParamTarget::Script && c == u'\\')
                ++i; // the escaped character cannot end the literal
            else if (c == open)
                open = QChar();
            continue;
        }
        if (text.mid(i, 2) == lineComment) {
            const qsizetype end = text.indexOf(u'\n', i + 2);
            if (end < 0 || end >= position)
                return TextRegion::Comment;
            i = end;
        } else if (text.mid(i, 2) == u"/*") {
            const qsizetype end = text.indexOf(u"*/", i + 2);
            if (end < 0 || end + 1 >= position)
                return TextRegion::Comment;
            i = end + 1;
        } else if (c == u'\'' || (target == ParamTarget::Script && (c == u'"' || c == u'`'))) {
            open = c;
        } else if (const qsizetype tagEnd = target == ParamTarget::Sql ? dollarTagEnd(text, i) : -1; tagEnd > i) {
            // A $tag$ body: its text is taken as written, so a value can stand
            // there only as a number, as outside literals.
            const QStringView tag = text.mid(i, tagEnd - i + 1);
            const qsizetype end = text.indexOf(tag, tagEnd + 1);
            if (end < 0 || end >= position)
                return TextRegion::Code;
            i = end + tag.size() - 1;
        } else if (target == ParamTarget::Sql && c == u'"') {
            // A quoted name: skip it whole, its quotes are no literal.
            const qsizetype end = text.indexOf(u'"', i + 1);
            if (end < 0 || end >= position)
                return TextRegion::Code;
            i = end;
        }
    }
    return open.isNull() ? TextRegion::Code : TextRegion::Literal;
}

bool IsInsideLiteral(QStringView text, qsizetype position, ParamTarget target)
{
    return RegionAt(text, position, target) == TextRegion::Literal;
}

bool HoldsUnfilledMark(QStringView text, ParamTarget target)
{
    for (qsizetype at = text.indexOf(u'?'); at >= 0; at = text.indexOf(u'?', at + 1))
        if (StartsParamWord(text, at) && RegionAt(text, at, target) == TextRegion::Code)
            return true;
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

// A value in the forms it takes where a parameter may stand.
class ValueForms {
public:
    ValueForms(const QString &value, ParamTarget target)
        : target_(target)
    {
        if (target == ParamTarget::Text) {
            plain_ = value;
            return;
        }
        const QString trimmed = value.trimmed();
        number_ = IsPlainNumber(trimmed);
        plain_ = number_ && trimmed.startsWith(u'-') ? u'(' + trimmed + u')' : trimmed;
        quoted_ = target == ParamTarget::Sql ? SqlEscaped(value) : ScriptEscaped(value);
        commented_ = inertInComment(value);
    }

    // The form for a word at `at` of the text, or null where the value cannot stand:
    // outside literals and comments only a number can.
    const QString *at(QStringView text, qsizetype position) const
    {
        if (target_ == ParamTarget::Text)
            return &plain_;
        switch (RegionAt(text, position, target_)) {
        case TextRegion::Literal:
            return &quoted_;
        case TextRegion::Comment:
            return &commented_;
        case TextRegion::Code:
            return number_ ? &plain_ : nullptr;
        }
        return nullptr;
    }

private:
    ParamTarget target_;
    bool number_ = false;
    QString plain_; // the value as it is, or the bare number
    QString quoted_;
    QString commented_;
};

// Every occurrence of `word` (only where it stands as a whole word when
// `wholeWord` is set) replaced by the value as fits where it stands.
bool replaceParam(QString &text, const QString &word, const QString &value, ParamTarget target, bool wholeWord)
{
    if (word.isEmpty())
        return true;
    const ValueForms forms(value, target);
    bool allFitted = true;
    qsizetype at = text.indexOf(word);
    while (at >= 0) {
        if (wholeWord && !StandsAsWholeWord(text, at, word.size())) {
            at = text.indexOf(word, at + word.size());
            continue;
        }
        const QString *replacement = forms.at(text, at);
        if (!replacement) {
            allFitted = false;
            at = text.indexOf(word, at + word.size());
            continue;
        }
        text.replace(at, word.size(), *replacement);
        at = text.indexOf(word, at + replacement->size());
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

} // namespace

bool StartsParamWord(QStringView text, qsizetype position)
{
    const qsizetype next = position + 1;
    return next < text.size() && !IsWordDelimiter(text.at(next)) && !isWidePunctuation(text.at(next));
}

namespace {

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
// Chinese punctuation, which is the text's own ("?姓名，您好").
QStringView unansweredPart(QStringView word)
{
    for (qsizetype i = 0; i < word.size(); ++i)
        if (isWidePunctuation(word.at(i)))
            return word.left(i);
    return word;
}

// The names a "?" may stand for, in the order FillParams tries them: in plain
// mode the collected names the word starts with, in their order; otherwise the
// whole word (up to a delimiter), then its starts that end where a name may
// end, longest first.
QStringList candidateNames(QStringView word, const QStringList &collected, bool plain)
{
    QStringList names;
    if (word.isEmpty())
        return names; // a "?" alone names nothing
    if (plain) {
        for (const QString &name : collected)
            if (word.startsWith(name))
                names << name;
        return names;
    }
    names << word.toString();
    for (qsizetype end = word.size() - 1; end > 0; --end)
        if (mayEndBefore(word, end))
            names << word.left(end).toString();
    return names;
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
    // Per marker: the names collected for the plain replacement, and each name's
    // answer, asked once, its value's forms made once (a map keeps them where they
    // are while more are added).
    struct Marker {
        const ParamSource *source;
        QStringList collected;
        std::map<QString, std::optional<ValueForms>> answers;
    };
    std::vector<Marker> markers;
    for (const ParamSource &source : sources) {
        if (!designed.contains(source.marker))
            continue;
        const QString names =
            source.marker == u'~' ? CollectTildeParamNames(designed) : CollectParamNames(designed);
        markers.push_back({&source, rules.plain ? names.split(u';', Qt::SkipEmptyParts) : QStringList(), {}});
    }
    if (markers.empty())
        return fill;
    const auto answerOf = [&](Marker &marker, const QString &name) -> const std::optional<ValueForms> & {
        auto found = marker.answers.find(name);
        if (found == marker.answers.end()) {
            const std::optional<QString> value = marker.source->lookup(name);
            found = marker.answers
                        .emplace(name, value ? std::optional<ValueForms>(ValueForms(*value, target)) : std::nullopt)
                        .first;
        }
        return found->second;
    };
    const std::optional<ValueForms> unanswered =
        rules.unanswered ? std::optional<ValueForms>(ValueForms(*rules.unanswered, target)) : std::nullopt;
    // The next marker at or after `from`, and which one it is.
    const auto nextMarker = [&](qsizetype from, Marker **which) {
        qsizetype first = -1;
        for (Marker &marker : markers) {
            const qsizetype at = designed.indexOf(marker.source->marker, from);
            if (at >= 0 && (first < 0 || at < first)) {
                first = at;
                *which = &marker;
            }
        }
        return first;
    };

    QString filled;
    qsizetype copied = 0;
    Marker *marker = nullptr;
    qsizetype at = nextMarker(0, &marker);
    while (at >= 0) {
        const QChar mark = marker->source->marker;
        // A marker no name follows is text ("a ? b : c").
        if (!StartsParamWord(designed, at)) {
            at = nextMarker(at + 1, &marker);
            continue;
        }
        qsizetype end = at + 1;
        while (end < designed.size() && !IsWordDelimiter(designed.at(end)))
            ++end;
        // A marker that is a word character ("~") starts a word only after a delimiter.
        if (!IsWordDelimiter(mark) && at > 0 && !IsWordDelimiter(designed.at(at - 1))) {
            fill.complete = false; // inside a word: no parameter, and not filled
            at = nextMarker(at + 1, &marker);
            continue;
        }
        const QStringView run = QStringView(designed).mid(at + 1, end - at - 1);
        const ValueForms *forms = nullptr;
        QString name;
        for (const QString &candidate : candidateNames(run, marker->collected, rules.plain)) {
            if (const std::optional<ValueForms> &answer = answerOf(*marker, candidate)) {
                forms = &*answer;
                name = candidate;
                break;
            }
        }
        if (const QStringView own = unansweredPart(run); !forms && !own.isEmpty()) {
            name = own.toString();
            if (!fill.unanswered.contains(mark + name))
                fill.unanswered << mark + name;
            if (unanswered)
                forms = &*unanswered;
        }
        const QString *value = forms ? forms->at(designed, at) : nullptr;
        if (!value) {
            fill.complete = false; // the marker and its run stay as they are
            if (forms && !fill.refused.contains(mark + name))
                fill.refused << mark + name;
            at = nextMarker(qMax(end, at + 1), &marker);
            continue;
        }
        filled += QStringView(designed).mid(copied, at - copied);
        filled += *value;
        copied = at + 1 + name.size();
        at = nextMarker(copied, &marker);
    }
    filled += QStringView(designed).mid(copied);
    text = filled;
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
    case MessageValues::Sql:
        return FillParams(text, ParamTarget::Sql, lookup, rules);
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
        [&](const QString &name) -> std::optional<QString> {
            std::optional<QString> value = lookup(name);
            if (value)
                *value = written(*value);
            return value;
        },
        writtenRules);
}

bool ReplaceParamWord(QString &text, const QString &word, const QString &value, ParamTarget target)
{
    return replaceParam(text, word, value, target, true);
}

bool ReplaceParamText(QString &text, const QString &word, const QString &value, ParamTarget target)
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
