/*
 * Keeps the login in one process-wide value, which a thread-local pointer set by scopes overrides
 * for each thread.
 */
#include "core/login_state.h"

#include "core/shared_value.h"

namespace {

SharedValue<LoginState> &shared()
{
    static auto *instance = new SharedValue<LoginState>;
    return *instance;
}

thread_local const LoginState *threadLogin = nullptr;

} // namespace

LoginState CurrentLogin()
{
    return threadLogin ? *threadLogin : shared().get();
}

void SetLoginState(const LoginState &state)
{
    shared().set(state);
}

ThreadLoginScope::ThreadLoginScope(const LoginState &state)
    : state_(state)
    , previous_(threadLogin)
{
    threadLogin = &state_;
}

ThreadLoginScope::~ThreadLoginScope()
{
    // Restores the outer scope, so nested scopes must end in reverse order.
    threadLogin = previous_;
}
