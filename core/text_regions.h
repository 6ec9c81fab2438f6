#pragma once

#include <QStringView>

#include <vector>

// The text a parameter stands in.
enum class ParamTarget {
    Sql,    // literals in single quotes, quotes doubled
    Script, // JavaScript strings in ' " or `, escaped with backslashes
    Text,   // text that does not run (a message, a name): the value as it is
};

// What a position of the text lies in. Literals and comments are told apart as
// the engine reads them: an apostrophe in a comment opens no literal, and a
// comment mark inside a literal starts no comment.
enum class TextRegion { Code, Literal, Comment };

// The literals and comments of a text, found in one pass over it, so that asking
// for any number of positions costs no more than reading the text once. A
// position belongs to what the characters before it leave open: the one just
// after an opening quote lies in the literal, the closing quote itself too.
// SQL: literals in '', comments "--" to the line's end and "/* */"; a quoted
// name ("a'b") and a dollar-quoted body ($$..$$, $tag$..$tag$) are code, the
// body's text taken as written. Script: literals in ' " and `, backslash
// escapes, comments "//" and "/* */". Plain text is code throughout.
class TextRegions {
public:
    TextRegions(QStringView text, ParamTarget target);

    TextRegion at(qsizetype position) const;

private:
    struct Span {
        qsizetype first; // the first position inside
        qsizetype last;  // the last position inside
        TextRegion region;
    };
    std::vector<Span> spans_;
};

TextRegion RegionAt(QStringView text, qsizetype position, ParamTarget target);

// Whether the position lies inside a literal of the text.
bool IsInsideLiteral(QStringView text, qsizetype position, ParamTarget target);

// Whether the `length` characters at `at` fill an SQL quoted literal alone
// ('?编号'): quotes open and close around them, neither doubled nor a prefix's
// ("N'...'", "E'...'"), and the opening quote stands in code (`beforeQuote`,
// the region of the position before it: at - 1). Such a literal stands for a
// value of whatever type its column has, so a null there is NULL.
bool FillsQuotedLiteralAlone(QStringView text, qsizetype at, qsizetype length, TextRegion beforeQuote);
