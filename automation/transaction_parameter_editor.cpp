/*
 * Keeps the registered parameter editor in one function-local static: registering overwrites it,
 * and running it calls a copy, or tells the user it is not available and gives false when none is
 * registered.
 */
#include "automation/transaction_parameter_editor.h"

#include "shell/frame_dialogs.h"

namespace {

TransactionParameterEditor &registered()
{
    static TransactionParameterEditor editor;
    return editor;
}

} // namespace

void RegisterTransactionParameterEditor(TransactionParameterEditor editor)
{
    registered() = std::move(editor);
}

bool RunTransactionParameterEditor(QWidget *parent, const QString &sql, QString *parameter)
{
    // A copy: the editor may register another while it runs.
    const TransactionParameterEditor editor = registered();
    if (!editor) {
        ShowNotAvailable(QStringLiteral("参数设置"));
        return false;
    }
    return editor(parent, sql, parameter);
}
