#pragma once

#include <QString>

#include <functional>

class QWidget;

// Dialogs of other parts of the program that frame commands open: the rights
// management (32775, administrators), the short-message centre (32779), the
// navigation panel list (32781) and the automatic-transaction editor (32865).
// Their parts register them when the program starts; the shell only runs them,
// and so never depends on those parts.
using FrameDialogRunner = std::function<void(QWidget *parent)>;

// Replaces the dialog of the command; an empty runner takes it away.
void RegisterFrameDialog(int command, FrameDialogRunner runner);

// Runs the command's dialog modally. Without one the user is told that the
// command is not available in this version, and the result is false.
bool RunFrameDialog(int command, QWidget *parent);

// The logged-in user's own password change: the change-password dialog with the
// user's stored digest and name, then the new password written through the
// request that checks the old one. True, with the new stored digest, when the
// password was changed.
using PasswordChangeRunner =
    std::function<bool(QWidget *parent, const QString &storedDigest, const QString &userName, QString *newDigest)>;
void RegisterPasswordChange(PasswordChangeRunner runner);

// Runs the registered change; without one the user is told that it is not
// available, and the result is false.
bool RunPasswordChange(QWidget *parent, const QString &storedDigest, const QString &userName, QString *newDigest);

// Tells the user that the named command is not available in this version.
void ShowNotAvailable(const QString &commandName);
