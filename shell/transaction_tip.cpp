/*
 * Runs the automatic transactions behind a status window with a three-column table. AddTransaction
 * fills each "?name" in the statement from the parameter document, drops entries still holding a
 * "?", and either marks an entry due (ArmedSeconds 0) or arms a timer keyed by its AutoID.
 * FillStatusList adds one row per reminder entry, and paintRow colours a row and keeps its state
 * in the user data of column 0. StartTimers re-arms the entries and ClearTransactions kills their
 * timers, both only when NetworkMode() is zero. The destructor clears the transactions so no timer
 * outlives the window.
 */
#include "shell/transaction_tip.h"

#include "core/request_environment.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "data/data_dialog.h"
#include "platform/control_id.h"

#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Rows in the Due state are painted red; every other state is painted green.
const QColor RowGreen(0, 200, 0);
const QColor RowRed(255, 0, 0);

// The value of the parameter document's child element of that name, searched from
// the root's first child each time.
bool parameterValue(CXmlDoc &doc, const QString &name, QString &value)
{
    // The search restarts from the first child each time, so the order of the names does not
    // matter.
    doc.ResetChildPos();
    if (!doc.FindChildElement(name))
        return false;
    value = doc.GetChildText();
    return true;
}

} // namespace

CTransactionTip::CTransactionTip(QWidget *parent)
    : QDialog(parent)
    , platform::MessageTarget(this)
{
}

CTransactionTip::~CTransactionTip()
{
    ClearTransactions();
}

bool CTransactionTip::Create(QWidget *parent)
{
    setParent(parent, Qt::Dialog);
    setWindowTitle(QStringLiteral("自动事务提示"));
    auto *layout = new QVBoxLayout(this);
    list_ = new QTableWidget(0, 3, this);
    platform::setControlId(list_, IDC_STATUS_LIST);
    list_->setHorizontalHeaderLabels({QStringLiteral("事务编号"), QStringLiteral("事务名称"), QStringLiteral("运行状态")});
    list_->setColumnWidth(0, 80);
    list_->setColumnWidth(1, 150);
    list_->setColumnWidth(2, 150);
    StyleResultList(list_);
    layout->addWidget(list_);
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    platform::setControlId(exit, IDC_EXIT);
    connect(exit, &QPushButton::clicked, this, &QWidget::hide);
    layout->addWidget(exit, 0, Qt::AlignRight);
    resize(420, 260);
    // Centres the window on the parent's geometry when a parent is given.
    if (parent)
        move(parent->geometry().center() - rect().center());
    hide();
    return true;
}

int CTransactionTip::RoundedSecondsUntil(const QDateTime &start, const QDateTime &now)
{
    // Whole milliseconds, so that an exact half second rounds the same way every time.
    const qint64 ms = now.msecsTo(start);
    // Rounds half away from zero. For example, 1500 ms gives 2, -1500 ms gives -2, and 1499 ms
    // gives 1.
    const qint64 seconds = ms >= 0 ? (ms + 500) / 1000 : (ms - 500) / 1000;
    // A timer period is a 32-bit count of milliseconds; further starts are re-checked
    // when the capped timer fires.
    const qint64 limit = std::numeric_limits<int>::max() / 1000;
    // The limit is 2147483647 / 1000 = 2147483 seconds, so seconds × 1000 still fits in an int.
    return int(std::clamp(seconds, -limit, limit));
}

bool CTransactionTip::IsDue(const QDateTime &start, const QDateTime &now)
{
    // An invalid start or current time is never due.
    return start.isValid() && now.isValid() && now >= start;
}

void CTransactionTip::arm(TransactionEntry &entry, const QDateTime &now)
{
    // A start already passed rounds to at most 0, and the timer gets at least 10 ms. A start 0.4 s
    // ahead therefore arms 10 ms.
    entry.ArmedSeconds = qMax(0, RoundedSecondsUntil(entry.StartTime, now));
    SetTimer(entry.AutoID, qMax(10, entry.ArmedSeconds * 1000));
}

void CTransactionTip::AddTransaction(const TransactionEntry &source)
{
    TransactionEntry entry = source;
    // Minutes to seconds; for example, 5 gives 300.
    entry.CycleSeconds = entry.RunCircle * 60;
    if (!entry.Parameter.isEmpty() && entry.SQLText.contains(QLatin1Char('?'))) {
        CXmlDoc doc(entry.Parameter);
        // Names come from the statement's placeholders split on ";" with empty parts dropped. Each
        // name with a value replaces "?name" by that value.
        for (const QString &name : CollectParamNames(entry.SQLText).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QString value;
            if (parameterValue(doc, name, value))
                ReplaceWord(entry.SQLText, QLatin1Char('?') + name, value);
        }
    }
    // An entry with any placeholder left unfilled is neither stored nor counted in running_.
    if (entry.SQLText.contains(QLatin1Char('?')))
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // A due entry gets no timer here; ArmedSeconds 0 marks it.
    if (IsDue(entry.StartTime, now)) {
        entry.ArmedSeconds = 0;
        entries_.append(entry);
    } else {
        arm(entry, now);
        entries_.append(entry);
    }
    ++running_;
}

void CTransactionTip::FillStatusList()
{
    if (!list_)
        return;
    for (const TransactionEntry &entry : entries_) {
        // Only type 0 (reminder) entries get a row, so a row index is not an entry index.
        if (entry.TransactionType != 0)
            continue;
        const int row = list_->rowCount();
        list_->insertRow(row);
        list_->setItem(row, 0, new QTableWidgetItem(QString::number(entry.AutoID)));
        list_->setItem(row, 1, new QTableWidgetItem(entry.TransactionName));
        list_->setItem(row, 2, new QTableWidgetItem(RunningText));
        paintRow(row, Running);
    }
}

void CTransactionTip::StartTimers()
{
    if (NetworkMode())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    for (TransactionEntry &entry : entries_) {
        if (IsDue(entry.StartTime, now))
            entry.ArmedSeconds = 0;
        else
            arm(entry, now);
    }
}

void CTransactionTip::ClearTransactions()
{
    // With no entries, the table is left as it is.
    if (entries_.isEmpty())
        return;
    if (!NetworkMode()) {
        for (const TransactionEntry &entry : entries_)
            KillTimer(entry.AutoID);
    }
    entries_.clear();
    if (list_)
        list_->setRowCount(0);
}

int CTransactionTip::ResetRowColours()
{
    if (!list_)
        return 0;
    for (int row = 0; row < list_->rowCount(); ++row)
        paintRow(row, Running);
    return list_->rowCount();
}

// Returns -1 when there is no table or no item in column 0.
int CTransactionTip::RowState(int row) const
{
    const QTableWidgetItem *item = list_ ? list_->item(row, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

// Unlike its callers, this does not check list_ for null.
void CTransactionTip::paintRow(int row, int state)
{
    for (int column = 0; column < list_->columnCount(); ++column) {
        if (QTableWidgetItem *item = list_->item(row, column))
            item->setBackground(state == Due ? RowRed : RowGreen);
    }
    if (QTableWidgetItem *first = list_->item(row, 0))
        first->setData(Qt::UserRole, state);
}
