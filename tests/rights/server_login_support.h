#pragma once

// A network client's login environment with the real application server on
// 127.0.0.1 serving the fixture's database, and the login window run as a user
// runs it.
#include "login_test_support.h"

#include "platform/control_id.h"
#include "rights/login_dialog.h"
#include "server/application_server.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace vesk::test {

class ServerLoginEnvironment : public LoginEnvironment {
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
    // With `database`, the client's own database takes the design cache.
    bool logIn(const QString &user, const QString &password, CADOConnection *database = nullptr)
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
        frame.Database = database;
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

} // namespace vesk::test
