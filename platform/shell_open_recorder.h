#pragma once

#include "platform/shell_open.h"

#include <QList>
#include <QMutex>

namespace platform {

// While it lives, shellOpen records its requests instead of opening anything, and
// answers with the given result (true unless told otherwise).
class ShellOpenRecorder {
public:
    ShellOpenRecorder();
    ~ShellOpenRecorder();

    ShellOpenRecorder(const ShellOpenRecorder &) = delete;
    ShellOpenRecorder &operator=(const ShellOpenRecorder &) = delete;

    void answerWith(bool result);
    QList<ShellOpenRequest> requests() const;

private:
    mutable QMutex mutex_;
    QList<ShellOpenRequest> requests_;
    bool result_ = true;
    ShellOpenHandler previous_;
};

} // namespace platform
