/*
 * Keeps one workflow editor and one SMS trigger editor, each in a function-local static made on
 * first use. Registering again replaces the earlier editor. Opening one runs it, or tells the user
 * that the named command is not available.
 */
#include "designer/editors/rule_editor_entry.h"

#include "shell/frame_dialogs.h"

namespace {

ControlRulesEditor &WorkflowEditor()
{
    static ControlRulesEditor editor;
    return editor;
}

ControlRulesEditor &SmsTriggerEditor()
{
    static ControlRulesEditor editor;
    return editor;
}

void Open(const ControlRulesEditor &editor, const QString &command, QWidget *parent, const ControlRulesOwner &owner)
{
    // An empty std::function tests false, so an editor that was never registered goes to
    // ShowNotAvailable.
    if (editor)
        editor(parent, owner);
    else
        ShowNotAvailable(command);
}

} // namespace

void RegisterWorkflowEditor(ControlRulesEditor editor)
{
    WorkflowEditor() = std::move(editor);
}

void RegisterSmsTriggerEditor(ControlRulesEditor editor)
{
    SmsTriggerEditor() = std::move(editor);
}

void OpenWorkflowEditor(QWidget *parent, const ControlRulesOwner &owner)
{
    Open(WorkflowEditor(), QStringLiteral("工作流"), parent, owner);
}

void OpenSmsTriggerEditor(QWidget *parent, const ControlRulesOwner &owner)
{
    Open(SmsTriggerEditor(), QStringLiteral("短信触发器"), parent, owner);
}
