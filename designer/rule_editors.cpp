#include "designer/rule_editors.h"

#include "shell/frame_dialogs.h"

namespace {

WorkflowEditorRunner &Workflow()
{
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

void RunWorkflowEditor(QWidget *parent, int nodeId, const QString &controlName)
{
    if (Workflow())
        Workflow()(parent, nodeId, controlName);
    else
        ShowNotAvailable(QStringLiteral("工作流"));
}

void RunSmsTriggerEditor(QWidget *parent, int nodeId, const QString &controlName, const QString &tableName)
{
    if (Sms())
        Sms()(parent, nodeId, controlName, tableName);
    else
        ShowNotAvailable(QStringLiteral("短信触发器"));
}
