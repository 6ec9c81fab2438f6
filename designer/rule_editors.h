#pragma once

#include "designer/rule_storage.h"

#include <QString>

#include <functional>

class QWidget;

// The editors of a control's workflow rules (table WorkFlow) and short-message
// rules (table Msg), which the panel's and the grid's property dialogs open for
// the rules' owner (the designed node, the control's rules name and the design
// they stand on). The automation part registers them when the program starts;
// the designer only runs them.
using WorkflowEditorRunner = std::function<void(QWidget *parent, const RulesOwner &owner)>;
using SmsTriggerEditorRunner = std::function<void(QWidget *parent, const RulesOwner &owner, const QString &tableName)>;

// Replaces the registered editors; empty runners take them away.
void RegisterRuleEditors(WorkflowEditorRunner workflow, SmsTriggerEditorRunner sms);

// Run the registered editor modally; without one the user is told that the
// command is not available in this version.
void RunWorkflowEditor(QWidget *parent, const RulesOwner &owner);
void RunSmsTriggerEditor(QWidget *parent, const RulesOwner &owner, const QString &tableName);
