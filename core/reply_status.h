#pragma once

#include <QString>

// Values of CGetData::Status.
namespace ReplyStatus {
enum : qint32 {
    Failed = 0,
    Succeeded = 1,
    TokenExpired = 2,
    SocketFailed = 3,
    ConnectFailed = 4,
    WaitTimedOut = 5,
    SendFailed = 6,
    ReceiveTimedOut = 7,
    ReceiveFailed = 8,
    AddressNotSet = 9,
    AlreadyLoggedIn = 10,
};
} // namespace ReplyStatus

// The fixed text of a reply status; empty for a value outside the table.
QString ReplyStatusText(qint32 status);
