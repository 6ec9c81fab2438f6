// The small user dialogs on both engines: the clerk changes the own password
// through the frame's password change (a wrong old password and a mistyped repeat
// are refused; afterwards only the new password logs in), a group move changes
// the one user's row, and the name dialog refuses names that are taken.
#include "rights_fixture.h"

#include "support/grab_png.h"

#include "core/result_rows.h"
#include "core/sql_literal.h"
#include "platform/control_id.h"
#include "rights/group_convert.h"
#include "rights/own_password_change.h"
#include "rights/pass_word_modify.h"
#include "rights/user_modify.h"
#include "shell/frame_dialogs.h"
#include "shell/main_frame.h"
#include "shell/resource_ids.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <functional>

namespace vesk::test {
namespace {

// Runs on each database engine of the parameterised suite. It adds a parent widget for the login
// calls and a helper that types into a dialog's line edit.
class UserDialogsTest : public RightsTest {
protected:
    // Looks up the edit by control id. If the dialog has no such control, the current test fails
    // with the id, and the fatal failure returns only from this helper.
    static void Type(QWidget *dialog, int id, const QString &text)
    {
        auto *box = platform::controlById<QLineEdit>(dialog, id);
        ASSERT_NE(box, nullptr) << id;
        box->setText(text);
    }

    QWidget view;
};

TEST_P(UserDialogsTest, TheClerkChangesTheOwnPasswordAndLogsInWithTheNewOne)
{
    // The clerk's login sets the session the password dialog works with. MayDesign 0 matters
    // because the frame's rights command is expected to open the own password change for a user
    // without the design right.
    ASSERT_EQ(LogIn(&view, QStringLiteral("clerk"), QStringLiteral("old")), platform::IDOK);
    ASSERT_EQ(CurrentSession().MayDesign, 0);
    RegisterRightsDialogs();

    QStringList refusals;
    // ModalDialogs runs this handler when a CPassWordModify dialog is shown modally, and its count
    // tells how many times one opened.
    ModalDialogs<CPassWordModify> user([&](CPassWordModify &dialog) {
        EXPECT_EQ(platform::controlById<QLineEdit>(&dialog, CPassWordModify::IDC_USER_NAME)->text(),
                  QStringLiteral("clerk"));
        // The name field shows the logged-in user and cannot be edited, and the old password is
        // masked.
        EXPECT_FALSE(platform::controlById<QLineEdit>(&dialog, CPassWordModify::IDC_USER_NAME)->isEnabled());
        EXPECT_EQ(platform::controlById<QLineEdit>(&dialog, CPassWordModify::IDC_OLD_PASSWORD)->echoMode(),
                  QLineEdit::Password);
        // A wrong old password, then a repeat that differs: each refused, the dialog stays.
        const struct {
            const char *old, *fresh, *repeat;
        } tries[] = {{"wrong", "新密码1", "新密码1"}, {"old", "新密码1", "新密码2"}};
        // Each refused try keeps the dialog open and shows a box. The box's text is collected so
        // that both refusals can be compared in order afterwards.
        for (const auto &t : tries) {
            Type(&dialog, CPassWordModify::IDC_OLD_PASSWORD, QString::fromUtf8(t.old));
            Type(&dialog, CPassWordModify::IDC_NEW_PASSWORD, QString::fromUtf8(t.fresh));
            Type(&dialog, CPassWordModify::IDC_REPEAT_PASSWORD, QString::fromUtf8(t.repeat));
            dialog.OnOK();
            EXPECT_TRUE(dialog.isVisible());
            refusals << boxes.last().text;
        }
        // The screenshot is taken while the dialog still holds the mismatched repeat. Its file
        // name carries the engine.
        grabToPng(&dialog, QStringLiteral("rights-password-%1").arg(onPostgres() ? "pg" : "sqlite"));
        // Only the repeat is retyped. The old and new passwords of the second try are still in
        // their fields, so this OK succeeds.
        Type(&dialog, CPassWordModify::IDC_REPEAT_PASSWORD, QStringLiteral("新密码1"));
        dialog.OnOK();
    });
    // The frame's rights command, for a user without the design right.
    CMainFrame frame;
    // With AdminFlag 0 the frame treats the user as one without the design right, the case that
    // leads to the own password change.
    frame.AdminFlag = 0;
    ASSERT_TRUE(frame.OnCommand(ID_RIGHTS));
    EXPECT_EQ(user.count, 1);
    EXPECT_EQ(refusals, QStringList({QStringLiteral("源密码不正确!"), QStringLiteral("两次输入密码不一致!")}));
    EXPECT_EQ(boxes.last().text, QStringLiteral("密码修改成功!"));
    const QString digest = Md5HexOfString(QStringLiteral("新密码1"));
    // The new digest reaches both the login state and the stored UserDigest row, which is found
    // through the clerk's AutoID.
    EXPECT_EQ(CurrentLogin().PasswordDigest, digest);
    EXPECT_EQ(scalar(QStringLiteral("select TheOption from UserDigest where UserID=(select AutoID from UserList where UserName='clerk')")), digest);

    // Only the new password logs in now.
    EXPECT_EQ(LogIn(&view, QStringLiteral("clerk"), QStringLiteral("old")), platform::IDCANCEL);
    // LogIn returns IDCANCEL for the refused old password and IDOK for the new one.
    EXPECT_EQ(LogIn(&view, QStringLiteral("clerk"), QStringLiteral("新密码1")), platform::IDOK);
}

TEST_P(UserDialogsTest, AStaleStoredDigestIsRefusedByTheRequestThatChecksTheOldPassword)
{
    ASSERT_EQ(LogIn(&view, QStringLiteral("clerk"), QStringLiteral("old")), platform::IDOK);
    // Someone changed the password since the login: the dialog's own check passes
    // with the digest the client holds, the executing side refuses.
    exec(QStringLiteral("update UserList set TheOption='%1' where UserName='clerk'")
             .arg(Md5HexOfString(QStringLiteral("other"))));
    // The dialog checks the typed old password against the digest the client holds, so "old"
    // passes here. The refusal has to come from the request that changes the password.
    ModalDialogs<CPassWordModify> user([&](CPassWordModify &dialog) {
        Type(&dialog, CPassWordModify::IDC_OLD_PASSWORD, QStringLiteral("old"));
        Type(&dialog, CPassWordModify::IDC_NEW_PASSWORD, QStringLiteral("x"));
        Type(&dialog, CPassWordModify::IDC_REPEAT_PASSWORD, QStringLiteral("x"));
        dialog.OnOK();
    });
    QString digest;
    // The change fails: the out digest stays empty, and the refusal box is shown. The stored
    // digest remains the one written behind the client's back.
    EXPECT_FALSE(ChangeOwnPassword(&view, CurrentLogin().PasswordDigest, QStringLiteral("clerk"), &digest));
    EXPECT_TRUE(digest.isEmpty());
    EXPECT_EQ(boxes.last().text, QStringLiteral("源密码不正确!"));
    EXPECT_EQ(scalar(QStringLiteral("select TheOption from UserDigest where UserID=(select AutoID from UserList where UserName='clerk')")),
              Md5HexOfString(QStringLiteral("other")));
}

TEST_P(UserDialogsTest, AnAdministratorSetsAPasswordWithoutTheOldOne)
{
    // A session with the design right is made current directly, without a login.
    SessionInfo admin;
    admin.UserName = QStringLiteral("管理员");
    admin.GroupLevel = QStringLiteral("00");
    admin.MayDesign = 1;
    SetCurrentSession(admin);
    // The dialog gets the user's stored digest, but no old password is typed. For an administrator
    // session it is accepted without a box, and NewPassword holds the typed text.
    CPassWordModify dialog;
    dialog.StoredDigest = Md5HexOfString(QStringLiteral("old"));
    dialog.UserName = QStringLiteral("clerk");
    dialog.show();
    Type(&dialog, CPassWordModify::IDC_NEW_PASSWORD, QStringLiteral("abc"));
    Type(&dialog, CPassWordModify::IDC_REPEAT_PASSWORD, QStringLiteral("abc"));
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.NewPassword, QStringLiteral("abc"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(UserDialogsTest, AGroupMoveChangesTheOneUsersRow)
{
    // A user of the same name in another group, and a name with a quote, stay apart.
    exec(QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) "
                        "values('销售组','03','0',0)\r\ngo\r\n"
                        "insert into UserList(UserName,GroupLevel,TheOption) values('clerk','02','')\r\ngo\r\n"
                        "insert into UserList(UserName,GroupLevel,TheOption) values('O''Neil','01','')"));
    // Collects every group level held by rows of one name, sorted, so that several accounts of one
    // name show as several levels.
    const auto groupsOf = [this](const QString &user) {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select GroupLevel from UserList where UserName=%1 order by GroupLevel")
                                     .arg(SqlQuoted(user))));
        QStringList levels;
        for (; rs.IsOpen() && !rs.IsEof(); rs.MoveNext())
            levels << rs.GetFieldTextAt(0, 6, 1);
        return levels;
    };

    CGroupConvert dialog;
    dialog.UserName = QStringLiteral("O'Neil");
    // UserAutoID names the row to move, and the quoted name is looked up with its quote doubled.
    dialog.UserAutoID = scalar(QStringLiteral("select AutoID from UserList where UserName='O''Neil'")).toLongLong();
    dialog.GroupLevel = QStringLiteral("01");
    dialog.show();
    auto *groups = platform::controlById<QComboBox>(&dialog, CGroupConvert::IDC_TARGET_GROUP);
    ASSERT_NE(groups, nullptr);
    QStringList listed;
    for (int i = 0; i < groups->count(); ++i)
        listed << groups->itemText(i);
    // Every group but the user's own (the other 销售组 is listed).
    EXPECT_EQ(listed.size(), scalar(QStringLiteral("select count(*) from UserOption where GroupLevel<>'01'")).toInt());
    EXPECT_TRUE(listed.contains(QStringLiteral("销售组")));
    EXPECT_FALSE(listed.contains(QString()));
    EXPECT_EQ(platform::controlById<QLabel>(&dialog, CGroupConvert::IDC_USER_NAME)->text(), QStringLiteral("O'Neil"));

    // OK with no group chosen shows the prompt and keeps the dialog open.
    dialog.OnOK(); // nothing chosen
    EXPECT_EQ(boxes.last().text, QStringLiteral("请选择要转入的组"));
    EXPECT_TRUE(dialog.isVisible());
    // The chosen entry has level 02. Only the row of the quoted name moves; the two clerk rows
    // keep levels 01 and 02.
    groups->setCurrentIndex(listed.indexOf(QStringLiteral("财务组")));
    grabToPng(&dialog, QStringLiteral("rights-group-move-%1").arg(onPostgres() ? "pg" : "sqlite"));
    dialog.OnOK();
    EXPECT_EQ(boxes.last().text, QStringLiteral("变换成功"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.TargetLevel, QStringLiteral("02"));
    EXPECT_EQ(groupsOf(QStringLiteral("O'Neil")), QStringList({QStringLiteral("02")}));
    EXPECT_EQ(groupsOf(QStringLiteral("clerk")), QStringList({QStringLiteral("01"), QStringLiteral("02")}));
}

// Two groups of one name: the user goes to the group of the entry chosen.
TEST_P(UserDialogsTest, TheGroupNameListedTwiceMovesToTheGroupChosen)
{
    // This adds a group named like an existing one, at level 04, so the target list shows that
    // name twice.
    exec(QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) "
                        "values('财务组','04','0',0)"));
    CGroupConvert dialog;
    dialog.UserName = QStringLiteral("clerk");
    dialog.UserAutoID = scalar(QStringLiteral("select AutoID from UserList where UserName='clerk'")).toLongLong();
    dialog.GroupLevel = QStringLiteral("01");
    dialog.show();
    auto *groups = platform::controlById<QComboBox>(&dialog, CGroupConvert::IDC_TARGET_GROUP);
    const int first = groups->findText(QStringLiteral("财务组"), Qt::MatchExactly);
    ASSERT_GE(first, 0);
    // The first match is not the last entry, so the last entry is the other group of that name.
    // TargetLevel 04 shows that the move follows the chosen entry, not its text.
    ASSERT_LT(first, groups->count() - 1);
    groups->setCurrentIndex(groups->count() - 1); // the later one of the same name
    ASSERT_EQ(groups->currentText(), QStringLiteral("财务组"));
    dialog.OnOK();
    EXPECT_EQ(dialog.TargetLevel, QStringLiteral("04"));
    EXPECT_EQ(scalar(QStringLiteral("select GroupLevel from UserList where UserName='clerk'")), QStringLiteral("04"));
}

// The move names the account by its key and the group it was listed in: of
// two accounts of one name (stored before names were decided where rows are
// stored) only the one chosen moves, and an account another administrator
// moved meanwhile stays where it is, the refusal shown instead of a success.
TEST_P(UserDialogsTest, AGroupMoveMovesTheChosenAccountOnlyFromTheGroupListed)
{
    // A second clerk account in group 01 is told apart by its TheOption value, and its key is read
    // through UserDigest.
    exec(QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('clerk','01','twin')"));
    const QString twin = scalar(QStringLiteral("select UserID from UserDigest where TheOption='twin'"));
    const auto groupOf = [this](const QString &key) {
        return scalar(QStringLiteral("select GroupLevel from UserList where AutoID=%1").arg(key));
    };
    const QString first = scalar(QStringLiteral("select min(AutoID) from UserList where UserName='clerk'"));
    ASSERT_NE(first, twin);
    // Opens the move for one account key and clears the boxes. It runs meanwhile just before OK,
    // so that a concurrent change lands between listing and confirming. It counts success only
    // when the dialog is accepted with exactly one success box.
    const auto move = [&](const QString &key, const std::function<void()> &meanwhile) {
        CGroupConvert dialog;
        dialog.UserName = QStringLiteral("clerk");
        dialog.UserAutoID = key.toLongLong();
        dialog.GroupLevel = QStringLiteral("01");
        dialog.show();
        auto *groups = platform::controlById<QComboBox>(&dialog, CGroupConvert::IDC_TARGET_GROUP);
        groups->setCurrentIndex(groups->findText(QStringLiteral("财务组"), Qt::MatchExactly));
        boxes.clear();
        meanwhile();
        dialog.OnOK();
        return dialog.result() == QDialog::Accepted && boxes.count() == 1 && boxes.last().text == QStringLiteral("变换成功");
    };
    // Moving the twin by its key leaves the first account of the same name in group 01.
    EXPECT_TRUE(move(twin, [] {}));
    EXPECT_EQ(groupOf(twin), QStringLiteral("02"));
    EXPECT_EQ(groupOf(first), QStringLiteral("01")) << "the other account of the name moved too";

    // A group of level 03 gives the concurrent update a target.
    exec(QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('销售组','03','0',0)"));
    // The row is moved to 03 after the dialog listed it under 01. The move, keyed by account and
    // listed group, does not count as done, and the row stays in 03.
    EXPECT_FALSE(move(first, [&] { exec(QStringLiteral("update UserList set GroupLevel='03' where AutoID=%1").arg(first)); }))
        << "a move of a user no longer in the group was shown as done";
    // The request layer tells why, as for any refused write.
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("记录已被其他用户修改"))) << qPrintable(boxes.last().text);
    EXPECT_EQ(groupOf(first), QStringLiteral("03"));
}

TEST_P(UserDialogsTest, TheNameDialogRefusesEmptyTakenUnchangedAndQuotedNames)
{
    // Each case sets the mode and the old name, types a name and presses OK. An empty refusal
    // means the name is accepted.
    const struct {
        int mode;
        const char *old, *typed, *refusal; // refusal empty: accepted
    } cases[] = {
        {CUserModify::ModeAdd, "", "", "请输入用户名"},
        {CUserModify::ModeAdd, "", "clerk", "已有同名用户,请为新用户更改一个名称!"},
        {CUserModify::ModeRename, "clerk", "clerk", "已有同名用户,请为新用户更改一个名称!"},
        {CUserModify::ModeAdd, "", "O'Brien", "用户名中不能含有单引号('),请更改用户名"},
        {CUserModify::ModeRename, "clerk", "cl'erk", "用户名中不能含有单引号('),请更改用户名"},
        {CUserModify::ModeAdd, "", "O’Brien", ""}, // a typographic apostrophe is no quote
        {CUserModify::ModeRename, "clerk", "张三", ""},
    };
    // Each case gets a fresh dialog and clears the boxes first, so the last box always belongs to
    // the current case.
    for (const auto &c : cases) {
        boxes.clear();
        CUserModify dialog;
        dialog.Mode = c.mode;
        dialog.UserName = QString::fromUtf8(c.old);
        dialog.show();
        // Rename mode changes the window title and the prompt label.
        if (c.mode == CUserModify::ModeRename) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("用户名更改"));
            EXPECT_EQ(platform::controlById<QLabel>(&dialog, CUserModify::IDC_PROMPT)->text(),
                      QStringLiteral("请在此更改用户名"));
        }
        Type(&dialog, CUserModify::IDC_NAME, QString::fromUtf8(c.typed));
        dialog.OnOK();
        // A refusal shows its box and keeps the dialog visible. An acceptance shows no box, ends
        // with Accepted and leaves the typed text in UserName. Renaming to the unchanged name
        // counts as taken.
        if (*c.refusal) {
            EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.refusal)) << c.typed;
            EXPECT_TRUE(dialog.isVisible()) << c.typed;
        } else {
            EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.UserName, QString::fromUtf8(c.typed));
        }
    }
}

// Instantiates the parameterised tests so that they run once for each engine that onPostgres tells
// apart.
VESK_DATABASE_TEST_SUITE(UserDialogsTest);

} // namespace
} // namespace vesk::test
