#pragma once

#include <QString>

#include <functional>

// Where the data layer's lines for the debug window go: the main frame sends them
// on as WM_SETDEBUGMESSAGE. Until a sink is set (no main window) lines are dropped.
using DebugMessageSink = std::function<void(const QString &text)>;

void SetDebugMessageSink(DebugMessageSink sink);
void SendDebugMessage(const QString &text);
