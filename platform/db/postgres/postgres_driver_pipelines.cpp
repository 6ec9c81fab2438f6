// How the driver sends statements in pipelines, in one round trip where it
// can: batches in a transaction, statements held for the next one and
// transaction control (statements outside a transaction:
// postgres_own_transactions.cpp).

#include "platform/db/postgres/postgres_driver.h"

#include "platform/db/ado_types.h"
#include "platform/db/postgres/postgres_statement_kinds.h"
#include "platform/db/schema_generation.h"
#include "platform/db/statement_failure.h"

#include <libpq-fe.h>

namespace platform::db::postgres {

// Inside a transaction each query has its savepoint, all in one round
// trip; after a failure, undone to its savepoint, the queries after it run
// on their own. Where a failure ends the transaction there are no
// savepoints, and the queries after a failure fail with it.
void PostgresDriver::batchInTransaction(std::vector<BatchQuery> &queries, const std::vector<QByteArray> &texts)
{
    const bool scopeGuards = !failureEndsTransaction();
    const auto guarded = [&](size_t i) { return scopeGuards || queries[i].ownFailure; };
    std::vector<PipelineStep> steps;
    const Opening opening = openPipeline(&steps, false);
    std::vector<size_t> at;
    for (size_t i = 0; i < queries.size(); ++i) {
        if (guarded(i))
            steps.push_back(kSavepointStep);
        at.push_back(steps.size());
        steps.push_back({texts[i], &queries[i].params, false, guarded(i) || returnsNoRows(texts[i])});
        if (guarded(i))
            steps.push_back(kReleaseStep);
    }
    std::vector<ResultPtr> results;
    pipeline(steps, &results);
    Error error;
    if (!opened(opening, steps, results, &error)) {
        for (BatchQuery &q : queries) {
            q.ok = false;
            q.error = error;
        }
        return;
    }
    size_t failed = queries.size();
    for (size_t i = 0; i < queries.size() && failed == queries.size(); ++i) {
        if (!succeeded(results[at[i]]))
            failed = i;
    }
    if (failed < queries.size()) {
        BatchQuery &q = queries[failed];
        const bool stale = isStalePlan(results[at[failed]].get());
        q.ok = handle(results[at[failed]], &q.rows, &q.produced, nullptr, &q.error);
        if (guarded(failed)) {
            Error ignored;
            command(kUndo.constData(), &ignored);
            // Undone: it runs again as it stands.
            if (stale)
                q.ok = execute(q.sql, q.params, &q.rows, &q.produced, nullptr, &q.error);
        } else {
            failed_ = q.error;
        }
    }
    // Rows are read once the transaction is sound again: their columns'
    // names may need the catalogue.
    for (size_t i = 0; i < failed; ++i) {
        BatchQuery &q = queries[i];
        q.ok = handle(results[at[i]], &q.rows, &q.produced, nullptr, &q.error);
    }
    // After a failure undone the others run on their own; after one that ended the transaction they fail.
    for (size_t i = failed + 1; i < queries.size(); ++i) {
        BatchQuery &q = queries[i];
        q.ok = guarded(failed) && execute(q.sql, q.params, &q.rows, &q.produced, nullptr, &q.error);
        if (!guarded(failed))
            q.error = *failed_;
    }
}

// Runs the steps in one round trip, reusable ones as prepared statements.
void PostgresDriver::pipeline(const std::vector<PipelineStep> &steps, std::vector<ResultPtr> *results,
                              const PipelineEnding *ending)
{
    prepared_.settle(conn_, schemaGeneration());
    if (streaming()) {
        const std::function<void()> cancel = cancelling();
        runPipeline(conn_, steps, results, &prepared_, &cancel, ending);
    } else {
        runPipeline(conn_, steps, results, &prepared_, nullptr, ending);
    }
}

// Sends a statement whose failure is ignored, on its own between a
// savepoint and its release.
void PostgresDriver::sendIgnored()
{
    if (!ignored_)
        return;
    const Ignored statement = std::move(*ignored_);
    ignored_.reset();
    Error dropped;
    guardedInPipeline(statement.text, statement.params, false, nullptr, nullptr, nullptr, &dropped);
}

// Sends a BEGIN that waits for its first statement.
bool PostgresDriver::flushBegin(Error *error)
{
    if (!beginPending_)
        return true;
    // Reads asked for at the transaction's start go with its BEGIN, whatever
    // statement comes first.
    if (startReadsWaiting()) {
        std::vector<PipelineStep> steps;
        const Opening o = openPipeline(&steps, false);
        std::vector<ResultPtr> results;
        pipeline(steps, &results);
        return opened(o, steps, results, error);
    }
    beginPending_ = false;
    return command(beginText().constData(), error);
}

// Appends the opening steps: a BEGIN that waits (with the writers' lock, in
// the connection's own session), the held statements, the savepoint.
PostgresDriver::Opening PostgresDriver::openPipeline(std::vector<PipelineStep> *steps, bool savepoint)
{
    Opening o;
    if (beginPending_) {
        o.begins = true;
        steps->push_back(kBeginStep);
        if (restrictedSession_) {
            steps->push_back(kFlushCountsStep);
        } else {
            for (const QByteArray &step : kWriteLockSteps)
                steps->push_back({step, nullptr, false, true});
        }
        // The reads asked for at the start, under the lock, before anything of
        // the transaction's own.
        if (startReadsWaiting()) {
            o.readsFrom = steps->size();
            for (size_t i = 0; i < startReads_.texts.size(); ++i)
                steps->push_back({startReads_.texts[i], nullptr, false, true});
            o.readsTo = steps->size();
            startReads_.sent = true;
        }
    }
    beginPending_ = false;
    if (!held_.empty()) {
        o.heldFrom = steps->size();
        for (const QByteArray &statement : held_)
            steps->push_back({statement, nullptr, false, returnsNoRows(statement)});
        o.heldTo = steps->size();
        held_.clear();
        o.held = true;
    }
    if (savepoint)
        steps->push_back(kSavepointStep);
    o.count = steps->size();
    return o;
}

// Whether the opening steps all ran. Held statements that failed (or never
// ran) fail the transaction, as a BEGIN that did not get the lock does.
bool PostgresDriver::opened(const Opening &o, const std::vector<PipelineStep> &steps, std::vector<ResultPtr> &results,
                            Error *error)
{
    // The reads at the start keep their results for their asker (a read that
    // failed fails the transaction with it, below).
    const size_t kept = startReads_.results.size();
    for (size_t k = o.readsFrom; k < o.readsTo; ++k) {
        // A read that ran and failed (its table gone or changed, its kept plan
        // stale), unlike one a failure before it kept from running.
        startReads_.failed.push_back(results[k] && !succeeded(results[k])
                                     && PQresultStatus(results[k].get()) != PGRES_PIPELINE_ABORTED);
        startReads_.results.push_back(succeeded(results[k]) ? std::move(results[k]) : ResultPtr());
    }
    for (size_t k = 0; k < o.count; ++k) {
        if (k >= o.readsFrom && k < o.readsTo && startReads_.results[kept + k - o.readsFrom])
            continue; // succeeded, kept for its asker
        Error reason;
        if (!handle(results[k], nullptr, nullptr, nullptr, &reason)) {
            if (k >= o.heldFrom && k < o.heldTo)
                reason.statement = QString::fromUtf8(steps[k].text);
            // The transaction failed with them (a lock not had in time).
            if (o.held || o.begins)
                failed_ = reason;
            return failWith(reason, error);
        }
    }
    return true;
}

// Sends the held statements on their own, in one round trip.
bool PostgresDriver::sendHeld(Error *error)
{
    if (held_.empty())
        return true;
    std::vector<PipelineStep> steps;
    const Opening o = openPipeline(&steps, false);
    std::vector<ResultPtr> results;
    pipeline(steps, &results);
    return opened(o, steps, results, error);
}

bool PostgresDriver::transactionControl(const QByteArray &text, Error *error)
{
    // A transaction begins: nothing of it is known yet.
    if (!beginPending_ && PQtransactionStatus(conn_) == PQTRANS_IDLE)
        forgetTaggedWrite();
    if (rollsBack(text))
        partlyUndone_ = true;
    // BEGIN waits for the transaction's first statement and goes with it;
    // a transaction that ran nothing ends without a word to the server.
    if (beginPending_ && held_.empty() && endsTransaction(text)) {
        beginPending_ = false;
        return true;
    }
    if (!beginPending_ && isOwnBegin(text) && PQtransactionStatus(conn_) == PQTRANS_IDLE) {
        beginPending_ = true;
        return true;
    }
    // A commit says whether its transaction stored anything, in the same
    // round trip; a failed transaction's commit only rolls it back.
    if (isCommit(text) && (!held_.empty() || ignored_ || PQtransactionStatus(conn_) == PQTRANS_INTRANS))
        return commitInPipeline(text, error);
    // Held statements run before a savepoint, its release or a rollback.
    Error heldFailure;
    if (!sendHeld(&heldFailure) && !rollsBack(text))
        return failWith(heldFailure, error);
    if (!flushBegin(error))
        return false;
    const bool wasIdle = PQtransactionStatus(conn_) == PQTRANS_IDLE;
    const bool ownBegin = isOwnBegin(text) && wasIdle;
    ResultPtr result(PQexec(conn_, ownBegin ? beginText().constData() : text.constData()));
    // A transaction begun otherwise hands its counts over at its end too.
    if (!ownBegin && wasIdle && PQtransactionStatus(conn_) == PQTRANS_INTRANS)
        PQclear(PQexec(conn_, kFlushCounts.constData()));
    // COMMIT of a transaction the server had already given up answers "ROLLBACK".
    const bool rolledBack = result && isCommit(text) && qstrcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0;
    bool ok = handle(result, nullptr, nullptr, nullptr, error);
    // A BEGIN that did not get the lock in time leaves no transaction behind.
    if (!ok && ownBegin && PQtransactionStatus(conn_) != PQTRANS_IDLE)
        PQclear(PQexec(conn_, "rollback"));
    if (ok && rolledBack)
        ok = fail(error, hr::kUnspecified, kSource, QStringLiteral("事务已回滚。"));
    // A rollback (to any savepoint there is: none is made after a failure)
    // undoes a failure.
    if (ok && rollsBack(text) && PQtransactionStatus(conn_) != PQTRANS_INERROR)
        failed_.reset();
    return ok;
}

bool PostgresDriver::readAtTransactionStart(const std::vector<QString> &queries)
{
    if (!conn_ || beginPending_ || PQtransactionStatus(conn_) != PQTRANS_IDLE || restrictedSession_ || queries.empty())
        return false;
    startReads_ = StartReads();
    // They go prepared: a plan that no longer fits the tables it reads fails
    // the transaction's start, and reads as something changed.
    for (const QString &sql : queries) {
        if (!pipelines(sql, {}) || sql.contains(u';')) {
            startReads_ = StartReads();
            return false;
        }
        startReads_.texts.push_back(sql.toUtf8());
    }
    startReads_.thread = std::this_thread::get_id();
    return true;
}

std::vector<BatchQuery> PostgresDriver::takeTransactionStartReads()
{
    StartReads taken = std::move(startReads_);
    startReads_ = StartReads();
    if (!taken.sent)
        return {};
    std::vector<BatchQuery> reads(taken.texts.size());
    for (size_t i = 0; i < reads.size(); ++i) {
        reads[i].sql = QString::fromUtf8(taken.texts[i]);
        if (i < taken.results.size() && taken.results[i])
            reads[i].ok = handle(taken.results[i], &reads[i].rows, &reads[i].produced, nullptr, &reads[i].error);
        else if (i < taken.failed.size() && taken.failed[i])
            reads[i].ok = true; // what it would read is no longer there: no rows of it stand
    }
    return reads;
}

bool PostgresDriver::startReadsWaiting() const
{
    return !startReads_.texts.empty() && !startReads_.sent && startReads_.thread == std::this_thread::get_id();
}

bool PostgresDriver::readsAfter() const
{
    return !afterRead_.text.isEmpty() && afterRead_.thread == std::this_thread::get_id();
}

// The held statements, the check whether the transaction stored anything
// (unless a statement's tag said so already), the COMMIT and the query read
// after it, in one round trip. A held statement that fails leaves the
// transaction open, failed.
bool PostgresDriver::commitInPipeline(const QByteArray &text, Error *error)
{
    std::vector<PipelineStep> steps;
    // A statement whose failure is ignored goes between a savepoint and
    // its release, with the connection's full rights.
    std::optional<Ignored> ignored = std::move(ignored_);
    ignored_.reset();
    const Opening o = openPipeline(&steps, ignored.has_value());
    const bool knownWrite = taggedWrite_ && !partlyUndone_;
    const size_t at = steps.size() + (ignored ? 2 : 0);
    const size_t commitAt = at + (knownWrite ? 0 : 1);
    if (ignored) {
        steps.push_back({ignored->text, &ignored->params, false, true});
        steps.push_back(kReleaseStep);
    }
    const bool reads = readsAfter();
    if (!knownWrite)
        steps.push_back(kWroteCheckStep);
    // A commit has no plan to go stale: prepared once per session.
    steps.push_back({text, nullptr, reads, true});
    if (reads)
        steps.push_back({afterRead_.text, nullptr, false, true});
    std::vector<ResultPtr> results;
    pipeline(steps, &results);
    bool ok = opened(o, steps, results, error);
    if (ok && ignored && !succeeded(results[o.count])) {
        // It failed, and nothing after it ran: undone, the commit goes again
        // (after the statement as it stands, when only its plan was stale).
        const bool stale = isStalePlan(results[o.count].get());
        Error dropped;
        command(kUndo.constData(), &dropped);
        if (stale)
            guardedInPipeline(ignored->text, ignored->params, false, nullptr, nullptr, nullptr, &dropped, true);
        return commitInPipeline(text, error);
    }
    const bool wrote = ok && (knownWrite || transactionWrote(results[at]));
    if (ok) {
        const bool rolledBack =
            results[commitAt] && qstrcmp(PQcmdStatus(results[commitAt].get()), "ROLLBACK") == 0;
        ok = handle(results[commitAt], nullptr, nullptr, nullptr, error);
        if (ok && rolledBack)
            ok = fail(error, hr::kUnspecified, kSource, QStringLiteral("事务已回滚。"));
    }
    stored_ = stored_ || (ok && wrote);
    if (ok && reads && PQtransactionStatus(conn_) == PQTRANS_IDLE)
        afterRead_.result = std::move(results[commitAt + 1]);
    return ok;
}

// The result read after the transaction's end, when this statement is that
// query; any other statement drops it.
ResultPtr PostgresDriver::takeAfterRead(const QByteArray &text, const std::vector<Value> &params)
{
    ResultPtr kept = std::move(afterRead_.result);
    if (kept && succeeded(kept) && text == afterRead_.text && params.empty()
        && afterRead_.thread == std::this_thread::get_id() && !beginPending_
        && PQtransactionStatus(conn_) == PQTRANS_IDLE)
        return kept;
    return nullptr;
}

// A statement whose failure ends the transaction: no savepoint, in one
// round trip with what was held; its failure fails the transaction.
bool PostgresDriver::unguardedInPipeline(const QByteArray &text, const std::vector<Value> &params, RowSet *rows,
                                         bool *producedRows, int64_t *affected, Error *error)
{
    std::vector<PipelineStep> steps;
    const Opening o = openPipeline(&steps, false);
    steps.push_back({text, &params, false, returnsNoRows(text)});
    std::vector<ResultPtr> results;
    pipeline(steps, &results);
    Error reason;
    if (opened(o, steps, results, &reason) && handle(results[o.count], rows, producedRows, affected, &reason))
        return true;
    failed_ = reason;
    return failWith(reason, error);
}

// The statement between a savepoint and its release, all three (and a
// BEGIN that waits and the held statements) in one round trip; a failure
// is undone to the savepoint in a second one.
bool PostgresDriver::guardedInPipeline(const QByteArray &text, const std::vector<Value> &params, bool mayHoldMore,
                                       RowSet *rows, bool *producedRows, int64_t *affected, Error *error, bool again)
{
    std::vector<PipelineStep> steps;
    const Opening o = openPipeline(&steps, true);
    steps.push_back({text, &params, false, !again});
    steps.push_back(kReleaseStep);
    std::vector<ResultPtr> results;
    pipeline(steps, &results);
    if (!opened(o, steps, results, error))
        return false;
    ResultPtr &statement = results[o.count];
    const bool syntax = statement && qstrcmp(PQresultErrorField(statement.get(), PG_DIAG_SQLSTATE), "42601") == 0;
    const bool stale = !again && isStalePlan(statement.get());
    if (handle(statement, rows, producedRows, affected, error))
        return true;
    Error ignored;
    command(kUndo.constData(), &ignored);
    // A prepared plan that went stale: undone, the text runs again as it stands.
    if (stale)
        return guardedInPipeline(text, params, mayHoldMore, rows, producedRows, affected, error, true);
    // A text the screen took for one statement that the server splits in
    // more goes the simple way.
    if (mayHoldMore && syntax) {
        if (!command(kSavepoint.constData(), error))
            return false;
        ResultPtr again(run(text, {}));
        const bool ok = handle(again, rows, producedRows, affected, error);
        command(ok ? kRelease.constData() : kUndo.constData(), &ignored);
        return ok;
    }
    return false;
}

} // namespace platform::db::postgres
