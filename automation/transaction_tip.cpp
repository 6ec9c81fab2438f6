#include "automation/transaction_tip.h"

#include "automation/transaction_clock.h"
#include "automation/transaction_parameters.h"
#include "automation/transaction_schedule.h"

#include "shell/shell_requests.h"

#include "core/date_text.h"
#include "core/get_data.h"
#include "core/registered_messages.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/send_data.h"
#include "platform/window_message.h"

#include <QTableWidget>

#include <algorithm>

CTransactionTip::CTransactionTip(QWidget *parent)
    : TransactionRunner(parent)
    , platform::MessageTarget(this)
{
}

CTransactionTip::~CTransactionTip()
{
    ClearTransactions();
}

QDateTime CTransactionTip::CurrentTime() const
{
    return TransactionNow();
}

int CTransactionTip::indexOf(int autoId) const
{
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_.at(i).AutoID == autoId)
            return i;
    return -1;
}

void CTransactionTip::armFor(TransactionEntry &entry, const QDateTime &target, const QDateTime &now, bool exact)
{
    const qint64 ms = exact ? WallMsecsBetween(now, target) : RoundedSecondsUntil(target, now) * 1000;
    entry.ArmedMs = std::clamp<qint64>(ms, 0, MaxTimerPeriodMs);
    SetTimer(entry.AutoID, int(entry.ArmedMs));
}

void CTransactionTip::armOrRun(int index, const QDateTime &now)
{
    TransactionEntry &entry = entries_[index];
    if (IsDue(entry.StartTime, now)) {
        entry.ArmedMs = 0;
        RunDueTransaction(entry.AutoID);
    } else {
        armFor(entry, entry.StartTime, now);
    }
}

void CTransactionTip::AddTransaction(const TransactionEntry &source)
{
    TransactionEntry entry = source;
    entry.CycleSeconds = qint64(entry.RunCircle) * 60;
    entry.ArmedMs = 0;
    // Without a cycle a transaction would run again at once, for ever.
    if (entry.CycleSeconds <= 0)
        return;
    const QDateTime now = CurrentTime();
    if (!entry.StartTime.isValid())
        entry.StartTime = now;
    QString refused;
    switch (FillTransactionParameters(entry.SQLText, entry.Parameter, &refused)) {
    case ParameterFill::Filled:
        break;
    case ParameterFill::Missing:
        skipped_.append(entry);
        report(entry, QStringLiteral("参数没有值,未运行"),
               QStringLiteral("语句中有没有值的参数,事务不运行:%1").arg(entry.SQLText));
        return;
    case ParameterFill::Unfit:
        skipped_.append(entry);
        report(entry, QStringLiteral("参数值不合适,未运行"),
               QStringLiteral("%1,事务不运行:%2").arg(UnfitParameterText(refused), entry.SQLText));
        return;
    }
    entries_.append(entry);
    if (IsDue(entry.StartTime, now))
        RunDueTransaction(entry.AutoID);
    else
        armFor(entries_.last(), entry.StartTime, now);
    ++running_;
}

void CTransactionTip::StartTimers()
{
    if (NetworkMode())
        return;
    const QDateTime now = CurrentTime();
    for (int i = 0; i < entries_.size(); ++i)
        armOrRun(i, now);
}

void CTransactionTip::OnTimer(int id)
{
    RunDueTransaction(id);
}

void CTransactionTip::RunDueTransaction(int autoId)
{
    if (NetworkMode())
        return;
    int index = indexOf(autoId);
    if (index < 0)
        return;
    TransactionEntry entry = entries_.at(index);
    const QDateTime now = CurrentTime();
    if (!IsDue(entry.StartTime, now)) {
        // Whole seconds, a step of a long wait or the timer itself may come short of
        // the start: the rest is armed, rather than a whole period more.
        armFor(entry, entry.StartTime, now, true);
        entries_[index] = entry;
        return;
    }

    // A background transaction changes data: of the clients on one database
    // only the one that moves the stored start on runs it.
    const bool background = entry.TransactionType == 1;
    if (background) {
        QString claimError;
        switch (claimStart(entry, NextStartAfter(entry.StartTime, entry.CycleSeconds, now), &claimError)) {
        case Claim::Claimed:
            break;
        case Claim::RunElsewhere:
            // Another client ran it: this one waits for the start it stored.
            KillTimer(autoId);
            armFor(entry, entry.StartTime, now);
            entries_[index] = entry;
            clearReport(autoId);
            return;
        case Claim::Failed:
            // Not run, for nobody knows whether another client runs it; tried
            // again at the next start of its cycle.
            entry.StartTime = NextStartAfter(entry.StartTime, entry.CycleSeconds, now);
            if (entry.ArmedMs != entry.CycleSeconds * 1000) {
                KillTimer(autoId);
                armFor(entry, entry.StartTime, now);
            }
            entries_[index] = entry;
            report(entry, QStringLiteral("开始时间未能保存:") + claimError,
                   QStringLiteral("下次开始时间%1未能保存,事务未运行:%2").arg(FormatDateTime(entry.StartTime), claimError));
            return;
        }
    }

    int rowCount = 0;
    QString error;
    const bool ran = runStatement(entry, &rowCount, &error);
    if (ran && entry.TransactionType == 0) {
        if (rowCount > 0) {
            markRowsDue(autoId);
            const QString tip = entry.TransactionTip;
            platform::SendMessage(MainWindow(), WM_TRANSACTIONTIP, WPARAM(autoId), LPARAM(&tip));
        } else {
            markRowIdle(autoId);
        }
    }
    // The frame's handling may have cleared the transactions.
    index = indexOf(autoId);
    if (index < 0)
        return;

    // Whatever the run gave, the start moves on by whole cycles past now, the timer
    // is armed for it and it is stored; a failed run is said, and tried again then.
    entry.StartTime = NextStartAfter(entry.StartTime, entry.CycleSeconds, now);
    if (entry.ArmedMs != entry.CycleSeconds * 1000) {
        KillTimer(autoId);
        armFor(entry, entry.StartTime, now);
    }
    entries_[index] = entry;

    QString storeError;
    const bool stored = background || storeStart(entry, &storeError);
    if (!ran) {
        QString detail = QStringLiteral("运行失败,下次%1再试:%2\r\n%3").arg(FormatDateTime(entry.StartTime), error, entry.SQLText);
        if (!stored)
            detail += QStringLiteral("\r\n下次开始时间未能保存:") + storeError;
        report(entry, QStringLiteral("运行失败:") + error, detail);
        return;
    }
    if (!stored) {
        report(entry, QStringLiteral("开始时间未能保存:") + storeError,
               QStringLiteral("下次开始时间%1未能保存:%2").arg(FormatDateTime(entry.StartTime), storeError));
        return;
    }
    clearReport(autoId);
}

bool CTransactionTip::runStatement(const TransactionEntry &entry, int *rowCount, QString *error)
{
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = entry.SQLText; // as FillTransactionParameters finished it
    request.IdentityFilled = true;
    CGetData reply;
    if (!SubmitChecked(request, reply, error))
        return false;
    *rowCount = reply.Number4;
    return true;
}

bool CTransactionTip::storeStart(const TransactionEntry &entry, QString *error)
{
    return UpdateRowByKey(QStringLiteral("AUTO"), QStringLiteral("AutoID"), entry.AutoID,
                          {{QStringLiteral("StartTime"), FormatDateTime(entry.StartTime)}}, error);
}

CTransactionTip::Claim CTransactionTip::claimStart(TransactionEntry &entry, const QDateTime &next, QString *error)
{
    // Read first: that another client ran it is no failed request.
    QList<ResultRow> rows;
    if (!QueryRows(QStringLiteral("select StartTime from Auto where AutoID=%1").arg(entry.AutoID), &rows)) {
        *error = QStringLiteral("开始时间读取失败");
        return Claim::Failed;
    }
    if (rows.isEmpty()) {
        *error = QStringLiteral("事务已不存在");
        return Claim::Failed;
    }
    // A start stored that is not the one this client holds: another client
    // ran the transaction and stored its next start (or this client's own
    // store of it failed, and it is due again).
    const QString stored = rows.first().value(QStringLiteral("STARTTIME"));
    QDateTime storedStart;
    if (ParseDateText(stored, &storedStart) && storedStart != entry.StartTime) {
        entry.StartTime = storedStart;
        return Claim::RunElsewhere;
    }
    // Written only while the table still holds the start read: of two clients
    // that read it at once, one claims it.
    if (!UpdateValueAsRead(QStringLiteral("AUTO"), QStringLiteral("AutoID"), entry.AutoID, QStringLiteral("StartTime"),
                           stored, FormatDateTime(next), error))
        return Claim::Failed;
    return Claim::Claimed;
}

void CTransactionTip::ClearTransactions()
{
    if (entries_.isEmpty() && skipped_.isEmpty())
        return;
    if (!NetworkMode()) {
        for (const TransactionEntry &entry : entries_)
            KillTimer(entry.AutoID);
    }
    entries_.clear();
    skipped_.clear();
    reports_.clear();
    if (list_)
        list_->setRowCount(0);
    listFilled_ = false;
}

QString CTransactionTip::GetRunCode(int autoId) const
{
    const int index = indexOf(autoId);
    return index < 0 ? QString() : entries_.at(index).RunCode;
}

QString CTransactionTip::GetParameter(int autoId) const
{
    const int index = indexOf(autoId);
    return index < 0 ? QString() : entries_.at(index).Parameter;
}
