#include "core/status_text.h"

#include "core/request_environment.h"

#include "platform/window_registry.h"

#include <QMutex>

namespace {

struct SharedSink {
    QMutex mutex;
    std::shared_ptr<StatusSink> sink;
};

// Never destroyed: detached request workers may report during exit.
SharedSink &shared()
{
    static auto *instance = new SharedSink;
    return *instance;
}

std::shared_ptr<StatusSink> currentSink()
{
    if (!platform::IsWindow(MainWindow()))
        return nullptr;
    SharedSink &s = shared();
    QMutexLocker lock(&s.mutex);
    return s.sink;
}

} // namespace

void SetStatusSink(std::shared_ptr<StatusSink> sink)
{
    SharedSink &s = shared();
    QMutexLocker lock(&s.mutex);
    s.sink = std::move(sink);
}

void SetStatusText(int count, const QString &text)
{
    if (const auto sink = currentSink())
        sink->SetStatusText(count, text);
}

LRESULT SetProgressPos(int position)
{
    const auto sink = currentSink();
    return sink ? sink->SetProgressPos(position) : 0;
}
