/*
 * Tests the window-message layer through RecordingWindow, which records each message it is given
 * (its id, wParam and the thread it ran on) and answers with onMessage's result. SendMessage runs
 * the handler at once on the window's own thread; from a worker it blocks until the window's
 * thread runs it. PostMessage only queues. The tests also cover stale handles and windows
 * destroyed while a send waits. Queued work is delivered only while the main thread runs events,
 * which these tests do through waitUntil and runEventsFor.
 */
#include "platform/registered_message.h"
#include "platform/window_message.h"
#include "recording_window.h"
#include "support/event_wait.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

using vesk::test::waitUntil;

namespace {

// Registered once at load and shared by every test here as the message id.
const UINT WM_TEST_PING = platform::RegisterWindowMessage(QStringLiteral("WM_TEST_PING"));

TEST(WindowMessageTest, SendOnTheSameThreadRunsAtOnce)
{
    RecordingWindow window;
    window.onMessage = [](UINT, WPARAM w, LPARAM l) { return LRESULT(w) + l; };
    // The handler returns wParam + lParam, so 42 = 40 + 2 shows the result came back from the
    // handler directly.
    EXPECT_EQ(platform::SendMessage(window.hwnd(), WM_TEST_PING, 40, 2), 42);
    ASSERT_EQ(window.messages.size(), 1);
    EXPECT_EQ(window.messages[0].msg, WM_TEST_PING);
    // Addressed by the object as well; an object that is no message target gets nothing.
    EXPECT_EQ(platform::SendMessage(&window, WM_TEST_PING, 1, 1), 2);
    QObject plain;
    // hwndOf gives 0 for a QObject that is no message target; sending to it returns 0 and posting
    // returns false.
    EXPECT_EQ(platform::hwndOf(&plain), 0u);
    EXPECT_EQ(platform::SendMessage(&plain, WM_TEST_PING, 1, 1), 0);
    EXPECT_FALSE(platform::PostMessage(&plain, WM_TEST_PING));
}

TEST(WindowMessageTest, SendFromAWorkerRunsOnTheWindowsThreadAndReadsThePointer)
{
    RecordingWindow window;
    QString seen;
    window.onMessage = [&](UINT, WPARAM, LPARAM l) {
        // The sender's local text: valid because the sender waits for this handler.
        const auto *text = reinterpret_cast<const QString *>(l);
        seen = *text;
        return LRESULT(text->size());
    };
    const HWND hwnd = window.hwnd();
    // launch::async forces a separate thread, so the send crosses threads; the handler reads the
    // worker's local text through the pointer while that text still lives.
    auto result = std::async(std::launch::async, [hwnd] {
        const QString text = QStringLiteral("从工作线程发来");
        return platform::SendMessage(hwnd, WM_TEST_PING, 0, reinterpret_cast<LPARAM>(&text));
    });
    // The main thread must keep running events here, or the worker's queued send would never reach
    // the handler.
    ASSERT_TRUE(waitUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // The handler returned the text's length, seven characters.
    EXPECT_EQ(result.get(), 7);
    EXPECT_EQ(seen, QStringLiteral("从工作线程发来"));
    ASSERT_EQ(window.messages.size(), 1);
    // The handler ran on the application's thread, not on the worker.
    EXPECT_EQ(window.messages[0].thread, QCoreApplication::instance()->thread());
}

TEST(WindowMessageTest, MessagesToADestroyedWindowAreSkipped)
{
    auto window = std::make_unique<RecordingWindow>();
    const HWND hwnd = window->hwnd();
    EXPECT_TRUE(platform::IsWindow(hwnd));
    window.reset();
    // Once destroyed, the handle is refused: send returns 0 and post false, and a worker's send
    // returns within kPatienceMs instead of blocking.
    EXPECT_FALSE(platform::IsWindow(hwnd));
    EXPECT_EQ(platform::SendMessage(hwnd, WM_TEST_PING, 1, 2), 0);
    EXPECT_FALSE(platform::PostMessage(hwnd, WM_TEST_PING, 1, 2));
    auto fromWorker = std::async(std::launch::async, [hwnd] { return platform::SendMessage(hwnd, WM_TEST_PING, 1, 2); });
    ASSERT_EQ(fromWorker.wait_for(std::chrono::milliseconds(vesk::test::kPatienceMs)), std::future_status::ready);
    EXPECT_EQ(fromWorker.get(), 0);

    // A new window never gets the old handle.
    RecordingWindow next;
    EXPECT_NE(next.hwnd(), hwnd);
    EXPECT_EQ(platform::SendMessage(hwnd, WM_TEST_PING), 0);
    EXPECT_TRUE(next.messages.isEmpty());
}

TEST(WindowMessageTest, WindowDestroyedWhileAWorkersSendWaitsReleasesTheSender)
{
    auto window = std::make_unique<RecordingWindow>();
    window->onMessage = [](UINT, WPARAM, LPARAM) { return LRESULT(99); };
    const HWND hwnd = window->hwnd();
    std::atomic<bool> sending{false};
    // The flag tells the main thread the worker is about to send; the 50 ms sleep then gives the
    // send time to be queued.
    auto result = std::async(std::launch::async, [&, hwnd] {
        sending = true;
        return platform::SendMessage(hwnd, WM_TEST_PING, 1, 2);
    });
    // No events run here, so the send stays queued until the window goes.
    while (!sending)
        QThread::msleep(1);
    QThread::msleep(50);
    ASSERT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the send returned before its handler could run";
    // Destroying the window must release the blocked sender with 0, not with the handler's 99.
    window.reset();
    ASSERT_EQ(result.wait_for(std::chrono::milliseconds(vesk::test::kPatienceMs)), std::future_status::ready)
        << "sender still blocked";
    EXPECT_EQ(result.get(), 0);
    QCoreApplication::processEvents(); // nothing left to deliver, nothing to crash on
}

TEST(WindowMessageTest, PostQueuesInOrderFromAnyThread)
{
    RecordingWindow window;
    for (WPARAM i = 0; i < 100; ++i)
        ASSERT_TRUE(platform::PostMessage(window.hwnd(), WM_TEST_PING, i, 0));
    // Nothing may be delivered before events run; once they run, all 100 arrive in posting order,
    // checked by wParam.
    EXPECT_TRUE(window.messages.isEmpty()) << "a post ran before the event loop";
    ASSERT_TRUE(waitUntil([&] { return window.messages.size() == 100; }));
    for (WPARAM i = 0; i < 100; ++i)
        EXPECT_EQ(window.messages[int(i)].wParam, i);

    // Posts and sends from one worker keep their order too.
    window.messages.clear();
    const HWND hwnd = window.hwnd();
    // The worker posts 1, sends 2 and posts 3; the expected order 1, 2, 3 shows the earlier post
    // is delivered before the send it precedes.
    auto worker = std::async(std::launch::async, [hwnd] {
        platform::PostMessage(hwnd, WM_TEST_PING, 1, 0);
        platform::SendMessage(hwnd, WM_TEST_PING, 2, 0);
        platform::PostMessage(hwnd, WM_TEST_PING, 3, 0);
    });
    ASSERT_TRUE(waitUntil([&] { return window.messages.size() == 3; }));
    worker.get();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(window.messages[i].wParam, WPARAM(i + 1));
        EXPECT_EQ(window.messages[i].thread, QCoreApplication::instance()->thread());
    }
}

TEST(WindowMessageTest, PostedMessagesDieWithTheirWindow)
{
    auto window = std::make_unique<RecordingWindow>();
    RecordingWindow other;
    int deliveredToDeadWindow = 0;
    window->onMessage = [&](UINT, WPARAM, LPARAM) { return LRESULT(++deliveredToDeadWindow); };
    ASSERT_TRUE(platform::PostMessage(window->hwnd(), WM_TEST_PING));
    ASSERT_TRUE(platform::PostMessage(other.hwnd(), WM_TEST_PING));
    window.reset();
    // The other window's message arriving shows the queue was run, so a zero count means the dead
    // window's post was dropped.
    ASSERT_TRUE(waitUntil([&] { return other.messages.size() == 1; }));
    EXPECT_EQ(deliveredToDeadWindow, 0);
}

TEST(WindowMessageTest, ManyWorkersSendingWhileWindowsComeAndGo)
{
    // Senders race with windows being destroyed: every send ends, none crashes.
    std::atomic<HWND> current{0};
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&] {
            while (!stop) {
                // Only a live window's handler answers 1; sends to a destroyed or zero handle
                // return 0.
                if (platform::SendMessage(current.load(), WM_TEST_PING, 0, 0) == 1)
                    ++answered;
            }
        });
    }
    for (int round = 0; round < 50; ++round) {
        // Each round creates a window, publishes its handle, runs events, then destroys the window
        // at the end of the round while senders may still be waiting on it.
        auto window = std::make_unique<RecordingWindow>();
        window->onMessage = [](UINT, WPARAM, LPARAM) { return LRESULT(1); };
        current = window->hwnd();
        vesk::test::runEventsFor(2);
    }
    vesk::test::runEventsFor(2);
    stop = true;
    for (auto &s : senders)
        s.join();
    // At least one answer shows the senders actually reached live windows.
    EXPECT_GT(answered.load(), 0);
}

} // namespace
