#include "core/request_command.h"
#include "data/system_schema.h"
#include "server_fixture.h"
#include "support/server_process.h"
#include "support/event_wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using vesk::test::ServerTest;

// Who may do what with the file: its mode's permission bits.
int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// vesk-server as its own process, as scripts/server starts it.
class ServerProcessTest : public ServerTest {
protected:
    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(vesk::test::kPatienceMs);
        }
        ServerTest::TearDown();
    }

    // Starts the program and reads the port it listens on.
    void startProcess()
    {
        QString output;
        serverPort = vesk::test::StartServerProcess(
            process, folder.path(), {QStringLiteral("--timeout"), QStringLiteral("5000")}, &output);
        ASSERT_NE(serverPort, 0) << qPrintable(output);
        useNetwork();
    }

    QProcess process;
};
VESK_SERVER_TEST_SUITE(ServerProcessTest);

TEST_P(ServerProcessTest, ServesTheClientFromItsDataLinkFileAndStopsOnTerm)
{
    // The server reads its database from its program folder's connection file.
    ASSERT_TRUE(vesk::test::WriteWholeFile(
        folder.file(QStringLiteral("Data.dlk")),
        QByteArray("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n")
            + database->connectionString().toUtf8()));
    startProcess();
    if (HasFatalFailure())
        return;
    logIn();
    exec(QStringLiteral("create table notes(ID int, Body varchar(200))"));
    CSendData import = request(RequestCommand::ImportRows);
    import.TableName = QStringLiteral("notes");
    import.XmlData = QStringLiteral("<D><FIELD><COL>ID</COL><COL>Body</COL></FIELD><ROW><ID>1</ID><Body>第一条</Body></ROW></D>");
    const auto imported = submit(import);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->Status, 1) << qPrintable(imported->Message);
    const auto rows = submit(request(RequestCommand::Query, QStringLiteral("select Body from notes where Body like '%CurUser()%' or ID=1")));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->Status, 1) << qPrintable(rows->Message);
    EXPECT_TRUE(rows->ResultXml.contains(QStringLiteral("第一条"))) << qPrintable(rows->ResultXml);

    const QString source = folder.file(QStringLiteral("client/a.bin"));
    const QByteArray content = vesk::test::RandomBytes(300000);
    ASSERT_TRUE(vesk::test::WriteWholeFile(source, content));
    const auto stored = submit(fileRequest(RequestCommand::UploadFile, source, QStringLiteral("a.bin")));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->Status, 1);
    const CSendData download = fileRequest(RequestCommand::DownloadFile, stored->NewKey,
                                           folder.file(QStringLiteral("client/b.bin")), QStringLiteral("Temporary"));
    const auto fetched = submit(download);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->Status, 1);
    EXPECT_TRUE(vesk::test::ReadWholeFile(download.KeyValue) == content);

    process.terminate();
    ASSERT_TRUE(process.waitForFinished(vesk::test::kPatienceMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
}

// A call that answers no interrupt (an administrator's LIKE with a run too long
// to search in one pass on SQLite, btrim() on PostgreSQL) is given up at the
// request's limit and still runs when the server is told to stop.
TEST_P(ServerProcessTest, EndsOnTermWithinSecondsWhileACallIsStuckKeepingWhatItAcknowledged)
{
    ASSERT_TRUE(vesk::test::WriteWholeFile(
        folder.file(QStringLiteral("Data.dlk")),
        QByteArray("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n")
            + database->connectionString().toUtf8()));
    exec(QStringLiteral("create table notes(ID int, Body varchar(200))"));
    QString output;
    serverPort = vesk::test::StartServerProcess(process, folder.path(), {QStringLiteral("--request-timeout"), QStringLiteral("1000")},
                                                &output);
    ASSERT_NE(serverPort, 0) << qPrintable(output);
    const qint32 administrator = logInFrom("127.0.0.1", QStringLiteral("管理员"), DefaultPasswordDigest());
    ASSERT_NE(administrator, 0);
    const bool postgres = GetParam() == platform::db::Engine::Postgres;
    // Tens of seconds in one call.
    const QString stuck = postgres ? QStringLiteral("select length(btrim(repeat('a', 300000), repeat('b', 10000) || 'a')) as n")
                                   : QStringLiteral("select replace(hex(zeroblob(2000000)), '0', 'a') like "
                                                    "'%' || replace(hex(zeroblob(1500)), '0', 'a') || 'b%' as p");
    const auto givenUp = sendFrom(request(RequestCommand::Query, stuck), administrator, "127.0.0.1", 60000);
    ASSERT_TRUE(givenUp);
    EXPECT_TRUE(givenUp->Message.contains(QStringLiteral("请求执行超过1000毫秒"))) << qPrintable(givenUp->Message);
    // A write acknowledged while the call goes on.
    const auto written = sendFrom(request(RequestCommand::Query, QStringLiteral("insert into notes values(7, '停止前')")),
                                  administrator, "127.0.0.1", 30000);
    ASSERT_TRUE(written);
    ASSERT_EQ(written->Status, 1) << qPrintable(written->Message);

    const auto start = std::chrono::steady_clock::now();
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(vesk::test::kPatienceMs));
    const long long took = vesk::test::ElapsedMs(start);
    std::printf("ended %lld ms after SIGTERM\n", took);
    EXPECT_LT(took, 5000);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    EXPECT_EQ(scalar(QStringLiteral("select Body from notes where ID=7")), QStringLiteral("停止前"));
    // The backend goes once its call returns; the test's database is dropped after.
    while (postgres && vesk::test::ElapsedMs(start) < vesk::test::kPatienceMs
           && scalar(QStringLiteral("select count(*) from pg_stat_activity where query like 'select length(btrim%'"))
                  != QStringLiteral("0"))
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

TEST_P(ServerProcessTest, StartsWhileItsDatabaseCannotBeReachedAndSaysSo)
{
    // A database file that is not there yet, a PostgreSQL server where none listens.
    const QString unreachable =
        GetParam() == platform::db::Engine::Postgres
            ? QStringLiteral("Provider=SQLOLEDB.1;User ID=postgres;Initial Catalog=vesk;Data Source=127.0.0.1,1")
            : QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + folder.file(QStringLiteral("later.db"));
    ASSERT_TRUE(vesk::test::WriteWholeFile(
        folder.file(QStringLiteral("Data.dlk")),
        QByteArray("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n") + unreachable.toUtf8()));
    QString output;
    serverPort = vesk::test::StartServerProcess(process, folder.path(), {}, &output);
    ASSERT_NE(serverPort, 0) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("数据库暂时无法连接"))) << qPrintable(output);
    useNetwork();
    CSendData login = request(RequestCommand::Login);
    login.FileName = QStringLiteral("管理员");
    const auto reply = submit(login);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 0);
    EXPECT_TRUE(reply->Message.contains(QStringLiteral("与数据库的连接已断开"))) << qPrintable(reply->Message);
}

TEST_P(ServerProcessTest, RefusesToStartWithoutADatabase)
{
    QProcess bad;
    bad.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../server/vesk-server"),
              {QStringLiteral("--home"), folder.file(QStringLiteral("nowhere"))});
    ASSERT_TRUE(bad.waitForFinished(vesk::test::kPatienceMs));
    EXPECT_NE(bad.exitCode(), 0);
    EXPECT_TRUE(bad.readAllStandardError().contains("Data.dlk"));
}

TEST_P(ServerProcessTest, ItsDatabaseSettingsAndUploadsAreTheOwnersOnly)
{
    ASSERT_TRUE(vesk::test::WriteWholeFile(
        folder.file(QStringLiteral("Data.dlk")),
        QByteArray("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n")
            + database->connectionString().toUtf8()));
    ASSERT_TRUE(vesk::test::WriteWholeFile(folder.file(QStringLiteral("system.ini")), "[BaseSet]\r\nNetSign=0\r\n"));
    // As an older server left them: readable by every local user.
    QStringList existing{folder.file(QStringLiteral("Data.dlk")), folder.file(QStringLiteral("system.ini"))};
    if (GetParam() == platform::db::Engine::Sqlite) {
        for (const char *name : {"vesk.db", "vesk.db-wal", "vesk.db-shm"}) {
            if (QFile::exists(folder.file(QString::fromLatin1(name))))
                existing << folder.file(QString::fromLatin1(name));
        }
    }
    for (const QString &file : existing)
        ASSERT_EQ(::chmod(file.toLocal8Bit().constData(), 0644), 0) << qPrintable(file);

    QString said;
    serverPort = vesk::test::StartServerProcess(process, folder.path(), {}, &said);
    ASSERT_NE(serverPort, 0) << qPrintable(said);
    useNetwork();
    EXPECT_EQ(said.count(QStringLiteral("made readable by their owner only")), 1) << qPrintable(said);
    for (const QString &file : existing)
        EXPECT_EQ(modeOf(file), 0600) << qPrintable(file);

    // What it makes now is the owner's alone: an upload, the database's companions.
    logIn();
    exec(QStringLiteral("create table notes(ID int)"));
    const QString source = folder.file(QStringLiteral("client/a.bin"));
    ASSERT_TRUE(vesk::test::WriteWholeFile(source, vesk::test::RandomBytes(1000)));
    const auto stored = submit(fileRequest(RequestCommand::UploadFile, source, QStringLiteral("a.bin")));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->Status, 1);
    EXPECT_EQ(modeOf(folder.file(QStringLiteral("Temporary/")) + stored->NewKey), 0600) << qPrintable(stored->NewKey);
    if (GetParam() == platform::db::Engine::Sqlite) {
        for (const char *name : {"vesk.db", "vesk.db-wal", "vesk.db-shm"})
            EXPECT_EQ(modeOf(folder.file(QString::fromLatin1(name))), 0600) << name;
    }

    // Started again, it has nothing more to say about them.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    ASSERT_NE(vesk::test::StartServerProcess(process, folder.path(), {}, &said), 0) << qPrintable(said);
    EXPECT_FALSE(said.contains(QStringLiteral("made readable"))) << qPrintable(said);
}

} // namespace
