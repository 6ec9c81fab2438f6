#pragma once

// A throw-away PostgreSQL cluster of one test, which the test may stop and start
// again (the cluster of scripts/test serves the other tests meanwhile): initdb
// into a temporary folder, the server listening on a socket in that folder only.
// Run as the unprivileged owner PostgreSQL needs when the tests run as root.
// Only for tests that link the data library.
#include "data/local_engines.h"
#include "platform/db/database_copy.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace vesk::test {

class PrivateCluster {
public:
    PrivateCluster()
    {
        folder_.setAutoRemove(true);
        if (!folder_.isValid()) {
            error_ = QStringLiteral("no temporary folder");
            return;
        }
        QFile::setPermissions(folder_.path(), QFile::permissions(folder_.path()) | QFile::ExeOther | QFile::ReadOther
                                                  | QFile::WriteOther | QFile::ExeGroup | QFile::ReadGroup);
        if (::geteuid() == 0)
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), folder_.path()});
        const QString initdb = platform::db::postgresProgram(QStringLiteral("initdb"));
        QStringList command{initdb, QStringLiteral("-D"), dataFolder(), QStringLiteral("-U"), QStringLiteral("postgres"),
                            QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                            QStringLiteral("--locale=C.UTF-8")};
        if (::geteuid() == 0)
            command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"),
                                  QStringLiteral("--")}
                      + command;
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(command.first(), command.mid(1));
        if (initdb.isEmpty() || !process.waitForFinished(120000) || process.exitCode() != 0) {
            error_ = QStringLiteral("initdb failed: ") + QString::fromUtf8(process.readAll());
            return;
        }
        if (!start())
            error_ = QStringLiteral("the cluster did not start");
    }

    ~PrivateCluster()
    {
        if (error_.isEmpty())
            stop();
    }

    // Empty when the cluster runs.
    const QString &error() const { return error_; }
    QString dataFolder() const { return folder_.path() + QStringLiteral("/data"); }
    QString socketFolder() const { return folder_.path(); }

    // The init string of a database on the cluster, as "Data.dlk" holds it.
    QString connectionString(const QString &database) const
    {
        return QStringLiteral("Provider=SQLOLEDB.1;User ID=postgres;Initial Catalog=%1;Data Source=%2")
            .arg(database, socketFolder());
    }

    // Starts the server and waits until it takes connections.
    bool start()
    {
        if (!StartCluster(dataFolder(), socketFolder(), true))
            return false;
        const QByteArray host = socketFolder().toUtf8();
        const char *keys[] = {"host", "connect_timeout", nullptr};
        const char *values[] = {host.constData(), "2", nullptr};
        for (int i = 0; i < 100; ++i) {
            if (PQpingParams(keys, values, 0) == PQPING_OK)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Stops the server (its clients' connections are cut) and waits until it is gone.
    bool stop() { return StopCluster(dataFolder()); }

private:
    QTemporaryDir folder_;
    QString error_;
};

} // namespace vesk::test
