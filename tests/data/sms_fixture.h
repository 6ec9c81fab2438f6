#pragma once

#include "platform/shell_open_recorder.h"

#include <QString>
#include <QStringList>

namespace vesk::test {

// The SMS server program present in the current program folder with its empty
// outbox, as the program is installed; starting it is only recorded.
class SmsServerScope {
public:
    SmsServerScope();

    // The programs started, in order.
    QStringList started() const;

private:
    platform::ShellOpenRecorder recorder;
};

// The queued messages as "number: text", in order; each must be new (Report 0).
QStringList ReadOutbox();

// Creates the outbox (in place of one there) the way a server program may keep
// it: one message per number at most, so that a second one for the same number
// is refused.
void CreateOutboxWithOneMessagePerNumber();

} // namespace vesk::test
