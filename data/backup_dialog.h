#pragma once

#include "data/data_dialog.h"

class CDbHolder;
class QTableWidget;

// Backs up and restores the client's own database: the list shows the backups of
// the "BackUp" folder; backups go there under today's name or into a file the user
// picks, and a restore reopens the main connection on the restored database.
class CBackupDlg : public DataDialog {
    Q_OBJECT
public:
    enum {
        IDD = 309,
        IDC_BACKUP_LIST = 1000,
        IDC_CLOSE = 2,
        IDC_RESTORE_FROM_FILE = 3,
        IDC_BACKUP_TO_FILE = 4,
        IDC_DELETE_SELECTED = 5,
        IDC_RESTORE_SELECTED = 6,
        IDC_BACKUP_CURRENT = 7,
    };

    CBackupDlg(CDbHolder &holder, QWidget *parent = nullptr);

    // 0 the file engine, 1 the server; set by the opener before the dialog runs.
    int DbKind = 0;

    void OnBackupCurrent();
    void OnBackupToFile();
    void OnRestoreSelected();
    void OnRestoreFromFile();
    void OnDeleteSelected();
    void FillBackupList();

protected:
    bool OnInitDialog() override;

private:
    // The first selected backup's row (-1: none) and file name.
    int SelectedRow() const;
    QString SelectedName() const;
    bool Backup(const QString &target);
    bool Restore(const QString &path);

    CDbHolder &holder_;
    QTableWidget *list_;
};
