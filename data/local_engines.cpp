/*
 * Finds, starts and stops local PostgreSQL servers. One is a cluster packaged under the program
 * folder, driven through pg_ctl; the other is a system service cluster, driven through
 * pg_ctlcluster. SystemLocalEngines bundles the checks and starters as callbacks in a LocalEngines
 * value. One process-wide copy, made from it on first use and guarded by a mutex, is handed out by
 * CurrentLocalEngines and replaced by SetLocalEngines, which returns the previous set.
 */
#include "data/local_engines.h"

#include "core/process_running.h"
#include "platform/db/database_copy.h"
#include "platform/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <libpq-fe.h>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex &enginesGuard()
{
    static std::mutex guard;
    return guard;
}

LocalEngines &engines()
{
    // Created on the first call, which both callers make with the guard held.
    static LocalEngines current = SystemLocalEngines();
    return current;
}

// The program and arguments that run `program` as the owner of `folder` when this
// process is root and another user owns it.
QStringList asOwnerOf(const QString &folder, const QString &program, const QStringList &arguments)
{
    const QString owner = QFileInfo(folder).owner();
    // Only a root process switches users, through runuser. A folder owned by root, or with no
    // known owner, runs the program directly.
    if (::geteuid() == 0 && !owner.isEmpty() && owner != QLatin1String("root"))
        return QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), owner, QStringLiteral("--"), program} + arguments;
    return QStringList{program} + arguments;
}

bool run(const QStringList &command, bool detached)
{
    // An empty program path fails at once instead of starting a process.
    if (command.first().isEmpty())
        return false;
    // A detached start reports only whether the process was launched, never its exit status.
    if (detached)
        return QProcess::startDetached(command.first(), command.mid(1));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(command.first(), command.mid(1));
    if (!process.waitForStarted())
        return false;
    // Waits up to 60000 ms, then counts success only for a normal exit with code 0.
    process.waitForFinished(60000);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The computer's own service: Debian's clusters under /etc/postgresql/<version>/<name>.
QStringList serviceCluster()
{
    QDir etc(QStringLiteral("/etc/postgresql"));
    // Version folders are walked in reverse name order, and the first cluster folder holding a
    // postgresql.conf gives the result {version, name}.
    for (const QString &version : etc.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed)) {
        QDir versionDir(etc.filePath(version));
        for (const QString &name : versionDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (QFile::exists(versionDir.filePath(name + QStringLiteral("/postgresql.conf"))))
                return {version, name};
        }
    }
    return {};
}

} // namespace

QString PackagedEngineFolder()
{
    return platform::programFolder() + QStringLiteral("/Lanchuansoft");
}

QString PackagedEngineDataFolder()
{
    return PackagedEngineFolder() + QStringLiteral("/data");
}

qint64 ClusterServerProcess(const QString &dataFolder)
{
    QFile pidFile(dataFolder + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    // The first line of postmaster.pid is the server's process id. A missing file or a
    // non-positive id means no server.
    const qint64 pid = pidFile.readLine().trimmed().toLongLong();
    if (pid <= 0)
        return 0;
    // A stopped server can linger as a zombie for a moment: that counts as gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The state letter follows the closing parenthesis of the command name and one space.
    // Searching for the last ')' copes with a name that itself contains parentheses, and 'Z' marks
    // a zombie.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0 || close + 2 >= text.size() || text.at(close + 2) == 'Z')
        return 0;
    return pid;
}

bool StartCluster(const QString &dataFolder, const QString &socketFolder, bool wait)
{
    // The server listens on no TCP address, only on a Unix socket in socketFolder, which also
    // holds server.log.
    const QString options = QStringLiteral("-c listen_addresses='' -k '%1'").arg(socketFolder);
    const QStringList arguments{QStringLiteral("-D"), dataFolder,
                                QStringLiteral("-l"), socketFolder + QStringLiteral("/server.log"),
                                wait ? QStringLiteral("-w") : QStringLiteral("-W"),
                                QStringLiteral("-o"), options, QStringLiteral("start")};
    // With wait, pg_ctl runs to completion with -w. Without it, pg_ctl is launched detached with
    // -W and not waited for.
    return run(asOwnerOf(dataFolder, platform::db::postgresProgram(QStringLiteral("pg_ctl")), arguments), !wait);
}

bool StopCluster(const QString &dataFolder)
{
    // A fast shutdown that pg_ctl waits for, so true means the server has stopped.
    const QStringList arguments{QStringLiteral("-D"), dataFolder, QStringLiteral("-m"), QStringLiteral("fast"),
                                QStringLiteral("-w"), QStringLiteral("stop")};
    return run(asOwnerOf(dataFolder, platform::db::postgresProgram(QStringLiteral("pg_ctl")), arguments), false);
}

LocalEngines SystemLocalEngines()
{
    LocalEngines e;
    e.ServerEngineRuns = [] { return IsProcessRunning(QStringLiteral("postgres")); };
    e.PackagedEngineRuns = [] { return ClusterServerProcess(PackagedEngineDataFolder()) != 0; };
    e.PackagedEngineInstalled = [] {
        return QFile::exists(PackagedEngineDataFolder() + QStringLiteral("/PG_VERSION"))
               && !platform::db::postgresProgram(QStringLiteral("pg_ctl")).isEmpty();
    };
    e.StartPackagedEngine = [] { return StartCluster(PackagedEngineDataFolder(), PackagedEngineFolder(), false); };
    e.ServiceEngineRuns = [] {
        const char *keys[] = {"host", "connect_timeout", nullptr};
        const char *values[] = {"localhost", "3", nullptr};
        // expand_dbname is 0, so the values are used as given. A server that answers but rejects
        // connections still counts as running.
        const PGPing ping = PQpingParams(keys, values, 0);
        return ping == PQPING_OK || ping == PQPING_REJECT;
    };
    e.ServiceEngineInstalled = [] {
        return !serviceCluster().isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("pg_ctlcluster")).isEmpty();
    };
    e.StartServiceEngine = [] {
        const QStringList cluster = serviceCluster();
        if (cluster.isEmpty())
            return false;
        // Started detached, so true tells only that pg_ctlcluster was launched.
        return run(QStringList{QStandardPaths::findExecutable(QStringLiteral("pg_ctlcluster"))} + cluster
                       + QStringList{QStringLiteral("start")},
                   true);
    };
    return e;
}

LocalEngines CurrentLocalEngines()
{
    std::lock_guard lock(enginesGuard());
    return engines();
}

LocalEngines SetLocalEngines(LocalEngines replacement)
{
    std::lock_guard lock(enginesGuard());
    // The swap happens under the same lock as CurrentLocalEngines, so a reader sees either the old
    // set or the new one, never a mix.
    LocalEngines previous = engines();
    engines() = std::move(replacement);
    return previous;
}
