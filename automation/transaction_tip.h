#pragma once

#include "shell/transaction_runner.h"

#include "platform/message_target.h"

#include <QHash>
#include <QList>
#include <QPushButton>

class QTableWidget;

// The runner of the automatic transactions (dialog 162 "自动事务提示"), a hidden
// window of the main frame. It holds the transactions of the logged-in user's group,
// one window timer per transaction (its id the transaction's AutoID), runs each one
// when its timer fires and it is due, writes the next start back to table "Auto" and
// hands every reminder with rows to the main frame. Its status list shows the
// reminding transactions, and whatever went wrong with any transaction; from it the
// user suspends and resumes transactions, opens a transaction's node and edits its
// parameter values. A network client keeps the timers but runs nothing.
class CTransactionTip : public TransactionRunner, public platform::MessageTarget {
public:
    enum {
        IDD = 162,
        IDC_STATUS_LIST = 1000,
        IDC_VIEW_SELECTED = 1001,
        IDC_SUSPEND_SELECTED = 1002,
        IDC_RESUME_SELECTED = 1003,
        IDC_SUSPEND_ALL = 1004,
        IDC_RESUME_ALL = 1005,
        IDC_EXIT = 1006,
        IDC_SET_PARAMETERS = 1007,
    };
    // The state each row keeps: running, its last run returned rows, suspended.
    enum RowState { Running = 0, Due = 1, Suspended = 2 };
    static inline const QString RunningText = QStringLiteral("正在运行...");
    static inline const QString SuspendedText = QStringLiteral("已被挂起");

    explicit CTransactionTip(QWidget *parent = nullptr);
    ~CTransactionTip() override;

    bool Create(QWidget *parent) override;
    QDateTime CurrentTime() const override;

    // Fills the parameter values into the statement and registers the transaction:
    // run at once when due, else its timer armed for the start. A statement that
    // keeps a "?" is not registered; its status row says why. A transaction without
    // a cycle is not registered either.
    void AddTransaction(const TransactionEntry &entry) override;
    // One row per reminding transaction, in registration order, then one per
    // transaction that has something to say (a failure, a statement not run).
    void FillStatusList() override;
    void StartTimers() override;
    // What the timer of the transaction does when it fires: when the transaction is
    // due, run it, tell the frame of a reminder with rows, advance its start by whole
    // cycles past now and store it; a run that fails keeps its start and says so. A
    // timer that fires before the start is armed again for the rest.
    void RunDueTransaction(int autoId);
    void ClearTransactions() override;
    int ResetRowColours() override;

    int GetEntryCount() const override { return int(entries_.size()); }
    TransactionEntry GetEntry(int index) const override { return entries_.value(index); }
    QString GetRunCode(int autoId) const override;
    QString GetParameter(int autoId) const override;

    // The number of transactions counted as running; it starts and stops the
    // status-bar animation.
    int RunningCount() const { return running_; }
    QTableWidget *StatusList() const { return list_; }
    // The state of a row, -1 for none.
    int RowState(int row) const;

    // The buttons of the list, on the row at the selection mark.
    void OnViewSelected();
    void OnSuspendSelected();
    void OnResumeSelected();
    void OnSuspendAll();
    void OnResumeAll();
    void OnSetParameters();

    void OnTimer(int id) override;

private:
    int indexOf(int autoId) const;
    // Arms the timer for `target`: whole seconds as rounded, or to the millisecond
    // (a timer that fired early); in steps of at most MaxTimerPeriodMs.
    void armFor(TransactionEntry &entry, const QDateTime &target, const QDateTime &now, bool exact = false);
    // Arms the entry at `index`, or runs it when it is due.
    void armOrRun(int index, const QDateTime &now);
    bool runStatement(const TransactionEntry &entry, int *rowCount, QString *error);
    bool storeStart(const TransactionEntry &entry, QString *error);
    // Claims a due start of a background transaction for this client: the
    // stored start moves on to `next` only while it is the one this client
    // holds. RunElsewhere when another client has moved it on (the entry
    // then takes the start stored), Failed when it could not be written.
    enum class Claim { Claimed, RunElsewhere, Failed };
    Claim claimStart(TransactionEntry &entry, const QDateTime &next, QString *error);

    // Rows.
    int rowOf(int autoId) const;
    int appendRow(int autoId, const QString &name, const QString &status);
    void paintRow(int row, int state);
    // Rows of the transaction after a run: red with the selection mark when it found
    // rows (suspended rows stay as they are), green when it found none.
    void markRowsDue(int autoId);
    void markRowIdle(int autoId);
    void setRowStatus(int row, const QString &text);
    QString statusText(int autoId) const;
    int selectedId() const;
    // Something went wrong with a transaction: its status row says it (a row is
    // added for a transaction that has none) and so does a debug line.
    void report(const TransactionEntry &entry, const QString &status, const QString &detail);
    void clearReport(int autoId);

    QList<TransactionEntry> entries_;
    // Transactions not registered because their statement keeps a "?".
    QList<TransactionEntry> skipped_;
    // Status texts of transactions that something went wrong with, by AutoID.
    QHash<int, QString> reports_;
    QTableWidget *list_ = nullptr;
    QList<QPushButton *> suspendButtons_;
    bool listFilled_ = false;
    int running_ = 0;
};
