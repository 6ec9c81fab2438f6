#include "core/request_command.h"
#include "server_fixture.h"
#include "support/server_process.h"
#include "support/event_wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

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
