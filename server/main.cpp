// vesk-server: the application server of network mode. Answers the client's
// protocol over its own database until SIGINT or SIGTERM.
#include "data/data_link_file.h"
#include "server/application_server.h"
#include "server/private_files.h"
#include "server/server_options.h"

#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QDir>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <sys/stat.h>

int main(int argc, char **argv)
{
    // The database, its settings, uploads and logs are the owner's alone: the
    // password digests in them are the users' credentials.
    ::umask(077);
    // Every thread inherits the blocked stopSignals; only this one takes them, below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    ServerOptions options = ParseServerOptions(app.arguments().mid(1));
    if (options.Help || !options.Error.isEmpty()) {
        if (!options.Error.isEmpty())
            std::fprintf(stderr, "vesk-server: %s\n", qUtf8Printable(options.Error));
        std::fputs(qUtf8Printable(ServerUsage()), options.Help ? stdout : stderr);
        return options.Help ? 0 : 2;
    }
    if (!options.Home.isEmpty())
        platform::setProgramFolder(QDir(options.Home).absolutePath());
    ApplicationServer::Settings &settings = options.Settings;
    QString problem;
    if (settings.ConnectionString.isEmpty() && !ReadDataLinkFile(DataLinkFilePath(), &settings.ConnectionString, &problem)) {
        if (problem.isEmpty())
            std::fprintf(stderr, "vesk-server: cannot read %s\n", qUtf8Printable(DataLinkFilePath()));
        else
            std::fprintf(stderr, "vesk-server: %s\n", qUtf8Printable(problem));
        return 1;
    }

    const QStringList tightened = KeepProgramFilesPrivate(settings.ConnectionString);
    if (!tightened.isEmpty()) {
        std::printf("vesk-server: made readable by their owner only: %s\n", qUtf8Printable(tightened.join(QStringLiteral(", "))));
        std::fflush(stdout);
    }

    ApplicationServer server(settings);
    if (!server.Start()) {
        std::fprintf(stderr, "vesk-server: %s\n", qUtf8Printable(server.errorText()));
        return 1;
    }
    if (const QString waiting = server.databaseWaitingFor(); !waiting.isEmpty())
        std::fprintf(stderr, "vesk-server: 数据库暂时无法连接,连接上之后开始服务:%s\n", qUtf8Printable(waiting));
    std::printf("vesk-server: listening on %s:%u, program folder %s\n", qUtf8Printable(settings.ListenAddress),
                unsigned(server.port()), qUtf8Printable(platform::programFolder()));
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    // Requests under way get a few seconds to finish. One stuck in a call of
    // the engine that answers no interrupt is left: the process ends around
    // it, and the engine drops its uncommitted work (SQLite at the next
    // opening, PostgreSQL once the call returns and finds the session gone).
    if (!server.Stop(std::chrono::seconds(3))) {
        std::fprintf(stderr, "vesk-server: stopped without waiting for requests still inside the database; "
                             "what they did is not committed\n");
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(0);
    }
    return 0;
}
