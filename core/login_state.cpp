#include "core/login_state.h"

#include <QMutex>

namespace {

struct SharedLogin {
    QMutex mutex;
    LoginState state;
};

// Never destroyed: detached request workers may read it during exit.
SharedLogin &shared()
{
    static auto *instance = new SharedLogin;
    return *instance;
}

} // namespace

LoginState CurrentLogin()
{
    SharedLogin &s = shared();
    QMutexLocker lock(&s.mutex);
    return s.state;
}

void SetLoginState(const LoginState &state)
{
    SharedLogin &s = shared();
    QMutexLocker lock(&s.mutex);
    s.state = state;
}
