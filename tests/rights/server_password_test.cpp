// A network client's own password change through the real application server: the
// server checks the old password again, and afterwards only the new one logs in.
#include "login_test_support.h"
#include "modal_dialogs.h"

#include "core/md5_digest.h"
#include "platform/control_id.h"
#include "rights/login_dialog.h"
#include "rights/own_password_change.h"
#include "rights/pass_word_modify.h"
#include "server/application_server.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace vesk::test;

class ServerPasswordTest : public LoginEnvironment {
protected:
    void SetUp() override
    {
        LoginEnvironment::SetUp();
        Exec(db, QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) "
                                "values('销售组','01','0',0)\r\ngo\r\n"
                                "insert into UserList(UserName,GroupLevel,TheOption) values('clerk','01','%1')")
                     .arg(Md5HexOfString(QStringLiteral("old"))));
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

    // The login window with the typed name and password; whether it ended with OK.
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
        EXPECT_TRUE(waitUntil([&] { return users->count() > 0; }));
        WaitForConnectionTests();
        users->setEditText(user);
        platform::controlById<QLineEdit>(&login, CLogin::IDC_PASSWORD)->setText(password);
        platform::controlById<QPushButton>(&login, CLogin::IDC_LOGIN)->click();
        return login.result() == QDialog::Accepted;
    }

    // The password dialog answered with the old and the new password.
    bool change(const QString &storedDigest, const QString &old, const QString &fresh, QString *digest)
    {
        ModalDialogs<CPassWordModify> user([&](CPassWordModify &dialog) {
            platform::controlById<QLineEdit>(&dialog, CPassWordModify::IDC_OLD_PASSWORD)->setText(old);
            platform::controlById<QLineEdit>(&dialog, CPassWordModify::IDC_NEW_PASSWORD)->setText(fresh);
            platform::controlById<QLineEdit>(&dialog, CPassWordModify::IDC_REPEAT_PASSWORD)->setText(fresh);
            dialog.OnOK();
        });
        return ChangeOwnPassword(nullptr, storedDigest, QStringLiteral("clerk"), digest);
    }

    std::unique_ptr<ApplicationServer> server;
};

TEST_F(ServerPasswordTest, TheClerkChangesThePasswordOnTheServerAndLogsInWithTheNewOne)
{
    ASSERT_TRUE(logIn(QStringLiteral("clerk"), QStringLiteral("old"))) << qPrintable(boxes.texts().join(u'|'));
    const QString stored = CurrentLogin().PasswordDigest;

    // A digest the client holds that the server no longer has: the server refuses.
    QString digest;
    EXPECT_FALSE(change(Md5HexOfString(QStringLiteral("stale")), QStringLiteral("stale"), QStringLiteral("x"), &digest));
    EXPECT_EQ(boxes.last().text, QStringLiteral("源密码不正确!"));

    boxes.clear();
    ASSERT_TRUE(change(stored, QStringLiteral("old"), QStringLiteral("新密码"), &digest))
        << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(digest, Md5HexOfString(QStringLiteral("新密码")));
    EXPECT_EQ(boxes.count(), 0);

    EXPECT_FALSE(logIn(QStringLiteral("clerk"), QStringLiteral("old")));
    EXPECT_TRUE(logIn(QStringLiteral("clerk"), QStringLiteral("新密码"))) << qPrintable(boxes.texts().join(u'|'));
}

} // namespace
