// A network client logs in through the real application server.
#include "server_login_support.h"

#include "support/reply_relay.h"

#include "core/request_command.h"
#include "core/request_submission.h"
#include "data/ado_recordset.h"
#include "data/data_link_file.h"
#include "data/system_schema.h"

namespace {

using namespace vesk::test;

using ServerLoginTest = ServerLoginEnvironment;

// The wrong password goes first so that the checks of zero sessions and a zero token come before
// any successful login could have set them. The correct login then opens exactly one session on
// the fixture's server and gives a positive token.
TEST_F(ServerLoginTest, AdministratorGetsASessionOfTheServerAndWrongPasswordsNone)
{
    EXPECT_FALSE(logIn(QStringLiteral("管理员"), QStringLiteral("wrong")));
    EXPECT_EQ(server->sessions().size(), 0u);
    EXPECT_EQ(CurrentLogin().Token, 0);

    // On failure, the texts of the message boxes shown so far are joined with '|' so that the
    // assertion tells what the dialog said.
    ASSERT_TRUE(logIn(QStringLiteral("管理员"), DefaultPassword())) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(server->sessions().size(), 1u);
    EXPECT_GT(CurrentLogin().Token, 0);
    // The session reports the group level the server holds for this user, here "00".
    EXPECT_EQ(CurrentLogin().GroupLevel, QStringLiteral("00"));
}

// A network client's system setting holds "address:port:connection string": the
// login and every later request go to that server, and the connection file holds
// only the text after the second ":".
TEST_F(ServerLoginTest, TheChosenSystemsSettingNamesTheServerAndTheConnection)
{
    // A second system behind a server of its own, whose only user is 李四.
    const QString second = MakeSystemDatabase(folder.file(QStringLiteral("second.db")));
    {
        // The block closes this connection before the second server starts on the same database
        // file.
        CADOConnection other;
        ASSERT_TRUE(other.Open(second));
        // Every user row is renamed, so the name typed later exists only in the second system and
        // can only be accepted by the second server.
        Exec(other, QStringLiteral("update UserList set UserName='李四'"));
    }
    ApplicationServer::Settings settings;
    settings.ConnectionString = second;
    settings.ListenAddress = QStringLiteral("127.0.0.1");
    ApplicationServer secondServer(settings);
    ASSERT_TRUE(secondServer.Start()) << qPrintable(secondServer.errorText());
    // MultiSystem names the second system, so it can be chosen in the window's system box, whose
    // first entry the test picks later.
    SetBaseSet(QStringLiteral("MultiSystem"), QStringLiteral("乙系统"));
    // First with a port 65536 above the server's: no server listens there.
    SetBaseSet(QStringLiteral("乙系统"), QStringLiteral(" 127.0.0.1:%1:%2 ").arg(secondServer.port() + 65536).arg(second));

    LoginFrame frame;
    QList<MenuNodeItem> nodes;
    int adminFlag = -1;
    QString autoSet, navigateName;
    frame.NodeList = &nodes;
    frame.AdminFlag = &adminFlag;
    frame.GroupAutoSet = &autoSet;
    frame.GroupNavigateName = &navigateName;
    QStringList reopened;
    // Unlike logIn, this frame records each path handed to ReopenDatabase, so the test can see
    // whether the client's database was reopened and with which path.
    frame.ReopenDatabase = [&](const QString &path) { reopened << path; };
    CLogin login(nullptr, frame);
    login.show();
    WaitForConnectionTests();
    platform::controlById<QComboBox>(&login, CLogin::IDC_SYSTEM)->setCurrentIndex(0);
    platform::controlById<QComboBox>(&login, CLogin::IDC_USER)->setEditText(QStringLiteral("李四"));
    platform::controlById<QLineEdit>(&login, CLogin::IDC_PASSWORD)->setText(DefaultPassword());
    platform::controlById<QPushButton>(&login, CLogin::IDC_LOGIN)->click();
    // With a server port of 40000, for example, the setting names 105536, which is outside
    // 1..65535. The click is refused before any connection: the second server has no session and
    // nothing is reopened.
    EXPECT_NE(login.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("乙系统设置中的端口必须是1到65535之间的整数,请检查System设置")});
    EXPECT_EQ(secondServer.sessions().size(), 0u);
    EXPECT_TRUE(reopened.isEmpty());
    // Clearing the boxes leaves only what the second click shows for the failure message.
    boxes.clear();
    // The setting is rewritten while the dialog stays open, and the next click succeeds, so the
    // login reads the setting at each click.
    SetBaseSet(QStringLiteral("乙系统"), QStringLiteral(" 127.0.0.1:%1:%2 ").arg(secondServer.port()).arg(second));
    platform::controlById<QPushButton>(&login, CLogin::IDC_LOGIN)->click();
    ASSERT_EQ(login.result(), QDialog::Accepted) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(secondServer.sessions().size(), 1u);
    // The fixture's own server got no session, so the login went only to the address and port
    // named in the setting.
    EXPECT_EQ(server->sessions().size(), 0u);
    EXPECT_EQ(CurrentServerAddresses().Server, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(CurrentServerAddresses().Port, secondServer.port());
    // The data-link file is reopened once. It holds exactly the text after the second ':', with
    // the setting's surrounding spaces gone.
    EXPECT_EQ(reopened, QStringList{DataLinkFilePath()});
    QString written;
    ASSERT_TRUE(ReadDataLinkFile(DataLinkFilePath(), &written));
    EXPECT_EQ(written, second);
    // A later request goes to the same server.
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = QStringLiteral("select UserName from UserList");
    CGetData reply;
    // A return of 1 counts as success here. Only the second database has the renamed user, so
    // finding it in the reply shows that the request went to the second server.
    ASSERT_EQ(SubmitRequest(reply, request), 1);
    EXPECT_TRUE(reply.ResultXml.contains(QStringLiteral("李四"))) << qPrintable(reply.ResultXml);
    secondServer.Stop();
}

// Before, the user list of the connection test, arriving after the user had typed
// a name, put the first user's name over it: the password typed next went with
// another user's name.
TEST_F(ServerLoginTest, ANameTypedBeforeTheUserListArrivesStays)
{
    // The relay forwards between the dialog and the fixture's server. The addresses now point at
    // the relay, and HoldNext makes it keep back the next reply, the connection test's user list,
    // until Release.
    ReplyRelay relay(server->port());
    ASSERT_NE(relay.port(), 0);
    ServerAddresses addresses;
    addresses.Server = QStringLiteral("127.0.0.1");
    addresses.Port = relay.port();
    SetServerAddresses(addresses);
    QList<MenuNodeItem> nodes;
    int adminFlag = -1;
    QString autoSet, navigateName;
    LoginFrame frame;
    frame.NodeList = &nodes;
    frame.AdminFlag = &adminFlag;
    frame.GroupAutoSet = &autoSet;
    frame.GroupNavigateName = &navigateName;
    frame.ReopenDatabase = [](const QString &) {};
    relay.HoldNext();
    CLogin login(nullptr, frame);
    login.show();
    // Waiting until one reply is held ensures that the name is typed while the user list is still
    // in flight, which is the order this test is about.
    ASSERT_TRUE(waitUntil([&] { return relay.HeldCount() == 1; }));
    auto *users = platform::controlById<QComboBox>(&login, CLogin::IDC_USER);
    users->setEditText(QStringLiteral("新来的"));
    relay.Release();
    ASSERT_TRUE(waitUntil([&] { return users->count() > 0; }));
    WaitForConnectionTests();
    // After the list arrives, the typed text is kept, and the list still offers the administrator.
    EXPECT_EQ(users->currentText(), QStringLiteral("新来的"));
    EXPECT_TRUE(users->findText(QStringLiteral("管理员")) >= 0);
}

// A design row the client could not store keeps the client's stamp: the next
// login compares again and brings the row.
TEST_F(ServerLoginTest, ADesignRowTheClientCouldNotStoreIsFetchedAtTheNextLogin)
{
    // The server's database gets a design row and a LastTime later than the local one, so the
    // login's stamp comparison sends the row to the client.
    Exec(db, QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType,ModifyTime) "
                            "values(10,0,'文件夹',1,0,'2024-03-01 10:00:00')\r\ngo\r\n"
                            "update System set LastTime='2024-03-10 00:00:00'"));
    CADOConnection local;
    ASSERT_TRUE(local.Open(MakeSystemDatabase(folder.file(QStringLiteral("local.db"))))) << qPrintable(local.GetLastErrorText());
    Exec(local, QStringLiteral("update System set LastTime='2024-02-01 00:00:00'"));
    // The trigger makes every insert into the local model table fail, so the client cannot store
    // the row it receives.
    Exec(local, QStringLiteral("create trigger refused before insert on model begin select raise(abort, 'refused'); end"));
    // Reads column 0 of each row of a query on the local database as text. If the query fails to
    // open, the expectation fails and the list comes back empty.
    const auto read = [&](const QString &sql) {
        CADORecordset rs(local);
        QStringList out;
        EXPECT_TRUE(rs.OpenQuery(sql)) << qPrintable(rs.GetLastErrorText());
        for (; rs.IsOpen() && !rs.IsEof(); rs.MoveNext()) {
            QString text;
            rs.GetFieldString(0, text);
            out << text;
        }
        return out;
    };

    ASSERT_TRUE(logIn(QStringLiteral("管理员"), DefaultPassword(), &local)) << qPrintable(boxes.texts().join(u'|'));
    // The store failed, so there is no row, and the local stamp keeps its older value; the next
    // login therefore still sees the server as newer.
    EXPECT_EQ(read(QStringLiteral("select ID from model")), QStringList());
    EXPECT_EQ(read(QStringLiteral("select LastTime from System")), QStringList{QStringLiteral("2024-02-01 00:00:00")});

    // With the trigger dropped, the same comparison brings the row, and only then does the local
    // stamp take the server's value.
    Exec(local, QStringLiteral("drop trigger refused"));
    ASSERT_TRUE(logIn(QStringLiteral("管理员"), DefaultPassword(), &local)) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(read(QStringLiteral("select NodeName from model")), QStringList{QStringLiteral("文件夹")});
    EXPECT_EQ(read(QStringLiteral("select LastTime from System")), QStringList{QStringLiteral("2024-03-10 00:00:00")});
}

} // namespace
