/*
 * Keeps one callback behind a mutex. SendDebugMessage copies it under the lock and calls the copy
 * outside the lock, so a sink can be replaced while a line is being delivered.
 */
#include "data/debug_message_sink.h"

#include <mutex>

namespace {

std::mutex &sinkGuard()
{
    static std::mutex guard;
    return guard;
}

DebugMessageSink &sink()
{
    static DebugMessageSink s;
    return s;
}

} // namespace

void SetDebugMessageSink(DebugMessageSink s)
{
    std::lock_guard lock(sinkGuard());
    sink() = std::move(s);
}

void SendDebugMessage(const QString &text)
{
    DebugMessageSink s;
    {
        std::lock_guard lock(sinkGuard());
        s = sink();
    }
    if (s)
        s(text);
}
