#pragma once

#include <QString>

#include <functional>

class QWidget;

// The control whose workflow or SMS rules are edited: the designed panel's model
// node, the control's name as the design stores it and, for SMS rules, the table
// its data is written to.
struct ControlRulesOwner {
    int NodeId = -1;
    QString ControlName;
    QString DataList;
};

// The workflow and SMS rule editors belong to the automation, which registers
// them when the program starts; the designer's dialogs open them through here.
// An editor runs modally and stores its rows itself.
using ControlRulesEditor = std::function<void(QWidget *parent, const ControlRulesOwner &owner)>;
void RegisterWorkflowEditor(ControlRulesEditor editor);
void RegisterSmsTriggerEditor(ControlRulesEditor editor);

// Runs the registered editor; without one the user is told that the command is
// not available.
void OpenWorkflowEditor(QWidget *parent, const ControlRulesOwner &owner);
void OpenSmsTriggerEditor(QWidget *parent, const ControlRulesOwner &owner);
