#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A helper program run for one answer: what it writes to its standard output,
// bounded in size and time. Files from users are read in such a process, whose
// address space the helper limits itself, so that a reader that runs out of
// memory or crashes ends the helper and never the program.

namespace platform {

struct HelperAnswer {
    bool finished = false; // ended on its own with exit code 0
    QByteArray output;
    QString failure;       // why not, when it did not
};

// Runs the program with the arguments (no input, errors discarded) and waits
// for it; a helper that writes more than maxOutput bytes or runs past
// timeoutMs is killed.
HelperAnswer runHelper(const QString &program, const QStringList &arguments, int timeoutMs, qint64 maxOutput);

// A helper program of this build: the one beside the running program, else
// `built` (where the build put it; tests run from elsewhere).
QString helperProgramPath(const QString &name, const QString &built);

} // namespace platform
