/*
 * Installs itself as the message-box handler on construction and restores the one it displaced on
 * destruction. Each box takes the next queued answer, else the standing decision, else its default
 * button; the result is checked against the box's buttons and recorded. One mutex guards the
 * records, the queue and the decision.
 */
#include "platform/message_box_recorder.h"

#include <QStringList>

namespace platform {

MessageBoxRecorder::MessageBoxRecorder()
{
    previous_ = setMessageBoxHandler([this](const MessageBoxRequest &box) { return answer(box); });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    setMessageBoxHandler(std::move(previous_));
}

void MessageBoxRecorder::answerWith(int answer)
{
    answerWith([answer](const MessageBoxRequest &) { return answer; });
}

void MessageBoxRecorder::answerWith(std::function<int(const MessageBoxRequest &)> decide)
{
    QMutexLocker lock(&mutex_);
    decide_ = std::move(decide);
}

void MessageBoxRecorder::answerInTurn(const QList<int> &answers)
{
    QMutexLocker lock(&mutex_);
    // Appends to any answers still queued, so two calls queue all of both in order.
    queued_.insert(queued_.end(), answers.begin(), answers.end());
}

int MessageBoxRecorder::answer(const MessageBoxRequest &box)
{
    std::function<int(const MessageBoxRequest &)> decide;
    int chosen = messageBoxDefaultAnswer(box.type);
    bool decided = false;
    {
        QMutexLocker lock(&mutex_);
        if (!queued_.empty()) {
            chosen = queued_.front();
            queued_.pop_front();
            decided = true;
        } else {
            decide = decide_;
        }
    }
    // Outside the lock: the decision may look at the recorder itself.
    if (!decided && decide)
        chosen = decide(box);
    // An answer the box cannot offer is replaced: IDYES for an MB_OK box becomes IDOK.
    if (!messageBoxAnswers(box.type).contains(chosen))
        chosen = messageBoxDefaultAnswer(box.type);

    RecordedMessageBox record;
    static_cast<MessageBoxRequest &>(record) = box;
    record.answer = chosen;
    // The lock is taken again to record, since it was released for the decision.
    QMutexLocker lock(&mutex_);
    boxes_.append(record);
    return chosen;
}

QList<RecordedMessageBox> MessageBoxRecorder::boxes() const
{
    QMutexLocker lock(&mutex_);
    return boxes_;
}

int MessageBoxRecorder::count() const
{
    QMutexLocker lock(&mutex_);
    return int(boxes_.size());
}

RecordedMessageBox MessageBoxRecorder::last() const
{
    QMutexLocker lock(&mutex_);
    // With no box the record is default-built: empty text, MB_OK and answer 0.
    return boxes_.isEmpty() ? RecordedMessageBox() : boxes_.last();
}

QStringList MessageBoxRecorder::texts() const
{
    QMutexLocker lock(&mutex_);
    QStringList texts;
    for (const RecordedMessageBox &box : boxes_)
        texts.append(box.text);
    return texts;
}

bool MessageBoxRecorder::contains(const QString &text) const
{
    QMutexLocker lock(&mutex_);
    for (const RecordedMessageBox &box : boxes_) {
        if (box.text.contains(text))
            return true;
    }
    return false;
}

void MessageBoxRecorder::clear()
{
    QMutexLocker lock(&mutex_);
    // The standing decision is kept; only records and queued answers go.
    boxes_.clear();
    queued_.clear();
}

} // namespace platform
