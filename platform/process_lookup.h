#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace platform {

// The ids of running processes whose executable name is `executableName`, compared
// case-insensitively with the file name of the process's executable (else its first
// argument, else its short name). A Windows name ending in ".exe" also finds the
// program of that name without the ending. nullopt when the process list cannot be read.
std::optional<QList<qint64>> findProcessesByName(const QString &executableName);

} // namespace platform
