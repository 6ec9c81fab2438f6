#include "core/login_state.h"

#include <mutex>

namespace {

std::mutex &guard()
{
    static std::mutex m;
    return m;
}

LoginState &state()
{
    static LoginState s;
    return s;
}

} // namespace

LoginState LoginState::Current()
{
    std::lock_guard lock(guard());
    return state();
}

void LoginState::SetCurrent(const LoginState &value)
{
    std::lock_guard lock(guard());
    state() = value;
}
