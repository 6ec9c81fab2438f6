#pragma once

#include "platform/message_target.h"

#include <QDialog>
#include <QStringList>

class CGetData;
class QPlainTextEdit;
class QPushButton;

// "短信中心": one short message typed by hand, sent to one or more numbers. "开始
// 发送" refuses only an empty text or empty numbers, then hands both as typed to
// the request layer as command 15, which queues one message per number in the
// outbox of the SMS server program; the dialog stays open with both texts for the
// next message. The reply says whether the messages were queued; until it is in,
// "开始发送" sends nothing more. A reply that queued some numbers' messages and
// not others leaves only the others in the numbers.
class CSMSDialog : public QDialog, public platform::MessageTarget {
public:
    explicit CSMSDialog(QWidget *parent = nullptr);

    // The kind the request's reply comes back under.
    enum : int { ReplySend = 1 };

    QPlainTextEdit *NumbersEdit;
    QPlainTextEdit *TextEdit;
    QPushButton *SendButton;

    // "开始发送".
    void OnSend();

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnSocketReturn(int kind, const CGetData *reply);

private:
    bool sending_ = false; // a request is out and its reply not in
};

// Makes the main frame's "短信平台,发送短信" open the dialog (part of
// RegisterAutomation).
void RegisterSmsCenter();
