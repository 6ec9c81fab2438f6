#pragma once

#include "runtime/check_tip_conditions.h"

#include "core/param_substitution.h"

#include <QString>

class QWidget;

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
