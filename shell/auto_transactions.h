#pragma once

#include "shell/transaction_entry.h"

#include "core/result_rows.h"

#include <QDateTime>
#include <QString>

// The condition on table "Auto" that picks a group's automatic transactions: those
// whose AutoID the group's list (a document of "ITEM" elements with attribute
// "AUTOID") names, and every background one.
QString AutoTransactionCondition(const QString &groupAutoSet);

// One row of table "Auto" as the runner takes it; an empty start means `now`.
TransactionEntry TransactionEntryFromRow(const ResultRow &row, const QDateTime &now);
