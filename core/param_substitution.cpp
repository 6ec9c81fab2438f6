#include "core/param_substitution.h"

#include "core/login_state.h"
#include "core/sql_literal.h"
#include "core/word_substitution.h"

namespace {

bool delimiterAt(const QString &text, qsizetype index)
{
    return index < 0 || index >= text.size() || IsWordDelimiter(text.at(index));
}

} // namespace

bool IsInsideLiteral(QStringView text, qsizetype position, ParamTarget target)
{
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
        if (c == u'\'' || (target == ParamTarget::Script && (c == u'"' || c == u'`')))
            open = c;
        else if (target == ParamTarget::Sql && c == u'"') {
            // A quoted name: skip it whole, its quotes are no literal.
            const qsizetype end = text.indexOf(u'"', i + 1);
            if (end < 0 || end >= position)
                return false;
            i = end;
        }
    }
    return !open.isNull();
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

bool ReplaceParamWord(QString &text, const QString &word, const QString &value, ParamTarget target)
{
    if (word.isEmpty())
        return true;
    const QString trimmed = value.trimmed();
    const bool number = IsPlainNumber(trimmed);
    const QString bare = number && trimmed.startsWith(u'-') ? u'(' + trimmed + u')' : trimmed;
    const QString quoted = target == ParamTarget::Sql ? SqlEscaped(value) : ScriptEscaped(value);
    bool allFitted = true;
    qsizetype at = text.indexOf(word);
    while (at >= 0) {
        if (!delimiterAt(text, at - 1) || !delimiterAt(text, at + word.size())) {
            at = text.indexOf(word, at + word.size());
            continue;
        }
        const bool inside = IsInsideLiteral(text, at, target);
        if (!inside && !number) {
            allFitted = false;
            at = text.indexOf(word, at + word.size());
            continue;
        }
        const QString &replacement = inside ? quoted : bare;
        text.replace(at, word.size(), replacement);
        at = text.indexOf(word, at + replacement.size());
    }
    return allFitted;
}

void ReplaceIdentityWords(QString &sql)
{
    const LoginState login = CurrentLogin();
    sql.replace(QStringLiteral("CurUser()"), SqlEscaped(login.UserName));
    sql.replace(QStringLiteral("CurLevel()"), SqlEscaped(login.GroupLevel));
    sql.replace(QStringLiteral("CurParentLevel()"), SqlEscaped(login.ParentGroupLevel));
}
