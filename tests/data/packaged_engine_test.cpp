// The packaged engine end to end: a real cluster in a fresh program folder, started
// by the client, then the shipped dump attached under the built-in administrator.
#include "core/settings_file.h"
#include "data/ado_recordset.h"
#include "data/last_database_error.h"
#include "data/connection_strings.h"
#include "data/data_link_file.h"
#include "data/database_files.h"
#include "data/new_database.h"
#include "data/db_holder.h"
#include "database_fixture.h"
#include "platform/db/database_copy.h"
#include "platform/message_box_recorder.h"
#include "startup_support.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

namespace {

// Runs a program as the unprivileged owner PostgreSQL needs when the tests run as root.
bool runAsClusterOwner(const QString &program, const QStringList &arguments, QString *output)
{
    // With an effective uid of 0 the program runs through runuser as the postgres account;
    // otherwise it runs directly as the current user.
    QStringList command = ::geteuid() == 0 ? QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"),
                                                         QStringLiteral("--"), program}
                                           : QStringList{program};
    command += arguments;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The first element is the program to start; every later element is passed as an argument.
    process.start(command.first(), command.mid(1));
    // Waits at most 120000 ms, two minutes; output is read only after that wait.
    process.waitForFinished(120000);
    *output = QString::fromUtf8(process.readAll());
    // Success needs both a normal exit and exit code 0, so a crash counts as a failure.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Pings the server whose socket lives in the given folder: libpq reads a host that begins with a
// slash as a Unix-socket directory, and PQPING_OK needs no login.
bool acceptsConnections(const QString &socketFolder)
{
    const QByteArray host = socketFolder.toUtf8();
    // Both arrays end with nullptr as PQpingParams requires; the trailing 0 turns off expansion of
    // a dbname value.
    const char *keys[] = {"host", "connect_timeout", nullptr};
    const char *values[] = {host.constData(), "2", nullptr};
    return PQpingParams(keys, values, 0) == PQPING_OK;
}

TEST(PackagedEngineTest, FirstStartsStartTheEngineThenAttachTheShippedDatabase)
{
    VESK_REQUIRE_POSTGRES();
    vesk::test::ProgramFolderScope folder;
    // Opening the program folder to group and others lets the postgres account reach the engine
    // folder inside it when the test runs as root.
    QFile::setPermissions(folder.path(), QFile::permissions(folder.path()) | QFile::ExeOther | QFile::ReadOther
                                             | QFile::ExeGroup | QFile::ReadGroup);
    const QString engineFolder = PackagedEngineFolder();
    ASSERT_TRUE(QDir().mkpath(engineFolder));
    QString output;
    if (::geteuid() == 0) {
        // As root, the engine folder is handed to postgres so that initdb, run through runuser,
        // can create the data folder in it.
        ASSERT_EQ(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), engineFolder}), 0);
    }
    const QString passwordFile = engineFolder + QStringLiteral("/pw");
    {
        QFile pw(passwordFile);
        ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
        pw.write(BuiltInAdminPassword().toUtf8() + '\n');
    }
    // Making the file readable to others lets the postgres account read it for initdb; it is
    // deleted as soon as initdb returns.
    QFile::setPermissions(passwordFile, QFile::ReadOwner | QFile::ReadOther);
    // The administrator logs in with a password; the integrated login has no role here.
    ASSERT_TRUE(runAsClusterOwner(platform::db::postgresProgram(QStringLiteral("initdb")),
                                  {QStringLiteral("-D"), PackagedEngineDataFolder(), QStringLiteral("-U"), BuiltInAdminUser(),
                                   QStringLiteral("--pwfile=") + passwordFile, QStringLiteral("-A"), QStringLiteral("scram-sha-256"),
                                   QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")},
                                  &output))
        << qPrintable(output);
    QFile::remove(passwordFile);

    // The shipped database: a dump of a system database on the test cluster.
    {
        // Builds the source database on the test cluster: the system tables plus a goods table
        // whose one row is read back after the attach.
        CADOConnection admin;
        ASSERT_TRUE(admin.Open(vesk::test::postgresConnectionString(QStringLiteral("postgres"))));
        ASSERT_TRUE(admin.Execute(QStringLiteral("create database vesk_shop_src")));
        CADOConnection src;
        ASSERT_TRUE(src.Open(vesk::test::postgresConnectionString(QStringLiteral("vesk_shop_src"))));
        ASSERT_TRUE(CreateSystemTables(src)) << qPrintable(src.GetLastErrorText());
        ASSERT_TRUE(src.Execute(QStringLiteral("create table goods(name varchar(20))\r\ngo\r\ninsert into goods values('茶')")));
        src.Close();
        platform::db::ConnectionParams params;
        platform::db::Error error;
        ASSERT_TRUE(platform::db::connectionParams(vesk::test::postgresConnectionString(QStringLiteral("vesk_shop_src")), QString(),
                                                   QString(), &params, &error));
        QDir().mkpath(ShippedDatabaseFolder());
        // The dump is written as Shop_Data.mdf, matching the database name Shop that goes into the
        // data link below.
        ASSERT_TRUE(platform::db::dumpPostgresDatabase(params, ShippedDatabaseFolder() + QStringLiteral("/Shop_Data.mdf"), &error))
            << qPrintable(error.description);
        // Forced drop of the source database; its result is not checked.
        admin.Execute(QStringLiteral("drop database vesk_shop_src with (force)"));
    }

    // Whatever fails below, the started engine does not outlive the test.
    struct StopAtEnd {
        // Runs on every exit from the test, an early return from a failed ASSERT included, and
        // stops the cluster only if a server process is found for the data folder.
        ~StopAtEnd()
        {
            if (ClusterServerProcess(PackagedEngineDataFolder()) != 0)
                StopCluster(PackagedEngineDataFolder());
        }
    } stopAtEnd;
    ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("NetSign"), QStringLiteral("0")));
    ASSERT_TRUE(WriteDataLinkFile(IntegratedLogin, QString(), QString(), PackagedServerName(), QStringLiteral("Shop")));
    // The computer's own service stays out of it.
    LocalEngines engines = SystemLocalEngines();
    // Every service-engine hook answers false, so only the packaged engine can be found or
    // started.
    engines.ServiceEngineRuns = engines.ServiceEngineInstalled = engines.StartServiceEngine = [] { return false; };
    vesk::test::EnginesScope scope(engines);
    // Records message boxes and quit codes instead of showing them or ending the process.
    platform::MessageBoxRecorder boxes;
    vesk::test::QuitRecorder quit;

    // First start: the engine is started and the program ends.
    {
        CDbHolder holder;
        EXPECT_EQ(ConnectAtStartup(nullptr, holder), 0);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("将先启动Dorvex数据库引擎,请在数据库引擎启动后再启动本软件")});
        EXPECT_EQ(quit.codes, QList<int>{0});
    }
    // Polls up to 300 times, 100 ms apart, so the engine gets about 30 seconds to accept
    // connections.
    for (int i = 0; i < 300 && !acceptsConnections(engineFolder); ++i)
        QThread::msleep(100);
    ASSERT_TRUE(acceptsConnections(engineFolder));
    EXPECT_TRUE(CurrentLocalEngines().PackagedEngineRuns());

    // Next start: attached under the administrator's login, recorded, opened.
    boxes.clear();
    {
        CDbHolder holder;
        // The second start connects, shows no box, records Shop as attached and rewrites the data
        // link to a password login for sa.
        EXPECT_EQ(ConnectAtStartup(nullptr, holder), 1) << qPrintable(LastDatabaseError());
        EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
        EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("Attach")), QStringLiteral("Shop"));
        QString dataLink;
        ReadDataLinkFile(DataLinkFilePath(), &dataLink);
        EXPECT_EQ(dataLink, LoginConnectionString(PasswordLogin, QStringLiteral("sa"), QStringLiteral("739"), QStringLiteral("Shop"),
                                                  PackagedServerName()));
        // Reading the goods row through the holder's connection shows the dumped data arrived in
        // the attached database.
        CADORecordset rows(holder.Connection());
        ASSERT_TRUE(rows.OpenQuery(QStringLiteral("select name from goods"))) << qPrintable(rows.GetLastErrorText());
        QString name;
        EXPECT_TRUE(rows.GetFieldString(QStringLiteral("name"), name));
        EXPECT_EQ(name, QStringLiteral("茶"));
    }
    // Later starts find it again.
    {
        CDbHolder holder;
        EXPECT_EQ(ConnectAtStartup(nullptr, holder), 1);
    }
    // Stopping here lets the test check that the engine is no longer running; StopAtEnd then finds
    // no server process and does nothing.
    EXPECT_TRUE(StopCluster(PackagedEngineDataFolder()));
    EXPECT_FALSE(CurrentLocalEngines().PackagedEngineRuns());
}

} // namespace
