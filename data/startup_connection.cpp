/*
 * Decides at startup whether the database can be connected. It checks the data link file and which
 * local engines run, and may start an engine, attach shipped database files or offer a download
 * before the connection opens. It also keeps a replaceable quit handler: PostQuitMessage counts
 * each call and hands the exit code to that handler, or queues an application exit. The checks
 * return 1 to go on and 0 to stop this run.
 */
#include "data/startup_connection.h"

#include "core/settings_file.h"
#include "data/attach_database.h"
#include "data/connection_strings.h"
#include "data/data_dialog.h"
#include "data/data_link_file.h"
#include "data/database_files.h"
#include "data/database_kind.h"
#include "data/db_holder.h"
#include "data/debug_message_sink.h"
#include "data/download_sql_dialog.h"
#include "data/local_engines.h"
#include "platform/db/init_string.h"
#include "platform/message_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <atomic>
#include <mutex>

namespace {

const QString kStartPackaged = QStringLiteral("将先启动Dorvex数据库引擎,请在数据库引擎启动后再启动本软件");
const QString kStartService = QStringLiteral("将要启动SQL Server 2000,请在数据库服务启动后再启动本软件");

std::mutex &quitGuard()
{
    // Created on first use, so SetQuitHandler and PostQuitMessage work whenever they are first
    // called.
    static std::mutex guard;
    return guard;
}

std::atomic<int> &postedQuits()
{
    static std::atomic<int> count{0};
    return count;
}

QuitHandler &quitHandler()
{
    static QuitHandler handler;
    return handler;
}

bool startPackaged(QWidget *parent, const LocalEngines &engines)
{
    if (!engines.PackagedEngineInstalled())
        return false;
    ShowNotice(parent, kStartPackaged);
    engines.StartPackagedEngine();
    return true;
}

bool startService(QWidget *parent, const LocalEngines &engines)
{
    if (!engines.ServiceEngineInstalled())
        return false;
    ShowNotice(parent, kStartService);
    engines.StartServiceEngine();
    return true;
}

void showDownload(QWidget *parent)
{
    CDownLoadSQL dialog(parent);
    dialog.exec();
}

} // namespace

QuitHandler SetQuitHandler(QuitHandler handler)
{
    // Swaps the handler under the lock and returns the old one, so a caller can restore it. An
    // empty handler makes PostQuitMessage fall back to exiting the application.
    std::lock_guard lock(quitGuard());
    QuitHandler previous = std::move(quitHandler());
    quitHandler() = std::move(handler);
    return previous;
}

int PostedQuitCount()
{
    return postedQuits().load();
}

void PostQuitMessage(int exitCode)
{
    // Counted before any handler runs, so PostedQuitCount includes every call, handled or not.
    ++postedQuits();
    QuitHandler handler;
    {
        std::lock_guard lock(quitGuard());
        // The handler is copied out and called outside the lock, so a handler that calls
        // SetQuitHandler does not block on the non-recursive mutex.
        handler = quitHandler();
    }
    if (handler) {
        handler(exitCode);
        return;
    }
    // Queued, so that a quit posted before the event loop runs still ends it.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

int ConnectAtStartup(QWidget *frame, CDbHolder &holder)
{
    const QString path = DataLinkFilePath();
    if (!CheckDataLinkFile(frame, path)) {
        // A failed check ends the program with exit code 0, and no connection is tried.
        PostQuitMessage(0);
        return 0;
    }
    return OpenDatabaseFromUdl(path, holder);
}

int OpenDatabaseFromUdl(const QString &path, CDbHolder &holder)
{
    // 0 only when the connection cannot open. A failure to set the session rights below is just
    // reported, and the result is still 1.
    if (!holder.Connection().OpenFromUdl(path))
        return 0;
    DetectProviderKind(holder);
    // Users without the design right run restricted in this executor too. A
    // PostgreSQL login that may not make the role leaves the engine's part
    // out; the executor's own checks stay.
    QString failure;
    if (!holder.Service().EnableSessionRights(false, true, &failure))
        SendDebugMessage(QStringLiteral("无法为没有设计权限的用户设置数据库权限:") + failure);
    return 1;
}

int CheckDataLinkFile(QWidget *parent, const QString &path)
{
    QString connectionString, problem;
    // A file that cannot be read, or that holds no connection string, stops startup. The message
    // box appears only when the reader gave a reason.
    if (!ReadDataLinkFile(path, &connectionString, &problem) || connectionString.isEmpty()) {
        if (!problem.isEmpty())
            platform::messageBox(parent, problem, QStringLiteral("提示"));
        return 0;
    }
    const platform::db::Engine engine = platform::db::engineForInitString(connectionString);
    // Only a PostgreSQL string with NetSign "0" is checked further. SQLite, any other engine or
    // any other NetSign goes straight on to connect.
    if (engine == platform::db::Engine::Sqlite)
        return 1;
    if (engine != platform::db::Engine::Postgres
        || ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("NetSign")) != QLatin1String("0"))
        return 1;

    const LocalEngines engines = CurrentLocalEngines();
    // With no server engine running, one is started and 0 returned. This run then ends, and the
    // notice asks the user to start the program again once the engine is up.
    if (!engines.ServerEngineRuns())
        return StartLocalEngine(parent, connectionString);

    const QString attached = ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("Attach"));
    // Nothing attached yet. Without the shipped database folder, the existing database is
    // verified. Otherwise the shipped files are attached to whichever local engine runs, the
    // packaged one first.
    if (attached.isEmpty()) {
        if (!QFileInfo(ShippedDatabaseFolder()).isDir())
            return VerifyDatabase(parent, connectionString);
        ShippedDatabase shipped;
        QString problem;
        if (!FindDatabaseFiles(parent, &shipped, &problem)) {
            ShowAttachProblem(parent, problem);
            return 0;
        }
        QString server;
        if (engines.PackagedEngineRuns())
            server = PackagedServerName();
        else if (engines.ServiceEngineRuns())
            server = QStringLiteral("(local)");
        else
            return StartLocalEngine(parent, connectionString);
        return AttachOnServer(parent, server, shipped);
    }

    const ConnectionStringParts parts = ParseConnectionString(connectionString);
    // On the packaged instance, a running packaged engine is preferred, then a running service
    // engine. Starting either one returns 0 so the program is restarted. With neither installed, a
    // download is offered.
    if (parts.Server.contains(PackagedInstanceName())) {
        if (engines.PackagedEngineRuns())
            return CheckAttachedDatabase(parent, connectionString, attached, PackagedServerName());
        if (startPackaged(parent, engines))
            return 0;
        if (engines.ServiceEngineRuns())
            return CheckAttachedDatabase(parent, connectionString, attached, QStringLiteral("(local)"));
        if (startService(parent, engines))
            return 0;
        PromptEngineDownload(parent);
        return 0;
    }
    // A local or empty server name follows the same steps in the other order, the service engine
    // first.
    if (parts.Server.contains(QLatin1String("(local)")) || parts.Server.isEmpty()) {
        if (engines.ServiceEngineRuns())
            return CheckAttachedDatabase(parent, connectionString, attached, QStringLiteral("(local)"));
        if (startService(parent, engines))
            return 0;
        if (engines.PackagedEngineRuns())
            return CheckAttachedDatabase(parent, connectionString, attached, PackagedServerName());
        PromptEngineDownload(parent);
        return 0;
    }
    // Any other server name stops startup here with 0.
    return 0;
}

int StartLocalEngine(QWidget *parent, const QString &connectionString)
{
    const QString server = ParseConnectionString(connectionString).Server;
    const LocalEngines engines = CurrentLocalEngines();
    // The packaged instance tries the packaged engine, then the service engine. A local or empty
    // server tries the reverse. With neither installed, the download dialog opens, and any other
    // server starts nothing. The result is always 0.
    if (server.contains(PackagedInstanceName())) {
        if (!startPackaged(parent, engines) && !startService(parent, engines))
            showDownload(parent);
    } else if (server.contains(QLatin1String("(local)")) || server.isEmpty()) {
        if (!startService(parent, engines) && !startPackaged(parent, engines))
            showDownload(parent);
    }
    return 0;
}

void PromptEngineDownload(QWidget *parent)
{
    ShowNotice(parent, QStringLiteral("程序未能识别你的SQL Server数据库,点确定可以下载Dorvex数据库引擎"));
    showDownload(parent);
}
