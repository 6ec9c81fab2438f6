/*
 * Keeps one process-wide runner factory in a function-local static. RegisterTransactionRunner
 * overwrites it, and CreateTransactionRunner calls it when it is set or else makes a
 * PlaceholderTransactionRunner. The placeholder builds a hidden dialog holding only an exit
 * button, stores the entries it is given in entries_, and looks them up by AutoID without ever
 * running them.
 */
#include "shell/transaction_runner.h"

#include "platform/control_id.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

TransactionRunnerFactory &registered()
{
    // Initialised on first use, so registering before any creation is not tied to static
    // initialisation order.
    static TransactionRunnerFactory factory;
    return factory;
}

} // namespace

void RegisterTransactionRunner(TransactionRunnerFactory factory)
{
    registered() = std::move(factory);
}

TransactionRunner *CreateTransactionRunner()
{
    // An empty std::function tests false, which is how an empty registration restores the
    // placeholder.
    if (const TransactionRunnerFactory &factory = registered())
        return factory();
    return new PlaceholderTransactionRunner;
}

PlaceholderTransactionRunner::PlaceholderTransactionRunner(QWidget *parent)
    : TransactionRunner(parent)
{
}

bool PlaceholderTransactionRunner::Create(QWidget *parent)
{
    setParent(parent, Qt::Dialog);
    setWindowTitle(QStringLiteral("自动事务提示"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    platform::setControlId(exit, IDC_EXIT);
    // The exit button hides the window rather than closing it, so it can be shown again.
    connect(exit, &QPushButton::clicked, this, &QWidget::hide);
    layout->addWidget(exit, 0, Qt::AlignRight);
    resize(420, 260);
    hide();
    return true;
}

QDateTime PlaceholderTransactionRunner::CurrentTime() const
{
    return QDateTime::currentDateTime();
}

void PlaceholderTransactionRunner::AddTransaction(const TransactionEntry &entry)
{
    entries_.append(entry);
}

void PlaceholderTransactionRunner::ClearTransactions()
{
    entries_.clear();
}

// Linear search that returns the first entry with that id. The pointer is into entries_ and stays
// valid only until the list changes.
const TransactionEntry *PlaceholderTransactionRunner::find(int autoId) const
{
    for (const TransactionEntry &entry : entries_)
        if (entry.AutoID == autoId)
            return &entry;
    return nullptr;
}

QString PlaceholderTransactionRunner::GetRunCode(int autoId) const
{
    const TransactionEntry *entry = find(autoId);
    return entry ? entry->RunCode : QString();
}

QString PlaceholderTransactionRunner::GetParameter(int autoId) const
{
    const TransactionEntry *entry = find(autoId);
    return entry ? entry->Parameter : QString();
}
