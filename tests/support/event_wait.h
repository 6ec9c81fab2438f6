#pragma once

// Running the event loop in tests until something happened, with a time limit, so a
// test that waits for a queued call, a timer or another process never hangs.
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace vesk::test {

// How long a test waits for what must happen: a bound for a machine under heavy
// load (load 50 and more on 8 cores), never an expectation of a fast one; a wait
// ends as soon as what it waits for happened.
inline constexpr int kPatienceMs = 120000;

// Runs the event loop until `done` holds; false when `timeoutMs` passed first.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = kPatienceMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return done();
}

// Runs the event loop for `ms` milliseconds.
inline void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace vesk::test
