#pragma once

#include <QString>

#include <optional>

class QTreeWidget;

// Whose rules a designer's list shows and stores at once: the designed node, the
// name the control's rules stand under, and the stamp of the stored design those
// names are the names of (the design the window read, or last saved). A write
// carries the design along and is refused, and said, once another window has
// saved the node since: its names may then be no control's. Without a stamp
// (no design window) nothing is checked.
struct RulesOwner {
    QString NodeId;
    QString ControlName;
    std::optional<QString> DesignStamp;

    // A write's Text14 (DesignRead); empty without a stamp.
    QString DesignReadDocument() const;
};

// The trigger and SQL calculation rows of a panel's controls (tables TheTrigger and
// SqlCal), keyed by AutoID: a key below 0 inserts the row, any other updates it.
// The result is the row's key, or -1 when a required value is empty (no request
// is sent) or the write did not succeed (the request layer says why).
int SaveTrigger(int key, const RulesOwner &owner, const QString &name, const QString &moment, const QString &sqlText);
int SaveSqlCalculation(int key, const RulesOwner &owner, const QString &name, const QString &moment,
                       const QString &command, const QString &shift, const QString &result);
// Deletes the rule row of the table by its key; true when it was deleted.
bool DeleteRule(const QString &table, qint64 key, const RulesOwner &owner);

// Fills a list of four columns (key, name, moment, SQL text) with the triggers of
// one control of a panel, in stored order; empty when they cannot be read.
void LoadTriggerList(QTreeWidget *list, const QString &nodeId, const QString &controlName);
