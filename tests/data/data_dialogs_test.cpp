/*
 * Drives two dialogs as a user would, finding their controls by id: CDataLink, whose login choice
 * enables the user and password boxes and whose Test and OK buttons try the login, and
 * CDownLoadSQL, whose picture opens an address when clicked. Message boxes and shell open requests
 * go to recorders, so the tests assert on them instead of showing or launching anything.
 */
#include "data/connection_strings.h"
#include "data/data_link_dialog.h"
#include "data/download_sql_dialog.h"
#include "database_fixture.h"
#include "platform/control_id.h"
#include "platform/message_box_recorder.h"
#include "platform/shell_open_recorder.h"
#include "startup_support.h"
#include "support/test_env.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Looks up a control of type W by id and records a failure naming the id when it is missing; the
// caller still gets the null pointer back.
template <class W>
W *control(QWidget *dialog, int id)
{
    W *w = platform::controlById<W>(dialog, id);
    EXPECT_NE(w, nullptr) << id;
    return w;
}

TEST(DataLinkDialogTest, LoginKindDrivesTheUserAndPasswordBoxes)
{
    CDataLink link;
    link.ServerName = QStringLiteral("服务器");
    link.DatabaseName = QStringLiteral("Sales");
    // A fixed database leaves the database box disabled.
    link.DatabaseFixed = 1;
    link.show();
    auto *user = control<QLineEdit>(&link, CDataLink::IDC_USER);
    auto *password = control<QLineEdit>(&link, CDataLink::IDC_PASSWORD);
    EXPECT_EQ(control<QLineEdit>(&link, CDataLink::IDC_SERVER)->text(), QStringLiteral("服务器"));
    EXPECT_FALSE(control<QLineEdit>(&link, CDataLink::IDC_DATABASE)->isEnabled());
    EXPECT_TRUE(control<QRadioButton>(&link, CDataLink::IDC_WINDOWS_LOGIN)->isChecked());
    EXPECT_FALSE(user->isEnabled());

    // Choosing password login fills the user box with sa and clears the password typed earlier.
    password->setText(QStringLiteral("typed"));
    control<QRadioButton>(&link, CDataLink::IDC_SQL_LOGIN)->click();
    EXPECT_EQ(link.LoginKind, PasswordLogin);
    EXPECT_TRUE(user->isEnabled() && password->isEnabled());
    EXPECT_EQ(user->text(), QStringLiteral("sa"));
    EXPECT_EQ(password->text(), QString());
    vesk::test::grabToPng(&link, QStringLiteral("data_link"));

    // Going back to integrated login disables both boxes and clears the user.
    user->setText(QStringLiteral("x"));
    control<QRadioButton>(&link, CDataLink::IDC_WINDOWS_LOGIN)->click();
    EXPECT_EQ(link.LoginKind, IntegratedLogin);
    EXPECT_FALSE(user->isEnabled() || password->isEnabled());
    EXPECT_EQ(user->text(), QString());
}

TEST(DataLinkDialogTest, TestAndOkTryTheLoginOnTheServer)
{
    VESK_REQUIRE_POSTGRES();
    const auto pairs = platform::db::splitInitString(vesk::test::postgresConnectionString(QStringLiteral("postgres")));
    const QString server = platform::db::initStringValue(pairs, QStringLiteral("Data Source"));
    const QString user = platform::db::initStringValue(pairs, QStringLiteral("User ID"));
    platform::MessageBoxRecorder boxes;

    CDataLink link;
    // Both Test and OK fail here; OK shows a longer failure text and leaves the dialog open.
    link.ServerName = QStringLiteral("127.0.0.1,1"); // nothing listens there
    link.LoginKind = PasswordLogin;
    link.DatabaseFixed = 1;
    link.show();
    control<QPushButton>(&link, CDataLink::IDC_TEST)->click();
    control<QPushButton>(&link, IDC_OK)->click();
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("测试连接失败"), QStringLiteral("测试连接失败,你可以与岚川软件联系获得技术支持")}));
    EXPECT_TRUE(link.isVisible());

    boxes.clear();
    // The server and user come from the test's PostgreSQL connection string.
    control<QLineEdit>(&link, CDataLink::IDC_SERVER)->setText(server);
    control<QLineEdit>(&link, CDataLink::IDC_USER)->setText(user);
    control<QLineEdit>(&link, CDataLink::IDC_DATABASE)->setText(QStringLiteral("postgres"));
    control<QPushButton>(&link, CDataLink::IDC_TEST)->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("测试连接成功")});
    // OK logs in to the maintenance database whatever the database box holds.
    control<QLineEdit>(&link, CDataLink::IDC_DATABASE)->setText(QStringLiteral("no_such_database"));
    control<QPushButton>(&link, IDC_OK)->click();
    // The dialog is accepted and stores the entered server and user in its fields.
    EXPECT_EQ(link.result(), QDialog::Accepted);
    EXPECT_EQ(link.ServerName, server);
    EXPECT_EQ(link.UserName, user);
}

TEST(DownloadDialogTest, PictureClickOpensTheInstallerAddress)
{
    platform::ShellOpenRecorder shell;
    CDownLoadSQL dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("提示"));
    EXPECT_TRUE(dialog.Picture().IsLoaded());
    auto *picture = control<QLabel>(&dialog, CDownLoadSQL::IDC_DOWNLOAD);
    EXPECT_EQ(dialog.Picture().Window(), picture);
    vesk::test::grabToPng(&dialog, QStringLiteral("download_sql"));
    // A press followed by a release at the picture's centre counts as a click.
    const QPointF at(picture->width() / 2.0, picture->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, picture->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, picture->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &press);
    QCoreApplication::sendEvent(picture, &release);
    // Exactly one open request is made, for DownloadAddress(), and the click also closes the
    // dialog as accepted.
    ASSERT_EQ(shell.requests().size(), 1);
    EXPECT_EQ(shell.requests()[0].target, CDownLoadSQL::DownloadAddress());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
