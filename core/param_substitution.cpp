#include "core/param_substitution.h"

#include "core/login_state.h"
#include "core/sql_literal.h"
#include "core/word_substitution.h"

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

// Every occurrence of `word` (only where it stands as a whole word when
// `wholeWord` is set) replaced by the value as fits where it stands.
bool replaceParam(QString &text, const QString &word, const QString &value, ParamTarget target, bool wholeWord)
{
    if (word.isEmpty())
        return true;
    const QString trimmed = value.trimmed();
    const bool number = IsPlainNumber(trimmed);
    const QString bare = number && trimmed.startsWith(u'-') ? u'(' + trimmed + u')' : trimmed;
    const QString quoted = target == ParamTarget::Sql ? SqlEscaped(value) : ScriptEscaped(value);
    const QString commented = inertInComment(value);
    bool allFitted = true;
    qsizetype at = text.indexOf(word);
    while (at >= 0) {
        if (wholeWord && !StandsAsWholeWord(text, at, word.size())) {
            at = text.indexOf(word, at + word.size());
            continue;
        }
        const TextRegion region = RegionAt(text, at, target);
        if (region == TextRegion::Code && !number) {
            allFitted = false;
            at = text.indexOf(word, at + word.size());
            continue;
        }
        const QString &replacement = region == TextRegion::Literal ? quoted
                                     : region == TextRegion::Comment ? commented
                                                                      : bare;
        text.replace(at, word.size(), replacement);
        at = text.indexOf(word, at + replacement.size());
    }
    return allFitted;
}

} // namespace

bool ReplaceParamWord(QString &text, const QString &word, const QString &value, ParamTarget target)
{
    return replaceParam(text, word, value, target, true);
}

bool ReplaceParamText(QString &text, const QString &word, const QString &value, ParamTarget target)
{
    return replaceParam(text, word, value, target, false);
}

void ReplaceIdentityWords(QString &sql)
{
    const LoginState login = CurrentLogin();
    sql.replace(QStringLiteral("CurUser()"), SqlEscaped(login.UserName));
    sql.replace(QStringLiteral("CurLevel()"), SqlEscaped(login.GroupLevel));
    sql.replace(QStringLiteral("CurParentLevel()"), SqlEscaped(login.ParentGroupLevel));
}
