#pragma once

// Stand-ins for what the request layer reaches outside core: the main window (and
// any requesting window), the progress pane and the local executor. The fixture
// points the layer at them and puts everything back afterwards.
#include "core/get_data.h"
#include "core/login_state.h"
#include "core/protocol_socket.h"
#include "core/registered_messages.h"
#include "core/request_environment.h"
#include "core/request_workers.h"
#include "core/send_data.h"
#include "core/server_addresses.h"
#include "core/status_text.h"

#include "platform/message_box_recorder.h"
#include "platform/message_target.h"
#include "support/event_wait.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

// A window that keeps copies of what the request layer sends it, in arrival order.
class RequestTestWindow : public QWidget, public platform::MessageTarget {
public:
    struct SocketReply {
        int kind;
        CGetData reply;
        QThread *thread;
    };

    RequestTestWindow()
        : platform::MessageTarget(this)
    {
    }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_SOCKETRET) {
            SocketReply copy{int(wParam), CGetData(), QThread::currentThread()};
            copy.reply.CopyFrom(*reinterpret_cast<const CGetData *>(lParam));
            replies.push_back(std::move(copy));
            order << QStringLiteral("WM_SOCKETRET");
            replyCount.fetch_add(1);
        } else if (msg == WM_TRANSACTIONTIP) {
            tips << *reinterpret_cast<const QString *>(lParam);
            order << QStringLiteral("WM_TRANSACTIONTIP");
        } else if (msg == WM_SETDEBUGMESSAGE) {
            debugTexts << *reinterpret_cast<const QString *>(lParam);
            order << QStringLiteral("WM_SETDEBUGMESSAGE");
        }
        return 0;
    }

    std::vector<SocketReply> replies;
    std::atomic<int> replyCount{0};
    QStringList tips;
    QStringList debugTexts;
    QStringList order;
};

// The progress pane: texts with their counts, and bar positions, from any thread.
class RecordingStatusSink : public StatusSink {
public:
    struct Event {
        QString text; // empty for a bar position
        int value;    // the count of a text, or the position
    };

    void SetStatusText(int count, const QString &text) override
    {
        QMutexLocker lock(&mutex_);
        events_.push_back({text, count});
    }
    LRESULT SetProgressPos(int position) override
    {
        QMutexLocker lock(&mutex_);
        events_.push_back({QString(), position});
        return 1;
    }
    QStringList texts() const
    {
        QMutexLocker lock(&mutex_);
        QStringList texts;
        for (const Event &e : events_)
            if (!e.text.isEmpty())
                texts << e.text;
        return texts;
    }
    // The count given with the last showing of the text; -1 when it was never shown.
    int countOf(const QString &text) const
    {
        QMutexLocker lock(&mutex_);
        for (auto it = events_.rbegin(); it != events_.rend(); ++it)
            if (it->text == text)
                return it->value;
        return -1;
    }
    // The bar positions set between the last showing of `from` and the next text `to`.
    QList<int> positionsBetween(const QString &from, const QString &to) const
    {
        QMutexLocker lock(&mutex_);
        QList<int> positions;
        bool inside = false;
        for (const Event &e : events_) {
            if (e.text == from)
                inside = true, positions.clear();
            else if (e.text == to)
                inside = false;
            else if (inside && e.text.isEmpty())
                positions << e.value;
        }
        return positions;
    }
    void clear()
    {
        QMutexLocker lock(&mutex_);
        events_.clear();
    }

private:
    mutable QMutex mutex_;
    std::vector<Event> events_;
};

// Answers by SQL text from a table; keeps every request it ran.
class TableExecutor : public LocalRequestExecutor {
public:
    std::unique_ptr<CGetData> ExecuteLocalRequest(CSendData &request) override
    {
        auto seen = std::make_unique<CSendData>();
        seen->CopyFrom(request);
        requests.push_back(std::move(seen));
        const auto it = answers.constFind(request.SqlText);
        if (it == answers.constEnd())
            return nullptr;
        auto reply = std::make_unique<CGetData>();
        reply->CopyFrom(*it);
        return reply;
    }

    QHash<QString, CGetData> answers;
    std::vector<std::unique_ptr<CSendData>> requests;
};

inline CGetData replyWith(qint32 status, const QString &message = QString(), const QString &notice = QString())
{
    CGetData reply;
    reply.Status = status;
    reply.Message = message;
    reply.NoticeText = notice;
    reply.ResultXml = QStringLiteral("<DATA/>");
    return reply;
}

class RequestLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mainWindow = std::make_unique<RequestTestWindow>();
        SetMainWindow(mainWindow->hwnd());
        SetStatusSink(sink);
        SetLocalExecutor(executor);
        SetLoginState(LoginState{77, QStringLiteral("张三"), QStringLiteral("0012"), QStringLiteral("001"),
                                 QStringLiteral("digest")});
        SetNetworkMode(0);
        SetDebugFlag(0);
        SetServerAddresses(ServerAddresses{});
        SetCurrentServerAddress(QString());
    }

    void TearDown() override
    {
        EXPECT_TRUE(WaitForRequestWorkers(vesk::test::kPatienceMs));
        ResumeRequestWorkers();
        SetServerWaitTimeout(30000);
        SetMainWindow(0);
        SetStatusSink(nullptr);
        SetLocalExecutor(nullptr);
        SetLoginState(LoginState{});
        SetNetworkMode(0);
        SetDebugFlag(0);
        SetServerAddresses(ServerAddresses{});
        SetCurrentServerAddress(QString());
    }

    void useServer(quint16 port, const QString &server = QStringLiteral("127.0.0.1"),
                   const QString &second = QString())
    {
        SetNetworkMode(1);
        SetServerAddresses(ServerAddresses{server, second, port});
    }

    platform::MessageBoxRecorder boxes;
    std::unique_ptr<RequestTestWindow> mainWindow;
    std::shared_ptr<RecordingStatusSink> sink = std::make_shared<RecordingStatusSink>();
    std::shared_ptr<TableExecutor> executor = std::make_shared<TableExecutor>();
};
