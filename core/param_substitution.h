#pragma once

#include <QString>
#include <QStringView>

// Values of rows put into stored statements and expressions through their
// parameter words ("?name", "~name"): a value may fill a literal, never change
// what the statement or script does.

// The text a parameter stands in.
enum class ParamTarget {
    Sql,    // literals in single quotes, quotes doubled
    Script, // JavaScript strings in ' " or `, escaped with backslashes
};

// Replaces every whole-word occurrence of `word` in text by the value, as fits
// where it stands: inside a literal escaped for it; outside literals only when
// the value reads as a number (a negative one in parentheses, so that it can
// follow a minus sign); inside a comment ("--" or "//" to the end of the line,
// "/* */") with every line break and comment mark taken out, so that it stays
// in the comment. An occurrence where the value cannot stand is left as it
// is, and the answer is false.
bool ReplaceParamWord(QString &text, const QString &word, const QString &value, ParamTarget target);

// The same for every occurrence of `word`, also inside a longer word ("?a" in
// "?ab"): the plain replacement of the formulas that ask for it by name.
bool ReplaceParamText(QString &text, const QString &word, const QString &value, ParamTarget target);

// What a position of the text lies in. Literals and comments are told apart as
// the engine reads them: an apostrophe in a comment opens no literal, and a
// comment mark inside a literal starts no comment.
enum class TextRegion { Code, Literal, Comment };
TextRegion RegionAt(QStringView text, qsizetype position, ParamTarget target);

// Whether the position lies inside a literal of the text.
bool IsInsideLiteral(QStringView text, qsizetype position, ParamTarget target);

// The value written into a JavaScript string literal of any quote kind.
QString ScriptEscaped(QStringView value);

// "CurUser()", "CurLevel()" and "CurParentLevel()" replaced by the logged-in
// user's name, group code and parent group code. They stand inside quoted
// literals of statements ("='CurUser()'"), so their quotes are doubled.
void ReplaceIdentityWords(QString &sql);
