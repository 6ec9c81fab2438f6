// Statements outside a transaction: each runs in a transaction of the
// driver's own, whose check says whether it wrote from the transaction's own
// counts, whatever the statement's tag says ("SELECT 5" of a CREATE TABLE …
// AS). Where a request is measured or timed (the application server's), that
// transaction's end is decided once its results are read: rows refused for
// the request's memory undo what the statement wrote, and a commit that
// stores a write is marked as under way before the request's time is looked
// at, as the connection's own commits are (Connection::endTrans).

#include "platform/db/postgres/postgres_driver.h"

#include "platform/db/ado_types.h"
#include "platform/db/postgres/postgres_row_stream.h"
#include "platform/db/statement_screen.h"
#include "platform/request_deadline.h"

#include <libpq-fe.h>

#include <algorithm>

namespace platform::db::postgres {

namespace {

// The rows of a result were refused for the request's memory.
bool rowsRefused(const ResultPtr &result)
{
    const StreamedRows *streamed = result ? streamedRowsOf(result.get()) : nullptr;
    return streamed && !streamed->refusal.isEmpty();
}

QByteArray stateOf(const ResultPtr &result)
{
    const char *state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    return state ? QByteArray(state) : QByteArray();
}

// The engine's refusal of a statement that runs only outside any transaction
// (VACUUM, CREATE DATABASE, … : 25001) or ends transactions of its own (a
// procedure that commits: 2D000), given before it did anything.
bool runsOnlyOnItsOwn(const QByteArray &state)
{
    return state == "25001" || state == "2D000";
}

} // namespace

// The check after a statement in its transaction: one row when the
// transaction got a number, which it does only once it writes.
bool PostgresDriver::transactionWrote(const ResultPtr &check)
{
    return succeeded(check) && qstrcmp(PQcmdTuples(check.get()), "1") == 0;
}

bool PostgresDriver::decidesEnding() const
{
    return streaming() || platform::requestLimitMs() > 0;
}

// Rolled back when a statement from `from` to the check failed or had its
// rows refused; otherwise committed, a commit that stores a write marked
// first and refused once the request's time is up.
PipelineEnding PostgresDriver::ownEnding(size_t from, size_t check, CommitMark *mark)
{
    return [from, check, mark](const std::vector<ResultPtr> &results) -> QByteArray {
        for (size_t k = from; k <= check; ++k) {
            if (!succeeded(results[k]) || rowsRefused(results[k]))
                return "rollback";
        }
        mark->wrote = transactionWrote(results[check]);
        if (mark->wrote) {
            platform::noteRequestCommitBegins();
            mark->marked = true;
            if (platform::requestTimeIsUp()) {
                mark->stopped = true;
                return "rollback";
            }
        }
        return "commit";
    };
}

// After a pipeline ended by ownEnding: whether its transaction committed.
// When the statements succeeded, why it did not (the request's time was up,
// the commit failed) goes into *error. The request's commit mark is settled,
// and a transaction left open after a failure is rolled back.
bool PostgresDriver::endedOwn(ResultPtr &end, const CommitMark &mark, bool statementsOk, Error *error)
{
    Error reason;
    bool committed = false;
    if (mark.stopped)
        fail(&reason, hr::kTimeout, kSource,
             QStringLiteral("请求执行超过%1毫秒,已停止").arg(platform::requestLimitMs()));
    else if (end && handle(end, nullptr, nullptr, nullptr, &reason))
        committed = qstrcmp(PQcmdStatus(end.get()), "COMMIT") == 0
                    || fail(&reason, hr::kUnspecified, kSource, QStringLiteral("事务已回滚。"));
    else if (!end)
        connectionFailed(&reason);
    if (mark.marked)
        platform::noteRequestCommitEnds(committed && mark.wrote);
    if (conn_ && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        Error ignored;
        command("rollback", &ignored);
    }
    if (statementsOk && !committed && error)
        *error = reason;
    return committed;
}

bool PostgresDriver::outside(const QString &sql, const QByteArray &text, const std::vector<Value> &params,
                             RowSet *rows, bool *producedRows, int64_t *affected, Error *error)
{
    // One statement goes the extended protocol's way (bound values go no
    // other), which COPY's data does not take.
    const bool bound = !params.empty();
    const StatementShape shape = bound ? StatementShape() : statementShape(sql, true);
    if (bound || (shape.statements == 1 && shape.firstWord != QLatin1String("copy"))) {
        QByteArray state;
        Error reason;
        if (alone(text, params, rows, producedRows, affected, &reason, &state))
            return true;
        if (bound || !runsOnlyOnItsOwn(state))
            return failWith(reason, error);
    }
    return simpleAlone(text, params, rows, producedRows, affected, error, shape.statements);
}

// A statement of the connection's own outside a transaction, that may write
// whatever its text begins with (a select calling a function that writes, a
// data-modifying WITH, a table made from a query): with the check whether it
// wrote, in one implicit transaction (one round trip), or where the ending is
// decided in a transaction begun for it (a second one).
bool PostgresDriver::alone(const QByteArray &text, const std::vector<Value> &params, RowSet *rows,
                           bool *producedRows, int64_t *affected, Error *error, QByteArray *failedState)
{
    std::vector<ResultPtr> results;
    if (!decidesEnding()) {
        const std::vector<PipelineStep> steps{kFlushCountsStep, {text, &params}, kWroteCheckStep};
        pipeline(steps, &results);
        if (failedState)
            *failedState = stateOf(results[1]);
        const bool ok = handle(results[1], rows, producedRows, affected, error);
        stored_ = stored_ || (ok && transactionWrote(results[2]));
        return ok;
    }
    const std::vector<PipelineStep> steps{kBeginStep, kFlushCountsStep, {text, &params}, kWroteCheckStep};
    CommitMark mark;
    const PipelineEnding ending = ownEnding(0, 3, &mark);
    pipeline(steps, &results, &ending);
    if (failedState)
        *failedState = stateOf(results[2]);
    const bool ok = handle(results[0], nullptr, nullptr, nullptr, error)
                    && handle(results[2], rows, producedRows, affected, error);
    const bool committed = endedOwn(results[4], mark, ok, error);
    stored_ = stored_ || (committed && mark.wrote);
    return ok && committed;
}

// A text of several statements, or a statement the engine runs only on its
// own, through the simple protocol. Where the ending is decided, several
// statements run in a transaction begun for them; a statement that must run
// on its own is called stored by its tag (VACUUM, a procedure's commits).
bool PostgresDriver::simpleAlone(const QByteArray &text, const std::vector<Value> &params, RowSet *rows,
                                 bool *producedRows, int64_t *affected, Error *error, int statements)
{
    if (statements > 1 && decidesEnding()) {
        if (!command(("begin; " + kFlushCounts).constData(), error))
            return false;
        ResultPtr result(run(text, params));
        const bool ok = handle(result, rows, producedRows, affected, error);
        CommitMark mark;
        std::vector<ResultPtr> results(2);
        if (ok) {
            const PipelineEnding ending = ownEnding(0, 0, &mark);
            pipeline({kWroteCheckStep}, &results, &ending);
        }
        const bool committed = endedOwn(results[1], mark, ok, error);
        stored_ = stored_ || (committed && mark.wrote);
        return ok && committed;
    }
    // What runs here commits by itself (a procedure's own COMMITs, the simple
    // protocol's implicit transaction): a commit under way from its start,
    // neither interrupted nor given up half-way, so that the request is not
    // told "stopped" while what it committed stays; refused before it starts
    // once the request's time is up.
    platform::noteRequestCommitBegins();
    committingAlone_.store(true);
    if (platform::requestTimeIsUp()) {
        committingAlone_.store(false);
        platform::noteRequestCommitEnds(false);
        return fail(error, hr::kTimeout, kSource,
                    QStringLiteral("请求执行超过%1毫秒,已停止").arg(platform::requestLimitMs()));
    }
    ResultPtr result(run(text, params));
    committingAlone_.store(false);
    const bool wrote = result && (writtenAsTagged(result.get()) || statements > 1);
    const bool ok = handle(result, rows, producedRows, affected, error);
    stored_ = stored_ || (ok && wrote);
    platform::noteRequestCommitEnds(ok && wrote);
    // What it changed is handed over before the next transaction's check
    // counts it as its own.
    PQclear(PQexec(conn_, kFlushCounts.constData()));
    return ok;
}

// Outside a transaction: one for all of them. Should one fail, or have its
// rows refused, that transaction undoes the others too: then each runs again
// on its own.
void PostgresDriver::batchAlone(std::vector<BatchQuery> &queries, const std::vector<QByteArray> &texts)
{
    if (std::all_of(queries.begin(), queries.end(), [](const BatchQuery &q) { return q.writesNothing; })) {
        readsAlone(queries, texts);
        return;
    }
    const bool decides = decidesEnding();
    std::vector<PipelineStep> steps;
    if (decides)
        steps.push_back(kBeginStep);
    steps.push_back(kFlushCountsStep);
    const size_t first = steps.size();
    for (size_t i = 0; i < queries.size(); ++i)
        steps.push_back({texts[i], &queries[i].params, false, true});
    steps.push_back(kWroteCheckStep);
    const size_t check = steps.size() - 1;
    std::vector<ResultPtr> results;
    CommitMark mark;
    const PipelineEnding ending = ownEnding(0, check, &mark);
    pipeline(steps, &results, decides ? &ending : nullptr);
    bool whole = true;
    for (size_t k = 0; k <= check && whole; ++k)
        whole = succeeded(results[k]) && !rowsRefused(results[k]);
    Error ignored;
    const bool committed = decides ? endedOwn(results.back(), mark, whole, &ignored) : whole;
    if (!whole || !committed) {
        for (BatchQuery &q : queries) {
            q.rows.clear();
            q.produced = false;
        }
        Driver::executeBatch(queries);
        return;
    }
    for (size_t i = 0; i < queries.size(); ++i) {
        BatchQuery &q = queries[i];
        q.ok = handle(results[first + i], &q.rows, &q.produced, nullptr, &q.error);
    }
    stored_ = stored_ || (decides ? mark.wrote : transactionWrote(results[check]));
}

// Reads of forms that write nothing, in one round trip without a transaction
// of the driver's own or a hand-over of counts: nothing is to be decided at
// their end. The check still closes it (costing nothing when no transaction
// number was taken): a function the engine runs while it plans a read, said
// to change nothing, may have stored all the same.
void PostgresDriver::readsAlone(std::vector<BatchQuery> &queries, const std::vector<QByteArray> &texts)
{
    std::vector<PipelineStep> steps;
    for (size_t i = 0; i < queries.size(); ++i)
        steps.push_back({texts[i], &queries[i].params, false, true});
    steps.push_back(kWroteCheckStep);
    std::vector<ResultPtr> results;
    pipeline(steps, &results);
    stored_ = stored_ || (results.size() == steps.size() && transactionWrote(results.back()));
    bool whole = true;
    for (size_t k = 0; k < results.size() && whole; ++k)
        whole = succeeded(results[k]) && !rowsRefused(results[k]);
    if (!whole) {
        // Each on its own, so that each failure is its own.
        for (BatchQuery &q : queries) {
            q.rows.clear();
            q.produced = false;
        }
        Driver::executeBatch(queries);
        return;
    }
    for (size_t i = 0; i < queries.size(); ++i) {
        BatchQuery &q = queries[i];
        q.ok = handle(results[i], &q.rows, &q.produced, nullptr, &q.error);
    }
}

} // namespace platform::db::postgres
