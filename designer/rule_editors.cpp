/*
 * Keeps the two rule-editor callbacks in function-local statics and runs one of them on request.
 * When a callback is empty, a not-available notice is shown instead.
 */
#include "designer/rule_editors.h"

#include "shell/frame_dialogs.h"

namespace {

WorkflowEditorRunner &Workflow()
{
    // Built on first use and empty until RegisterRuleEditors stores a runner.
    static WorkflowEditorRunner runner;
    return runner;
}

SmsTriggerEditorRunner &Sms()
{
    static SmsTriggerEditorRunner runner;
    return runner;
}

} // namespace

void RegisterRuleEditors(WorkflowEditorRunner workflow, SmsTriggerEditorRunner sms)
{
    Workflow() = std::move(workflow);
    Sms() = std::move(sms);
}

void RunWorkflowEditor(QWidget *parent, const RulesOwner &owner)
{
    if (Workflow())
        Workflow()(parent, owner);
    else
        ShowNotAvailable(QStringLiteral("工作流"));
}

void RunSmsTriggerEditor(QWidget *parent, const RulesOwner &owner, const QString &tableName)
{
    if (Sms())
        Sms()(parent, owner, tableName);
    else
        ShowNotAvailable(QStringLiteral("短信触发器"));
}
