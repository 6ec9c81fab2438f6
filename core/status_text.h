#pragma once

#include "platform/window_types.h"

#include <QString>

#include <memory>

// The progress pane of the main window, as the request layer and long steps see it.
// The shell installs a sink that reaches its pane by window handle; workers call
// through it, so a sink must be safe from any thread.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    // Shows the text and resets the bar to the range 0..count at position 0.
    virtual void SetStatusText(int count, const QString &text) = 0;
    // Moves the bar; the result of the bar's set-position message, or 0.
    virtual LRESULT SetProgressPos(int position) = 0;
};

void SetStatusSink(std::shared_ptr<StatusSink> sink);

// Both do nothing (0) while there is no main window or no sink.
void SetStatusText(int count, const QString &text);
LRESULT SetProgressPos(int position);
