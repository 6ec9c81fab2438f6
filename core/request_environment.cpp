/*
 * Keeps the request layer's process-wide settings in one heap object that is never freed. Each
 * field is loaded and stored atomically, so any thread may read or set it. The local executor is
 * returned by value as a shared pointer, so a caller can keep using it after it is replaced.
 */
#include "core/request_environment.h"

#include "core/shared_value.h"

#include <atomic>

namespace {

struct Environment {
    // 0 means there is no main window.
    std::atomic<HWND> mainWindow{0};
    std::atomic<int> networkMode{0};
    std::atomic<int> debugFlag{0};
    SharedValue<std::shared_ptr<LocalRequestExecutor>> executor;
};

// Never destroyed: detached request workers may read it during exit.
Environment &environment()
{
    static auto *instance = new Environment;
    return *instance;
}

} // namespace

HWND MainWindow()
{
    return environment().mainWindow.load();
}

void SetMainWindow(HWND hwnd)
{
    environment().mainWindow.store(hwnd);
}

int NetworkMode()
{
    return environment().networkMode.load();
}

void SetNetworkMode(int mode)
{
    environment().networkMode.store(mode);
}

int DebugFlag()
{
    return environment().debugFlag.load();
}

void SetDebugFlag(int flag)
{
    environment().debugFlag.store(flag);
}

std::shared_ptr<LocalRequestExecutor> CurrentLocalExecutor()
{
    return environment().executor.get();
}

void SetLocalExecutor(std::shared_ptr<LocalRequestExecutor> executor)
{
    // A pointer that CurrentLocalExecutor already returned stays alive until its holder drops it.
    environment().executor.set(std::move(executor));
}
