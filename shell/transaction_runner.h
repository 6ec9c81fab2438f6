#pragma once

#include "shell/transaction_entry.h"

#include <QDateTime>
#include <QDialog>
#include <QList>

#include <functional>

// What the main frame asks of the runner of the automatic transactions: a hidden
// window of the frame (the status list "自动事务提示", shown by the transaction-list
// command) that takes the group's transactions after login, runs them on their
// timers and reminds through the frame. The automation part registers its runner
// when the program starts; the shell only calls it and so never depends on it.
class TransactionRunner : public QDialog {
public:
    using QDialog::QDialog;

    // Makes the window, hidden, as a window of its own owned by `parent`.
    virtual bool Create(QWidget *parent) = 0;
    // The time the runner works with; the loader takes it for an empty start.
    virtual QDateTime CurrentTime() const = 0;

    // One transaction of table "Auto", with a cycle above 0.
    virtual void AddTransaction(const TransactionEntry &entry) = 0;
    // The rows of the status list, after every transaction was added.
    virtual void FillStatusList() = 0;
    // Arms or runs every transaction.
    virtual void StartTimers() = 0;
    // Stops every timer and empties the transactions and the list.
    virtual void ClearTransactions() = 0;
    // Every row back to its first colour and state; the number of rows.
    virtual int ResetRowColours() = 0;

    virtual int GetEntryCount() const = 0;
    virtual TransactionEntry GetEntry(int index) const = 0;
    // The run code and the parameter text of the first transaction with that id, or
    // an empty text.
    virtual QString GetRunCode(int autoId) const = 0;
    virtual QString GetParameter(int autoId) const = 0;
};

// Makes a new runner window (not yet created). Replaces the registered one; an empty
// factory brings back the placeholder below.
using TransactionRunnerFactory = std::function<TransactionRunner *()>;
void RegisterTransactionRunner(TransactionRunnerFactory factory);

// A new runner of the registered kind, or the placeholder when none is registered.
TransactionRunner *CreateTransactionRunner();

// The runner while no automation part is registered: it keeps the transactions it
// is given and runs none of them.
class PlaceholderTransactionRunner : public TransactionRunner {
public:
    enum { IDC_EXIT = 1006 };

    explicit PlaceholderTransactionRunner(QWidget *parent = nullptr);

    bool Create(QWidget *parent) override;
    QDateTime CurrentTime() const override;
    void AddTransaction(const TransactionEntry &entry) override;
    void FillStatusList() override {}
    void StartTimers() override {}
    void ClearTransactions() override;
    int ResetRowColours() override { return 0; }
    int GetEntryCount() const override { return int(entries_.size()); }
    TransactionEntry GetEntry(int index) const override { return entries_.value(index); }
    QString GetRunCode(int autoId) const override;
    QString GetParameter(int autoId) const override;

private:
    const TransactionEntry *find(int autoId) const;

    QList<TransactionEntry> entries_;
};
