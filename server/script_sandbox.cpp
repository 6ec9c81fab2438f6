/*
 * Runs scripts in a separate helper process, reached over a Unix socket pair. start spawns the
 * helper and waits for its ready byte. evaluate sends a length-prefixed program and reads back a
 * 5-byte head and the text, all within a deadline. Any failure calls stop, which kills and reaps
 * the helper, so the next evaluate starts a fresh one. The helper is started lazily by the first
 * evaluate and killed by the destructor.
 */
#include "server/script_sandbox.h"

#include "platform/helper_process.h"
#include "platform/request_deadline.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the helper inherits the server's environment.
extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// The helper's own code, libraries and engine before any script runs.
constexpr qint64 kBaseAddressSpace = qint64(128) << 20;
// What the server waits beyond the helper's own time limit.
constexpr int kReplyGraceMs = 2000;
// What a helper may take to start on a loaded machine (within the request's
// own time): its start is no part of any evaluation's time.
constexpr auto kStartLimit = std::chrono::seconds(60);

// MSG_NOSIGNAL makes a write to a helper that has gone return an error instead of raising SIGPIPE.
// Partial sends are continued until every byte is out.
bool sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The time left is worked out again on each pass, so the whole read, however many pieces it takes,
// ends by the deadline. A timeout, a poll error or end of stream (recv returning 0) all give
// false.
bool receiveAll(int fd, char *into, size_t size, Clock::time_point deadline)
{
    while (size > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = ::recv(fd, into, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        into += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

QString DefaultScriptHelperPath()
{
#ifdef VESK_SCRIPT_HELPER
    return platform::helperProgramPath(QStringLiteral("vesk-script"), QStringLiteral(VESK_SCRIPT_HELPER));
#else
    return platform::helperProgramPath(QStringLiteral("vesk-script"), QString());
#endif
}

ScriptSandbox::ScriptSandbox(QString helperPath, int timeLimitMs, qint64 memoryBytes)
    : helper_(std::move(helperPath))
    , timeLimitMs_(timeLimitMs)
    , memoryBytes_(memoryBytes)
{
}

ScriptSandbox::~ScriptSandbox()
{
    stop();
}

bool ScriptSandbox::start()
{
    int pair[2];
    // Both ends are close-on-exec, but dup2 onto descriptors 0 and 1 clears that flag on the
    // copies. The child therefore keeps only its standard input and output on the socket.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const QByteArray program = helper_.toLocal8Bit();
    const QByteArray time = QByteArray::number(timeLimitMs_);
    // With memoryBytes_ at 64 MiB, the limit is 134217728 + 67108864 = 201326592 bytes.
    const QByteArray space = QByteArray::number(kBaseAddressSpace + memoryBytes_);
    char *const argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(time.constData()),
                          const_cast<char *>(space.constData()), nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (rc != 0) {
        ::close(pair[0]);
        return false;
    }
    pid_ = pid;
    fd_ = pair[0];
    char ready = 0;
    // The wait is capped at the sooner of 60 s and the request's deadline. Any byte other than 1
    // counts as a failed start.
    if (!receiveAll(fd_, &ready, 1, std::min(Clock::now() + kStartLimit, platform::requestDeadline())) || ready != 1) {
        stop();
        return false;
    }
    return true;
}

// Safe to call twice: fd_ and pid_ are reset. waitpid reaps the killed helper, retrying on EINTR,
// so no zombie is left.
void ScriptSandbox::stop()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

platform::ScriptResult ScriptSandbox::evaluate(const QString &program)
{
    platform::ScriptResult result;
    // A request whose time is up evaluates nothing more.
    if (platform::requestTimeIsUp()) {
        result.error = QStringLiteral("请求执行超过%1毫秒,已停止").arg(platform::requestLimitMs());
        return result;
    }
    // A helper that could not start reports its path in the error.
    if (fd_ < 0 && !start()) {
        result.error = QStringLiteral("脚本进程无法启动:") + helper_;
        return result;
    }
    const QByteArray text = program.toUtf8();
    char length[4];
    qToLittleEndian<quint32>(quint32(text.size()), length);
    char head[5];
    // The helper's own limit plus 2000 ms of grace, but never past the request's deadline: a 1000
    // ms limit gives 3000 ms.
    const Clock::time_point deadline =
        std::min(Clock::now() + std::chrono::milliseconds(timeLimitMs_ + kReplyGraceMs), platform::requestDeadline());
    QByteArray answer;
    bool ok = sendAll(fd_, length, sizeof length) && sendAll(fd_, text.constData(), size_t(text.size()))
              && receiveAll(fd_, head, sizeof head, deadline);
    if (ok) {
        const quint32 size = qFromLittleEndian<quint32>(head + 1);
        answer.resize(qsizetype(size));
        // A reply length above 64 MiB, the same cap the helper puts on programs, is treated as a
        // failure.
        ok = size <= (64u << 20) && receiveAll(fd_, answer.data(), size, deadline);
    }
    if (!ok) {
        // Out of memory, out of time, or gone: the next evaluation gets a new helper.
        stop();
        result.error = QStringLiteral("脚本超出了内存或时间的限制");
        return result;
    }
    // A head byte of 1 carries a value; otherwise the text is the helper's error message.
    result.ok = head[0] == 1;
    (result.ok ? result.text : result.error) = QString::fromUtf8(answer);
    return result;
}
