/*
 * Starts detached request threads and counts them under a mutex. Each thread lowers the count when
 * its work returns and notifies waiters. A stopping flag refuses new workers and tells running
 * ones to deliver nothing. WaitForRequestWorkers waits on the count until a deadline; on the
 * application thread it pumps non-user events in slices of up to 5 ms between waits.
 */
#include "core/request_workers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

struct Workers {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    std::atomic<bool> stopping{false};
};

// Never destroyed: a worker that outlives the wait at exit still reports its end here.
Workers &workers()
{
    static auto *instance = new Workers;
    return *instance;
}

void workerEnded()
{
    Workers &w = workers();
    {
        std::lock_guard lock(w.mutex);
        // The lock is released before notifying, so woken waiters can take it at once.
        --w.running;
    }
    w.changed.notify_all();
}

bool onApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

} // namespace

bool StartRequestWorker(std::function<void()> work)
{
    Workers &w = workers();
    if (w.stopping.load())
        return false;
    {
        std::lock_guard lock(w.mutex);
        // The worker is counted before its thread exists, so a wait that starts right after never
        // misses it.
        ++w.running;
    }
    try {
        std::thread([work = std::move(work)] {
            struct EndReport {
                // This runs when work returns, so each started thread lowers the count exactly
                // once.
                ~EndReport() { workerEnded(); }
            } report;
            work();
        }).detach();
    } catch (const std::system_error &) {
        // No thread was started, so the count taken above is given back.
        workerEnded();
        return false;
    }
    return true;
}

int RequestWorkerCount()
{
    Workers &w = workers();
    std::lock_guard lock(w.mutex);
    return w.running;
}

void StopRequestWorkers()
{
    workers().stopping.store(true);
}

void ResumeRequestWorkers()
{
    workers().stopping.store(false);
}

bool RequestWorkersStopping()
{
    return workers().stopping.load();
}

bool WaitForRequestWorkers(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    Workers &w = workers();
    // A negative timeout counts as 0, so the call returns false at once unless no worker runs.
    const auto deadline = Clock::now() + std::chrono::milliseconds(qMax(0, timeoutMs));
    const bool pumpEvents = onApplicationThread();
    std::unique_lock lock(w.mutex);
    while (w.running > 0) {
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        if (!pumpEvents) {
            // Off the application thread this is a plain wait until notified or until the
            // deadline.
            w.changed.wait_until(lock, deadline);
            continue;
        }
        lock.unlock();
        // The lock is dropped while pumping, so a worker can finish its delivery to a window and
        // lower the count.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        lock.lock();
        // Waits at most 5 ms for a notification before pumping again.
        w.changed.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(5)));
    }
    return true;
}
