/*
 * Keeps the one registered login runner in a function-local static shared by registering and
 * running.
 */
#include "shell/login_runner.h"

#include "platform/message_box.h"

namespace {

LoginRunner &registered()
{
    static LoginRunner runner;
    return runner;
}

} // namespace

void RegisterLoginRunner(LoginRunner runner)
{
    registered() = std::move(runner);
}

int RunRegisteredLogin(QWidget *view)
{
    const LoginRunner runner = registered();
    return runner ? runner(view) : platform::IDCANCEL;
}
