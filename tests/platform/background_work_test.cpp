#include "platform/background_work.h"
#include "support/event_wait.h"

#include <QDeadlineTimer>
#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The work runs on a thread of its own while the user-interface thread goes on
// with its events; past the delay a busy box shows over the window, and it is
// gone when the work is done.
TEST(BackgroundWorkTest, WorkRunsBesideTheEventsOfTheCallerAndShowsABusyBox)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    std::atomic<bool> boxSeen{false};
    std::atomic<int> ticks{0};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;
        for (QProgressDialog *box : window.findChildren<QProgressDialog *>()) {
            if (box->isVisible() && box->labelText() == QStringLiteral("正在读取..."))
                boxSeen = true;
        }
    });
    watch.start(5);
    std::thread::id worker;
    bool sawBox = false;
    platform::runWithProgress(&window, QStringLiteral("正在读取..."), [&] {
        worker = std::this_thread::get_id();
        // Done only once the caller's thread has shown the box (or after a long bound).
        for (const QDeadlineTimer deadline(vesk::test::kPatienceMs); !deadline.hasExpired() && !boxSeen;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sawBox = boxSeen;
    }, 50);
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_TRUE(sawBox);
    EXPECT_GT(ticks.load(), 3);
    for (QProgressDialog *box : window.findChildren<QProgressDialog *>())
        EXPECT_FALSE(box->isVisible());

    // Quick work shows no box at all.
    boxSeen = false;
    int result = 0;
    platform::runWithProgress(&window, QStringLiteral("正在读取..."), [&] { result = 42; });
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(boxSeen);
}

} // namespace
