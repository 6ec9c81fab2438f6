/*
 * Holds the registered runner in a function-local static; running copies it, returns false when
 * none is registered, and returns true after the runner returns.
 */
#include "rights/control_rights_editor.h"

namespace {

ControlRightsEditorRunner &editorRunner()
{
    static ControlRightsEditorRunner runner;
    return runner;
}

} // namespace

void RegisterControlRightsEditorRunner(ControlRightsEditorRunner runner)
{
    editorRunner() = std::move(runner);
}

bool RunControlRightsEditor(QWidget *parent, NodeRightsOwner &owner, int nodeId)
{
    const ControlRightsEditorRunner runner = editorRunner();
    if (!runner)
        return false;
    runner(parent, owner, nodeId);
    return true;
}
