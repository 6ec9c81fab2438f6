/*
 * Runs the login's connection test on a request worker. It asks the server for the user list,
 * reports each status to the dialog through registered messages, and after a transport failure
 * offers a network client the server settings and tries once more. The user names then go to the
 * dialog. A shared atomic counter tracks the workers still running.
 */
#include "rights/connection_test.h"

#include "core/get_data.h"
#include "core/protocol_client.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "core/request_workers.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "platform/message_box.h"
#include "platform/registered_message.h"
#include "platform/window_message.h"

#include <QStringList>

#include <atomic>

const UINT WM_LOGINSTATUSTEXT = platform::RegisterWindowMessage(QStringLiteral("VeskLoginStatusText"));
const UINT WM_LOGINUSERLIST = platform::RegisterWindowMessage(QStringLiteral("VeskLoginUserList"));
const UINT WM_LOGINSERVERSET = platform::RegisterWindowMessage(QStringLiteral("VeskLoginServerSet"));

namespace {

// Raised before a worker is started; lowered when its body ends, or at once when it could not be
// started.
std::atomic<int> running{0};

void Status(HWND dialog, const QString &text, bool resize = true)
{
    platform::SendMessage(dialog, WM_LOGINSTATUSTEXT, resize ? 1 : 0, LPARAM(&text));
}

// The user list's status: the reply's, or for a network client whose exchange
// failed the status of that failure; -1 when there is nothing to tell.
int RequestUserList(CGetData &reply)
{
    CSendData request;
    request.Command = RequestCommand::UserList;
    if (SubmitRequest(reply, request) != 0)
        return reply.Status;
    const int failure = NoServerReplyStatus();
    return failure != 0 ? failure : -1;
}

} // namespace

int NoServerReplyStatus()
{
    if (NetworkMode() != 1)
        return 0;
    const int failure = LastExchangeFailure();
    // Failures below ReplyStatus::SocketFailed are not transport statuses and count as nothing to
    // tell.
    return failure >= ReplyStatus::SocketFailed ? failure : 0;
}

QString ConnectionStatusText(int status)
{
    switch (status) {
    case 0: return QStringLiteral("连接成功但获取数据失败");
    case 1: return QStringLiteral("数据连接成功");
    case 2: return QStringLiteral("令牌失效");
    case 3: return QStringLiteral("创建套接字失败");
    case 4: return QStringLiteral("连接服务器失败");
    case 5: return QStringLiteral("等待数据超时");
    case 6: return QStringLiteral("发送数据失败");
    case 7: return QStringLiteral("接收数据超时");
    case 8: return QStringLiteral("接收数据失败");
    case 9: return QStringLiteral("IP地址未设定");
    default: return QString();
    }
}

void ConnectionTestThread(std::unique_ptr<ConnectionTestJob> job)
{
    if (!job)
        return;
    const HWND dialog = job->Dialog;
    Status(dialog, QStringLiteral("正在连接服务器"));

    // A server that cannot be reached gives no reply; its failure is told and
    // treated as the transport statuses are, so the user can correct the server.
    CGetData reply;
    const int status = RequestUserList(reply);
    // -1 means no reply and no exchange failure: the dialog is left as it is.
    if (status < 0)
        return;
    Status(dialog, ConnectionStatusText(status));
    QString users;
    if (status == 1) {
        users = reply.ResultXml;
    } else if (status >= 3 && NetworkMode() == 1) {
        if (platform::SendMessage(dialog, WM_LOGINSERVERSET) != platform::IDOK)
            return;
        CGetData again;
        const int second = RequestUserList(again);
        if (second != 1) {
            // A retry that again has nothing to tell (-1) leaves the status line unchanged.
            if (second >= 0)
                Status(dialog, ConnectionStatusText(second));
            return;
        }
        users = again.ResultXml;
        // false updates the text without the resize rule.
        Status(dialog, QStringLiteral("连接服务器成功"), false);
    } else {
        return;
    }

    QList<ResultRow> rows;
    ReadResultRows(users, &rows);
    QStringList names;
    for (const ResultRow &row : rows)
        names << row.value(QStringLiteral("USERNAME"));
    platform::SendMessage(dialog, WM_LOGINUSERLIST, 0, LPARAM(&names));
}

void StartConnectionTest(std::unique_ptr<ConnectionTestJob> job)
{
    // A request worker: the frame's shutdown tells it to stop and waits for it.
    ++running;
    // std::function needs a copyable callable, so the move-only job is held in a shared_ptr and
    // moved out once inside the worker.
    auto shared = std::make_shared<std::unique_ptr<ConnectionTestJob>>(std::move(job));
    // When the worker cannot start, its body never runs, so the count taken above is given back
    // here.
    if (!StartRequestWorker([shared] {
            ConnectionTestThread(std::move(*shared));
            --running;
        }))
        --running;
}

int RunningConnectionTests()
{
    return running.load();
}
