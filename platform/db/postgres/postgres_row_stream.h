#pragma once

#include "platform/db/postgres/postgres_statement.h"
#include "platform/db/row_set.h"

#include <QString>

#include <functional>

#include <libpq-fe.h>

namespace platform::db::postgres {

// Rows read as they come, one at a time (libpq's single-row mode), where a
// request's memory is measured (platform::requestMemoryMeasured): a result
// past it is refused before libpq ever holds it whole. The rows go into a row
// set that the statement's own result then carries, or the refusal does.
struct StreamedRows {
    RowSet rows;     // cells only: the columns are described where the result is handled
    QString refusal; // not empty: the rows were refused, and dropped
};

// Lets the connection's results carry streamed rows; once, after connecting.
// False when libpq would not: rows are then read whole.
bool allowRowStreams(PGconn *conn);

// Asks libpq for the rows of the query it is on now one at a time; false
// when it will give them whole (the query has begun giving results, or is not
// one that gives rows).
bool streamRows(PGconn *conn);

// Reads the results of the query libpq is on now, up to the end that says
// there are no more: the statement's own result, with the rows that came one
// at a time carried by it. `keepFirst`: the first result is kept (a step of a
// pipeline), else the last (a text of several statements, as PQexec keeps
// it). Once rows are refused `cancel` stops the statement, and whatever rows
// still come are dropped as they come.
ResultPtr readResults(PGconn *conn, bool keepFirst, const std::function<void()> &cancel);

// What a result carries; none for a result whose rows came whole.
StreamedRows *streamedRowsOf(const PGresult *result);

} // namespace platform::db::postgres
