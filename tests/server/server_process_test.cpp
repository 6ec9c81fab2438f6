#include "core/request_command.h"
#include "data/system_schema.h"
#include "server_fixture.h"
#include "support/server_process.h"
#include "support/event_wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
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
    void startProcess(const QStringList &more = {})
    {
        QString output;
        serverPort = vesk::test::StartServerProcess(
            process, folder.path(), QStringList{QStringLiteral("--timeout"), QStringLiteral("5000")} + more, &output);
        ASSERT_NE(serverPort, 0) << qPrintable(output);
        useNetwork();
    }

    // The program's connection file naming the test's database.
    void writeDataLink()
    {
        ASSERT_TRUE(vesk::test::WriteWholeFile(
            folder.file(QStringLiteral("Data.dlk")),
            QByteArray("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n")
                + database->connectionString().toUtf8()));
    }

    // The program's peak resident memory so far, in MiB.
    long serverPeakMiB() const
    {
        std::ifstream status("/proc/" + std::to_string(process.processId()) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmHWM:", 0) == 0)
                return std::stol(line.substr(6)) / 1024;
        }
        return -1;
    }

    // `rows` rows of one text column of 1000 characters, made by the engine
    // (a text that stands in XML as it is).
    QString wideRows(int rows) const
    {
        return (GetParam() == platform::db::Engine::Postgres
                    ? QStringLiteral("select repeat('x', 1000) as T from generate_series(1, %1)")
                    : QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where %1 > i) "
                                     "select printf('%.*c', 1000, 'x') as T from n"))
            .arg(rows);
    }

    QProcess process;
};
VESK_SERVER_TEST_SUITE(ServerProcessTest);

TEST_P(ServerProcessTest, ServesTheClientFromItsDataLinkFileAndStopsOnTerm)
{
    // The server reads its database from its program folder's connection file.
    writeDataLink();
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
    writeDataLink();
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
           && scalar(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() and "
                                    "query like 'select length(btrim%'"))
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
    // Said on its error output before the line saying where it listens; that
    // channel may still be on its way when the listening line is read.
    const QDeadlineTimer said(vesk::test::kPatienceMs);
    process.setReadChannel(QProcess::StandardError);
    while (!output.contains(QStringLiteral("数据库暂时无法连接")) && !said.hasExpired()) {
        process.waitForReadyRead(200);
        output += QString::fromUtf8(process.readAllStandardError());
    }
    process.setReadChannel(QProcess::StandardOutput);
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
    writeDataLink();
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

// What a reply may cost the server's memory, measured on the program's own
// peak resident memory: every result a request reads and what it builds of
// them count together, and rows are measured as they come, so that a reply
// past the budget is refused with the server's peak grown within the budget
// and some room (the allocator's, the engines' caches), on both engines.
constexpr long kBudgetMiB = 64;
constexpr long kMarginMiB = 64;
constexpr long kRoomMiB = 32;
const QStringList kBudgetOption{QStringLiteral("--memory-budget"), QString::number(kBudgetMiB << 20)};

// Eight items, each of which fits the budget alone: together they do not,
// and the reply holds those that fit (the first among them), each other one
// named refused.
TEST_P(ServerProcessTest, AQueryBatchIsMeasuredAsAWhole)
{
    addClerk();
    writeDataLink();
    startProcess(kBudgetOption);
    if (HasFatalFailure())
        return;
    logInAsClerk();
    const long before = serverPeakMiB();
    // 5 MB of rows an item: 40 MiB of the budget each.
    CSendData batch = request(RequestCommand::QueryBatch);
    for (int i = 1; i <= 8; ++i)
        batch.SqlText += QStringLiteral("<ITEM NAME=\"i%1\">%2</ITEM>").arg(i).arg(wideRows(5000));
    batch.SqlText = QStringLiteral("<Contents>") + batch.SqlText + QStringLiteral("</Contents>");
    const auto reply = submit(batch);
    const long peak = serverPeakMiB();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    // The first item is answered, and as many after it as fit; the others are refused.
    const qsizetype refused = reply->Message.count(QStringLiteral("查询结果太大"));
    EXPECT_GE(refused, 1) << qPrintable(reply->Message.left(400));
    EXPECT_FALSE(reply->Message.contains(QStringLiteral("i1:"))) << qPrintable(reply->Message.left(400));
    EXPECT_EQ(reply->ResultXml.count(QString(1000, u'x')), 5000 * (8 - refused));
    std::printf("server's peak: %ld MiB before the batch, %ld MiB after (budget %ld MiB)\n", before, peak, kBudgetMiB);
    EXPECT_LE(peak - before, kBudgetMiB + kRoomMiB);
}

// 200 MB of rows, refused as they come: by a restricted user (on PostgreSQL
// in the restricted role's pipeline) and by the administrator.
TEST_P(ServerProcessTest, AResultPastTheBudgetIsRefusedAsItsRowsCome)
{
    addClerk();
    writeDataLink();
    startProcess(kBudgetOption);
    if (HasFatalFailure())
        return;
    const long before = serverPeakMiB();
    for (const bool restricted : {true, false}) {
        SCOPED_TRACE(restricted ? "restricted" : "administrator");
        restricted ? logInAsClerk() : logIn();
        const auto refused = submit(request(RequestCommand::Query, wideRows(200000)));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->Status, 0);
        EXPECT_TRUE(refused->Message.contains(QStringLiteral("查询结果太大"))) << qPrintable(refused->Message);
        // The connection serves the next request.
        const auto fits = submit(request(RequestCommand::Query, wideRows(2000)));
        ASSERT_TRUE(fits);
        EXPECT_EQ(fits->Status, 1) << qPrintable(fits->Message);
        EXPECT_EQ(fits->Number4, 2000);
    }
    const long peak = serverPeakMiB();
    std::printf("server's peak: %ld MiB before, %ld MiB after (budget %ld MiB)\n", before, peak, kBudgetMiB);
    EXPECT_LE(peak - before, kBudgetMiB + kRoomMiB);
}

// A Word data request, which every user may send, whose grids nest 10,000
// deep under 8,000 formulas: the server's own process refuses it with a
// message, with little memory spent, and serves the next request.
TEST_P(ServerProcessTest, AWordDataRequestNestedTooDeepIsRefusedAndTheServerGoesOn)
{
    addClerk();
    writeDataLink();
    startProcess();
    if (HasFatalFailure())
        return;
    logInAsClerk();
    QString description = QStringLiteral("<W><FIELDSET>");
    for (int i = 0; i < 8000; ++i)
        description += QStringLiteral("<F%1>?F%1 + 1</F%1>").arg(i);
    description += QStringLiteral("</FIELDSET>")
                   + QStringLiteral("<GRID FIELD=\"a\" CTRL=\"select 1 as a\">").repeated(10000)
                   + QStringLiteral("</GRID>").repeated(10000) + QStringLiteral("</W>");
    const long before = serverPeakMiB();
    CSendData word = request(RequestCommand::WordOutputData);
    word.TableName = description;
    const auto refused = submit(word);
    ASSERT_TRUE(refused) << "no reply: the server ended";
    EXPECT_EQ(refused->Status, 0);
    EXPECT_TRUE(refused->Message.contains(QStringLiteral("嵌套太深"))) << qPrintable(refused->Message);
    EXPECT_EQ(process.state(), QProcess::Running);
    const long peak = serverPeakMiB();
    std::printf("server's peak: %ld MiB before, %ld MiB after\n", before, peak);
    EXPECT_LE(peak, before + kMarginMiB);
    const auto next = submit(request(RequestCommand::Query, QStringLiteral("select 1 as a")));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Status, 1) << qPrintable(next->Message);
}

} // namespace
