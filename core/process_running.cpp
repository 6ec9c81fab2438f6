#include "core/process_running.h"

#include "platform/process_lookup.h"

bool IsProcessRunning(const QString &executableName)
{
    // An unreadable process list counts as running, so callers never start a second copy.
    const auto ids = platform::findProcessesByName(executableName);
    return !ids || !ids->isEmpty();
}
