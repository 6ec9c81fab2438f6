#include "core/process_running.h"

#include "platform/process_list.h"

bool IsProcessRunning(const QString &executableName)
{
    const std::optional<QStringList> names = platform::runningExecutableNames();
    if (!names)
        return true;
    return names->contains(executableName, Qt::CaseInsensitive);
}
