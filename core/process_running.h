#pragma once

#include <QString>

// True when a running process has this executable name (compared without regard
// to case), and also when the process list cannot be taken.
bool IsProcessRunning(const QString &executableName);
