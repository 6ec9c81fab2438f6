/*
 * Routes status and progress calls to the StatusSink most recently installed, held in one
 * process-wide SharedValue. Each call fetches the sink first, and does nothing while MainWindow()
 * is not a window.
 */
#include "core/status_text.h"

#include "core/request_environment.h"
#include "core/shared_value.h"

#include "platform/window_registry.h"

namespace {

SharedValue<std::shared_ptr<StatusSink>> &installedSink()
{
    // Allocated once and never deleted, so the holder stays usable however late a call comes.
    static auto *instance = new SharedValue<std::shared_ptr<StatusSink>>;
    return *instance;
}

std::shared_ptr<StatusSink> currentSink()
{
    if (!platform::IsWindow(MainWindow()))
        return nullptr;
    return installedSink().get();
}

} // namespace

void SetStatusSink(std::shared_ptr<StatusSink> sink)
{
    installedSink().set(std::move(sink));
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
