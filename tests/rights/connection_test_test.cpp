#include "core/request_command.h"
#include "network_test_support.h"
#include "platform/control_id.h"
#include "rights/login_dialog.h"
#include "shell/server_set.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace vesk::test;

class ConnectionTest : public NetworkLoginEnvironment {
protected:
    // Answers the server settings dialog each time it comes up: the texts, then OK or
    // Cancel. Answers given in turn are used in turn; the last one stays.
    void AnswerServerSettings(const QString &server, const QString &port, const QString &second, bool ok)
    {
        answers_.append({server, port, second, ok});
        if (answerer_.isActive())
            return;
        answerer_.setInterval(5);
        QObject::connect(&answerer_, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<CServerSet *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            const Answer answer = answers_.size() > 1 ? answers_.takeFirst() : answers_.first();
            ++settingsShown;
            platform::controlById<QLineEdit>(dialog, CServerSet::IDC_SERVER)->setText(answer.server);
            platform::controlById<QLineEdit>(dialog, CServerSet::IDC_PORT)->setText(answer.port);
            platform::controlById<QLineEdit>(dialog, CServerSet::IDC_SECOND_SERVER)->setText(answer.second);
            grabToPng(dialog, QStringLiteral("server_set"));
            platform::controlById<QPushButton>(dialog, answer.ok ? platform::IDOK : platform::IDCANCEL)->click();
        });
        answerer_.start();
    }

    // A server that answers every request with this status.
    static void AnswerEverythingWith(ProtocolTestServer &target, int status)
    {
        target.setHandler([status](const CSendData &) {
            CGetData reply;
            reply.Status = status;
            return reply;
        });
    }

    // A port on 127.0.0.1 where nothing listens: the server has gone.
    static quint16 ClosedPort()
    {
        quint16 port = 0;
        {
            ProtocolTestServer gone;
            port = gone.port();
        }
        return port;
    }

    QLabel *StatusLine(CLogin &login) { return platform::controlById<QLabel>(&login, CLogin::IDC_STATUS); }

    int settingsShown = 0;

private:
    struct Answer {
        QString server, port, second;
        bool ok = false;
    };
    QList<Answer> answers_;
    QTimer answerer_;
};

// A transport failure, whether the server answers it (status 4) or no server can be
// reached at all: the server settings open, and pointed at the running server the
// test tries again and fills the user list.
TEST_F(ConnectionTest, TransportFailureOffersTheServerSettingsAndTriesAgain)
{
    ProtocolTestServer failing;
    AnswerEverythingWith(failing, 4);
    const QString port = QString::number(server.port());
    AnswerServerSettings(QStringLiteral("127.0.0.1"), port, QStringLiteral("备用主机"), true);
    int tests = 0;
    for (const quint16 failingPort : {failing.port(), ClosedPort()}) {
        SCOPED_TRACE(failingPort);
        SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), failingPort});
        SetCurrentServerAddress(QString());
        settingsShown = 0;
        CLogin login;
        login.show();
        auto *user = platform::controlById<QComboBox>(&login, CLogin::IDC_USER);
        ASSERT_TRUE(waitUntil([&] { return user->count() > 0; }));
        WaitForConnectionTests();
        EXPECT_EQ(settingsShown, 1);
        EXPECT_EQ(user->currentText(), QStringLiteral("管理员"));
        EXPECT_EQ(StatusLine(login)->text(), QStringLiteral("连接服务器成功"));
        EXPECT_EQ(StatusLine(login)->width(), 12 * 7); // as "连接服务器失败" left it
        EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("Server")), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("Port")), port);
        EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("SecondServer")), QStringLiteral("备用主机"));
        EXPECT_EQ(CurrentServerAddresses().Port, server.port());
        EXPECT_EQ(CurrentServerAddresses().SecondServer, QStringLiteral("备用主机"));
        EXPECT_EQ(Requests(RequestCommand::UserList), ++tests);
    }
}

// A port no server listens on is refused by the settings, which stay open until a
// port is given that one can: 65536 above the server's own never reaches it.
TEST_F(ConnectionTest, ThePortOfTheSettingsMustBeOneAServerCanListenOn)
{
    ProtocolTestServer failing;
    AnswerEverythingWith(failing, 4);
    SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), failing.port()});
    SetCurrentServerAddress(QString());
    const QString port = QString::number(server.port());
    AnswerServerSettings(QStringLiteral("127.0.0.1"), QString::number(server.port() + 65536), QString(), true);
    AnswerServerSettings(QStringLiteral("127.0.0.1"), QStringLiteral("0"), QString(), true);
    AnswerServerSettings(QStringLiteral("127.0.0.1"), port, QString(), true);
    CLogin login;
    login.show();
    auto *user = platform::controlById<QComboBox>(&login, CLogin::IDC_USER);
    ASSERT_TRUE(waitUntil([&] { return user->count() > 0; }));
    WaitForConnectionTests();
    EXPECT_EQ(settingsShown, 3);
    const QString refused = QStringLiteral("服务端口必须是1到65535之间的整数");
    EXPECT_EQ(boxes.texts(), (QStringList{refused, refused}));
    EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("Port")), port);
    EXPECT_EQ(CurrentServerAddresses().Port, server.port());
    EXPECT_EQ(Requests(RequestCommand::UserList), 1);
}

TEST_F(ConnectionTest, CancelledSettingsEndTheTestWithoutUsers)
{
    ProtocolTestServer failing;
    AnswerEverythingWith(failing, 5);
    PointAt(failing);
    AnswerServerSettings(QStringLiteral("elsewhere"), QStringLiteral("1"), QString(), false);

    CLogin login;
    login.show();
    ASSERT_TRUE(waitUntil([&] { return settingsShown > 0; }));
    WaitForConnectionTests();
    EXPECT_EQ(platform::controlById<QComboBox>(&login, CLogin::IDC_USER)->count(), 0);
    EXPECT_EQ(platform::controlById<QLabel>(&login, CLogin::IDC_STATUS)->text(), QStringLiteral("等待数据超时"));
    EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("Server")), QString());
    EXPECT_EQ(CurrentServerAddresses().Port, failing.port());
}

// A server that answers nothing readable: the status line says so instead of staying
// at "正在连接服务器", and the server settings are offered.
TEST_F(ConnectionTest, NoReplySaysWhyAndOffersTheServerSettings)
{
    ProtocolTestServer silent;
    silent.setReply(ProtocolTestServer::Reply::ZeroLength);
    PointAt(silent);
    AnswerServerSettings(QStringLiteral("127.0.0.1"), QString::number(silent.port()), QString(), false);
    CLogin login;
    login.show();
    ASSERT_TRUE(waitUntil([&] { return settingsShown > 0; }));
    WaitForConnectionTests();
    EXPECT_EQ(StatusLine(login)->text(), QStringLiteral("接收数据失败"));
    EXPECT_EQ(platform::controlById<QComboBox>(&login, CLogin::IDC_USER)->count(), 0);
}

// The login button without a server: nothing further happens, the dialog stays
// as it was (no second offer of the server settings, the status line as the
// connection test left it); once the server is there the administrator logs in.
TEST_F(ConnectionTest, LoginWithoutServerDoesNothingFurtherAndTheDialogStays)
{
    const quint16 gone = ClosedPort();
    SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), gone});
    AnswerServerSettings(QStringLiteral("127.0.0.1"), QString::number(gone), QString(), false);
    CLogin login;
    login.show();
    ASSERT_TRUE(waitUntil([&] { return settingsShown == 1; }));
    WaitForConnectionTests();
    EXPECT_EQ(StatusLine(login)->text(), QStringLiteral("连接服务器失败"));
    grabToPng(&login, QStringLiteral("login_without_server"));

    auto *user = platform::controlById<QComboBox>(&login, CLogin::IDC_USER);
    user->setEditText(QStringLiteral("管理员"));
    platform::controlById<QPushButton>(&login, CLogin::IDC_LOGIN)->click();
    QCoreApplication::processEvents();
    WaitForConnectionTests();
    EXPECT_EQ(settingsShown, 1);
    EXPECT_EQ(RunningConnectionTests(), 0);
    EXPECT_EQ(StatusLine(login)->text(), QStringLiteral("连接服务器失败"));
    EXPECT_EQ(user->count(), 0);
    EXPECT_EQ(login.result(), 0) << "no login without a server";
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("Port")), QString());

    SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), server.port()});
    platform::controlById<QPushButton>(&login, CLogin::IDC_LOGIN)->click();
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(CurrentLogin().UserName, QStringLiteral("管理员"));
    EXPECT_EQ(settingsShown, 1);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
}

TEST_F(ConnectionTest, TestThatOutlivesTheDialogTouchesNothing)
{
    server.holdReplies();
    {
        auto login = std::make_unique<CLogin>();
        login->show();
        ASSERT_TRUE(waitUntil([&] { return server.waitingReplies() == 1; }));
    }
    server.releaseReplies();
    WaitForConnectionTests();
    EXPECT_EQ(RunningConnectionTests(), 0);
    EXPECT_EQ(Requests(RequestCommand::UserList), 1);
}

TEST(ServerSetTest, CancelLeavesTheMembersAsSet)
{
    CServerSet dialog;
    dialog.m_Server = QStringLiteral("a");
    dialog.m_Port = QStringLiteral("8");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置服务器连接"));
    EXPECT_EQ(platform::controlById<QLineEdit>(&dialog, CServerSet::IDC_PORT)->text(), QStringLiteral("8"));
    platform::controlById<QLineEdit>(&dialog, CServerSet::IDC_SERVER)->setText(QStringLiteral("b"));
    platform::controlById<QPushButton>(&dialog, platform::IDCANCEL)->click();
    EXPECT_EQ(dialog.m_Server, QStringLiteral("a"));
    EXPECT_EQ(dialog.m_SecondServer, QString());
}

} // namespace
