#pragma once

#include <QString>

class QWidget;

// Verification tips: checks stored as a list ("Contents" with one "ITEM" per
// check) that run at fixed moments of an action and may warn and stop it, or ask
// whether to go on. Each check is a JavaScript expression or an SQL query over a
// record document (a root whose children are named by field or control name and
// hold the current values); "?Name" in the check stands for such a value.
enum TipMoment : int {
    TIP_BEFORE_OPEN = 0,
    TIP_BEFORE_SAVE = 1,
    TIP_BEFORE_INSERT = 2,
    TIP_BEFORE_UPDATE = 3,
    TIP_BEFORE_DELETE = 4,
    TIP_AFTER_BUTTON_CLICK = 9,
};

enum TipEngine : int { TIP_ENGINE_SCRIPT = 0, TIP_ENGINE_SQL = 1 };

// Runs the checks of one moment in list order; false stops the action (the user
// has been told why, or chose to stop). A moment without checks, an empty list
// and a list that is not well-formed let the action go on; a record document
// that is not well-formed stops it.
bool CheckTipConditions(int moment, const QString &tipList, const QString &recordDocument, QWidget *owner);

// One check; true goes on. A value that cannot stand where its "?Name" is (see
// FillParams) is refused as an unfilled one; a "?" inside a value is no
// parameter.
bool EvalTipCondition(const QString &statement, int condition, int tipType, const QString &tipText, int engine,
                      QWidget *owner, const QString &recordDocument);

// Whether a check whose result is `result` fires, and what the user then says:
// tip type 0 asks (Yes goes on), 1 warns and stops, any other goes on silently.
bool ShowTip(int condition, bool foundRows, QWidget *owner, const QString &result, int tipType, const QString &tipText);
