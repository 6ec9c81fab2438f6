#pragma once

#include <QDialog>

class QLineEdit;
class QTreeWidget;
class CTransFrm;

// "面板名称设置": the name a new navigation panel is saved under. OK takes the
// text as it is.
class CNavigateNameSet : public QDialog {
public:
    enum { IDD = 289, IDC_NAME = 1010 };

    explicit CNavigateNameSet(QWidget *parent = nullptr);
    void accept() override;
    int exec() override;

    QString m_Name;

private:
    QLineEdit *name_;
};

// "用户面板设计": the list of navigation panels, from which panels are created,
// opened in the designer (through a request or straight from the own database)
// and deleted.
class CNavigateSet : public QDialog {
public:
    enum { IDD = 288, IDC_LIST = 1000, IDC_ADD = 1001, IDC_EDIT_REMOTE = 1002, IDC_DELETE = 1003, IDC_EDIT_LOCAL = 1004 };

    explicit CNavigateSet(QWidget *parent = nullptr);

    void OnInitDialog();
    void OnAdd();
    void OnEditRemote();
    void OnDelete();
    void OnEditLocal();

    QTreeWidget *List() const { return list_; }

private:
    // The key of the selected row; false (after telling the user) when none is.
    bool SelectedKey(const QString &refusal, int *key) const;

    QTreeWidget *list_;
};

// Opens a new designer window on a panel: a maximised top-level window that
// deletes itself when closed, loaded through a request (remote) or straight from
// the own database. Key -1 starts a new panel.
CTransFrm *OpenNavigateDesigner(int key, bool remote);

// Lets frame command 32781 run the panel list.
void RegisterNavigateSet();
