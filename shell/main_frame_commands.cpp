/*
 * Carries out the frame's own commands. OnFrameCommand maps each frame-level id to a handler and
 * returns false for the rest, which OnCommand then passes to the active view. Most handlers open a
 * dialog or window. New server settings are tried with a request before they are kept, and are put
 * back when it fails. Help, the web site and mail are opened through the desktop.
 */
#include "shell/main_frame.h"

#include "shell/about_dlg.h"
#include "shell/frame_dialogs.h"
#include "shell/help_window.h"
#include "shell/link_static.h"
#include "shell/resource_ids.h"
#include "shell/server_set.h"
#include "shell/system_par_set.h"
#include "shell/vesk_view.h"

#include "core/decimal_text.h"
#include "core/get_data.h"
#include "core/login_state.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/server_addresses.h"
#include "core/settings_file.h"
#include "core/show_message.h"
#include "data/data_dialog.h"
#include "data/data_link_dialog.h"
#include "data/data_link_file.h"
#include "data/data_link_prompt.h"
#include "data/sql_window.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "platform/shell_open.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <cstdio>

namespace {

// The settings section that holds the server addresses, the web address and the mail address.
const QString kBaseSet = QStringLiteral("BaseSet");

} // namespace

// True when the id is one of the frame's commands and has been run; the menu and toolbar help ids
// share one handler, as do the two about ids.
bool CMainFrame::OnFrameCommand(int id)
{
    switch (id) {
    case ID_SERVER_SET:
        OnServerSet();
        return true;
    case ID_COMPACT_DATABASE:
        OnCompactDatabase();
        return true;
    case ID_BACKUP_RESTORE:
        OnBackupRestore();
        return true;
    case ID_RIGHTS:
        OnRights();
        return true;
    case ID_TRANSACTION_LIST:
        OnTransactionList();
        return true;
    case ID_BACKGROUND_PICTURE:
        OnBackgroundPicture();
        return true;
    case ID_SMS_CENTER:
        RunFrameDialog(ID_SMS_CENTER, this);
        return true;
    case ID_EXIT_SYSTEM:
        OnExitSystem();
        return true;
    case ID_NAVIGATE_SET:
    case ID_AUTO_TRANSACTION:
        // Navigation settings and automatic transactions run their dialogs by their own id, as the
        // SMS centre does.
        RunFrameDialog(id, this);
        return true;
    case ID_SQL_WINDOW:
        OnSqlWindow();
        return true;
    case ID_DEBUG_WINDOW:
        OnDebugWindow();
        return true;
    case ID_SYSTEM_SETTINGS:
        OnSystemSettings();
        return true;
    case ID_HELP_MENU:
    case ID_HELP_FINDER:
        OnHelp();
        return true;
    case ID_WEB_SITE:
        OnWebSite();
        return true;
    case ID_SEND_MAIL:
        OnSendMail();
        return true;
    case ID_NEW_SYSTEM_DATABASE:
        OnNewSystemDatabase();
        return true;
    case ID_ABOUT_US:
    case ID_APP_ABOUT:
        OnAppAbout(this);
        return true;
    case ID_CONVERT_DESIGNS:
        OnConvertDesigns();
        return true;
    default:
        return false;
    }
}

void CMainFrame::OnExitSystem()
{
    // Queued, so the window closes after the triggering action's handler has returned instead of
    // inside it.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CMainFrame::OnDebugWindow()
{
    if (!debugDlg_)
        return;
    debugDlg_->show();
    debugDlg_->raise();
    // Turns on the debug flag, which OnSetDebugMessage needs before it appends any message to this
    // window.
    SetDebugFlag(1);
}

void CMainFrame::OnTransactionList()
{
    if (!transactionTip_)
        return;
    transactionTip_->ResetRowColours();
    transactionTip_->show();
    transactionTip_->raise();
}

void CMainFrame::OnServerSet()
{
    if (!NetworkMode()) {
        // The own database: a new connection file, used from the next start.
        const QString connection = PromptDataLink(this);
        // An empty string is a cancelled prompt, so nothing is written.
        if (connection.isEmpty())
            return;
        if (!WriteDataLinkString(DataLinkFilePath(), connection)) {
            platform::messageBox(this, QStringLiteral("创建数据连接文件失败!"), ApplicationTitle(), platform::MB_OK);
            return;
        }
        platform::messageBox(this, QStringLiteral("设置连接成功,请重新启动程序!"), ApplicationTitle(), platform::MB_OK);
        return;
    }
    // The old addresses and the address in use are kept, so a failed test can put both back.
    const ServerAddresses old = CurrentServerAddresses();
    const QString oldCurrent = CurrentServerAddress();
    CServerSet dialog(this);
    dialog.m_Server = old.Server;
    dialog.m_SecondServer = old.SecondServer;
    // The port is edited as text and is converted back with DecimalTextValue when the addresses
    // are set.
    dialog.m_Port = QString::number(old.Port);
    if (dialog.DoModal() != platform::IDOK)
        return;
    SetServerAddresses(ServerAddresses{dialog.m_Server, dialog.m_SecondServer, DecimalTextValue(dialog.m_Port)});
    // The address in use is emptied together with the new addresses, and is restored with the old
    // ones on failure.
    SetCurrentServerAddress(QString());
    // The new addresses are kept only when a server answers on them.
    CSendData request;
    request.Command = RequestCommand::UserList;
    CGetData reply;
    if (SubmitRequest(reply, request)) {
        // Used from now on; kept for the next start only when the file takes them.
        if (!WriteIniStrings(kBaseSet, {{QStringLiteral("Server"), dialog.m_Server},
                                        {QStringLiteral("SecondServer"), dialog.m_SecondServer},
                                        {QStringLiteral("Port"), dialog.m_Port}}))
            platform::messageBox(this, SettingsNotWrittenText() + QStringLiteral(",新的服务器设置只用于本次运行"),
                                 QStringLiteral("警告"), platform::MB_OK);
        return;
    }
    // With no answer both old values return, so the program goes on with the servers it had.
    SetServerAddresses(old);
    SetCurrentServerAddress(oldCurrent);
    platform::messageBox(this, QStringLiteral("测试连接失败"), QStringLiteral("警告"), platform::MB_OK);
}

void CMainFrame::OnRights()
{
    if (AdminFlag) {
        RunFrameDialog(ID_RIGHTS, this);
        return;
    }
    LoginState login = CurrentLogin();
    QString digest;
    // A user without admin rights changes only their own password, given the stored digest; a
    // cancelled or failed change leaves the login state untouched.
    if (!RunPasswordChange(this, login.PasswordDigest, login.UserName, &digest))
        return;
    // The new digest is stored in the login state, so later checks use it.
    login.PasswordDigest = digest;
    SetLoginState(login);
    platform::messageBox(this, QStringLiteral("密码修改成功!"), QStringLiteral("提示"), platform::MB_OK);
}

void CMainFrame::OnBackgroundPicture()
{
    platform::FileDialogRequest request;
    request.parent = this;
    request.filter = QStringLiteral("jpg Files (*.jpg)|*.jpg|BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*||");
    request.initialFolder = platform::pictureFolder();
    const QString chosen = platform::chooseFile(request);
    if (chosen.isEmpty())
        return;
    // The old picture stays whole until the new one is complete.
    const QString target = platform::programPath(QStringLiteral("Res\\background.jpg"));
    // The Res folder is made if it is missing, since the copy into it needs it; a failed copy ends
    // silently.
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!platform::copyWholeFile(chosen, target))
        return;
    // The target is always background.jpg, even for a BMP, and only an active CVeskView is told of
    // it.
    if (auto *view = dynamic_cast<CVeskView *>(GetActiveView()))
        view->SetBackgroundPicture(target);
}

void CMainFrame::OnSqlWindow()
{
    CSqlWindow window(this);
    // Modal; the window is destroyed when exec returns.
    window.exec();
}

void CMainFrame::OnSystemSettings()
{
    CSystemParSet dialog(this);
    dialog.DoModal();
}

void CMainFrame::OnHelp()
{
    const QString page = platform::programPath(QStringLiteral("Help\\index.html"));
    // A missing page is reported with its path in native separators, and nothing opens.
    if (!QFileInfo(page).isFile()) {
        platform::messageBox(this, QStringLiteral("帮助文件%1不存在").arg(QDir::toNativeSeparators(page)),
                             QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    // Without a desktop program for the page (no launcher found) it shows in the
    // program's own browser.
    if (!platform::shellOpen(page))
        ShowHelpWindow(this, page);
}

void CMainFrame::OnWebSite()
{
    // Only a web address is opened: a setting never starts a program or opens a file.
    const QString address = ReadIniString(kBaseSet, QStringLiteral("NetAddress"));
    if (!address.isEmpty())
        OpenUrl(address);
}

void CMainFrame::OnSendMail()
{
    // With no Email setting, a bare mailto: address is opened.
    platform::shellOpen(QStringLiteral("mailto:") + ReadIniString(kBaseSet, QStringLiteral("Email")));
}
