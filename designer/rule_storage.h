#pragma once

#include <QString>

class QTreeWidget;

// The trigger and SQL calculation rows of a panel's controls (tables TheTrigger and
// SqlCal), keyed by AutoID: a key below 0 inserts the row, any other updates it.
// The result is the row's key, or -1 when a required value is empty (no request
// is sent) or the write did not succeed.
int SaveTrigger(int key, const QString &nodeId, const QString &controlName, const QString &name,
                const QString &moment, const QString &sqlText);
int SaveSqlCalculation(int key, const QString &nodeId, const QString &controlName, const QString &name,
                       const QString &moment, const QString &command, const QString &shift, const QString &result);

// Fills a list of four columns (key, name, moment, SQL text) with the triggers of
// one control of a panel, in stored order; empty when they cannot be read.
void LoadTriggerList(QTreeWidget *list, const QString &nodeId, const QString &controlName);
