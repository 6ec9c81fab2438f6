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

// A message's parameter text with each "?name" filled (FillParams) with the value
// `valueOf` gives for the name; a name without a value stays as it is. A
// parameter that is an XML document (the values of a set-value or a Word export)
// gets its values escaped for XML; other texts take them as they are.
QString FillMessageParameter(QString text, const ParamLookup &valueOf, const ParamFillRules &rules = {});

