#pragma once

#include <QString>
#include <QtGlobal>

// Who is logged in. The login writes it; the request layer stamps the token on
// every request and fills the names into SQL texts.
struct LoginState {
    qint32 Token = 0;
    QString UserName;         // replaces "CurUser()"
    QString GroupLevel;       // replaces "CurLevel()"
    QString ParentGroupLevel; // replaces "CurParentLevel()"
    QString PasswordDigest;   // the stored digest of the user's password
};

// The process-wide state, copied in and out under a lock: workers read it too.
LoginState CurrentLogin();
void SetLoginState(const LoginState &state);
