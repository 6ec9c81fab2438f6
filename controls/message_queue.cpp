#include "controls/message_queue.h"

#include <utility>

namespace {

// Used on the user-interface thread only.
MessageQueueRunner &runner()
{
    static MessageQueueRunner instance;
    return instance;
}

} // namespace

MessageQueueRunner SetMessageQueueRunner(MessageQueueRunner next)
{
    return std::exchange(runner(), std::move(next));
}

void RunMessageQueue(const QString &messageQueue, QWidget *sender)
{
    if (messageQueue.isEmpty() || !runner())
        return;
    // A copy: the runner may install another one while it runs.
    const MessageQueueRunner run = runner();
    run(messageQueue, sender);
}
