/*
 * Tests the start-up connection. ConnectAtStartup reads the data link file and opens a file
 * database or a server string directly; otherwise it goes through local engine checks, the shipped
 * database folder and attaching. Recorder scopes from startup_support.h stand in for message
 * boxes, shell opens, quit messages, engine probes and modal dialogs. Each test sets these up
 * inside a temporary program folder before making the call under test. Every ConnectAtStartup call
 * here that returns 0 also posts quit code 0, and a return of 1 goes with an open connection.
 * AttachDatabaseTest runs on a PostgreSQL test cluster, making dumps as shipped files and dropping
 * every database carrying its random prefix afterwards.
 */
#include "core/settings_file.h"
#include "data/ado_recordset.h"
#include "data/attach_database.h"
#include "data/connection_strings.h"
#include "data/data_link_file.h"
#include "data/database_files.h"
#include "data/database_kind.h"
#include "data/db_holder.h"
#include "data/new_database.h"
#include "database_fixture.h"
#include "platform/db/database_copy.h"
#include "platform/message_box_recorder.h"
#include "platform/shell_open_recorder.h"
#include "startup_support.h"
#include "support/test_env.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

using vesk::test::EnginesScope;
using vesk::test::FakeEngineState;
using vesk::test::ProgramFolderScope;
using vesk::test::QuitRecorder;

// Creates the parent folders first. An ASSERT in a void helper returns from the helper alone, so
// the caller carries on after a failed open, with the failure already recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Sets BaseSet/NetSign in the settings file. In these tests '0' is the local mode, while '1' and
// an empty value are outside it.
void setNetSign(const char *value)
{
    ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("NetSign"), QString::fromUtf8(value)));
}

// Engines whose every probe is counted, to show that none was asked.
struct CountedEngines {
    // Number of engine probes and start attempts made through the engines handed out below.
    int calls = 0;
    LocalEngines engines()
    {
        LocalEngines e;
        // One counting lambda that answers false backs every probe and start. Any engine check at
        // all therefore shows up as a non-zero count.
        auto no = [this] { ++calls; return false; };
        e.ServerEngineRuns = e.PackagedEngineRuns = e.PackagedEngineInstalled = e.StartPackagedEngine = no;
        e.ServiceEngineRuns = e.ServiceEngineInstalled = e.StartServiceEngine = no;
        return e;
    }
};

TEST(StartupConnectionTest, MissingOrEmptyConnectionFileEndsStartUp)
{
    ProgramFolderScope folder;
    QuitRecorder quit;
    platform::MessageBoxRecorder boxes;
    CDbHolder holder;
    // No connection file at all: start-up returns 0 and posts a quit, without showing any box.
    EXPECT_EQ(ConnectAtStartup(nullptr, holder), 0);
    // A file holding only the header and the comment line gives an empty init string, and start-up
    // handles it the same way as a missing file.
    writeFile(DataLinkFilePath(), "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n");
    EXPECT_EQ(ConnectAtStartup(nullptr, holder), 0);
    EXPECT_EQ(quit.codes, (QList<int>{0, 0}));
    EXPECT_FALSE(holder.Connection().IsOpen());
    EXPECT_EQ(boxes.count(), 0);
}

// A connection file far larger than any ends start-up with why, whatever it holds:
// here a good connection string, and then a line of megabytes.
TEST(StartupConnectionTest, AConnectionFileFarTooLargeEndsStartUpWithAReason)
{
    ProgramFolderScope folder;
    QString error;
    const QString file = folder.file(QStringLiteral("vesk.db"));
    ASSERT_TRUE(CreateSystemDatabaseFile(file, &error)) << qPrintable(error);
    ASSERT_TRUE(WriteDataLinkString(DataLinkFilePath(), FileConnectionString(file)));
    QFile link(DataLinkFilePath());
    ASSERT_TRUE(link.open(QIODevice::Append));
    // 2 << 20 is 2 MiB of 'a' appended after a valid string. The size limit is therefore reached
    // whatever good content comes before it.
    link.write("\r\n" + QByteArray(2 << 20, 'a'));
    link.close();
    QuitRecorder quit;
    platform::MessageBoxRecorder boxes;
    CDbHolder holder;
    EXPECT_EQ(ConnectAtStartup(nullptr, holder), 0);
    EXPECT_FALSE(holder.Connection().IsOpen());
    EXPECT_EQ(quit.codes, (QList<int>{0}));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Data.dlk\"过大"))) << qPrintable(boxes.last().text);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
}

TEST(StartupConnectionTest, FileDatabaseOpensWithoutAnyEngineCheck)
{
    ProgramFolderScope folder;
    QString error;
    const QString file = folder.file(QStringLiteral("vesk.db"));
    ASSERT_TRUE(CreateSystemDatabaseFile(file, &error)) << qPrintable(error);
    ASSERT_TRUE(WriteDataLinkString(DataLinkFilePath(), FileConnectionString(file)));
    // Local mode is set, yet a file connection string opens without probing any engine, as a count
    // of 0 below shows.
    setNetSign("0");
    CountedEngines counted;
    EnginesScope engines(counted.engines());
    QuitRecorder quit;
    // The kind is preset to 1 so that reading 0 afterwards proves ConnectAtStartup set it for the
    // file database, rather than leaving it unchanged.
    SetDatabaseKind(1);
    CDbHolder holder;
    ASSERT_EQ(ConnectAtStartup(nullptr, holder), 1) << qPrintable(holder.Connection().GetLastErrorText());
    EXPECT_TRUE(holder.Connection().IsOpen());
    EXPECT_EQ(DatabaseKind(), 0);
    EXPECT_EQ(counted.calls, 0);
    EXPECT_TRUE(quit.codes.isEmpty());
}

TEST(StartupConnectionTest, ServerStringOpensDirectlyOutsideLocalMode)
{
    // Skips the test when no PostgreSQL test server is configured.
    VESK_REQUIRE_POSTGRES();
    ProgramFolderScope folder;
    ASSERT_TRUE(WriteDataLinkString(DataLinkFilePath(), vesk::test::postgresConnectionString(QStringLiteral("postgres"))));
    CountedEngines counted;
    EnginesScope engines(counted.engines());
    // Both non-local NetSign values connect straight to the server without probing any engine.
    // Each one moves the kind from 0 to 1.
    for (const char *netSign : {"1", ""}) {
        setNetSign(netSign);
        SetDatabaseKind(0);
        CDbHolder holder;
        ASSERT_EQ(ConnectAtStartup(nullptr, holder), 1) << qPrintable(holder.Connection().GetLastErrorText());
        EXPECT_EQ(DatabaseKind(), 1);
    }
    EXPECT_EQ(counted.calls, 0);
}

TEST(StartupConnectionTest, DatabaseNameFollowsTheShippedFileName)
{
    const struct {
        const char *file;
        const char *name;
    } cases[] = {
        {"MyDb_Data.MDF", "MyDb"}, {"Sales.mdf", "Sales"}, {"_x.mdf", "_x"}, {"a_b_c.mdf", "a"}, {"nodot", ""},
    };
    // The name is cut at the first underscore after the first character, or else at the dot.
    // 'MyDb_Data.MDF' gives 'MyDb', 'a_b_c.mdf' gives 'a', '_x.mdf' keeps its leading underscore
    // as '_x', and a name with neither gives empty.
    for (const auto &c : cases)
        EXPECT_EQ(DatabaseNameFromFile(QString::fromUtf8(c.file)), QString::fromUtf8(c.name)) << c.file;
}

TEST(StartupConnectionTest, ShippedFolderProblemsAreToldInTurn)
{
    ProgramFolderScope folder;
    ShippedDatabase shipped;
    QString problem;
    // The problems come one at a time as the folder is built up: first no folder, then a folder
    // with no MDF, then success once a data file exists.
    EXPECT_EQ(FindDatabaseFiles(nullptr, &shipped, &problem), 0);
    EXPECT_EQ(problem, QStringLiteral("安装文件夹下的SQL文件夹不存在,找不到要附加的数据库文件"));
    QDir().mkpath(ShippedDatabaseFolder());
    writeFile(ShippedDatabaseFolder() + QStringLiteral("/readme.txt"), "x");
    EXPECT_EQ(FindDatabaseFiles(nullptr, &shipped, &problem), 0);
    EXPECT_EQ(problem, QStringLiteral("安装文件夹下的SQL文件夹里没有MDF数据库文件"));
    writeFile(ShippedDatabaseFolder() + QStringLiteral("/Sales_Data.MDF"), "x");
    ASSERT_EQ(FindDatabaseFiles(nullptr, &shipped, &problem), 1);
    // Sales_Data.MDF yields Sales by the same rule DatabaseNameFromFile follows.
    EXPECT_EQ(shipped.Name, QStringLiteral("Sales"));
    EXPECT_EQ(shipped.DataFile, ShippedDatabaseFolder() + QStringLiteral("/Sales_Data.MDF"));
    // An empty extension counts every file, so readme.txt plus the MDF give 2.
    EXPECT_EQ(CountFilesWithExtension(ShippedDatabaseFolder(), QString()), 2);

    // Two data files on a first start: the message, then the folder opens.
    writeFile(ShippedDatabaseFolder() + QStringLiteral("/Other.mdf"), "x");
    // An integrated-login connection to (local) with the default fake engines, where the server is
    // running, leads start-up into the shipped folder, which now holds two MDF files.
    ASSERT_TRUE(WriteDataLinkFile(IntegratedLogin, QString(), QString(), QStringLiteral("(local)"), QStringLiteral("Sales")));
    setNetSign("0");
    FakeEngineState state;
    EnginesScope engines(state);
    platform::MessageBoxRecorder boxes;
    platform::ShellOpenRecorder shell;
    QuitRecorder quit;
    CDbHolder holder;
    EXPECT_EQ(ConnectAtStartup(nullptr, holder), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("安装文件夹下的SQL文件夹里有不止一个MDF文件,无法确认附加哪一个")});
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
    ASSERT_EQ(shell.requests().size(), 1);
    // The folder is opened with a trailing slash.
    EXPECT_EQ(shell.requests()[0].target, ShippedDatabaseFolder() + QLatin1Char('/'));
    EXPECT_EQ(quit.codes, QList<int>{0});
}

TEST(StartupConnectionTest, EnginesAreStartedAndStartUpEnds)
{
    ProgramFolderScope folder;
    setNetSign("0");
    platform::MessageBoxRecorder boxes;
    // Each row gives the server in the connection file, what the fakes report as installed, the
    // expected box, and which engine gets started. With no server running: the named server takes
    // the packaged engine when it is installed, (local) takes the service, and an empty server
    // without the service takes the packaged engine. With nothing installed, the download dialog
    // opens instead.
    const struct {
        const char *server;
        bool packagedInstalled;
        bool serviceInstalled;
        const char *message; // empty: the download dialog
        const char *started;
    } cases[] = {
        {".\\Lanchuansoft", true, true, "将先启动Dorvex数据库引擎,请在数据库引擎启动后再启动本软件", "packaged"},
        {".\\Lanchuansoft", false, true, "将要启动SQL Server 2000,请在数据库服务启动后再启动本软件", "service"},
        {"(local)", true, true, "将要启动SQL Server 2000,请在数据库服务启动后再启动本软件", "service"},
        {"", true, false, "将先启动Dorvex数据库引擎,请在数据库引擎启动后再启动本软件", "packaged"},
        {"(local)", false, false, "", ""},
    };
    for (const auto &c : cases) {
        FakeEngineState state;
        state.serverRuns = false;
        state.packagedInstalled = c.packagedInstalled;
        state.serviceInstalled = c.serviceInstalled;
        EnginesScope engines(state);
        ASSERT_TRUE(WriteDataLinkFile(IntegratedLogin, QString(), QString(), QString::fromUtf8(c.server), QStringLiteral("Sales")));
        boxes.clear();
        platform::ShellOpenRecorder shell;
        // Each modal dialog is rejected from inside its own loop so that ConnectAtStartup can
        // return. The driver records the dialog's class name for the download case.
        vesk::test::ModalDriver driver([](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); });
        QuitRecorder quit;
        CDbHolder holder;
        EXPECT_EQ(ConnectAtStartup(nullptr, holder), 0) << c.server;
        EXPECT_EQ(quit.codes, QList<int>{0});
        // An empty message marks the download-dialog row.
        if (*c.message) {
            EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)}) << c.server;
            EXPECT_EQ(state.started, QStringList{QString::fromUtf8(c.started)}) << c.server;
        } else {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_EQ(driver.className, QStringLiteral("CDownLoadSQL"));
            EXPECT_TRUE(state.started.isEmpty());
        }
    }

    // A database attached before on another computer's server: start-up ends quietly.
    FakeEngineState state;
    EnginesScope engines(state);
    // Attach records a database that was attached before. With the connection naming another host,
    // start-up ends with a quit and no box.
    ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("Attach"), QStringLiteral("Sales")));
    ASSERT_TRUE(WriteDataLinkFile(IntegratedLogin, QString(), QString(), QStringLiteral("db.example"), QStringLiteral("Sales")));
    boxes.clear();
    QuitRecorder quit;
    CDbHolder holder;
    EXPECT_EQ(ConnectAtStartup(nullptr, holder), 0);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(quit.codes, QList<int>{0});
}

// Attaching shipped dumps on the test cluster.
class AttachDatabaseTest : public ::testing::Test {
protected:
    // Opens the maintenance database and takes the server and user from its connection string, so
    // every attach targets the same cluster. The random suffix on name gives this test's databases
    // a prefix unlikely to meet others.
    void SetUp() override
    {
        VESK_REQUIRE_POSTGRES();
        ASSERT_TRUE(master.Open(vesk::test::postgresConnectionString(MasterDatabaseName())))
            << qPrintable(master.GetLastErrorText());
        const auto params = platform::db::splitInitString(master.GetConnectionString());
        server = platform::db::initStringValue(params, QStringLiteral("Data Source"));
        user = platform::db::initStringValue(params, QStringLiteral("User ID"));
        name = QStringLiteral("vesk_att_%1").arg(QRandomGenerator::global()->generate() % 1000000);
    }

    void TearDown() override
    {
        CADORecordset rows(master);
        QStringList made;
        // Drops each database whose name starts with the prefix. This covers the _src sources, the
        // trailing-0 and _b names, and the long-name variants made by the tests.
        if (rows.OpenQuery(QStringLiteral("select datname from pg_database where datname like '%1%%'").arg(name))) {
            for (; !rows.IsEof(); rows.MoveNext()) {
                QString n;
                rows.GetFieldString(0, n);
                made << n;
            }
        }
        for (const QString &n : made)
            master.Execute(QStringLiteral("drop database %1 with (force)").arg(n));
    }

    // A dump of a system database (or, `system` false, of one without the design
    // tables) holding a table of goods with the given rows, as a shipped file.
    QString makeDump(const QString &path, const QStringList &values, bool system = true)
    {
        // Each dump gets its own numbered source database, which is dropped once the dump is
        // written, so only the file remains.
        const QString source = name + QStringLiteral("_src") + QString::number(++dumps);
        EXPECT_TRUE(master.Execute(QStringLiteral("create database ") + source)) << qPrintable(master.GetLastErrorText());
        CADOConnection db;
        EXPECT_TRUE(db.Open(vesk::test::postgresConnectionString(source))) << qPrintable(db.GetLastErrorText());
        // Without the system tables, the dump is one that AttachDatabase has to refuse.
        if (system)
            EXPECT_TRUE(CreateSystemTables(db)) << qPrintable(db.GetLastErrorText());
        EXPECT_TRUE(db.Execute(QStringLiteral("create table goods(name varchar(20))")));
        for (const QString &v : values)
            EXPECT_TRUE(db.Execute(QStringLiteral("insert into goods values('%1')").arg(v)));
        db.Close();
        platform::db::ConnectionParams params;
        platform::db::Error error;
        EXPECT_TRUE(platform::db::connectionParams(vesk::test::postgresConnectionString(source), QString(), QString(), &params, &error));
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(platform::db::dumpPostgresDatabase(params, path, &error)) << qPrintable(error.description);
        master.Execute(QStringLiteral("drop database %1 with (force)").arg(source));
        return path;
    }

    // Returns the goods names in server sort order, or a single marker entry instead. The marker
    // is '<no database>' when the connection fails, or the error text when the table can't be
    // read, so a whole-list comparison fails visibly.
    QStringList goods(const QString &database)
    {
        CADOConnection db;
        if (!db.Open(vesk::test::postgresConnectionString(database)))
            return {QStringLiteral("<no database>")};
        CADORecordset rows(db);
        QStringList names;
        if (!rows.OpenQuery(QStringLiteral("select name from goods order by name")))
            return {rows.GetLastErrorText()};
        for (; !rows.IsEof(); rows.MoveNext()) {
            QString v;
            rows.GetFieldString(QStringLiteral("name"), v);
            names << v;
        }
        return names;
    }

    // The string currently stored in the connection file, as start-up would read it.
    QString dataLink()
    {
        QString s;
        ReadDataLinkFile(DataLinkFilePath(), &s);
        return s;
    }

    ProgramFolderScope folder;
    platform::MessageBoxRecorder boxes;
    CADOConnection master;
    QString server, user, name;
    int dumps = 0;
};

TEST_F(AttachDatabaseTest, AttachesFindsAgainAndTakesANewNameWhenTheNameIsTaken)
{
    const QString first = makeDump(ShippedDatabaseFolder() + QLatin1Char('/') + name + QStringLiteral("_Data.mdf"),
                                   {QStringLiteral("苹果"), QStringLiteral("pear")});
    // The first attach creates the database under name, records name under BaseSet/Attach, and
    // writes a password-login connection string for it.
    ASSERT_EQ(AttachDatabase(nullptr, master, name, first, server, PasswordLogin, user, QString()), 1)
        << qPrintable(boxes.texts().join('|') + master.GetLastErrorText());
    EXPECT_EQ(goods(name), (QStringList{QStringLiteral("pear"), QStringLiteral("苹果")}));
    EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("Attach")), name);
    EXPECT_EQ(dataLink(), LoginConnectionString(PasswordLogin, user, QString(), name, server));

    // The same file again: found, nothing attached twice.
    ASSERT_EQ(AttachDatabase(nullptr, master, name, first, server, PasswordLogin, user, QString()), 1);
    // No name0 database exists after the second call, so the same file was recognised rather than
    // attached a second time.
    EXPECT_EQ(goods(name + QLatin1Char('0')), QStringList{QStringLiteral("<no database>")});

    // Another file under a taken name: attached as name0, and the connection file names it.
    const QString second = makeDump(folder.file(QStringLiteral("other/") + name + QStringLiteral(".mdf")), {QStringLiteral("plum")});
    // A different file under the taken name is attached as name followed by 0.
    ASSERT_EQ(AttachDatabase(nullptr, master, name, second, server, PasswordLogin, user, QString()), 1);
    EXPECT_EQ(goods(name + QLatin1Char('0')), QStringList{QStringLiteral("plum")});
    EXPECT_EQ(ParseConnectionString(dataLink()).Database, name + QLatin1Char('0'));
    EXPECT_EQ(boxes.count(), 0);

    // A file that is no dump: the message, and no half-made database is left.
    const QString broken = folder.file(QStringLiteral("broken/x.mdf"));
    writeFile(broken, "not a dump");
    const QString other = name + QStringLiteral("_b");
    // A restore that fails returns 0, shows one message, and removes the database it had begun.
    EXPECT_EQ(AttachDatabase(nullptr, master, other, broken, server, PasswordLogin, user, QString()), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("附加数据库失败,你可以重新启动程序测试")});
    EXPECT_EQ(goods(other), QStringList{QStringLiteral("<no database>")});
}

TEST_F(AttachDatabaseTest, LaterStartsAttachAgainOnlyWhenTheDatabaseIsMissing)
{
    makeDump(ShippedDatabaseFolder() + QLatin1Char('/') + name + QStringLiteral("_Data.mdf"), {QStringLiteral("fig")});
    const QString connection = LoginConnectionString(PasswordLogin, user, QString(), name, server);
    // A marker is written first so that a rewrite, or the lack of one, can be seen afterwards.
    ASSERT_TRUE(WriteDataLinkString(DataLinkFilePath(), QStringLiteral("left alone")));
    // Missing: attached from the "SQL" folder under the recorded name.
    ASSERT_EQ(CheckAttachedDatabase(nullptr, connection, name, server), 1) << qPrintable(boxes.texts().join('|'));
    EXPECT_EQ(goods(name), QStringList{QStringLiteral("fig")});
    EXPECT_EQ(dataLink(), connection);
    // Present: nothing is written.
    ASSERT_TRUE(WriteDataLinkString(DataLinkFilePath(), QStringLiteral("left alone")));
    ASSERT_EQ(CheckAttachedDatabase(nullptr, connection, name, server), 1);
    EXPECT_EQ(dataLink(), QStringLiteral("left alone"));

    // Nothing to attach: the database must be on the server.
    EXPECT_EQ(VerifyDatabase(nullptr, connection), 1);
    platform::ShellOpenRecorder shell;
    // A catalog that isn't on the server returns 0 with a message, and the shell is asked to open
    // the connection file.
    EXPECT_EQ(VerifyDatabase(nullptr, ReplaceCatalog(connection, name + QStringLiteral("_none"))), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据连接文件不正确或数据库没有附加好,请检查")});
    ASSERT_EQ(shell.requests().size(), 1);
    EXPECT_EQ(shell.requests()[0].target, DataLinkFilePath());
}

// A dump that gives no database of this system is not attached and leaves no
// database behind. PostgreSQL keeps 63 bytes of a name: a longer one is
// attached, recorded and found again under the name the server keeps, and
// another file under it gets a name of its own that keeps its digit.
TEST_F(AttachDatabaseTest, OnlyASystemDatabaseIsAttachedUnderTheNameTheServerKeeps)
{
    const QString foreign = makeDump(folder.file(QStringLiteral("foreign/x.mdf")), {QStringLiteral("plum")}, false);
    EXPECT_EQ(AttachDatabase(nullptr, master, name, foreign, server, PasswordLogin, user, QString()), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("附加数据库失败,你可以重新启动程序测试")});
    EXPECT_EQ(goods(name), QStringList{QStringLiteral("<no database>")});
    EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("Attach")), QString());

    // 15 + 66 bytes; the server keeps the first 63, 15 + 16 characters.
    const QString base = name.leftJustified(15, QLatin1Char('x'));
    const QString longName = base + QStringLiteral("长").repeated(22);
    const QString kept = base + QStringLiteral("长").repeated(16);
    boxes.clear();
    const QString first = makeDump(folder.file(QStringLiteral("first/x.mdf")), {QStringLiteral("fig")});
    ASSERT_EQ(AttachDatabase(nullptr, master, longName, first, server, PasswordLogin, user, QString()), 1)
        << qPrintable(boxes.texts().join('|') + master.GetLastErrorText());
    EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("Attach")), kept);
    EXPECT_EQ(ParseConnectionString(dataLink()).Database, kept);
    EXPECT_EQ(goods(kept), QStringList{QStringLiteral("fig")});
    // The same file again: found.
    ASSERT_EQ(AttachDatabase(nullptr, master, longName, first, server, PasswordLogin, user, QString()), 1)
        << qPrintable(boxes.texts().join('|'));
    EXPECT_EQ(ParseConnectionString(dataLink()).Database, kept);
    // Another file under it: a name of its own.
    const QString second = makeDump(folder.file(QStringLiteral("second/x.mdf")), {QStringLiteral("kiwi")});
    ASSERT_EQ(AttachDatabase(nullptr, master, longName, second, server, PasswordLogin, user, QString()), 1)
        << qPrintable(boxes.texts().join('|'));
    const QString other = ParseConnectionString(dataLink()).Database;
    EXPECT_NE(other, kept);
    // The new name keeps its trailing 0 within 63 bytes. The base therefore has to be shortened
    // before the digit goes on, or the server's cut would drop the digit.
    EXPECT_TRUE(other.endsWith(QLatin1Char('0'))) << qPrintable(other);
    EXPECT_LE(other.toUtf8().size(), 63);
    EXPECT_EQ(goods(other), QStringList{QStringLiteral("kiwi")});
    EXPECT_EQ(goods(kept), QStringList{QStringLiteral("fig")});
    EXPECT_EQ(boxes.count(), 0);
    // A connection string that names it by the longer name finds it too.
    EXPECT_EQ(VerifyDatabase(nullptr, LoginConnectionString(PasswordLogin, user, QString(), longName, server)), 1);
}

} // namespace
