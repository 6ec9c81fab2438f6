/*
 * Dialog that lists the backup files of the backup folder and runs backups, restores and deletions
 * of the client's database from its buttons. Backup and Restore choose the file-engine or server
 * routine by DbKind, which must be set before the buttons are used. The actions that write a
 * backup refill the list afterwards. A restore leaves the list as it is, and a deletion takes out
 * only the one row.
 */
#include "data/backup_dialog.h"

#include "data/backup_restore.h"
#include "platform/dialog_layout.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"

#include <QDir>
#include <QFileDialog>
#include <QTableWidget>

// Each button is bound to its handler here. Close is bound to reject, so closing ends the dialog
// without an accepted result.
CBackupDlg::CBackupDlg(CDbHolder &holder, QWidget *parent)
    : DataDialog(parent)
    , holder_(holder)
{
    setWindowTitle(QStringLiteral("备份恢复"));
    platform::setDialogClientSize(this, 300, 190);
    list_ = platform::createDialogControl<QTableWidget>(this, IDC_BACKUP_LIST, QRect(7, 7, 210, 176));
    AddButton(IDC_BACKUP_CURRENT, QStringLiteral("备份当前数据库"), QRect(225, 7, 68, 16), &CBackupDlg::OnBackupCurrent);
    AddButton(IDC_BACKUP_TO_FILE, QStringLiteral("备份至目录"), QRect(225, 29, 68, 16), &CBackupDlg::OnBackupToFile);
    AddButton(IDC_RESTORE_SELECTED, QStringLiteral("恢复选定备份"), QRect(225, 59, 68, 16), &CBackupDlg::OnRestoreSelected);
    AddButton(IDC_RESTORE_FROM_FILE, QStringLiteral("从目录恢复备份"), QRect(225, 81, 68, 16), &CBackupDlg::OnRestoreFromFile);
    AddButton(IDC_DELETE_SELECTED, QStringLiteral("清除选定备份"), QRect(225, 111, 68, 16), &CBackupDlg::OnDeleteSelected);
    AddButton(IDC_CLOSE, QStringLiteral("关闭"), QRect(225, 167, 68, 16), &QDialog::reject);
}

bool CBackupDlg::OnInitDialog()
{
    StyleResultList(list_);
    list_->setColumnCount(2);
    list_->setHorizontalHeaderLabels({QStringLiteral("备份文件"), QStringLiteral("占用空间(字节)")});
    list_->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->setColumnWidth(0, 150);
    list_->setColumnWidth(1, 200);
    FillBackupList();
    return true;
}

// Rows are dropped first, so a refill after a backup shows the folder's present files and never
// doubles earlier rows. Within each pattern, files stay in name order.
void CBackupDlg::FillBackupList()
{
    list_->setRowCount(0);
    // Each pattern's files are inserted from the top, so the later pattern's files
    // come first.
    for (const QString &pattern : {QStringLiteral("*.dbf"), QStringLiteral("*.bak")}) {
        const QFileInfoList files = QDir(BackupFolder()).entryInfoList({pattern}, QDir::Files, QDir::Name);
        for (int i = 0; i < files.size(); ++i) {
            list_->insertRow(i);
            list_->setItem(i, 0, new QTableWidgetItem(files[i].fileName()));
            list_->setItem(i, 1, new QTableWidgetItem(QString::number(files[i].size())));
        }
    }
}

// The smallest row among all selected cells wins, so cells selected in rows 3 and 1 give row 1. A
// row whose name cell is missing counts as no selection, which lets callers read item(row, 0)
// without a null check.
int CBackupDlg::SelectedRow() const
{
    int row = -1;
    for (const QTableWidgetItem *item : list_->selectedItems())
        row = row < 0 ? item->row() : std::min(row, item->row());
    return row >= 0 && list_->item(row, 0) ? row : -1;
}

QString CBackupDlg::SelectedName() const
{
    const int row = SelectedRow();
    return row < 0 ? QString() : list_->item(row, 0)->text();
}

bool CBackupDlg::Backup(const QString &target)
{
    // Any DbKind other than 0 takes the server path.
    return DbKind == 0 ? BackupJetDatabase(this, holder_, target) : BackupSqlDatabase(this, holder_, target);
}

bool CBackupDlg::Restore(const QString &path)
{
    return DbKind == 0 ? RestoreJetDatabase(this, holder_, path) : RestoreSqlDatabase(this, holder_, path);
}

void CBackupDlg::OnBackupCurrent()
{
    // The empty target makes the backup routine write under today's name in the backup folder. The
    // list is refilled whether or not the backup succeeded.
    Backup(QString());
    FillBackupList();
}

void CBackupDlg::OnBackupToFile()
{
    const QString extension = DbKind == 0 ? QStringLiteral("dbf") : QStringLiteral("bak");
    QFileDialog dialog(this);
    platform::prepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(extension);
    // The suggested name is today's backup name for the current kind. The default suffix is
    // appended when the user types a name without one.
    dialog.selectFile(BackupFileName(DbKind, QDate::currentDate()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    Backup(dialog.selectedFiles().first());
    FillBackupList();
}

void CBackupDlg::OnRestoreSelected()
{
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    // The extension check looks at the last three characters, so a .bak file is refused while
    // DbKind is 0, and a .dbf file while it is 1.
    const QString path = BackupFolder() + QLatin1Char('/') + name;
    const QString wanted = DbKind == 0 ? QStringLiteral("dbf") : QStringLiteral("bak");
    if (path.right(3).toLower() != wanted) {
        platform::messageBox(this, QStringLiteral("当前文件不是数据库的备份文件"), ApplicationTitle(), platform::MB_OK);
        return;
    }
    Restore(path);
}

void CBackupDlg::OnRestoreFromFile()
{
    const QString extension = DbKind == 0 ? QStringLiteral("dbf") : QStringLiteral("bak");
    QFileDialog dialog(this);
    platform::prepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(extension);
    // Only the extension is preselected. Unlike a restore from the list, the chosen file's
    // extension is not checked here.
    dialog.selectFile(QLatin1Char('.') + extension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    Restore(dialog.selectedFiles().first());
}

void CBackupDlg::OnDeleteSelected()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const QString name = list_->item(row, 0)->text();
    // The row is removed before the file is deleted, so the list and the folder are not read
    // again.
    list_->removeRow(row);
    QFile::remove(BackupFolder() + QLatin1Char('/') + name);
}
