#pragma once

#include <functional>

// The worker threads of asynchronous network requests. They are detached, so the
// program keeps count of them: at shutdown it tells them to stop (their waits end
// within a moment, and they deliver nothing more) and waits for them briefly.

// Runs work on a new detached thread that is counted while it runs; false (and
// nothing runs) when no thread could be started or the workers are stopping.
bool StartRequestWorker(std::function<void()> work);

int RequestWorkerCount();

// From now on every exchange with the server ends at its next wait, and no reply is
// delivered. ResumeRequestWorkers lifts it (for a program that goes on).
void StopRequestWorkers();
void ResumeRequestWorkers();
bool RequestWorkersStopping();

// Waits until no worker runs, at most timeoutMs; true when none is left. On the
// user-interface thread it keeps handling queued calls (not user input) meanwhile,
// so a worker that is handing its reply to a window can finish.
bool WaitForRequestWorkers(int timeoutMs);
