/*
 * Tests the frame's commands that act on stored data: compaction, conversion of panel designs to
 * HTML, creation of a new system database, the connection settings of the program's own database,
 * and a network client's server settings. Results are read back in three ways: through Ask, which
 * goes through the program's request layer, or through Scalar and Exec, which open their own
 * connection to the frame's database. FrameDatabaseTest and DesignConversionTest run once on
 * SQLite and once on PostgreSQL. The new-database tests work on SQLite files directly, and
 * NetworkServerSetTest answers requests with a ProtocolTestServer.
 */
#include "frame_commands_fixture.h"

#include "shell/design_html.h"
#include "shell/server_set.h"

#include "core/dlg_file.h"
#include "core/get_data.h"
#include "core/object_encoding.h"
#include "core/protocol_test_server.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "core/server_addresses.h"
#include "data/connection_strings.h"
#include "data/data_link_dialog.h"
#include "data/data_link_file.h"
#include "data/data_link_prompt.h"
#include "data/data_service.h"
#include "data/system_schema.h"
#include "platform/db/database_compact.h"
#include "platform/db/value.h"

#include <QLineEdit>
#include <QRadioButton>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vesk::test;

namespace {

// A query through the request layer, as the program itself asks it.
QString Ask(const QString &sql)
{
    // Builds a Query request and submits it as the program does. Any failure (the submission, a
    // status other than 1, unreadable result XML, or no rows) returns "failed: " plus the reply's
    // message, so a failing comparison shows why.
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = sql;
    CGetData reply;
    QList<ResultRow> rows;
    if (!SubmitRequest(reply, request) || reply.Status != 1 || !ReadResultRows(reply.ResultXml, &rows) || rows.isEmpty())
        return QStringLiteral("failed: ") + reply.Message;
    // The first entry of the first row. The queries passed here select a single column, N.
    return rows.first().begin().value();
}

// Parameterised by engine through the suite instantiated at the end of the file.
class FrameDatabaseTest : public FrameEngineTest {};

TEST_P(FrameDatabaseTest, CompactionKeepsEveryRowAndTheConnection)
{
    Exec(QStringLiteral("create table Big(ID integer primary key, Body varchar(300))"));
    const bool sqlite = GetParam() == platform::db::Engine::Sqlite;
    // Inserts 3000 rows (on SQLite, 120 random bytes as 240 hex characters each), then deletes
    // every even ID. That leaves 1500 rows and about half the space free for compaction to give
    // back.
    Exec(QString::fromUtf8(sqlite ? "with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
              "insert into Big select i, hex(randomblob(120)) from n"
                                : "insert into Big select i, md5(i::text) || repeat('x', 200) from generate_series(1, 3000) i"));
    Exec(QStringLiteral("delete from Big where ID % 2 = 0"));
    // Measured before compaction. Only the SQLite branch compares it, since on PostgreSQL the data
    // is not held in this file.
    const qint64 before = QFileInfo(databasePath).size();

    ASSERT_TRUE(Trigger(ID_COMPACT_DATABASE));
    EXPECT_TRUE(frame->DbHolder().Connection().IsOpen());
    // Asked through the request layer, so the count shows the frame's connection still serves
    // queries after the command: 3000 rows minus 1500 even IDs.
    EXPECT_EQ(Ask(QStringLiteral("select count(*) as N from Big")), QStringLiteral("1500"));
    if (GetParam() == platform::db::Engine::Sqlite) {
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据库压缩修复完毕！请重新登陆")});
        // The file must shrink below two thirds of its size, for example from 900000 bytes to
        // under 600000.
        EXPECT_LT(QFileInfo(databasePath).size(), before * 2 / 3);
        // The compaction's working copy must not be left beside the database.
        EXPECT_FALSE(QFile::exists(platform::db::compactCopyName(databasePath)));
    } else {
        // A server database is not compacted from the client: it is said, and
        // nothing is run on it.
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您使用不是Access数据库.不用压缩")});
        // PostgreSQL folds the unquoted Big to big. An empty last_vacuum shows that no VACUUM ran
        // on the table.
        EXPECT_TRUE(Scalar(QStringLiteral("select last_vacuum from pg_stat_user_tables where relname='big'")).isEmpty());
    }
}

TEST_P(FrameDatabaseTest, ANetworkClientCompactsItsOwnDatabase)
{
    // The client's own database, with room that a compaction gives back: a network
    // client keeps it open beside the server's, and it is compacted as a
    // stand-alone client's is.
    Exec(QStringLiteral("create table Big(ID integer primary key, Body varchar(300))"));
    const bool sqlite = GetParam() == platform::db::Engine::Sqlite;
    Exec(QString::fromUtf8(sqlite ? "with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                                    "insert into Big select i, hex(randomblob(120)) from n"
                                  : "insert into Big select i, md5(i::text) from generate_series(1, 3000) i"));
    Exec(QStringLiteral("delete from Big where ID % 2 = 0"));
    const qint64 before = QFileInfo(databasePath).size();
    // Network mode is switched off again before the assertion, so a failed trigger does not leave
    // it on for the rest of the test.
    SetNetworkMode(1);
    const bool triggered = Trigger(ID_COMPACT_DATABASE);
    SetNetworkMode(0);
    ASSERT_TRUE(triggered);
    EXPECT_TRUE(frame->DbHolder().Connection().IsOpen());
    if (sqlite) {
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据库压缩修复完毕！请重新登陆")});
        EXPECT_LT(QFileInfo(databasePath).size(), before * 2 / 3);
        EXPECT_FALSE(QFile::exists(platform::db::compactCopyName(databasePath)));
    } else {
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您使用不是Access数据库.不用压缩")});
        EXPECT_TRUE(Scalar(QStringLiteral("select last_vacuum from pg_stat_user_tables where relname='big'")).isEmpty());
    }
    // Asked after leaving network mode; the row count must still be 1500.
    EXPECT_EQ(Ask(QStringLiteral("select count(*) as N from Big")), QStringLiteral("1500"));
}

// Designs as the designer stores them, rendered by a stand-in for the panel
// engine's export: a panel named "空" renders to nothing, one named "拒" is
// refused as the engine refuses a text it cannot write.
class DesignConversionTest : public FrameEngineTest {
protected:
    void SetUp() override
    {
        FrameEngineTest::SetUp();
        // A panel named 空 gives empty HTML, and one named 拒 fills the refusal and also gives empty
        // HTML. Any other panel sets InitCtrl to its name and returns a div with the name and the
        // child count. The quote, less-than sign and ampersand check that the text is stored
        // unchanged.
        RegisterPanelHtmlExporter([](CDlgFile &root, QString *initCtrl, QString *refusal) {
            if (root.Name == QStringLiteral("空"))
                return QString();
            if (root.Name == QStringLiteral("拒")) {
                *refusal = QStringLiteral("字符\"한\"(U+D55C)不能以代码页936写入");
                return QString();
            }
            *initCtrl = root.Name;
            return QStringLiteral("<div ID='%1'>%2 '<&></div>").arg(root.Name).arg(root.Children.GetSize());
        });
    }
    void TearDown() override
    {
        // Unregistered before the base teardown, so later tests find no exporter.
        RegisterPanelHtmlExporter({});
        FrameEngineTest::TearDown();
    }

    // Inserts a model node whose AutoID and ID are both autoId, with parent 0, the name n plus the
    // id, and the given node type. The design is bound as bytes through the engine's own
    // placeholder, so Node(11, 2, ...) makes node n11 of type 2 with its design intact on either
    // engine.
    void Node(int autoId, int type, const QByteArray &design)
    {
        const auto &connection = frame->DbHolder().Connection().GetConnection();
        platform::db::Error error;
        const QString sql = QStringLiteral("insert into model(AutoID,ID,ParentID,NodeName,NodeType,ShowObject) "
                                           "values(%1,%1,0,'n%1',%2,%3)")
                                .arg(autoId)
                                .arg(type)
                                .arg(connection->placeholder(1));
        ASSERT_TRUE(connection->execute(sql, {platform::db::Value::fromBytes(design)}, nullptr, nullptr, nullptr, &error))
            << qPrintable(error.description);
    }

    static QByteArray Design(const QString &name, int children)
    {
        // A root of control kind 0 with the given name and that many empty children, serialised
        // with ObjectToBytes. The exporter sees this name and child count.
        CDlgFile root;
        root.ControlKind = 0;
        root.Name = name;
        for (int i = 0; i < children; ++i)
            root.AddChild(std::make_unique<CDlgFile>());
        return ObjectToBytes(&root);
    }
};

TEST_P(DesignConversionTest, EveryPanelDesignGetsItsHtmlBesideIt)
{
    Node(11, 2, Design(QStringLiteral("客户"), 2));
    Node(12, 3, Design(QStringLiteral("嵌入"), 0));
    Node(13, 4, Design(QStringLiteral("报表"), 1));   // reports are not panels
    Node(14, 1, Design(QStringLiteral("目录"), 1));   // nor are folders
    Node(15, 2, Design(QStringLiteral("空"), 1));     // renders to nothing
    // Bytes that are not a design, on a panel-type node, must be skipped without stopping the run.
    Node(16, 2, QByteArray("not a design"));

    // Answering no to the confirmation stops the command before anything is changed.
    boxes.answerWith(platform::IDNO);
    ASSERT_TRUE(frame->OnCommand(ID_CONVERT_DESIGNS));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("即将进行转换,确认?")});
    // Scalar returns an empty string when its query fails, whereas a count would be a number. So
    // empty here means the ShowObjectStr column was not created.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from model where ShowObjectStr is null")), QString())
        << "no column is added on no";

    // Twice: the second run finds the columns there.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        boxes.clear();
        boxes.answerWith(platform::IDYES);
        // Each run confirms with yes and ends with the completion box.
        ASSERT_TRUE(frame->OnCommand(ID_CONVERT_DESIGNS));
        EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("即将进行转换,确认?"), QStringLiteral("转换完成")}));
        EXPECT_EQ(Scalar(QStringLiteral("select ShowObjectStr from model where AutoID=11")),
                  QStringLiteral("<div ID='客户'>2 '<&></div>"));
        EXPECT_EQ(Scalar(QStringLiteral("select InitCtrl from model where AutoID=11")), QStringLiteral("客户"));
        EXPECT_EQ(Scalar(QStringLiteral("select ShowObjectStr from model where AutoID=12")),
                  QStringLiteral("<div ID='嵌入'>0 '<&></div>"));
        // Only nodes 11 and 12 get HTML. The report, the folder, the empty rendering and the
        // unreadable bytes stay null, and the second run must not change the count.
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from model where ShowObjectStr is not null")),
                  QStringLiteral("2"));
    }
}

// A design the export refuses keeps what it had, and the user hears which one
// and why; the others are converted.
TEST_P(DesignConversionTest, ARefusedDesignIsSaidAndKeepsWhatItHad)
{
    Node(21, 2, Design(QStringLiteral("拒"), 1));
    Node(22, 2, Design(QStringLiteral("客户"), 1));
    boxes.answerWith(platform::IDYES);
    // The refusal names the node by its AutoID, 21, followed by the exporter's reason. It comes
    // between the confirmation box and the completion box.
    ASSERT_TRUE(frame->OnCommand(ID_CONVERT_DESIGNS));
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("即将进行转换,确认?"),
                                          QStringLiteral("节点21的设计未转换:字符\"한\"(U+D55C)不能以代码页936写入"),
                                          QStringLiteral("转换完成")}));
    // The refused node keeps a null ShowObjectStr, while node 22 is converted.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from model where AutoID=21 and ShowObjectStr is null")),
              QStringLiteral("1"));
    EXPECT_EQ(Scalar(QStringLiteral("select ShowObjectStr from model where AutoID=22")),
              QStringLiteral("<div ID='客户'>1 '<&></div>"));
}

TEST_P(DesignConversionTest, WithoutThePanelEngineItIsNotAvailable)
{
    // With no exporter registered, the command reports that design conversion is not available.
    RegisterPanelHtmlExporter({});
    ASSERT_TRUE(frame->OnCommand(ID_CONVERT_DESIGNS));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("“设计转换”在此版本中尚不可用。")});
}

class NewDatabaseTest : public FrameCommandTest {};

TEST_F(NewDatabaseTest, NewSystemDatabaseTakesTheAdministratorsLogin)
{
    const QString path = folder.file(QStringLiteral("新系统.dvi"));
    // Answers the save dialog with a path under the test folder. The request is checked for save
    // mode, the overwrite prompt, the dvi suffix, the initial name and the filter.
    FileChoice files(path);
    ASSERT_TRUE(Trigger(ID_NEW_SYSTEM_DATABASE));
    ASSERT_EQ(files.requests.size(), 1);
    const platform::FileDialogRequest &asked = files.requests[0];
    EXPECT_TRUE(asked.save && asked.overwritePrompt);
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("dvi"));
    EXPECT_EQ(asked.initialName, QStringLiteral("*.dvi"));
    EXPECT_EQ(asked.filter, QStringLiteral("Access(*.dvi)"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("新数据库成功创建"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));

    // The new file is opened by a fresh data service and logged into as the administrator with the
    // default password digest. The login request carries the user name in FileName and the digest
    // in KeyValue, and status 1 means it was accepted.
    CDataService service;
    ASSERT_TRUE(service.m_MainConnection.Open(FileConnectionString(path)));
    CSendData login;
    login.Command = RequestCommand::Login;
    login.FileName = QStringLiteral("管理员");
    login.KeyValue = DefaultPasswordDigest();
    const std::unique_ptr<CGetData> reply = service.ExecuteLocalRequest(login);
    EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    CADORecordset caption(service.m_MainConnection);
    ASSERT_TRUE(caption.OpenQuery(QStringLiteral("select MainWndCaption from System")));
    // The new database's System table must hold the default main window caption.
    EXPECT_EQ(caption.GetFieldTextAt(0, 6, 1), QStringLiteral("新管理系统"));
}

TEST_F(NewDatabaseTest, AnExistingFileIsReplacedOnlyByAWholeDatabase)
{
    const QString path = folder.file(QStringLiteral("old.dvi"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an old file");
    old.close();
    {
        // Scoped, so its destructor restores the previous file dialog handler before the next step
        // installs another.
        FileChoice files(path);
        ASSERT_TRUE(Trigger(ID_NEW_SYSTEM_DATABASE));
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("新数据库成功创建")});
    CADOConnection made;
    // A plain file at the path is replaced by a whole database, so its UserList table can be
    // queried.
    EXPECT_TRUE(made.Open(FileConnectionString(path)) && made.Execute(QStringLiteral("select * from UserList")));
    // Closed so the file is not held open during the later steps.
    made.Close();

    // A folder that does not exist: nothing is made.
    boxes.clear();
    // A path in a folder that does not exist gives a failure box with the warning caption, and no
    // file is made.
    const QString nowhere = folder.file(QStringLiteral("no/such/folder/x.dvi"));
    {
        FileChoice files(nowhere);
        ASSERT_TRUE(Trigger(ID_NEW_SYSTEM_DATABASE));
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("创建失败\n"))) << qPrintable(boxes.last().text);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    EXPECT_FALSE(QFile::exists(nowhere));

    // The database the program works on is never replaced under it.
    boxes.clear();
    // A table in the running database, so its survival can be checked after the command is pointed
    // at that same file.
    Exec(QStringLiteral("create table Kept(ID integer)"));
    {
        FileChoice files(databasePath);
        ASSERT_TRUE(Trigger(ID_NEW_SYSTEM_DATABASE));
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("创建失败"))) << qPrintable(boxes.last().text);
    // Zero from Ask means Kept still exists, empty, on the frame's connection.
    EXPECT_EQ(Ask(QStringLiteral("select count(*) as N from Kept")), QStringLiteral("0"));
}

// A new database in the place of one that another connection (the server)
// holds in write-ahead-log mode is refused, saying so; in the place of one
// whose program ended without closing it, nothing of the old file's log is read
// with the new one.
TEST_F(NewDatabaseTest, AnExistingDatabaseIsReplacedOnlyWhenNoConnectionHoldsIt)
{
    const QString path = folder.file(QStringLiteral("old.dvi"));
    const QByteArray name = QFile::encodeName(path);
    // Runs SQL on a raw handle. It returns an empty string on success and otherwise SQLite's error
    // message, which is freed after it is copied.
    const auto run = [](sqlite3 *db, const char *sql) {
        char *message = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        const QString said = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        return rc == SQLITE_OK ? QString() : said;
    };
    sqlite3 *server = nullptr;
    // A separate connection in WAL mode with automatic checkpoints off, so its writes stay in the
    // -wal file and the database stays held.
    ASSERT_EQ(sqlite3_open_v2(name.constData(), &server, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    ASSERT_EQ(run(server, "pragma journal_mode=wal; pragma wal_autocheckpoint=0; create table Old(n int);"
                          "insert into Old values(1)"),
              QString());
    {
        FileChoice files(path);
        ASSERT_TRUE(Trigger(ID_NEW_SYSTEM_DATABASE));
    }
    // The command is refused while the other connection holds the file, with a failure box saying
    // another connection holds it.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("创建失败\n"))) << qPrintable(boxes.last().text);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("正被其他连接"))) << qPrintable(boxes.last().text);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    // The holding connection can still write, so its file was left alone.
    EXPECT_EQ(run(server, "insert into Old values(2)"), QString());
    sqlite3_close_v2(server);

    // Its last program ends without closing it: its log stays beside it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3 *ending = nullptr;
        sqlite3_open_v2(name.constData(), &ending, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(ending, "pragma wal_autocheckpoint=0; insert into Old values(3)", nullptr, nullptr, nullptr);
        _exit(0);
    }
    int status = 0;
    // Waits for the child to end before checking that its log is left.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")));

    boxes.clear();
    {
        FileChoice files(path);
        ASSERT_TRUE(Trigger(ID_NEW_SYSTEM_DATABASE));
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("新数据库成功创建")});
    // After the replacement none of the old journal files remain, so the new file is never read
    // together with the old log.
    for (const char *journal : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFile::exists(path + QLatin1String(journal))) << journal;
    CADOConnection made;
    ASSERT_TRUE(made.Open(FileConnectionString(path))) << qPrintable(made.GetLastErrorText());
    EXPECT_TRUE(made.Execute(QStringLiteral("select * from UserList"))) << qPrintable(made.GetLastErrorText());
    // The old table must be absent and the integrity check must pass.
    EXPECT_FALSE(made.Execute(QStringLiteral("select * from Old")));
    CADORecordset check(made);
    ASSERT_TRUE(check.OpenQuery(QStringLiteral("pragma integrity_check")));
    EXPECT_EQ(check.GetFieldTextAt(0, 6, 1), QStringLiteral("ok"));
}

TEST_F(FrameCommandTest, ConnectionSettingsOfTheOwnDatabaseWriteTheConnectionFile)
{
    const QString path = DataLinkFilePath();
    QString before;
    ASSERT_TRUE(ReadDataLinkFile(path, &before));

    {
        // The default watch just closes the prompt, which counts as cancelling. The connection
        // file must stay as it was and no box may appear.
        ModalWatch cancel;
        ASSERT_TRUE(Trigger(ID_SERVER_SET));
        EXPECT_EQ(cancel.shown, QStringList{QStringLiteral("CDataLinkPrompt")});
    }
    QString after;
    ASSERT_TRUE(ReadDataLinkFile(path, &after));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(boxes.texts().isEmpty());

    // The rest needs a PostgreSQL server; the server and user are taken from its connection
    // string.
    VESK_REQUIRE_POSTGRES();
    const auto pairs = platform::db::splitInitString(postgresConnectionString(QStringLiteral("postgres")));
    const QString server = platform::db::initStringValue(pairs, QStringLiteral("Data Source"));
    const QString user = platform::db::initStringValue(pairs, QStringLiteral("User ID"));
    // Fills the prompt with PostgreSQL, the server, the user and a database name, then presses OK.
    ModalWatch fill([&](QWidget *window) {
        auto *link = dynamic_cast<CDataLinkPrompt *>(window);
        ASSERT_NE(link, nullptr);
        platform::controlById<QRadioButton>(link, CDataLinkPrompt::IDC_POSTGRES)->click();
        platform::controlById<QLineEdit>(link, CDataLinkPrompt::IDC_SERVER)->setText(server);
        platform::controlById<QLineEdit>(link, CDataLinkPrompt::IDC_USER)->setText(user);
        platform::controlById<QLineEdit>(link, CDataLinkPrompt::IDC_DATABASE)->setText(QStringLiteral("业务库"));
        platform::controlById<QPushButton>(link, IDC_OK)->click();
    });
    ASSERT_TRUE(Trigger(ID_SERVER_SET));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("设置连接成功,请重新启动程序!")});
    ASSERT_TRUE(ReadDataLinkFile(path, &after));
    // The file must hold the login connection string built from those values with an empty
    // password.
    EXPECT_EQ(after, LoginConnectionString(PasswordLogin, user, QString(), QStringLiteral("业务库"), server));
    EXPECT_EQ(frame->DbHolder().Connection().GetConnectionString(), before) << "the running program keeps its connection";
}

// A network client whose server settings are tried before they are kept.
class NetworkServerSetTest : public FrameCommandTest {
protected:
    void SetUp() override
    {
        FrameCommandTest::SetUp();
        // The test server answers every request with status 1.
        server.setHandler([](const CSendData &) {
            CGetData reply;
            reply.Status = 1;
            return reply;
        });
        // Network mode, with the old server and port stored both as settings and as the current
        // addresses, so the checks can tell whether they changed.
        SetNetworkMode(1);
        setting("Server", QStringLiteral("old.example"));
        setting("Port", QStringLiteral("4000"));
        SetServerAddresses(ServerAddresses{QStringLiteral("old.example"), QString(), 4000});
    }
    void TearDown() override
    {
        FrameCommandTest::TearDown();
        // Cleared after the base teardown, so later tests start without server addresses.
        SetServerAddresses(ServerAddresses{});
        SetCurrentServerAddress(QString());
    }

    // Answers the server settings dialog with these texts and OK.
    static std::function<void(QWidget *)> Answer(const QString &host, const QString &second, const QString &port)
    {
        // Checks that the dialog opens with the current server filled in, then fills the host, the
        // second server and the port, and presses OK.
        return [=](QWidget *window) {
            auto *dialog = dynamic_cast<CServerSet *>(window);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(platform::controlById<QLineEdit>(dialog, CServerSet::IDC_SERVER)->text(),
                      CurrentServerAddresses().Server);
            platform::controlById<QLineEdit>(dialog, CServerSet::IDC_SERVER)->setText(host);
            platform::controlById<QLineEdit>(dialog, CServerSet::IDC_SECOND_SERVER)->setText(second);
            platform::controlById<QLineEdit>(dialog, CServerSet::IDC_PORT)->setText(port);
            platform::controlById<QPushButton>(dialog, platform::IDOK)->click();
        };
    }

    ProtocolTestServer server;
};

TEST_F(NetworkServerSetTest, AddressesAreKeptOnlyWhenTheServerAnswers)
{
    {
        // Port 1 is not the test server's port, so the trial connection fails. A warning box
        // follows, and both the current addresses and the BaseSet values in the ini stay old.
        ModalWatch watch(Answer(QStringLiteral("127.0.0.1"), QString(), QStringLiteral("1")));
        ASSERT_TRUE(Trigger(ID_SERVER_SET));
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("测试连接失败"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    EXPECT_EQ(CurrentServerAddresses().Server, QStringLiteral("old.example"));
    EXPECT_EQ(CurrentServerAddresses().Port, 4000);
    EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("Server")), QStringLiteral("old.example"));
    EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("Port")), QStringLiteral("4000"));

    boxes.clear();
    // The test server's own port, so the trial request now succeeds.
    const QString port = QString::number(server.port());
    {
        ModalWatch watch(Answer(QStringLiteral("127.0.0.1"), QStringLiteral("备用.example"), port));
        ASSERT_TRUE(Trigger(ID_SERVER_SET));
    }
    EXPECT_TRUE(boxes.texts().isEmpty());
    ASSERT_FALSE(server.exchanges().empty());
    // The last request the server received must be a user list request, and the new addresses are
    // then kept in memory and in the ini.
    EXPECT_EQ(server.exchanges().back().request->Command, RequestCommand::UserList);
    EXPECT_EQ(CurrentServerAddresses().Server, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(CurrentServerAddresses().SecondServer, QStringLiteral("备用.example"));
    EXPECT_EQ(CurrentServerAddresses().Port, server.port());
    EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("Server")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("SecondServer")), QStringLiteral("备用.example"));
    EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("Port")), port);
}

// Runs each test of the two engine suites once with SQLite and once with PostgreSQL, each instance
// named by engineName.
VESK_FRAME_ENGINE_SUITE(FrameDatabaseTest);
VESK_FRAME_ENGINE_SUITE(DesignConversionTest);

} // namespace
