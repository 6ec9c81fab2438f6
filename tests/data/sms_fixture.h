#pragma once

#include "platform/shell_open.h"

#include <QString>
#include <QStringList>

namespace vesk::test {

// The SMS server program present in the current program folder; starting it
// is only recorded. Restores the previous shell handler when it goes.
class SmsServerScope {
public:
    SmsServerScope();
    ~SmsServerScope();
    SmsServerScope(const SmsServerScope &) = delete;
    SmsServerScope &operator=(const SmsServerScope &) = delete;

    // The programs started, in order.
    QStringList started;

private:
    platform::ShellOpenHandler previousHandler;
};

// The queued messages as "number: text", in order; each must be new (Report 0).
QStringList ReadOutbox();

// Creates the outbox the way a server program may keep it: one message per
// number at most, so that a second one for the same number is refused.
void CreateOutboxWithOneMessagePerNumber();

} // namespace vesk::test
