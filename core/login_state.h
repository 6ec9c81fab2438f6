#pragma once

#include <QString>

// Who is logged in: filled by the login, read by the request layer (the token
// and the words CurUser(), CurLevel(), CurParentLevel()), the local executor
// (the flow-flag list of every reply) and the shell.
struct LoginState {
    qint32 Token = -1;
    QString UserName;
    QString GroupLevel;
    QString ParentLevel;
    // The stored password digest of the user.
    QString PasswordDigest;

    // The process-wide state. Readers get a copy, so a login on one thread
    // never tears the texts another thread is reading.
    static LoginState Current();
    static void SetCurrent(const LoginState &state);
};
