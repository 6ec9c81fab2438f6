#pragma once

#include "core/held_value.h"
#include "core/text_regions.h"
#include "core/text_room.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

// Values of rows put into stored statements and expressions through their
// parameter words ("?name", "~name"): a value may fill a literal, never change
// what the statement or script does.

// Replaces every whole-word occurrence of `word` in text by the value, as fits
// where it stands: inside a literal escaped for it; outside literals only when
// the value reads as a number, written as its exact plain value (no "+" sign,
// no leading zeros, no exponent, no trailing zeros after the point, so that an
// engine reads "1234567890123456789.000000" as the whole number it is; a
// negative one in parentheses, so that it can follow a minus sign); inside a comment ("--" or "//" to the end of the line,
// "/* */") with every line break and comment mark taken out, so that it stays
// in the comment. An occurrence where the value cannot stand is left as it
// is, and the answer is false.
bool ReplaceParamWord(QString &text, const QString &word, const HeldValue &value, ParamTarget target);

// The same for every occurrence of `word`, also inside a longer word ("?a" in
// "?ab"): the plain replacement of the formulas that ask for it by name.
bool ReplaceParamText(QString &text, const QString &word, const HeldValue &value, ParamTarget target);

// The value of a parameter name as the filler's source answers it; none when
// nothing answers that name (no such control, column or item). A text is a
// typed value; a value read from a row (HeldValue) goes in in the form the text
// it fills needs: a statement takes the engine's exact form, and a null stands
// as NULL where it fills a quoted literal alone ('?x') or stands outside
// quotes (inside a longer literal it is empty); a script and a message take the
// form the row shows (HeldValue::PersonText).
using ParamLookup = std::function<std::optional<HeldValue>(const QString &name)>;

struct ParamFillRules {
    // Also where the name is only the start of a longer word ("?a" in "?ab"):
    // the plain replacement of the formulas that ask for it.
    bool plain = false;
    // What a parameter that nothing answers stands for; none: it stays unfilled.
    std::optional<QString> unanswered = std::nullopt;
    // With `plain`: the names a word may start with, tried in this order (the
    // first that the word starts with and that something answers is its name);
    // empty: the names the designed text holds, in order of first appearance.
    QStringList names{};
    // "CurUser()", "CurLevel()" and "CurParentLevel()" of the designed text filled
    // in the same pass, by the logged-in user's name, group code and parent group
    // code, as ReplaceIdentityWords writes them: wherever they stand (they stand
    // inside quoted literals of statements, "='CurUser()'"), quotes doubled. A
    // value's own "CurUser()" is text.
    bool identity = false;
    // Where the filled text goes on being counted in the calling thread's
    // request's memory for as long as the caller holds it (it is counted
    // while it is filled in any case); null: only while it is filled.
    TextRoom *room = nullptr;
};

// Whether the marker ("?", "~") at `position` of the text starts a parameter
// word: a name character follows it, a word character (IsWordDelimiter) that is no
// Chinese punctuation, or a Chinese opening bracket or quote ("?《合同》编号",
// "?（备注）"). Any other "?" is text: a script's conditional operator
// ("?数量 > 10 ? '大' : '小'"), a "?" alone in a literal or a comment, one that
// ends the text. Where the marker stands does not matter: "like '?Edit0%'" holds
// one.
bool StartsParamWord(QStringView text, qsizetype position);

// Whether a designed text holds a "?" parameter word (StartsParamWord), inside
// quotes and comments too: it needs values before it can run.
bool HoldsParamWord(QStringView text);

// Fills the parameters ("?" and a name, or the rules' marker) of a designed text
// in one pass: every
// value goes in as it fits where its word stands (ReplaceParamWord), and no
// value is searched for parameters again, so a value may hold "?" of its own.
// Names are asked in the order of first appearance, each once. A name runs up to
// a delimiter (IsWordDelimiter), Chinese punctuation included ("?金额（元）");
// when nothing answers the whole word, its longest start that something answers
// and that ends where Chinese punctuation begins or ends ("?Name。", "?姓名，")
// or where ASCII meets a Chinese character ("?Name您好") is the name; a start so
// cut is at most 128 characters long, so that a long word costs no more than
// its length. A name is never cut inside a run of ASCII ("?A" does not stand
// for "?AB") nor inside a run of Chinese ("?客户编号" is no "?客户"). A word
// nothing answers is reported (and filled by the rules' `unanswered`) up to its
// first Chinese punctuation, or, when it opens with a bracket or quote
// ("?《合同》编号"), up to its first Chinese punctuation that is none.
// What stands before the "?" does not matter ("尊敬的?Name"). A marker no name
// follows (StartsParamWord) is text, neither filled nor left unfilled.
// What is left is decided from the designed text, before any value is put in.
// The whole fill reads the designed text once: its cost grows with the text's
// length and the values' lengths, never with their product.
// A fill whose text and values would not fit into the calling thread's
// request's memory stops before it would: the text stays as designed, the fill
// is not complete, and the request is refused (platform::requestMemoryRefusal).
struct ParamFill {
    bool complete = true;   // every parameter word of the designed text was filled
    bool memoryRefused = false; // stopped for the request's memory
    QStringList unanswered; // the words ("?name") nothing answered, in order, each once
    QStringList refused;    // the words whose value cannot stand where one of them is
    explicit operator bool() const { return complete; }
};
ParamFill FillParams(QString &text, ParamTarget target, const ParamLookup &lookup, const ParamFillRules &rules = {});

// A marker of parameter words and the lookup of its names.
struct ParamSource {
    QChar marker;
    ParamLookup lookup;
};

// The same for the words of several markers at once: rule texts take "?name" from
// the written row and "~name" from the stored one, and no value of either is
// searched for words of the other. "~" is a word character, so a "~" inside a
// word ("a~b", "3~5天") starts none: it is the text's own, neither filled nor
// left unfilled.
ParamFill FillParams(QString &text, ParamTarget target, const QList<ParamSource> &sources,
                     const ParamFillRules &rules = {});

// What a configured message's parameter text is to the control that receives it,
// and so how the values put into it are written.
enum class MessageValues {
    Text,   // a text taken as it is: the values as they are
    Markup, // an XML document: each value escaped for XML
    List,   // a list the receiver splits (";", "=", "@", "&"): each value whole (WholeListValue)
    Sql,    // a statement or condition: each value as an SQL literal or a number (ParamTarget::Sql),
            // the login's words ("CurUser()") filled in the same pass
    Url,    // a web address: each value percent-encoded (UTF-8), one value of the address
};

// Whether a parameter text is an XML document, whatever blanks or line breaks
// stand before its first tag.
bool IsXmlDocumentText(QStringView text);

// FillParams of a message's parameter text, each value written as `form` asks;
// a value that cannot stand where its word is (Sql) leaves the word.
ParamFill FillMessageParams(QString &text, MessageValues form, const ParamLookup &lookup,
                            const ParamFillRules &rules = {});

// Whether a filled text still holds a parameter word ("?" and a name,
// StartsParamWord) in its code, outside its literals and comments: there no
// filled value can have put one (values stand there only as numbers), so it is a
// parameter left unfilled. A "?" in a literal may be a value's own; one that no
// name follows is text wherever it stands.
bool HoldsUnfilledMark(QStringView text, ParamTarget target);

// The value written into a JavaScript string literal of any quote kind.
QString ScriptEscaped(QStringView value);

// "CurUser()", "CurLevel()" and "CurParentLevel()" replaced by the logged-in
// user's name, group code and parent group code. They stand inside quoted
// literals of statements ("='CurUser()'"), so their quotes are doubled; in
// statements that stand in a document (`inMarkup`, a batch of named queries) the
// literal is also escaped for XML.
void ReplaceIdentityWords(QString &sql, bool inMarkup = false);
