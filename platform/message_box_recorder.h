#pragma once

#include "platform/message_box.h"

#include <QList>
#include <QMutex>

#include <deque>
#include <functional>

namespace platform {

// One answered box.
struct RecordedMessageBox : MessageBoxRequest {
    int answer = 0;
};

// While it lives, every messageBox is recorded and answered instead of shown, from any
// thread. Boxes are answered with the default button unless told otherwise; an answer
// the box has no button for is replaced by the default button, as a user could not have
// given it. Recorders nest: the previous handler comes back at the end.
//
//     platform::MessageBoxRecorder boxes;
//     boxes.answerWith(platform::IDYES);
//     frame.close();
//     ASSERT_EQ(boxes.count(), 1);
//     EXPECT_EQ(boxes.last().text, "真的要退出系统吗");
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();

    MessageBoxRecorder(const MessageBoxRecorder &) = delete;
    MessageBoxRecorder &operator=(const MessageBoxRecorder &) = delete;

    // The answer of every following box.
    void answerWith(int answer);
    // Answers decided per box (by its text, caption or buttons).
    void answerWith(std::function<int(const MessageBoxRequest &)> decide);
    // Answers for the next boxes in turn; afterwards the standing answer applies.
    void answerInTurn(const QList<int> &answers);

    QList<RecordedMessageBox> boxes() const;
    int count() const;
    RecordedMessageBox last() const; // an empty record when there was no box
    QStringList texts() const;
    bool contains(const QString &text) const; // a box whose text contains `text`
    void clear();

private:
    int answer(const MessageBoxRequest &box);

    mutable QMutex mutex_;
    QList<RecordedMessageBox> boxes_;
    std::deque<int> queued_;
    std::function<int(const MessageBoxRequest &)> decide_;
    MessageBoxHandler previous_;
};

} // namespace platform
