#pragma once

#include <QDialog>

class QTableWidget;

// "自动事务编辑" (dialog 283): every automatic transaction of table "Auto", added,
// changed and deleted through the transaction form. Each change is written at once;
// the runner takes it at the next login.
class CAutoTransaction : public QDialog {
public:
    enum { IDD = 283, IDC_LIST = 1000, IDC_ADD = 1001, IDC_EDIT = 1002, IDC_DELETE = 1003 };
    // The list's columns, in the order of table "Auto".
    enum Column { ColID, ColName, ColType, ColTip, ColSql, ColParameter, ColCycle, ColRunCode, ColStart, ColumnCount };

    explicit CAutoTransaction(QWidget *parent = nullptr);

    void OnAdd();
    void OnEdit();
    void OnDelete();

    QTableWidget *List() const { return list_; }

private:
    void load();
    void setRow(int row, const QString &id, const QStringList &values);

    QTableWidget *list_ = nullptr;
};

// Puts the editor in as the frame's command 32865.
void RegisterAutoTransactionEditor();
