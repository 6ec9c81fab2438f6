#pragma once

#include "platform/db/value.h"

#include <QByteArray>
#include <QHash>

#include <libpq-fe.h>

#include <functional>
#include <memory>
#include <vector>

namespace platform::db::postgres {

struct ResultDeleter {
    void operator()(PGresult *result) const { PQclear(result); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// Values bound to a statement's $n placeholders as libpq sends them: texts in
// the server's input forms, bytea in binary, null pointers for nulls.
class BoundValues {
public:
    explicit BoundValues(const std::vector<Value> &values);

    int count() const { return int(values_.size()); }
    const Oid *types() const { return types_.data(); }
    const char *const *values() const { return values_.data(); }
    const int *lengths() const { return lengths_.data(); }
    const int *formats() const { return formats_.data(); }

private:
    std::vector<QByteArray> storage_;
    std::vector<const char *> values_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
    std::vector<Oid> types_;
};

// One statement of a pipeline. With syncAfter the statements before it end
// their implicit transaction there, so a failure does not reach past it.
struct PipelineStep {
    QByteArray text;
    const std::vector<Value> *params = nullptr;
    bool syncAfter = false;
    // May run as a statement prepared on the connection: only where a plan
    // that went stale cannot cost more than the statement's own failure.
    bool reusable = false;
};

// Statements a connection prepared for texts it sends again and again, so the
// server parses and plans them once. A text is prepared the second time it
// comes. The server keeps them across transactions and rollbacks; when one
// went stale (a table changed under it) they are all forgotten and dropped at
// the next chance.
class PreparedStatements {
public:
    // Drops the server's statements if they were forgotten; not inside a
    // failed transaction, where the server refuses it.
    void settle(PGconn *conn, uint64_t generation);
    void forget();
    void clear(); // a new session: nothing is prepared on the server

    QByteArray nameOf(const QByteArray &key) const { return names_.value(key); }
    // Whether the text came before (and room is left for it); marks it seen.
    bool worthPreparing(const QByteArray &key);
    // Marks a text sent as it stands where it could not be prepared; whether
    // it came before, so that it is prepared (or was) where it can be.
    bool comesAgain(const QByteArray &text, const std::vector<Value> &params);
    QByteArray newName();
    void add(const QByteArray &key, const QByteArray &name) { names_.insert(key, name); }

private:
    QHash<QByteArray, QByteArray> names_;
    QHash<QByteArray, int> seen_;
    uint64_t counter_ = 0;
    uint64_t generation_ = 0;
    bool dropPending_ = false;
};

// A prepared statement's failure that says its plan went stale (or the server
// no longer has it): the same text unprepared may well succeed.
bool isStalePlan(const PGresult *result);

// Decides how the transaction of a pipeline's last sync section ends, once
// every step's result has been read and before the server gets the Sync that
// would commit an implicit transaction: the statement returned ("commit",
// "rollback") goes before the Sync; an empty one sends none.
using PipelineEnding = std::function<QByteArray(const std::vector<ResultPtr> &results)>;

// Sends the statements at once (one round trip to the server) and reads each
// one's result into `results`, in order: a statement after a failure in the
// same sync section gets PGRES_PIPELINE_ABORTED. False when the connection
// failed; its error message says why.
// Reusable steps run prepared when `prepared` is given. With `cancel` the
// rows of each step are read as they come (see postgres_row_stream.h).
// With `ending` the last section's Sync waits for its decision (a second
// round trip); `results` then holds one more entry, the ending statement's
// result (null when none was sent).
bool runPipeline(PGconn *conn, const std::vector<PipelineStep> &steps, std::vector<ResultPtr> *results,
                 PreparedStatements *prepared = nullptr, const std::function<void()> *cancel = nullptr,
                 const PipelineEnding *ending = nullptr);

} // namespace platform::db::postgres
