#include "shell/auto_transactions.h"

#include "core/date_text.h"

#include <QList>
#include <QPair>
#include <QStringList>

QString AutoTransactionCondition(const QString &groupAutoSet)
{
    QStringList terms;
    if (!groupAutoSet.isEmpty()) {
        QList<QPair<QString, QString>> items;
        ReadKeyedItems(groupAutoSet, QStringLiteral("AUTOID"), &items);
        for (const auto &item : items) {
            // The list is stored text: only a number may become part of the SQL.
            bool number = false;
            const int autoId = item.first.trimmed().toInt(&number);
            if (number)
                terms << QStringLiteral("AutoID=%1").arg(autoId);
        }
    }
    // Background transactions are loaded for every group: their statements run
    // with the rights of whoever is logged in.
    terms << QStringLiteral("TransactionType=1");
    return terms.join(QStringLiteral(" or "));
}

TransactionEntry TransactionEntryFromRow(const ResultRow &row, const QDateTime &now)
{
    TransactionEntry entry;
    entry.AutoID = row.value(QStringLiteral("AUTOID")).toInt();
    entry.TransactionName = row.value(QStringLiteral("TRANSACTIONNAME"));
    entry.TransactionType = row.value(QStringLiteral("TRANSACTIONTYPE")).toInt();
    entry.TransactionTip = row.value(QStringLiteral("TRANSACTIONTIP"));
    entry.SQLText = row.value(QStringLiteral("SQLTEXT"));
    entry.Parameter = row.value(QStringLiteral("PARAMETER"));
    entry.RunCircle = row.value(QStringLiteral("RUNCIRCLE")).toInt();
    entry.RunCode = row.value(QStringLiteral("RUNCODE"));
    const QString start = row.value(QStringLiteral("STARTTIME"));
    if (start.isEmpty() || !ParseDateText(start, &entry.StartTime))
        entry.StartTime = now;
    return entry;
}
