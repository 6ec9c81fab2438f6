/*
 * Builds the connection wizard's controls at fixed dialog-unit positions. UpdateData keeps the
 * public members and the controls in step: controls go to members before each action, and members
 * go to controls at init. Switching the login radio buttons resets the user and the password. The
 * test button tries the typed database, while OK tries the server's maintenance database and
 * closes the dialog only when that opens.
 */
#include "data/data_link_dialog.h"

#include "data/ado_connection.h"
#include "data/connection_strings.h"
#include "platform/dialog_layout.h"
#include "platform/message_box.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

CDataLink::CDataLink(QWidget *parent)
    : DataDialog(parent)
{
    setWindowTitle(QStringLiteral("数据链接向导"));
    platform::setDialogClientSize(this, 262, 232);
    using platform::createDialogControl;
    AddStatic(QStringLiteral("程序未能连接到数据库,你可以在下面进行链接设置"), QRect(7, 7, 248, 10));
    AddStatic(QStringLiteral("1.请输入服务器名称:"), QRect(7, 22, 150, 10));
    server_ = createDialogControl<QLineEdit>(this, IDC_SERVER, QRect(20, 34, 180, 13));
    AddStatic(QStringLiteral("2.输入登陆服务器的信息:"), QRect(7, 53, 150, 10));
    windowsLogin_ = createDialogControl<QRadioButton>(this, IDC_WINDOWS_LOGIN, QRect(20, 65, 220, 11),
                                                      QStringLiteral("使用Windows NT集成安全设置(W)"));
    sqlLogin_ = createDialogControl<QRadioButton>(this, IDC_SQL_LOGIN, QRect(20, 78, 220, 11),
                                                  QStringLiteral("使用指定的用户名和密码(U)"));
    AddStatic(QStringLiteral("用户名称(N):"), QRect(32, 94, 52, 10));
    user_ = createDialogControl<QLineEdit>(this, IDC_USER, QRect(86, 92, 114, 13));
    AddStatic(QStringLiteral("密码(P):"), QRect(32, 110, 52, 10));
    password_ = createDialogControl<QLineEdit>(this, IDC_PASSWORD, QRect(86, 108, 114, 13));
    password_->setEchoMode(QLineEdit::Password);
    AddStatic(QStringLiteral("3.输入数据库名称"), QRect(7, 128, 150, 10));
    database_ = createDialogControl<QLineEdit>(this, IDC_DATABASE, QRect(20, 140, 180, 13));
    AddButton(IDC_TEST, QStringLiteral("测试连接"), QRect(205, 139, 50, 14), &CDataLink::OnTestConnection);
    AddStatic(QStringLiteral("如始终不能连接上数据库,你可以与岚川软件取得联系,获得技术支持:"), QRect(7, 160, 248, 10));
    AddStatic(QStringLiteral("电话: 请向为您安装本软件的系统管理员索取"), QRect(15, 172, 240, 9));
    AddStatic(QStringLiteral("即时通讯: 请向为您安装本软件的系统管理员索取"), QRect(15, 182, 240, 9));
    AddStatic(QStringLiteral("网址: https://www.postgresql.org/support/"), QRect(15, 192, 240, 9));
    AddButton(IDC_OK, QStringLiteral("确定"), QRect(150, 212, 50, 14), &CDataLink::OnOK)->setDefault(true);
    // Reject closes with Rejected and leaves the members as they were last copied from the
    // controls, for example by a radio click or a test.
    AddButton(IDC_CANCEL, QStringLiteral("取消"), QRect(205, 212, 50, 14), &QDialog::reject);
    // The handlers listen to clicked, not toggled, so only a user's click reaches them; setChecked
    // calls in UpdateLoginControls do not re-enter them.
    connect(windowsLogin_, &QRadioButton::clicked, this, &CDataLink::OnWindowsLogin);
    connect(sqlLogin_, &QRadioButton::clicked, this, &CDataLink::OnSqlLogin);
}

bool CDataLink::OnInitDialog()
{
    UpdateLoginControls();
    // DatabaseFixed is read at the first show, so a caller sets it before showing the dialog; any
    // non-zero value locks the database box.
    database_->setEnabled(DatabaseFixed == 0);
    // By this point UpdateLoginControls has already replaced UserName and emptied Password, so the
    // controls show the login kind's default user, not what the caller set.
    UpdateData(false);
    server_->setFocus();
    return true;
}

void CDataLink::UpdateData(bool save)
{
    if (save) {
        ServerName = server_->text();
        UserName = user_->text();
        Password = password_->text();
        DatabaseName = database_->text();
        // Only the password radio is tested, so any other state, including neither button checked,
        // is stored as IntegratedLogin.
        LoginKind = sqlLogin_->isChecked() ? PasswordLogin : IntegratedLogin;
        return;
    }
    server_->setText(ServerName);
    user_->setText(UserName);
    password_->setText(Password);
    database_->setText(DatabaseName);
    // A LoginKind that matches neither value leaves both radio buttons unchecked.
    windowsLogin_->setChecked(LoginKind == IntegratedLogin);
    sqlLogin_->setChecked(LoginKind == PasswordLogin);
}

void CDataLink::UpdateLoginControls()
{
    windowsLogin_->setChecked(LoginKind == IntegratedLogin);
    sqlLogin_->setChecked(LoginKind == PasswordLogin);
    user_->setEnabled(LoginKind == PasswordLogin);
    password_->setEnabled(LoginKind == PasswordLogin);
    // Each switch of login discards typed credentials. The password login starts from the built-in
    // administrator name, the integrated login from an empty name, and the password is emptied in
    // both cases.
    UserName = LoginKind == PasswordLogin ? BuiltInAdminUser() : QString();
    Password.clear();
    user_->setText(UserName);
    password_->setText(Password);
}

void CDataLink::OnWindowsLogin()
{
    // The controls are read first so the server and database typed so far survive, because
    // UpdateLoginControls rewrites only the user and the password.
    UpdateData(true);
    LoginKind = IntegratedLogin;
    UpdateLoginControls();
}

void CDataLink::OnSqlLogin()
{
    UpdateData(true);
    LoginKind = PasswordLogin;
    UpdateLoginControls();
}

void CDataLink::OnTestConnection()
{
    UpdateData(true);
    const QString provider = LoginKind == PasswordLogin ? QStringLiteral("SQLOLEDB.1") : QStringLiteral("SQLOLEDB");
    bool opened = false;
    {
        // The test connection lives only in this block, so it goes out of scope before the result
        // box is shown.
        CADOConnection test;
        opened = test.Open(LoginConnectionString(LoginKind, UserName, Password, DatabaseName, ServerName, provider));
    }
    platform::messageBox(this, opened ? QStringLiteral("测试连接成功") : QStringLiteral("测试连接失败"), ApplicationTitle(),
                         platform::MB_OK);
}

void CDataLink::OnOK()
{
    UpdateData(true);
    // The login is tried on the maintenance database, whatever the database box holds.
    const QString provider = LoginKind == PasswordLogin ? QStringLiteral("SQLOLEDB.1") : QStringLiteral("SQLOLEDB");
    CADOConnection test;
    // If this fails, the dialog stays open, with the members already updated from the controls.
    if (test.Open(LoginConnectionString(LoginKind, UserName, Password, MasterDatabaseName(), ServerName, provider))) {
        // The connection is closed before accept, so none is held while the caller reads the
        // members.
        test.Close();
        accept();
        return;
    }
    platform::messageBox(this, QStringLiteral("测试连接失败,你可以与岚川软件联系获得技术支持"), ApplicationTitle(),
                         platform::MB_OK);
}
