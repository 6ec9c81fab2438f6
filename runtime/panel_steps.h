#pragma once

#include "runtime/check_tip_conditions.h"

#include "core/param_substitution.h"

#include <QString>

class QWidget;
struct ControlCommandRecord;

// Steps of the engine that panels and their controls share (the verification tips
// are in check_tip_conditions.h).

// Carries out a configured message list ("Contents" of "ITEM"s) on behalf of the
// control `sender`: the commands go to the sender's parent window as WM_SENDTOWND.
void SendControlMessages(const QString &messageList, QWidget *sender);

// What the parameter of a message of `code` is to its receiver, and so how values
// go into it: a list the receiver splits (a grid's add and edit, open a window, a
// short message, the map's parameters) takes each value whole; a condition or query the receiver
// runs (fuzzy filter, rebuilding a tree) takes each value as an SQL literal or a
// number; a parameter that is an XML document (the values of a set-value or a
// Word export) takes each value escaped for XML; a web address the HTML object
// goes to takes each value percent-encoded; any other text as it is (a page of the
// program folder is a file path, and a value that begins the text is the address
// itself).
MessageValues MessageValuesFor(int code, QStringView parameter);

// Whether the HTML object takes a page as a web address rather than a file of the
// program folder: its first four characters are "http" in any case.
bool IsWebAddressPage(QStringView page);

// A message's parameter text with each "?name" filled (FillMessageParams) with
// the value `valueOf` gives for the name, written as MessageValuesFor says; a name
// without a value, or a value that cannot stand where its word is, leaves the word.
QString FillMessageParameter(QString text, int code, const ParamLookup &valueOf, const ParamFillRules &rules = {});

// Whether the receiver of a message of `code` fills the parameter's "?" words
// itself, from the parameter as designed: a fuzzy filter's condition (its
// receiver refuses an empty search and a word left), a short message (a dialog
// refuses a word left), a Word export's description (a data-source statement
// takes its values as literals of that statement), a group message (its words
// the sender does not answer are filled from each row of the grid's query).
// Filled by the sender first, a value's own "?", "%" or quote would be read again
// as the designer's.
bool ReceiverFillsWords(int code);

// Puts a configured message's parameter into the record as its receiver takes
// it: filled (FillMessageParameter), or, where the receiver fills the words
// itself, as designed, with `valueOf` and `rules` for the receiver's one fill
// (ControlCommandRecord::senderValues).
void SetMessageValue(ControlCommandRecord &record, int code, const QString &parameter, const ParamLookup &valueOf,
                     const ParamFillRules &rules = {});

// What a receiver that fills a record's words itself fills them with: the
// sender's values, and for a word the sender has none for, the receiver's own
// (`own`, by `ownRules`); a sender whose rules fill every word it has no value
// for (`unanswered`) fills alone. Without the sender's values, the receiver's own.
struct ReceivedValues {
    ParamLookup lookup;
    ParamFillRules rules;
};
ReceivedValues ValuesForReceiver(const ControlCommandRecord &record, const ParamLookup &own,
                                 const ParamFillRules &ownRules = {});

// The values the sender of a record answers for the "?" words of `text` (the
// text as designed), as a "Contents" document of "ITEM" elements keyed by name
// ("KEY"), for a later step that fills the words once with them and, for the
// others, with values of its own. Empty without the sender's values.
QString SenderAnswersDocument(const ControlCommandRecord &record, const QString &text);
