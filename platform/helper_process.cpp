/*
 * Starts a helper program by its path with standard input and errors on /dev/null and standard
 * output on a pipe, then reads that pipe until end of file, a deadline or a size cap. A helper
 * stopped by the deadline or the cap is killed, and every started helper is reaped with waitpid
 * before returning. Only an exit with code 0 keeps the output; any other ending clears it and sets
 * a failure text.
 */
#include "platform/helper_process.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char **environ;

namespace platform {

HelperAnswer runHelper(const QString &program, const QStringList &arguments, int timeoutMs, qint64 maxOutput)
{
    HelperAnswer answer;
    int pipeEnds[2];
    // Both ends close on exec, so no other spawned program inherits them; the child's copy at
    // descriptor 1 comes from dup2, which does not carry the flag.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        answer.failure = QStringLiteral("无法启动%1").arg(program);
        return answer;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QList<QByteArray> texts{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        texts.append(argument.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent drops its write end at once, so the pipe reaches end of file, and read returns 0,
    // when the helper's standard output closes.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (rc != 0) {
        ::close(pipeEnds[0]);
        answer.failure = QStringLiteral("无法启动%1").arg(program);
        return answer;
    }

    using Clock = std::chrono::steady_clock;
    // One deadline for the whole run: after 3200 of 5000 ms, poll waits at most 1800 more; with
    // none left, poll is skipped and the run counts as timed out.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool killed = false;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd entry{pipeEnds[0], POLLIN, 0};
        const int ready = left > 0 ? ::poll(&entry, 1, int(left)) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            answer.failure = QStringLiteral("读取超时");
            killed = true;
            break;
        }
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Checked before appending: with maxOutput 100000, 98304 bytes held and 4000 just read,
        // the helper is killed and nothing more is kept.
        if (answer.output.size() + n > maxOutput) {
            answer.failure = QStringLiteral("内容过多");
            killed = true;
            break;
        }
        answer.output.append(buffer, n);
    }
    ::close(pipeEnds[0]);
    if (killed)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (killed) {
        answer.output.clear();
        return answer;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        answer.finished = true;
        return answer;
    }
    answer.output.clear();
    answer.failure = WIFSIGNALED(status) ? QStringLiteral("进程异常终止(信号%1)").arg(WTERMSIG(status))
                                         : QStringLiteral("进程异常结束(%1)").arg(WEXITSTATUS(status));
    return answer;
}

QString helperProgramPath(const QString &name, const QString &built)
{
    const QString beside = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + u'/' + name;
    if (QFileInfo(beside).isExecutable() || built.isEmpty())
        return beside;
    return built;
}

} // namespace platform
