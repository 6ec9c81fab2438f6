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
    // Answers the server settings dialog when it comes up: the texts, then OK or Cancel.
    void AnswerServerSettings(const QString &server, const QString &port, const QString &second, bool ok)
    {
        answerer_.setInterval(5);
        QObject::connect(&answerer_, &QTimer::timeout, [=, this] {
            auto *dialog = qobject_cast<CServerSet *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++settingsShown;
            platform::controlById<QLineEdit>(dialog, CServerSet::IDC_SERVER)->setText(server);
            platform::controlById<QLineEdit>(dialog, CServerSet::IDC_PORT)->setText(port);
            platform::controlById<QLineEdit>(dialog, CServerSet::IDC_SECOND_SERVER)->setText(second);
            grabToPng(dialog, QStringLiteral("server_set"));
            platform::controlById<QPushButton>(dialog, ok ? platform::IDOK : platform::IDCANCEL)->click();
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

    int settingsShown = 0;

private:
    QTimer answerer_;
};

TEST_F(ConnectionTest, TransportStatusOffersTheServerSettingsAndTriesAgain)
{
    ProtocolTestServer failing;
    AnswerEverythingWith(failing, 4);
    PointAt(failing);
    const QString port = QString::number(server.port());
    AnswerServerSettings(QStringLiteral("127.0.0.1"), port, QStringLiteral("备用主机"), true);

    CLogin login;
    login.show();
    auto *user = platform::controlById<QComboBox>(&login, CLogin::IDC_USER);
    ASSERT_TRUE(waitUntil([&] { return user->count() > 0; }));
    WaitForConnectionTests();
    EXPECT_EQ(settingsShown, 1);
    EXPECT_EQ(user->currentText(), QStringLiteral("管理员"));
    auto *status = platform::controlById<QLabel>(&login, CLogin::IDC_STATUS);
    EXPECT_EQ(status->text(), QStringLiteral("连接服务器成功"));
    EXPECT_EQ(status->width(), 12 * 7); // as "连接服务器失败" left it
    EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("Server")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("Port")), port);
    EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("SecondServer")), QStringLiteral("备用主机"));
    EXPECT_EQ(CurrentServerAddresses().Port, server.port());
    EXPECT_EQ(CurrentServerAddresses().SecondServer, QStringLiteral("备用主机"));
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

TEST_F(ConnectionTest, NoReplyKeepsTheConnectingText)
{
    ProtocolTestServer silent;
    silent.setReply(ProtocolTestServer::Reply::ZeroLength);
    PointAt(silent);
    CLogin login;
    login.show();
    WaitForConnectionTests();
    EXPECT_EQ(platform::controlById<QLabel>(&login, CLogin::IDC_STATUS)->text(), QStringLiteral("正在连接服务器"));
    EXPECT_EQ(platform::controlById<QComboBox>(&login, CLogin::IDC_USER)->count(), 0);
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
