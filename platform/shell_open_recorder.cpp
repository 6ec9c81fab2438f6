/*
 * Lets tests see shellOpen's requests: the constructor installs a handler that appends each
 * request and returns result_, and the destructor puts the previous handler back. Both members are
 * read and written under mutex_, because shellOpen may run on any thread. Nested recorders must
 * therefore end in the reverse order of their creation.
 */
#include "platform/shell_open_recorder.h"

namespace platform {

ShellOpenRecorder::ShellOpenRecorder()
{
    previous_ = setShellOpenHandler([this](const ShellOpenRequest &request) {
        QMutexLocker lock(&mutex_);
        requests_.append(request);
        return result_;
    });
}

ShellOpenRecorder::~ShellOpenRecorder()
{
    setShellOpenHandler(std::move(previous_));
}

void ShellOpenRecorder::answerWith(bool result)
{
    QMutexLocker lock(&mutex_);
    result_ = result;
}

QList<ShellOpenRequest> ShellOpenRecorder::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

} // namespace platform
