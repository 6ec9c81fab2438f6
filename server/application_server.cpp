#include "server/application_server.h"

#include "core/object_encoding.h"
#include "core/protocol_frame.h"
#include "core/protocol_socket.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "data/database_kind.h"
#include "data/eval_java_script.h"
#include "platform/db/driver.h"
#include "platform/request_deadline.h"
#include "reports/fill/report_fill_registration.h"
#include "server/frame_intake.h"
#include "server/script_sandbox.h"

#include <QFileInfo>

#include <unistd.h>

ApplicationServer::ApplicationServer(Settings settings)
    : settings_(std::move(settings))
    , sessions_(settings_.SessionIdleLimit, 4096, std::size_t(std::max(settings_.Limits.SessionsPerUser, 1)))
    , requests_(sessions_, settings_.Limits.FreeFailures)
    , budget_(settings_.Limits.MemoryBudgetBytes)
    , queue_(settings_.RequestsPerUser)
    , transfers_(settings_.RequestsPerUser)
{
    if (settings_.ScriptHelper.isEmpty())
        settings_.ScriptHelper = DefaultScriptHelperPath();
}

ApplicationServer::~ApplicationServer()
{
    Stop();
}

bool ApplicationServer::Start()
{
    // Report requests are filled here, as the client fills them on its own database.
    RegisterReportFill();
    if (!QFileInfo(settings_.ScriptHelper).isExecutable()) {
        error_ = QStringLiteral("找不到脚本辅助程序:%1").arg(settings_.ScriptHelper);
        return false;
    }
    CDataServicePool::Options options;
    options.Size = std::max(settings_.Workers, 1);
    options.StatementTimeoutMs = settings_.StatementTimeoutMs;
    options.ValueLimitBytes = settings_.SqliteValueBytes;
    const bool sqlite = platform::db::engineForInitString(settings_.ConnectionString) == platform::db::Engine::Sqlite;
    // SQLite's memory is one pool for the whole process.
    if (sqlite)
        heapLimitBefore_ = platform::db::setSqliteHeapLimit(settings_.SqliteMemoryBytes);
    if (!pool_.Open(settings_.ConnectionString, options, &error_)) {
        if (sqlite)
            platform::db::setSqliteHeapLimit(heapLimitBefore_);
        return false;
    }
    const int kind = DatabaseKindOf(settings_.ConnectionString);
    if (kind >= 0)
        SetDatabaseKind(kind);
    watchdog_ = std::make_unique<RequestWatchdog>();

    ConnectionLoop::Hooks hooks;
    hooks.Dispatch = [this](ConnectionLoop::Job job) {
        // A record the executor would not read as a request is nobody's to
        // run: never counted as nobody's, it goes unanswered.
        const std::optional<RequestHead> head = PeekRequestHead(job.Body, job.Header.Compressed);
        if (!head) {
            loop_->Close(job.Id);
            return;
        }
        QueueOwner owner = ownerOf(*head);
        queue_.Push(Request{std::move(job), *head}, std::move(owner));
    };
    hooks.Admit = [this](qint32 token, const QString &peer) {
        switch (requests_.Admit(token, peer, false)) {
        case ServerRequests::Admission::Served:
            return ConnectionLoop::Admission::Served;
        case ServerRequests::Admission::Expired:
            return ConnectionLoop::Admission::Expired;
        default:
            return ConnectionLoop::Admission::ShutOut;
        }
    };
    hooks.RefusalReply = [this](qint32 status, const QString &message) {
        std::unique_ptr<CGetData> reply = requests_.ExpiredReply();
        reply->Status = status;
        reply->Message = message;
        return replyFrame(*reply);
    };
    loop_ = std::make_unique<ConnectionLoop>(settings_.Limits, budget_, std::move(hooks));
    if (!loop_->Listen(settings_.ListenAddress, settings_.Port, &error_)) {
        loop_.reset();
        pool_.Close();
        watchdog_.reset();
        if (sqlite)
            platform::db::setSqliteHeapLimit(heapLimitBefore_);
        return false;
    }
    stopping_.store(false);
    for (int i = 0; i < options.Size; ++i)
        threads_.emplace_back([this] { work(); });
    for (int i = 0; i < std::max(settings_.Transfers, 1); ++i)
        threads_.emplace_back([this] { transfer(); });
    loop_->Start();
    started_ = true;
    return true;
}

void ApplicationServer::Stop()
{
    if (!started_)
        return;
    started_ = false;
    stopping_.store(true);
    queue_.Stop();
    transfers_.Stop();
    for (std::thread &t : threads_)
        t.join();
    threads_.clear();
    // The loop closes every connection, those whose requests were left unanswered too.
    loop_->Stop();
    queue_.Clear();
    transfers_.Clear();
    pool_.Close();
    watchdog_.reset();
    if (platform::db::engineForInitString(settings_.ConnectionString) == platform::db::Engine::Sqlite)
        platform::db::setSqliteHeapLimit(heapLimitBefore_);
}

QueueOwner ApplicationServer::ownerOf(const RequestHead &head)
{
    if (head.Command == RequestCommand::UserList || head.Command == RequestCommand::Login)
        return {};
    const std::optional<SessionTable::Session> session = sessions_.FindSession(head.Token);
    if (!session)
        return {};
    return {head.Token, session->UserKey};
}

QByteArray ApplicationServer::replyFrame(const CGetData &reply) const
{
    const FrameBody body = PackFrameBody(ObjectToBytes(&reply), settings_.CompressReplies ? 1 : 0);
    return EncodeFrameHeader(FrameHeader{qint32(body.Bytes.size()), body.Compressed}) + body.Bytes;
}

void ApplicationServer::work()
{
    // Scripts of this thread's requests run in a helper whose memory is bounded.
    ScriptSandbox sandbox(settings_.ScriptHelper, settings_.ScriptTimeMs, settings_.ScriptMemoryBytes);
    SetThreadScriptEvaluator([&sandbox](const QString &program) { return sandbox.evaluate(program); });
    for (;;) {
        std::optional<std::pair<Request, QueueOwner>> taken = queue_.Take();
        if (!taken)
            break;
        try {
            answer(std::move(taken->first), taken->second);
        } catch (const std::exception &) {
            // One request that could not be answered (out of memory, say) costs
            // its connection, never the server: the loop closes it.
        }
        queue_.Done(taken->second);
    }
    SetThreadScriptEvaluator({});
}

void ApplicationServer::answer(Request queued, const QueueOwner &owner)
{
    ConnectionLoop::Job &job = queued.Job;
    const quint64 id = job.Id;
    std::unique_ptr<CSendData> request = ObjectCast<CSendData>(UnpackFrameBody(job.Body, job.Header.Compressed));
    job.Body = QByteArray();
    // Bad input closes the connection without a reply, and so does a record
    // whose whole reading disagrees with its head: it was queued as the head's.
    if (!request || request->Token != queued.Head.Token || request->Command != queued.Head.Command) {
        loop_->Close(id);
        return;
    }
    std::unique_ptr<CGetData> reply;
    {
        CDataServicePool::Lease service = pool_.Acquire();
        reply = answerInTime(*service, job, request, owner);
        // Between requests: what this one left in its connection's session
        // (settings, locks) does not reach the next user's.
        platform::db::Error ignored;
        service->m_MainConnection.GetConnection()->resetSession(&ignored);
    }
    // A file transfer goes on where a slow peer holds no executor.
    if (!request)
        return;
    // The executor and its connection serve the next request while this
    // thread archives and compresses the reply.
    request.reset();
    job.Reservation.release();
    if (reply)
        loop_->Reply(id, replyFrame(*reply));
    else
        loop_->Close(id);
}

// The request within its time: its statements and scripts end when the time
// is up, and the reply then says so, whatever the handler made of it. A
// file transfer is handed on (the request is taken; no reply yet).
std::unique_ptr<CGetData> ApplicationServer::answerInTime(CDataService &service, ConnectionLoop::Job &job,
                                                          std::unique_ptr<CSendData> &request, const QueueOwner &owner)
{
    const platform::RequestDeadlineScope deadline(settings_.RequestTimeoutMs);
    const RequestWatchdog::Watch watch = watchdog_->watch(service.m_MainConnection.GetConnection(), deadline.deadline());
    if (request->Command == RequestCommand::UploadFile || request->Command == RequestCommand::DownloadFile) {
        const QString peer = job.Peer;
        // Moving the file counts against the same owner as the request did.
        Transfer t{std::move(job), PrepareFileExchange(requests_, service, std::move(request), peer)};
        transfers_.Push(std::move(t), owner);
        return nullptr;
    }
    std::unique_ptr<CGetData> reply = requests_.Answer(service, *request, job.Peer);
    if (reply && platform::requestTimeIsUp()) {
        reply = requests_.ExpiredReply();
        reply->Status = ReplyStatus::Failed;
        reply->Message = QStringLiteral("请求执行超过%1毫秒,已停止").arg(settings_.RequestTimeoutMs);
    }
    return reply;
}

void ApplicationServer::transfer()
{
    using Clock = std::chrono::steady_clock;
    const ServerLimits &limits = settings_.Limits;
    for (;;) {
        std::optional<std::pair<Transfer, QueueOwner>> taken = transfers_.Take();
        if (!taken)
            break;
        Transfer *t = &taken->first;
        // The loop keeps the connection; the exchange uses a descriptor of its own.
        ProtocolSocket socket(::dup(t->Job.Fd));
        socket.setTimeout(limits.WaitTimeoutMs);
        const Clock::time_point start = Clock::now();
        const auto grace = std::chrono::milliseconds(limits.FirstFrameMs);
        // A file must move at the least rate, however long it is.
        socket.setStopCheck([&] {
            const Clock::time_point now = Clock::now();
            if (stopping_.load())
                return true;
            if (now - start <= grace || limits.MinTransferRate <= 0)
                return false;
            return double(socket.bytesMoved())
                   < double(limits.MinTransferRate) * std::chrono::duration<double>(now - start - grace).count();
        });
        RunFileExchange(socket, t->Exchange, limits);
        const bool open = socket.isOpen();
        socket.close();
        if (open)
            loop_->Reply(t->Job.Id, replyFrame(*t->Exchange.Reply));
        else
            loop_->Close(t->Job.Id);
        transfers_.Done(taken->second);
    }
}
