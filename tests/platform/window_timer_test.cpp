#include "platform/window_timer.h"
#include "recording_window.h"
#include "support/event_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <future>
#include <memory>

using vesk::test::runEventsFor;
using vesk::test::waitUntil;

namespace {

TEST(WindowTimerTest, EachIdFiresOnItsOwnUntilKilled)
{
    RecordingWindow window;
    ASSERT_TRUE(platform::SetTimer(&window, 886, 20));
    ASSERT_TRUE(platform::SetTimer(window.hwnd(), 7, 20));
    ASSERT_TRUE(waitUntil([&] { return window.timerCount(886) >= 3 && window.timerCount(7) >= 3; }));
    EXPECT_EQ(window.timerThread, QCoreApplication::instance()->thread());

    EXPECT_TRUE(platform::KillTimer(&window, 886));
    EXPECT_FALSE(platform::KillTimer(&window, 886)) << "killed twice";
    EXPECT_FALSE(platform::KillTimer(&window, 12345)) << "never set";
    const int firedBefore = window.timerCount(886);
    const int otherBefore = window.timerCount(7);
    // The other timer goes on; by its third tick the killed one would have ticked too.
    EXPECT_TRUE(waitUntil([&] { return window.timerCount(7) >= otherBefore + 3; }))
        << "killing one id stopped another";
    EXPECT_EQ(window.timerCount(886), firedBefore);
}

TEST(WindowTimerTest, SettingAnIdAgainRestartsItWithTheNewInterval)
{
    RecordingWindow window;
    window.SetTimer(1, 60000);
    EXPECT_EQ(window.timerInterval(1), 60000);
    window.SetTimer(1, 20);
    EXPECT_EQ(window.timerInterval(1), 20);
    window.SetTimer(3, 2147483647); // the longest period there is: about 24.8 days
    EXPECT_EQ(window.timerInterval(3), 2147483647);
    window.KillTimer(3);
    EXPECT_EQ(window.timerInterval(3), 0) << "a stopped timer has no period";
    EXPECT_EQ(window.timerInterval(4), 0) << "never set";
    ASSERT_TRUE(waitUntil([&] { return window.timerCount(1) >= 1; })) << "kept the old interval";

    // Re-set well within its interval over and over: it comes due no sooner than
    // its interval after the latest re-set. (A machine that stalls longer than
    // the interval between two re-sets sees it come then, and never sooner.)
    window.KillTimer(1);
    QElapsedTimer clock;
    clock.start();
    qint64 setAt = -1, firedAt = -1, lastSetBeforeFiring = -1;
    window.onTimer = [&](int id) {
        if (id == 2 && firedAt < 0) {
            firedAt = clock.elapsed();
            lastSetBeforeFiring = setAt;
        }
    };
    int sets = 0;
    while (clock.elapsed() < 800 && firedAt < 0) {
        setAt = clock.elapsed(); // taken before the re-set: never later than it
        window.SetTimer(2, 400);
        ++sets;
        runEventsFor(20);
    }
    ASSERT_TRUE(waitUntil([&] { return window.timerCount(2) >= 1; }));
    EXPECT_GE(sets, 2);
    EXPECT_GE(firedAt - lastSetBeforeFiring, 400) << "came due before its interval after the latest re-set";
}

TEST(WindowTimerTest, KillingItsOwnTimerInOnTimerFiresOnce)
{
    RecordingWindow window;
    window.onTimer = [&](int id) { window.KillTimer(id); };
    window.SetTimer(5, 10);
    ASSERT_TRUE(waitUntil([&] { return window.timerCount(5) == 1; }));
    runEventsFor(100);
    EXPECT_EQ(window.timerCount(5), 1);
    EXPECT_FALSE(window.hasTimer(5));
}

TEST(WindowTimerTest, TimersEndWithTheirWindow)
{
    auto window = std::make_unique<RecordingWindow>();
    const HWND hwnd = window->hwnd();
    window->SetTimer(1, 10);
    window->SetTimer(2, 10);
    window.reset();
    runEventsFor(60); // a timer still armed would reach a destroyed window here
    EXPECT_FALSE(platform::SetTimer(hwnd, 1, 10));
    EXPECT_FALSE(platform::KillTimer(hwnd, 1));

    // A window may end in its own OnTimer.
    auto *selfDeleting = new RecordingWindow;
    bool deleted = false;
    selfDeleting->onTimer = [&](int) {
        deleted = true;
        delete selfDeleting;
    };
    selfDeleting->SetTimer(3, 10);
    selfDeleting->SetTimer(4, 10);
    ASSERT_TRUE(waitUntil([&] { return deleted; }));
    runEventsFor(50);
}

TEST(WindowTimerTest, WorkerSetsATimerThatFiresOnTheWindowsThread)
{
    RecordingWindow window;
    const HWND hwnd = window.hwnd();
    auto set = std::async(std::launch::async, [hwnd] { return platform::SetTimer(hwnd, 9, 10); });
    ASSERT_TRUE(set.get());
    ASSERT_TRUE(waitUntil([&] { return window.timerCount(9) >= 1; }));
    EXPECT_EQ(window.timerThread, QCoreApplication::instance()->thread());
    auto kill = std::async(std::launch::async, [hwnd] { return platform::KillTimer(hwnd, 9); });
    ASSERT_TRUE(kill.get());
    ASSERT_TRUE(waitUntil([&] { return !window.hasTimer(9); }));
}

} // namespace
