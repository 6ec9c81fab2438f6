// A network client's own password change through the real application server: the
// server checks the old password again, and afterwards only the new one logs in.
#include "modal_dialogs.h"
#include "server_login_support.h"

#include "core/md5_digest.h"
#include "rights/own_password_change.h"
#include "rights/pass_word_modify.h"

namespace {

using namespace vesk::test;

class ServerPasswordTest : public ServerLoginEnvironment {
protected:
    void SetUp() override
    {
        ServerLoginEnvironment::SetUp();
        if (HasFatalFailure())
            return;
        Exec(db, QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) "
                                "values('销售组','01','0',0)\r\ngo\r\n"
                                "insert into UserList(UserName,GroupLevel,TheOption) values('clerk','01','%1')")
                     .arg(Md5HexOfString(QStringLiteral("old"))));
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
