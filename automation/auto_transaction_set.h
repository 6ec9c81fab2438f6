#pragma once

#include <QDialog>
#include <QString>

class QTableWidget;

// "自动事务分配" (dialog 294): which automatic transactions a user group runs. It
// edits the group's AutoSet text: a "CONTENTS" document with one "ITEM" per
// assigned transaction, in list order, whose attribute "AUTOID" is the
// transaction's key and whose text is its name; empty when none is assigned.
//
// The left list offers every tip and background transaction: the runner loads a
// group's transactions from this text alone, so a background transaction runs
// only for the groups it is assigned to here.
class CAutoTransactionSet : public QDialog {
public:
    enum {
        IDD = 294,
        IDC_ACTIVE_LIST = 1000,
        IDC_GROUP_LIST = 1001,
        IDC_ADD = 1002,
        IDC_REMOVE = 1003,
    };

    explicit CAutoTransactionSet(QWidget *parent = nullptr);

    int DoModal();
    // Fills both lists; runs once, before the dialog is first shown.
    void OnInitDialog();
    // ">>": the left list's selected transaction is appended to the right list.
    void OnAdd();
    // "<<": the right list's selected row goes.
    void OnRemove();
    // OK: the text of the right list, then the dialog closes.
    void accept() override;

    // In before the dialog runs, the edited text after OK.
    QString AutoSet;

    QTableWidget *ActiveList() const { return active_; }
    QTableWidget *GroupList() const { return group_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    static void AppendRow(QTableWidget *list, const QString &id, const QString &name);

    QTableWidget *active_ = nullptr;
    QTableWidget *group_ = nullptr;
    bool initialised_ = false;
    // False when the group's stored AutoSet did not read: "确定" keeps it.
    bool autoSetRead_ = true;
};

// Makes it the rights management's "自动事务..." editor.
void RegisterAutoTransactionSet();
