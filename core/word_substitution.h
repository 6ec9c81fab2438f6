#pragma once

#include <QString>

// Parameters in SQL texts, conditions and messages are words: "?name", "~name",
// "Filter()". They are found and replaced only as whole words, so that a name
// never matches inside a longer one.

// Controls, space and most ASCII punctuation; "?" is one, "~", ":" and "_" are not,
// nor is any character from 'a' upwards (Chinese characters included).
bool IsWordDelimiter(QChar unit);

// Whether the length units at `at` stand as a whole word: a delimiter, or the
// text's end, on either side.
bool StandsAsWholeWord(const QString &text, qsizetype at, qsizetype length);

// Whether the first occurrence of word in text stands as a whole word.
bool ContainsWord(const QString &text, const QString &word);

// Replaces in place every whole-word occurrence of word at or after start;
// 1 when something was replaced, else 0.
int ReplaceWord(QString &text, const QString &word, const QString &replacement, int start = 0);

// The distinct names after "?" (or "~"), in order of first appearance, joined by ";".
QString ReplaceWordList(const QString &text);
QString ReplaceWordListTilde(const QString &text);

// Other subsystems know the two lists under these names.
inline QString CollectParamNames(const QString &text) { return ReplaceWordList(text); }
inline QString CollectTildeParamNames(const QString &text) { return ReplaceWordListTilde(text); }

// Every "Filter()" of the statement's code replaced by the condition in its own
// parentheses, or by "(1=1)" when it is empty: a condition's "or" never reaches
// past it ("订单=1 and Filter()" stays order 1's rows). One inside a quoted literal is a value's own text
// ("品名<>'Filter()'", a node named "Filter()查询") and one in a comment is the
// comment's: both stay as they are. So the macro may be replaced in a statement
// already filled with values, which stand outside literals only as numbers.
QString ReplaceFilterMacro(const QString &text, const QString &condition);

// Whether the statement's code holds "Filter()" (ReplaceFilterMacro would
// replace one).
bool HoldsFilterMacro(const QString &text);
