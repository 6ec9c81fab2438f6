/*
 * Runs the database maintenance commands on the frame's held connection: compaction, backup and
 * restore, and creating a new system database file. Each one first requires administrator rights
 * through RequireAdministrator. Compaction and backup also need an open connection and return
 * silently without one.
 */
#include "shell/main_frame.h"

#include "shell/admin_right.h"

#include "core/request_environment.h"
#include "data/backup_dialog.h"
#include "data/backup_restore.h"
#include "data/data_dialog.h"
#include "data/database_compaction.h"
#include "data/database_kind.h"
#include "data/new_database.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"

#include <QFileInfo>

void CMainFrame::OnCompactDatabase()
{
    // The client's own database is compacted, a network client's too: it keeps
    // that connection open beside the server's.
    if (!RequireAdministrator())
        return;
    CADOConnection &connection = dbHolder_.Connection();
    if (!connection.IsOpen())
        return;
    const QString connectionString = connection.GetConnectionString();
    // Only the file database is compacted here; a server database is the
    // server's own business.
    if (DatabaseKindOf(connectionString) != 0) {
        platform::messageBox(this, QStringLiteral("您使用不是Access数据库.不用压缩"), ApplicationTitle(),
                             platform::MB_OK);
        return;
    }
    QString error;
    // A failure without its own error text is shown with a generic one.
    if (!CompactMainDatabase(dbHolder_, &error)) {
        platform::messageBox(this, error.isEmpty() ? QStringLiteral("数据库压缩失败") : error, ApplicationTitle(),
                             platform::MB_OK);
        return;
    }
    platform::messageBox(this, QStringLiteral("数据库压缩修复完毕！请重新登陆"), ApplicationTitle(), platform::MB_OK);
}

void CMainFrame::OnBackupRestore()
{
    // Network clients are refused before rights are checked.
    if (NetworkMode()) {
        platform::messageBox(this, QStringLiteral("网络版数据库备份恢复只能在服务器上进行!"), ApplicationTitle(),
                             platform::MB_OK);
        return;
    }
    if (!RequireAdministrator() || !dbHolder_.Connection().IsOpen())
        return;
    CBackupDlg dialog(dbHolder_, this);
    // Every kind other than 0 is given to the dialog as 1.
    dialog.DbKind = DatabaseKindOf(dbHolder_.Connection().GetConnectionString()) == 0 ? 0 : 1;
    dialog.exec();
}

void CMainFrame::OnNewSystemDatabase()
{
    if (!RequireAdministrator())
        return;
    platform::FileDialogRequest request;
    request.parent = this;
    request.save = true;
    request.defaultSuffix = QStringLiteral("dvi");
    request.initialName = QStringLiteral("*.dvi");
    request.filter = QStringLiteral("Access(*.dvi)");
    const QString path = platform::chooseFile(request);
    if (path.isEmpty())
        return;
    // The database this program works on is never replaced under it.
    const QString current = CurrentDatabaseFile(dbHolder_);
    // canonicalFilePath is empty for a missing file, so the chosen path must exist before it is
    // compared; links and relative parts resolve to the same path.
    if (!current.isEmpty() && QFileInfo::exists(path)
        && QFileInfo(path).canonicalFilePath() == QFileInfo(current).canonicalFilePath()) {
        platform::messageBox(this, QStringLiteral("创建失败\n该文件是程序正在使用的数据库"), QStringLiteral("警告"),
                             platform::MB_OK);
        return;
    }
    QString error;
    NewDatabaseFailure failure = NewDatabaseFailure::None;
    // A failure in creating the file is shown as a warning under a creation-failed heading; any
    // other failure shows only its error text.
    if (CreateSystemDatabaseFile(path, &error, &failure))
        platform::messageBox(this, QStringLiteral("新数据库成功创建"), QStringLiteral("提示"), platform::MB_OK);
    else if (failure == NewDatabaseFailure::CreateFile)
        platform::messageBox(this, QStringLiteral("创建失败\n") + error, QStringLiteral("警告"), platform::MB_OK);
    else
        platform::messageBox(this, error, QStringLiteral("提示"), platform::MB_OK);
}
