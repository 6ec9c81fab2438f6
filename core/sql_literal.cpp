/*
 * Builds and checks SQL fragments. It quotes text with doubled apostrophes, recognizes dotted
 * names and key literals, and writes key values as exact numbers or quoted text. It can read those
 * key values back, and it scans number texts by hand.
 */
#include "core/sql_literal.h"

#include "platform/db/ado_types.h"
#include "platform/db/exact_number.h"


QString SqlEscaped(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        out += c;
        // Each apostrophe is doubled: O'Brien becomes O''Brien.
        if (c == u'\'')
            out += c;
    }
    return out;
}

QString SqlQuoted(QStringView value)
{
    return QLatin1Char('\'') + SqlEscaped(value) + QLatin1Char('\'');
}

namespace {

bool isNameChar(QChar c)
{
    // Any non-ASCII character counts as a name character.
    return c.unicode() >= 0x80 || c.isLetterOrNumber() || c == u'_' || c == u'$';
}

} // namespace

bool IsSqlName(QStringView name)
{
    if (name.isEmpty())
        return false;
    qsizetype i = 0;
    while (true) {
        if (i >= name.size())
            return false;
        const QChar c = name.at(i);
        // In "[my table].id", the bracketed part runs to "]" and ".id" follows. An unclosed
        // bracket or quote (end -1) fails, and so does an empty pair (end i+1).
        if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? QChar(u']') : QChar(u'"');
            const qsizetype end = name.indexOf(close, i + 1);
            if (end <= i + 1)
                return false;
            i = end + 1;
        } else {
            const qsizetype start = i;
            while (i < name.size() && isNameChar(name.at(i)))
                ++i;
            if (i == start)
                return false;
        }
        if (i == name.size())
            return true;
        // Parts are joined only by dots. A trailing dot, as in "a.", fails at the size check at
        // the loop's top.
        if (name.at(i) != u'.')
            return false;
        ++i;
    }
}

bool IsSqlKeyLiteral(QStringView value)
{
    QStringView v = value.trimmed();
    if (v.isEmpty())
        return false;
    // An N prefix is dropped before the quotes are checked.
    if (v.size() > 1 && (v.front() == u'N' || v.front() == u'n') && v.at(1) == u'\'')
        v = v.mid(1);
    if (v.size() >= 2 && v.front() == u'\'' && v.back() == u'\'') {
        const QStringView inner = v.mid(1, v.size() - 2);
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner.at(i) != u'\'')
                continue;
            // A lone apostrophe inside fails and a doubled one is skipped: 'it''s' passes, 'it's'
            // fails.
            if (i + 1 >= inner.size() || inner.at(i + 1) != u'\'')
                return false;
            ++i;
        }
        return true;
    }
    return IsPlainNumber(v);
}

QString SqlKeyLiteral(QStringView value, int columnType)
{
    if (value.isEmpty())
        return QString();
    // A number as the exact value it says: "1234567890123456789.000000" as the
    // whole number, which SQLite would otherwise read as a real and find a
    // neighbour by.
    if (platform::db::ado::IsNumberType(columnType) && IsPlainNumber(value)) {
        const QString exact = platform::db::exactNumberTextOf(value);
        // Falls back to the text as given when exactNumberTextOf returns empty.
        return exact.isEmpty() ? value.toString() : exact;
    }
    return SqlQuoted(value);
}

QString SqlKeyValue(QStringView literal)
{
    QStringView v = literal.trimmed();
    // Numbers and texts that are not key literals come back unchanged and untrimmed.
    if (!IsSqlKeyLiteral(v) || IsPlainNumber(v))
        return literal.toString();
    if (v.front() != u'\'')
        v = v.mid(1); // N'..'
    QString value = v.mid(1, v.size() - 2).toString();
    value.replace(QStringLiteral("''"), QStringLiteral("'"));
    return value;
}

// [+-]digits[.digits][e[+-]digits] with ASCII digits, at least one before or
// after the point; one line feed may end it. Scanned by hand: every value that
// goes into a statement asks.
bool IsPlainNumber(QStringView text)
{
    if (text.endsWith(u'\n'))
        text.chop(1);
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        return i - from;
    };
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype whole = digits();
    qsizetype fraction = 0;
    if (i < n && text[i] == u'.') {
        ++i;
        fraction = digits();
    }
    // "." or "+" alone fail; "5." and ".5" pass.
    if (whole == 0 && fraction == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        // An exponent needs digits, so "1e" fails.
        if (digits() == 0)
            return false;
    }
    return i == n;
}

bool IsDecimalNumber(QStringView text)
{
    // Accepts an optional leading minus, digits and at most one point, with no plus and no
    // exponent. A second point fails, and "-" or "." alone fail because no digit was seen.
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    bool digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9') {
            digit = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}
