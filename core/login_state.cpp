#include "core/login_state.h"

#include "core/shared_value.h"

namespace {

SharedValue<LoginState> &shared()
{
    static auto *instance = new SharedValue<LoginState>;
    return *instance;
}

} // namespace

LoginState CurrentLogin()
{
    return shared().get();
}

void SetLoginState(const LoginState &state)
{
    shared().set(state);
}
