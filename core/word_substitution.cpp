/*
 * Finds and replaces parameter words in statement text. IsWordDelimiter decides where a word ends,
 * and the whole-word tests, ReplaceWord and both name collectors rely on it. The "?" and "~" lists
 * come from one shared scanner. The Filter() functions first ask TextRegions for the SQL code
 * positions, so only matches there are touched.
 */
#include "core/word_substitution.h"

#include "core/text_regions.h"

#include <QList>
#include <QSet>
#include <QStringList>

bool IsWordDelimiter(QChar unit)
{
    const char16_t u = unit.unicode();
    if (u == 0)
        return false;
    // Controls, space and !"#$%&'()*+,-./ are delimiters. Digits, ":", "_", "{|}~" and everything
    // from 0x7F upward are not.
    if (u <= 0x2F)
        return true;
    if (u >= 0x3B && u <= 0x40)
        return true;
    return (u >= 0x5B && u <= 0x5E) || u == 0x60;
}

bool StandsAsWholeWord(const QString &text, qsizetype at, qsizetype length)
{
    const auto delimiterAt = [&](qsizetype index) {
        // Either end of the text counts as a delimiter.
        return index < 0 || index >= text.size() || IsWordDelimiter(text.at(index));
    };
    return delimiterAt(at - 1) && delimiterAt(at + length);
}

namespace {

QString collectNames(const QString &text, QChar marker)
{
    qsizetype i = text.indexOf(marker);
    // An empty text, or one without the marker, gives an empty list.
    if (text.isEmpty() || i < 0)
        return QString();
    QString list;
    QSet<QString> listed;
    // Each name once: a name found inside a longer one already listed still counts as new.
    auto add = [&list, &listed](const QString &name) {
        if (list.isEmpty()) {
            list = name;
            listed = {name};
        } else if (!listed.contains(name)) {
            list += QLatin1Char(';') + name;
            listed.insert(name);
        }
    };
    QString name;
    ++i;
    while (i < text.size()) {
        const QChar unit = text.at(i);
        if (!IsWordDelimiter(unit)) {
            name += unit;
            ++i;
            continue;
        }
        // The name ends at this delimiter and is added, then scanning jumps to the next marker.
        // For "?a?b" the "?" at index 2 is both the delimiter and that next marker. "~" is no
        // delimiter, so "~a~b" yields the single name "a~b".
        add(name);
        name.clear();
        const qsizetype next = text.indexOf(marker, i);
        if (next < 0)
            return list;
        i = next + 1;
    }
    // A name running to the text's end is added here.
    if (!name.isEmpty())
        add(name);
    return list;
}

} // namespace

bool ContainsWord(const QString &text, const QString &word)
{
    const qsizetype at = text.indexOf(word);
    if (at < 0)
        return false;
    // Only the first occurrence is checked: in "?ab ?a", "?a" is first found inside "?ab", so the
    // answer is false.
    return StandsAsWholeWord(text, at, word.size());
}

int ReplaceWord(QString &text, const QString &word, const QString &replacement, int start)
{
    // A start outside the text replaces nothing.
    if (text.isEmpty() || word.isEmpty() || start < 0 || start >= text.size())
        return 0;
    int replaced = 0;
    qsizetype at = text.indexOf(word, start);
    while (at >= 0) {
        if (StandsAsWholeWord(text, at, word.size())) {
            text.replace(at, word.size(), replacement);
            // A flag, not a count: three replacements still return 1.
            replaced = 1;
            // The search resumes after the inserted text, so a replacement that holds the word is
            // not replaced again.
            at = text.indexOf(word, at + replacement.size());
        } else {
            // A match inside a longer word is stepped over whole.
            at = text.indexOf(word, at + word.size());
        }
    }
    return replaced;
}

QString ReplaceWordList(const QString &text)
{
    return collectNames(text, QLatin1Char('?'));
}

QString ReplaceWordListTilde(const QString &text)
{
    return collectNames(text, QLatin1Char('~'));
}

namespace {

const QLatin1String kFilterMacro("Filter()");

// The positions of the "Filter()"s of the statement's code; a value's own text
// inside a literal, or a comment's, is none.
QList<qsizetype> filterMacros(const QString &text)
{
    QList<qsizetype> found;
    qsizetype at = text.indexOf(kFilterMacro);
    if (at < 0)
        return found;
    // The regions are built only once some "Filter()" is found, and every match is judged against
    // the same pass.
    const TextRegions regions(text, ParamTarget::Sql);
    for (; at >= 0; at = text.indexOf(kFilterMacro, at + kFilterMacro.size()))
        if (regions.at(at) == TextRegion::Code)
            found << at;
    return found;
}

} // namespace

QString ReplaceFilterMacro(const QString &text, const QString &condition)
{
    const QList<qsizetype> macros = filterMacros(text);
    if (macros.isEmpty())
        return text;
    // For "a=1 and Filter()" with condition "b=2 or c=3", the result is "a=1 and (b=2 or c=3)".
    const QString replacement = condition.isEmpty() ? QStringLiteral("(1=1)") : u'(' + condition + u')';
    QString result;
    qsizetype copied = 0;
    // Positions come in ascending order: the text between matches is copied, then the replacement.
    for (const qsizetype at : macros) {
        result += QStringView(text).mid(copied, at - copied);
        result += replacement;
        copied = at + kFilterMacro.size();
    }
    result += QStringView(text).mid(copied);
    return result;
}

bool HoldsFilterMacro(const QString &text)
{
    return !filterMacros(text).isEmpty();
}
