#pragma once

#include "platform/db/value.h"

#include <QByteArray>

#include <libpq-fe.h>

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
};

// Sends the statements at once (one round trip to the server) and reads each
// one's result into `results`, in order: a statement after a failure in the
// same sync section gets PGRES_PIPELINE_ABORTED. False when the connection
// failed; its error message says why.
bool runPipeline(PGconn *conn, const std::vector<PipelineStep> &steps, std::vector<ResultPtr> *results);

} // namespace platform::db::postgres
