/*
 * Classifies positions of SQL or script text as code, literal or comment. The constructor walks
 * the text once. It skips each comment, quoted literal, quoted name or dollar-quoted body whole,
 * and records only comments and literals, as spans in order of their start. at() binary-searches
 * those spans. RegionAt, IsInsideLiteral and FillsQuotedLiteralAlone answer for single positions
 * on top of it.
 */
#include "core/text_regions.h"

#include <algorithm>
#include <limits>

namespace {

constexpr qsizetype kToTheEnd = std::numeric_limits<qsizetype>::max();

// The index of the "$" that closes a dollar-quote tag opening at `i` ("$$",
// "$body$"), or -1.
qsizetype dollarTagEnd(QStringView text, qsizetype i)
{
    // A "$" right after a letter, digit or "_" is part of a word ("a$b$"), not a tag.
    if (text.at(i) != u'$' || (i > 0 && (text.at(i - 1).isLetterOrNumber() || text.at(i - 1) == u'_')))
        return -1;
    qsizetype j = i + 1;
    // Digits may follow only after the first tag character, so "$1$" opens no tag.
    while (j < text.size() && (text.at(j).isLetter() || text.at(j) == u'_' || (j > i + 1 && text.at(j).isDigit())))
        ++j;
    return j < text.size() && text.at(j) == u'$' ? j : -1;
}

} // namespace

TextRegions::TextRegions(QStringView text, ParamTarget target)
{
    // No spans: at() answers Code for every position.
    if (target == ParamTarget::Text)
        return;
    const QStringView lineComment = target == ParamTarget::Sql ? u"--" : u"//";
    const auto startsWith = [&](qsizetype i, QStringView mark) {
        return i + mark.size() <= text.size() && text.mid(i, mark.size()) == mark;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (startsWith(i, lineComment)) {
            const qsizetype end = text.indexOf(u'\n', i + 2);
            // The span starts after the first mark character and takes in the newline. For
            // "a--b\n" it is 2..4.
            spans_.push_back({i + 1, end < 0 ? kToTheEnd : end, TextRegion::Comment});
            if (end < 0)
                return;
            i = end;
        } else if (startsWith(i, u"/*")) {
            const qsizetype end = text.indexOf(u"*/", i + 2);
            spans_.push_back({i + 1, end < 0 ? kToTheEnd : end + 1, TextRegion::Comment});
            if (end < 0)
                return;
            i = end + 1;
        } else if (c == u'\'' || (target == ParamTarget::Script && (c == u'"' || c == u'`'))) {
            qsizetype j = i + 1;
            while (j < text.size() && text.at(j) != c)
                j += target == ParamTarget::Script && text.at(j) == u'\\' ? 2 : 1;
            // The closing quote belongs to the literal it closes.
            spans_.push_back({i + 1, j < text.size() ? j : kToTheEnd, TextRegion::Literal});
            if (j >= text.size())
                return;
            // In SQL a doubled quote closes one literal and the next character opens another. So
            // 'it''s' gives spans 1..3 and 5..6, and position 4 is code.
            i = j;
        } else if (const qsizetype tagEnd = target == ParamTarget::Sql ? dollarTagEnd(text, i) : -1; tagEnd > i) {
            // A $tag$ body: its text is taken as written, so a value can stand
            // there only as a number, as outside literals.
            const QStringView tag = text.mid(i, tagEnd - i + 1);
            const qsizetype end = text.indexOf(tag, tagEnd + 1);
            // An unclosed body leaves the rest of the text as code.
            if (end < 0)
                return;
            // Resumes after the closing tag's last "$".
            i = end + tag.size() - 1;
        } else if (target == ParamTarget::Sql && c == u'"') {
            // A quoted name: skip it whole, its quotes are no literal.
            const qsizetype end = text.indexOf(u'"', i + 1);
            // An unclosed quoted name leaves the rest of the text as code.
            if (end < 0)
                return;
            i = end;
        }
    }
}

// Spans are pushed in increasing, non-overlapping order, which upper_bound needs.
TextRegion TextRegions::at(qsizetype position) const
{
    // The last span that starts at or before the position.
    const auto after =
        std::upper_bound(spans_.begin(), spans_.end(), position, [](qsizetype p, const Span &s) { return p < s.first; });
    if (after == spans_.begin())
        return TextRegion::Code;
    const Span &span = *(after - 1);
    // With spans 1..3 and 5..6, position 4 finds 1..3, lies past its end, and is code.
    return position <= span.last ? span.region : TextRegion::Code;
}

TextRegion RegionAt(QStringView text, qsizetype position, ParamTarget target)
{
    // Only the text before the position is read, so a literal opened there ends at kToTheEnd. For
    // "x='ab'", positions 3 to 5 (up to the closing quote) are Literal. A negative position yields
    // Code.
    return TextRegions(text.left(qMax<qsizetype>(0, qMin(position, text.size()))), target).at(position);
}

bool IsInsideLiteral(QStringView text, qsizetype position, ParamTarget target)
{
    return RegionAt(text, position, target) == TextRegion::Literal;
}

bool FillsQuotedLiteralAlone(QStringView text, qsizetype at, qsizetype length, TextRegion beforeQuote)
{
    const QChar quote = u'\'';
    const qsizetype end = at + length;
    // For "x='?a'", at 3 and length 2: the quotes stand at 2 and 5.
    if (at < 1 || end >= text.size() || text.at(at - 1) != quote || text.at(end) != quote)
        return false;
    // A quote right after the closing one makes it a doubled quote inside a longer literal.
    if (end + 1 < text.size() && text.at(end + 1) == quote)
        return false;
    if (at >= 2) {
        const QChar before = text.at(at - 2);
        // A letter, digit or "_" before the opening quote is a prefix, as in N'..'; a quote there
        // makes a doubled quote.
        if (before.isLetterOrNumber() || before == u'_' || before == quote)
            return false;
    }
    return beforeQuote == TextRegion::Code;
}
