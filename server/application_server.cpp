#include "server/application_server.h"

#include "core/object_encoding.h"
#include "core/protocol_frame.h"
#include "core/protocol_socket.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "data/database_kind.h"
#include "data/eval_java_script.h"
#include "data/request_rights.h"
#include "platform/db/connection.h"
#include "platform/db/driver.h"
#include "platform/heap_reuse.h"
#include "platform/request_deadline.h"
#include "platform/request_memory.h"
#include "reports/fill/report_fill_registration.h"
#include "server/frame_intake.h"
#include "server/reply_frame.h"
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
    // One more worker than asked for, kept for users with nothing running.
    options.Size = std::max(settings_.Workers, 1) + 1;
    options.StatementTimeoutMs = settings_.StatementTimeoutMs;
    options.ValueLimitBytes = settings_.SqliteValueBytes;
    // A database that is not up yet is waited for: requests fail saying so
    // until it answers.
    options.WaitForDatabase = true;
    const bool sqlite = platform::db::engineForInitString(settings_.ConnectionString) == platform::db::Engine::Sqlite;
    // Every reply makes and drops buffers of its size: freed memory stays for the next.
    platform::KeepFreedHeapForReuse();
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
    hooks.Admit = [this](qint32 token, const QString &peer, QString *holder) {
        std::optional<SessionTable::Session> session;
        switch (requests_.Admit(token, peer, false, &session)) {
        case ServerRequests::Admission::Served:
            *holder = session ? session->UserKey : QString();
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
    {
        std::lock_guard lock(threadsMutex_);
        for (int i = 0; i < options.Size; ++i)
            startThread([this, kept = i == 0] { work(kept); });
        for (int i = 0; i < std::max(settings_.Transfers, 1) + 1; ++i)
            startThread([this, kept = i == 0] { transfer(kept); });
    }
    loop_->Start();
    started_ = true;
    return true;
}

void ApplicationServer::startThread(std::function<void()> body)
{
    ++liveThreads_;
    threads_.emplace_back([this, body = std::move(body)] {
        body();
        {
            std::lock_guard lock(threadsMutex_);
            --liveThreads_;
        }
        threadEnded_.notify_all();
    });
}

bool ApplicationServer::Stop(std::chrono::milliseconds within)
{
    if (!started_)
        return true;
    {
        // No thread takes the place of a given-up one from here on.
        std::unique_lock lock(threadsMutex_);
        stopping_.store(true);
        lock.unlock();
        queue_.Stop();
        transfers_.Stop();
        lock.lock();
        // A thread stuck in the engine is not waited for past the time given.
        const auto allEnded = [this] { return liveThreads_ == 0; };
        if (within == std::chrono::milliseconds::max())
            threadEnded_.wait(lock, allEnded);
        else if (!threadEnded_.wait_for(lock, within, allEnded))
            return false;
    }
    started_ = false;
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
    return true;
}

QueueOwner ApplicationServer::ownerOf(const RequestHead &head)
{
    // A logout is quick and must not wait behind its user's own slow requests.
    if (head.Command == RequestCommand::UserList || head.Command == RequestCommand::Login
        || head.Command == RequestCommand::Logout)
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

namespace {

// How long past its time a request may take to let go before its thread is
// given up: an interrupted statement ends far sooner.
constexpr auto kGiveUpGrace = std::chrono::milliseconds(1000);

} // namespace

void ApplicationServer::work(bool kept)
{
    // Scripts of this thread's requests run in a helper whose memory is bounded.
    ScriptSandbox sandbox(settings_.ScriptHelper, settings_.ScriptTimeMs, settings_.ScriptMemoryBytes);
    SetThreadScriptEvaluator([&sandbox](const QString &program) { return sandbox.evaluate(program); });
    const auto running = std::make_shared<Running>();
    running->Kept = kept;
    for (;;) {
        std::optional<std::pair<Request, QueueOwner>> taken = queue_.Take(kept);
        if (!taken)
            break;
        bool givenUp = false;
        try {
            givenUp = answer(std::move(taken->first), taken->second, running);
        } catch (const std::exception &) {
            // One request that could not be answered (out of memory, say) costs
            // its connection, never the server: the loop closes it.
        }
        // A request given up holds its owner's turn until it really ends, so
        // that nobody piles such requests up.
        queue_.Done(taken->second);
        if (givenUp)
            break;
    }
    SetThreadScriptEvaluator({});
}

bool ApplicationServer::answer(Request queued, const QueueOwner &owner, const std::shared_ptr<Running> &running)
{
    ConnectionLoop::Job &job = queued.Job;
    const quint64 id = job.Id;
    std::unique_ptr<CSendData> request = ObjectCast<CSendData>(UnpackFrameBody(job.Body, job.Header.Compressed));
    job.Body = QByteArray();
    // Bad input closes the connection without a reply, and so does a record
    // whose whole reading disagrees with its head: it was queued as the head's.
    if (!request || request->Token != queued.Head.Token || request->Command != queued.Head.Command) {
        loop_->Close(id);
        return false;
    }
    std::unique_ptr<CGetData> reply;
    MemoryBudget::Reservation replyMemory;
    const QString budgetWords = QStringLiteral("%1MB").arg(budget_.limit() >> 20);
    const QString rowsRefusal = QStringLiteral("查询结果太大:回复将超出服务器的内存预算(%1),请缩小查询范围").arg(budgetWords);
    bool committed = false;
    std::optional<QByteArray> made;
    // What the request was refused for when something it built did not fit.
    QString builtRefusal;
    {
        // Everything the request holds and builds, from the rows it reads to the
        // frame of its reply, counts against the budget, within its user's share,
        // as it grows: the request is refused before it would pass it.
        const platform::RequestMemoryScope memory(
            [this, &replyMemory, &owner](int64_t heldBytes) {
                const qint64 more = heldBytes - replyMemory.bytes();
                if (more <= 0)
                    return true;
                MemoryBudget::Reservation taken = budget_.TryReserve(more, owner.User);
                if (taken.bytes() == 0)
                    return false;
                replyMemory.absorb(std::move(taken));
                return true;
            },
            rowsRefusal, QStringLiteral("请求太大:处理它所需的内存将超出服务器的内存预算(%1),已停止").arg(budgetWords));
        {
            CDataServicePool::Lease service = pool_.Acquire();
            {
                std::lock_guard lock(runningMutex_);
                running->Job = id;
                running->LimitMs = 0;
                running->Busy = true;
                running->GivenUp = false;
                running->Commits.reset();
            }
            bool failed = false;
            try {
                reply = answerInTime(*service, job, request, owner, running, &committed);
            } catch (const std::exception &) {
                failed = true;
            }
            bool givenUp = false;
            {
                std::lock_guard lock(runningMutex_);
                running->Busy = false;
                givenUp = running->GivenUp;
            }
            // Its reply went at its time; its connection may be stuck in the
            // engine still, and another executor has taken its place.
            if (givenUp) {
                service.Retire();
                return true;
            }
            // Between requests: what this one left in its connection's session
            // (settings, locks) does not reach the next user's.
            platform::db::Error ignored;
            service->m_MainConnection.GetConnection()->resetSession(&ignored);
            if (failed) {
                loop_->Close(id);
                return false;
            }
        }
        // A file transfer goes on where a slow peer holds no executor.
        if (!request)
            return false;
        // The executor and its connection serve the next request while this
        // thread archives and compresses the reply.
        request.reset();
        job.Reservation.release();
        if (!reply) {
            loop_->Close(id);
            return false;
        }
        // Refused before its reply is framed, it is refused for what it built;
        // otherwise a frame that does not fit is the reply's own size.
        builtRefusal = memory.refusal();
        made = CountedReplyFrame(std::move(reply), settings_.CompressReplies);
    }
    // A reply whose frame would not fit says so, or what was stored, alone.
    if (!made)
        made = replyFrame(*refusedReply(builtRefusal.isEmpty() ? rowsRefusal : builtRefusal, committed));
    QByteArray frame = std::move(*made);
    // While it is sent the reply holds only its frame's share.
    replyMemory.shrinkTo(frame.size());
    loop_->Reply(id, std::move(frame), std::move(replyMemory));
    return false;
}

int ApplicationServer::timeLimitOf(CDataService &service, const CSendData &request)
{
    if (request.Command != RequestCommand::ImportRows || settings_.ImportTimeoutMs == settings_.RequestTimeoutMs)
        return settings_.RequestTimeoutMs;
    const std::optional<SessionTable::Session> session = sessions_.FindSession(request.Token);
    if (!session || ReadRequestRights(service, session->State, true).Restricted)
        return settings_.RequestTimeoutMs;
    return settings_.ImportTimeoutMs;
}

std::unique_ptr<CGetData> ApplicationServer::timeUpReply(int limitMs) const
{
    std::unique_ptr<CGetData> reply = requests_.ExpiredReply();
    reply->Status = ReplyStatus::Failed;
    reply->Message = QStringLiteral("请求执行超过%1毫秒,已停止").arg(limitMs);
    return reply;
}

// The request within its time: its statements and scripts end when the time
// is up, and the reply then says so, whatever the handler made of it. A
// file transfer is handed on (the request is taken; no reply yet).
std::unique_ptr<CGetData> ApplicationServer::refusedReply(const QString &refusal, bool committed) const
{
    std::unique_ptr<CGetData> reply = requests_.ExpiredReply();
    // A request whose writes are stored says so, whatever it could not build.
    reply->Status = committed ? ReplyStatus::Succeeded : ReplyStatus::Failed;
    reply->Message = committed ? QStringLiteral("数据已保存;") + refusal : refusal;
    return reply;
}

std::unique_ptr<CGetData> ApplicationServer::answerInTime(CDataService &service, ConnectionLoop::Job &job,
                                                          std::unique_ptr<CSendData> &request, const QueueOwner &owner,
                                                          const std::shared_ptr<Running> &running, bool *committed)
{
    const int limitMs = timeLimitOf(service, *request);
    {
        std::lock_guard lock(runningMutex_);
        running->LimitMs = limitMs;
    }
    const platform::RequestDeadlineScope deadline(limitMs);
    {
        std::lock_guard lock(runningMutex_);
        running->Commits = deadline.commits();
    }
    std::shared_ptr<platform::db::Connection> connection = service.m_MainConnection.GetConnection();
    const RequestWatchdog::Watch watch =
        watchdog_->watch(connection, deadline.deadline(),
                         deadline.deadline() == RequestWatchdog::Clock::time_point::max()
                             ? deadline.deadline()
                             : deadline.deadline() + kGiveUpGrace,
                         [this, running, connection] { return giveUp(running, connection); });
    if (request->Command == RequestCommand::UploadFile || request->Command == RequestCommand::DownloadFile) {
        const QString peer = job.Peer;
        // Moving the file counts against the same owner as the request did.
        Transfer t{std::move(job), PrepareFileExchange(requests_, service, std::move(request), peer)};
        transfers_.Push(std::move(t), owner);
        return nullptr;
    }
    std::unique_ptr<CGetData> reply = requests_.Answer(service, *request, job.Peer);
    // A request whose writes are stored is answered with what it did: told
    // "stopped", its client would keep the record new and store it again.
    *committed = platform::requestCommitted();
    const QString refusal = platform::requestMemoryRefusal();
    if (reply && !*committed && !refusal.isEmpty())
        reply = refusedReply(refusal, false);
    else if (reply && platform::requestTimeIsUp() && !*committed)
        reply = timeUpReply(limitMs);
    return reply;
}

bool ApplicationServer::giveUp(const std::shared_ptr<Running> &running,
                               std::shared_ptr<platform::db::Connection> connection)
{
    quint64 id = 0;
    int limitMs = 0;
    bool kept = false;
    {
        std::lock_guard lock(runningMutex_);
        if (!running->Busy || running->GivenUp)
            return true;
        // A commit under way is never stopped, and once the request's writes
        // are stored its later statements are refused: its own reply, which
        // says what it did, comes soon.
        if (running->Commits && (running->Commits->committing.load() || running->Commits->committed.load()))
            return false;
        running->GivenUp = true;
        id = running->Job;
        limitMs = running->LimitMs;
        kept = running->Kept;
    }
    loop_->Reply(id, replyFrame(*timeUpReply(limitMs)));
    std::lock_guard lock(threadsMutex_);
    if (stopping_.load())
        return true;
    // The engine's session is ended from outside where the engine allows it.
    // On SQLite that waits for the call under way to return, which a call that
    // answers no interrupt may not do for long: the worker that takes the
    // given-up one's place starts at once, on a connection of its own.
    startThread([connection] { connection->terminate(); });
    startThread([this, kept] {
        pool_.Grow();
        work(kept);
    });
    return true;
}

void ApplicationServer::transfer(bool kept)
{
    using Clock = std::chrono::steady_clock;
    const ServerLimits &limits = settings_.Limits;
    for (;;) {
        std::optional<std::pair<Transfer, QueueOwner>> taken = transfers_.Take(kept);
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
