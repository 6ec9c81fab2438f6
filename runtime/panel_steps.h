#pragma once

#include "runtime/check_tip_conditions.h"

#include <QString>

class QWidget;

// Steps of the engine that panels and their controls share (the verification tips
// are in check_tip_conditions.h).

// Carries out a configured message list ("Contents" of "ITEM"s) on behalf of the
// control `sender`: the commands go to the sender's parent window as WM_SENDTOWND.
void SendControlMessages(const QString &messageList, QWidget *sender);
