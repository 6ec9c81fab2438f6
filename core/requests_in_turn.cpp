#include "core/requests_in_turn.h"

#include "core/awaited_request.h"
#include "core/get_data.h"
#include "core/protocol_client.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/request_wait.h"
#include "core/request_workers.h"
#include "core/send_data.h"
#include "core/show_message.h"
#include "core/status_text.h"

#include "platform/message_box.h"
#include "platform/window_registry.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <memory>
#include <mutex>

namespace {

// One request under way. The worker fills in the reply and marks it arrived; the
// user-interface thread hands it over, once.
struct Turn {
    RequestInTurn request;
    QString what;
    std::mutex mutex;
    bool arrived = false;
    std::unique_ptr<CGetData> reply;
    int failure = 0;
    bool handed = false; // the user-interface thread only
};

// The request under way, if any (the user-interface thread only): every other
// request waits until it has been handed over.
std::shared_ptr<Turn> &current()
{
    static auto *turn = new std::shared_ptr<Turn>;
    return *turn;
}

bool hasArrived(Turn &turn)
{
    std::lock_guard lock(turn.mutex);
    return turn.arrived;
}

void arrive(Turn &turn, std::unique_ptr<CGetData> reply, int failure)
{
    {
        std::lock_guard lock(turn.mutex);
        turn.reply = std::move(reply);
        turn.failure = failure;
        turn.arrived = true;
    }
    // Wakes the waiting thread; the call itself does nothing.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
}

// The window is gone: a refusal of what it sent is said all the same.
void sayWithoutWindow(const RequestInTurn &request, const CGetData &reply)
{
    SendTransactionTip(reply.NoticeText);
    if (WarnIfTokenExpired(MessageOwner(), reply))
        return;
    SayWhatAStoredWriteLeftUndone(reply);
    if (reply.Status == ReplyStatus::Succeeded || request.RefusalWords.isEmpty())
        return;
    const QString text =
        reply.Message.isEmpty() ? request.RefusalWords : request.RefusalWords + QStringLiteral("\r\n") + reply.Message;
    platform::messageBox(MessageOwner(), text, QStringLiteral("提示"), platform::MB_OK);
}

void handOver(const std::shared_ptr<Turn> &turn)
{
    if (turn->handed)
        return;
    turn->handed = true;
    if (current() == turn)
        current().reset();
    std::unique_ptr<CGetData> reply;
    int failure = 0;
    {
        std::lock_guard lock(turn->mutex);
        reply = std::move(turn->reply);
        failure = turn->failure;
    }
    // At shutdown the windows are going away: deliver nothing more.
    if (RequestWorkersStopping())
        return;
    const bool answered = reply != nullptr;
    if (!reply) {
        // A failed exchange left its failure in the status line.
        if (!turn->request.Awaited)
            return;
        reply = MissingReply(failure);
    }
    if (!platform::IsWindow(turn->request.Window)) {
        sayWithoutWindow(turn->request, *reply);
        return;
    }
    ReplyToWindow(turn->request.Window, std::move(reply), turn->request.Kind);
    if (answered)
        SetStatusText(0, QStringLiteral("完成"));
}

// Waits, taking no user input, until the turn's reply has arrived.
void awaitArrival(Turn &turn)
{
    if (hasArrived(turn))
        return;
    const RequestWait wait(turn.what);
    while (!hasArrived(turn))
        RequestWait::HandleEvents();
}

} // namespace

bool OnUserInterfaceThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

void FinishRequestsInTurn()
{
    // A reply handed over may start the next request, which finishes before it returns.
    while (const std::shared_ptr<Turn> earlier = current()) {
        awaitArrival(*earlier);
        handOver(earlier);
    }
}

void ExchangeInTurn(const RequestInTurn &request, const CSendData &sent)
{
    FinishRequestsInTurn();
    auto turn = std::make_shared<Turn>();
    turn->request = request;
    turn->what = WaitWords(sent);
    current() = turn;
    auto copy = std::make_shared<CSendData>();
    copy->CopyFrom(sent);
    const bool started = StartRequestWorker([turn, copy] {
        std::unique_ptr<CGetData> reply = SendServerRequest(*copy);
        const int failure = reply ? 0 : LastExchangeFailure();
        arrive(*turn, std::move(reply), failure);
    });
    if (!started)
        arrive(*turn, nullptr, ReplyStatus::Failed);
    awaitArrival(*turn);
    handOver(turn);
}

QString WaitWords(const CSendData &request)
{
    switch (request.Command) {
    case RequestCommand::InsertRow:
    case RequestCommand::UpdateRow:
    case RequestCommand::SaveForm:
    case RequestCommand::SaveMasterDetail:
        return QStringLiteral("保存数据");
    case RequestCommand::DeleteRow:
        return QStringLiteral("删除数据");
    case RequestCommand::QueueMessage:
    case RequestCommand::QueueMessagePerRow:
        return QStringLiteral("发送短信");
    case RequestCommand::UploadFile:
        return QStringLiteral("上传文件");
    case RequestCommand::DownloadFile:
        return QStringLiteral("下载文件");
    case RequestCommand::WordOutputData:
        return QStringLiteral("导出Word数据");
    case RequestCommand::Query:
        return QStringLiteral("读取数据");
    default:
        return QStringLiteral("处理请求");
    }
}
