#pragma once

#include "platform/window_types.h"

#include <memory>

class CGetData;
class CSendData;

// What the request layer needs of the program around it. The shell fills it in at
// start-up; tests fill it with stand-ins. Every accessor is safe from any thread.

// Runs requests in-process on the caller's thread (the local data service).
class LocalRequestExecutor {
public:
    virtual ~LocalRequestExecutor() = default;
    // A new reply, or none.
    virtual std::unique_ptr<CGetData> ExecuteLocalRequest(CSendData &request) = 0;
};

// The main window: receives the reminder and debug texts and owns keep-alive timer 886.
// 0 while there is none. Reached only by its handle, so a closed window is simply gone.
HWND MainWindow();
void SetMainWindow(HWND hwnd);

// 1 when the client talks to an application server ("NetSign" is "1").
int NetworkMode();
void SetNetworkMode(int mode);

// Non-zero while the debug window collects texts.
int DebugFlag();
void SetDebugFlag(int flag);

// The executor of local requests; none until the data service exists. Callers hold
// the returned pointer for the call, so replacing it never pulls it from under them.
std::shared_ptr<LocalRequestExecutor> CurrentLocalExecutor();
void SetLocalExecutor(std::shared_ptr<LocalRequestExecutor> executor);
