/*
 * A test window that is both a QWidget and a platform::MessageTarget constructed with itself. It
 * logs each message with the thread that handled it, and each timer id. Optional onMessage and
 * onTimer callbacks let a test react; onMessage also chooses the message's return value, which is
 * 0 when no callback is set.
 */
#pragma once

#include "platform/message_target.h"

#include <QList>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <functional>

// A window that keeps every message and timer it receives.
class RecordingWindow : public QWidget, public platform::MessageTarget {
public:
    struct Message {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        QThread *thread;
    };

    explicit RecordingWindow(QWidget *parent = nullptr)
        : QWidget(parent)
        , platform::MessageTarget(this)
    {
    }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        messages.append({msg, wParam, lParam, QThread::currentThread()});
        messageCount = int(messages.size());
        return onMessage ? onMessage(msg, wParam, lParam) : 0;
    }

    void OnTimer(int id) override
    {
        timers.append(id);
        timerThread = QThread::currentThread();
        if (onTimer)
            onTimer(id);
    }

    int timerCount(int id) const { return int(timers.count(id)); }

    QList<Message> messages;
    std::atomic<int> messageCount{0};
    QList<int> timers;
    QThread *timerThread = nullptr;
    std::function<LRESULT(UINT, WPARAM, LPARAM)> onMessage;
    std::function<void(int)> onTimer;
};
