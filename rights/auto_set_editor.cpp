/*
 * Holds the registered AutoSet editor in a function-local static; running copies it and, when none
 * is set, reports it unavailable and returns false.
 */
#include "rights/auto_set_editor.h"

#include "shell/frame_dialogs.h"

namespace {

AutoSetEditor &autoSetEditor()
{
    static AutoSetEditor editor;
    return editor;
}

} // namespace

void RegisterAutoSetEditor(AutoSetEditor editor)
{
    autoSetEditor() = std::move(editor);
}

bool RunAutoSetEditor(QWidget *parent, QString *autoSet)
{
    const AutoSetEditor editor = autoSetEditor();
    if (!editor) {
        ShowNotAvailable(QStringLiteral("自动事务分配"));
        return false;
    }
    return editor(parent, autoSet);
}
