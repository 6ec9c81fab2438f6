#pragma once

#include <QString>

class QWidget;

// Steps of the engine that panels and their controls share.

// Runs the verification tips of `moment` in the tip list (0 before the data set is
// opened, 1 before save, 2 before add, 3 before update, 4 before delete) with the
// record's values document; false when a tip stops the action (it has been shown,
// owned by `owner`).
bool CheckTipConditions(int moment, const QString &tipList, const QString &valuesDocument, QWidget *owner);

// Carries out a configured message list ("Contents" of "ITEM"s) on behalf of the
// control `sender`: the commands go to the sender's parent window as WM_SENDTOWND.
void SendControlMessages(const QString &messageList, QWidget *sender);

// Fills the Word template at `templatePath` with the export data `fieldDocument`.
void ExportToWord(const QString &fieldDocument, const QString &templatePath);
