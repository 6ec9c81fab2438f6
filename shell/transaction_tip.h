#pragma once

#include "shell/transaction_entry.h"

#include "platform/message_target.h"

#include <QDialog>
#include <QList>

class QTableWidget;

// The runner of the automatic transactions and its status list (dialog 162), a
// hidden window of the main frame. It keeps the registered entries, one window timer
// per entry (its id the entry's AutoID) and one list row per reminding entry. Running
// a due transaction belongs to the runner proper, which builds on this class.
class CTransactionTip : public QDialog, public platform::MessageTarget {
public:
    enum { IDD = 162, IDC_STATUS_LIST = 1000, IDC_EXIT = 1006 };
    enum RowState { Running = 0, Due = 1, Suspended = 2 };
    static inline const QString RunningText = QStringLiteral("正在运行...");

    explicit CTransactionTip(QWidget *parent = nullptr);
    ~CTransactionTip() override;

    // Makes the window, hidden, as a window of its own owned by `parent`.
    bool Create(QWidget *parent);

    // Fills the entry's parameters into its SQL text from its "Parameter" document; an
    // entry whose text keeps a "?" is not registered. A registered entry whose start
    // lies ahead gets its timer armed with the seconds until then.
    void AddTransaction(const TransactionEntry &entry);
    // One row "正在运行..." per reminding entry (type 0), in entry order.
    void FillStatusList();
    // Arms every entry whose start lies ahead (not in network mode).
    void StartTimers();
    // Stops every timer and empties the entries and the list.
    void ClearTransactions();
    // Every row back to its first colour and state; the number of rows.
    int ResetRowColours();

    int GetEntryCount() const { return int(entries_.size()); }
    TransactionEntry GetEntry(int index) const { return entries_.value(index); }
    int RunningCount() const { return running_; }
    QTableWidget *StatusList() const { return list_; }
    int RowState(int row) const;

    // Whole seconds from `now` to `start`, half a second rounded away from zero.
    static int RoundedSecondsUntil(const QDateTime &start, const QDateTime &now);
    static bool IsDue(const QDateTime &start, const QDateTime &now);

private:
    void arm(TransactionEntry &entry, const QDateTime &now);
    void paintRow(int row, int state);

    QList<TransactionEntry> entries_;
    QTableWidget *list_ = nullptr;
    int running_ = 0;
};
