#pragma once

#include <QString>

#include <functional>

class QWidget;

// The editors of a control's workflow rules (table WorkFlow) and short-message
// rules (table Msg), which the panel's and the grid's property dialogs open for
// the designed node and the control's name. The automation part registers them
// when the program starts; the designer only runs them.
using WorkflowEditorRunner = std::function<void(QWidget *parent, int nodeId, const QString &controlName)>;
using SmsTriggerEditorRunner =
    std::function<void(QWidget *parent, int nodeId, const QString &controlName, const QString &tableName)>;

// Replaces the registered editors; empty runners take them away.
void RegisterRuleEditors(WorkflowEditorRunner workflow, SmsTriggerEditorRunner sms);

// Run the registered editor modally; without one the user is told that the
// command is not available in this version.
void RunWorkflowEditor(QWidget *parent, int nodeId, const QString &controlName);
void RunSmsTriggerEditor(QWidget *parent, int nodeId, const QString &controlName, const QString &tableName);
