#pragma once

#include <QStringList>

#include <optional>

namespace platform {

// The executable file names (no folder) of the running processes, one per
// process; nothing when the process list cannot be taken.
std::optional<QStringList> runningExecutableNames();

} // namespace platform
