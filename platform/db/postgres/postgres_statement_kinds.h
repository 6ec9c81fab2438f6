#pragma once

#include "platform/db/value.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace platform::db::postgres {

// What the driver tells apart by a statement's text alone.

// An insert, update or delete that gives no rows back: a plan of it that went
// stale is planned again by the server, as no result type can change.
bool returnsNoRows(const QByteArray &sql);

// The BEGIN the connection sends for a transaction it begins.
bool isOwnBegin(const QByteArray &sql);
bool endsTransaction(const QByteArray &sql);
bool isTransactionControl(const QByteArray &sql);
bool rollsBack(const QByteArray &text);
bool isCommit(const QByteArray &text);

// Statements that may go into a pipeline: one statement that reads or writes
// rows (the extended protocol takes one statement only, a pipeline no COPY).
bool pipelines(const QString &sql, const std::vector<Value> &params);

} // namespace platform::db::postgres
