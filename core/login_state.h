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
    // The account's key (UserList.AutoID) as the login named it; -1 when it
    // did not. Two accounts may bear one name (stored before names were
    // decided where rows are stored): the key tells which one logged in.
    qint64 UserId = -1;
};

// The process-wide state, copied in and out under a lock: workers read it too.
// A thread inside a ThreadLoginScope reads the scope's state instead.
LoginState CurrentLogin();
void SetLoginState(const LoginState &state);

// While it lives, CurrentLogin() on the constructing thread answers `state`: the
// application server runs each request as the session that sent it, whatever
// the process-wide state holds.
class ThreadLoginScope {
public:
    explicit ThreadLoginScope(const LoginState &state);
    ~ThreadLoginScope();
    ThreadLoginScope(const ThreadLoginScope &) = delete;
    ThreadLoginScope &operator=(const ThreadLoginScope &) = delete;

private:
    LoginState state_;
    const LoginState *previous_;
};
