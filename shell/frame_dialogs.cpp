/*
 * Two registries held in function-local statics: one runner per command id, and one
 * password-change runner. The run functions look up what is registered and fall back to a
 * not-available message when nothing is.
 */
#include "shell/frame_dialogs.h"

#include "shell/string_table.h"

#include "core/show_message.h"

#include <QHash>

namespace {

QHash<int, FrameDialogRunner> &runners()
{
    // Keyed by command id; registering a command again replaces its runner.
    static QHash<int, FrameDialogRunner> table;
    return table;
}

PasswordChangeRunner &passwordChange()
{
    static PasswordChangeRunner runner;
    return runner;
}

} // namespace

void RegisterFrameDialog(int command, FrameDialogRunner runner)
{
    if (runner)
        runners().insert(command, std::move(runner));
    else
        runners().remove(command);
}

bool RunFrameDialog(int command, QWidget *parent)
{
    // A copy: the dialog may register or unregister while it runs.
    const FrameDialogRunner runner = runners().value(command);
    if (!runner) {
        // The message names the command by its tooltip text.
        ShowNotAvailable(CommandTooltip(command));
        return false;
    }
    runner(parent);
    return true;
}

void RegisterPasswordChange(PasswordChangeRunner runner)
{
    passwordChange() = std::move(runner);
}

bool RunPasswordChange(QWidget *parent, const QString &storedDigest, const QString &userName, QString *newDigest)
{
    // It is copied for the same reason as the dialog runner: a re-registration during the call
    // cannot destroy the running function.
    const PasswordChangeRunner runner = passwordChange();
    if (!runner) {
        ShowNotAvailable(QStringLiteral("修改密码"));
        return false;
    }
    return runner(parent, storedDigest, userName, newDigest);
}

void ShowNotAvailable(const QString &commandName)
{
    ShowMessage(0, QStringLiteral("“%1”在此版本中尚不可用。").arg(commandName));
}
