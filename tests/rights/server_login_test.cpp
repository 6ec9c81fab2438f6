// A network client logs in through the real application server.
#include "data/system_schema.h"
#include "login_test_support.h"
#include "platform/control_id.h"
#include "rights/login_dialog.h"
#include "server/application_server.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace vesk::test;

class ServerLoginTest : public LoginEnvironment {
protected:
    void SetUp() override
    {
        LoginEnvironment::SetUp();
        ApplicationServer::Settings settings;
        settings.ConnectionString = connectionString;
        settings.ListenAddress = QStringLiteral("127.0.0.1");
        server = std::make_unique<ApplicationServer>(settings);
        ASSERT_TRUE(server->Start()) << qPrintable(server->errorText());
        ServerAddresses addresses;
        addresses.Server = QStringLiteral("127.0.0.1");
        addresses.Port = server->port();
        SetServerAddresses(addresses);
        SetCurrentServerAddress(QString());
        SetNetworkMode(1);
    }

    void TearDown() override
    {
        LoginEnvironment::TearDown();
        if (server)
            server->Stop();
    }

    // Runs the dialog with the typed name and password; whether it ended with OK.
    bool logIn(const QString &user, const QString &password)
    {
        QList<MenuNodeItem> nodes;
        int adminFlag = -1;
        QString autoSet, navigateName;
        LoginFrame frame;
        frame.NodeList = &nodes;
        frame.AdminFlag = &adminFlag;
        frame.GroupAutoSet = &autoSet;
        frame.GroupNavigateName = &navigateName;
        frame.ReopenDatabase = [](const QString &) {};
        CLogin login(nullptr, frame);
        login.show();
        auto *users = platform::controlById<QComboBox>(&login, CLogin::IDC_USER);
        EXPECT_TRUE(waitUntil([&] { return users->count() > 0; })) << "the connection test lists the users";
        WaitForConnectionTests();
        users->setEditText(user);
        platform::controlById<QLineEdit>(&login, CLogin::IDC_PASSWORD)->setText(password);
        platform::controlById<QPushButton>(&login, CLogin::IDC_LOGIN)->click();
        return login.result() == QDialog::Accepted;
    }

    std::unique_ptr<ApplicationServer> server;
};

TEST_F(ServerLoginTest, AdministratorGetsASessionOfTheServerAndWrongPasswordsNone)
{
    EXPECT_FALSE(logIn(QStringLiteral("管理员"), QStringLiteral("wrong")));
    EXPECT_EQ(server->sessions().size(), 0u);
    EXPECT_EQ(CurrentLogin().Token, 0);

    ASSERT_TRUE(logIn(QStringLiteral("管理员"), DefaultPassword())) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(server->sessions().size(), 1u);
    EXPECT_GT(CurrentLogin().Token, 0);
    EXPECT_EQ(CurrentLogin().GroupLevel, QStringLiteral("00"));
}

} // namespace
