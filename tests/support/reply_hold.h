#pragma once

// Holds one asynchronous network request of the client back, so that the order of
// two replies is certain without hoping for it: the request layer reports each
// step of an exchange in the status line, and a worker that reports the step
// text armed here waits inside the report until the test releases it. The first
// worker to report it after Arm() is held; every other goes on. While in scope
// it is the status line's sink, with a main window of its own.
#include "core/request_environment.h"
#include "core/status_text.h"
#include "platform/message_target.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace vesk::test {

class ReplyHold {
public:
    // The step texts a hold may take (core/protocol_client.cpp, core/file_transfer.cpp).
    static inline const QString kRequestSent = QStringLiteral("正在请求数据");
    static inline const QString kFileSent = QStringLiteral("正在上传文件");
    static inline const QString kFileReceived = QStringLiteral("正在下载文件");

    ReplyHold() : window_(std::make_unique<Window>()), sink_(std::make_shared<Sink>())
    {
        SetMainWindow(window_->hwnd());
        SetStatusSink(sink_);
    }
    ~ReplyHold()
    {
        Release();
        SetStatusSink(nullptr);
        SetMainWindow(0);
    }
    ReplyHold(const ReplyHold &) = delete;
    ReplyHold &operator=(const ReplyHold &) = delete;

    // The next worker to report `step` is held. `whileHeld`, when given, then runs
    // on the user-interface thread, in whatever event loop runs there next (the
    // wait of the request's own submission, or the test's): what the user does
    // while the reply is on its way. It usually ends with Release().
    void Arm(const QString &step, std::function<void()> whileHeld = {})
    {
        std::lock_guard lock(sink_->mutex);
        sink_->step = step;
        sink_->held = false;
        sink_->released = false;
        sink_->whileHeld = std::move(whileHeld);
    }
    // The texts the user-interface thread put into the status line, in order.
    QStringList OwnTexts() const
    {
        std::lock_guard lock(sink_->mutex);
        return sink_->ownTexts;
    }
    // Waits, without running the event loop, until a worker is held; false when
    // none was within the time.
    bool WaitHeld(int withinMs)
    {
        std::unique_lock lock(sink_->mutex);
        return sink_->changed.wait_for(lock, std::chrono::milliseconds(withinMs), [&] { return sink_->held; });
    }
    void Release()
    {
        std::lock_guard lock(sink_->mutex);
        sink_->released = true;
        sink_->step.clear();
        sink_->changed.notify_all();
    }

private:
    class Window : public QObject, public platform::MessageTarget {
    public:
        Window() : platform::MessageTarget(this) {}
    };
    struct Sink : StatusSink {
        std::mutex mutex;
        std::condition_variable changed;
        QString step;
        bool held = false;
        bool released = false;
        std::function<void()> whileHeld;
        QStringList ownTexts;
        void SetStatusText(int, const QString &text) override
        {
            std::unique_lock lock(mutex);
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                ownTexts << text;
                return;
            }
            if (step.isEmpty() || text != step || held)
                return;
            held = true;
            if (auto action = std::exchange(whileHeld, {}))
                QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(action), Qt::QueuedConnection);
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        }
        LRESULT SetProgressPos(int) override { return 0; }
    };
    std::unique_ptr<Window> window_;
    std::shared_ptr<Sink> sink_;
};

} // namespace vesk::test
