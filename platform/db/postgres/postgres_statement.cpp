/*
 * Binds values to the arrays libpq reads for parameters, tracks which statement texts a connection
 * has prepared, and sends a list of statements as one libpq pipeline. BoundValues turns each value
 * into text, or binary for bytes, and keeps those bytes alive for the arrays. PreparedStatements
 * counts texts keyed by text and parameter types, names a text the second time it comes, and
 * forgets every name when a plan goes stale or the tables' generation changes; settle later drops
 * them on the server. runPipeline sends every step, then reads results in the same order, taking
 * in each extra prepare result and each Sync marker, and finally leaves pipeline mode.
 */
#include "platform/db/postgres/postgres_statement.h"

#include "platform/db/ole_date.h"
#include "platform/db/postgres/postgres_row_stream.h"

#include <cstring>

namespace platform::db::postgres {

namespace {
constexpr Oid kBytea = 17;
// At most 256 names are kept; the seen counts are emptied at 1024 keys, so a text then has to come
// twice again before it is prepared.
constexpr qsizetype kMostPrepared = 256;
constexpr qsizetype kMostSeen = 1024;
}

// Every vector starts at zero: text format, and type 0 so that the server infers the type. values_
// points into storage_, so a BoundValues must outlive the libpq call that reads its arrays.
BoundValues::BoundValues(const std::vector<Value> &params)
    : storage_(params.size())
    , values_(params.size())
    , lengths_(params.size())
    , formats_(params.size())
    , types_(params.size())
{
    for (size_t i = 0; i < params.size(); ++i) {
        const Value &v = params[i];
        switch (v.type()) {
        case VarType::Empty:
        case VarType::Null:
            // A null is sent as a null pointer; its length stays 0.
            values_[i] = nullptr;
            continue;
        case VarType::I2:
        case VarType::I4:
        case VarType::I8:
        case VarType::UI1:
        case VarType::UI4:
            storage_[i] = QByteArray::number(qlonglong(v.integer()));
            break;
        case VarType::Bool:
            storage_[i] = v.integer() ? "true" : "false";
            break;
        case VarType::R4:
        case VarType::R8:
            // Seventeen significant digits, so that the server reads back the same double.
            storage_[i] = QByteArray::number(v.real(), 'g', 17);
            break;
        case VarType::Cy: {
            const int64_t u = v.integer();
            // Currency is an integer in ten-thousandths; the magnitude is taken as -(u+1)+1 so
            // that the lowest int64 does not overflow. For example, -12345 gives "-1.2345" and 50
            // gives "0.0050".
            const uint64_t a = u < 0 ? uint64_t(-(u + 1)) + 1 : uint64_t(u);
            storage_[i] = (u < 0 ? "-" : "") + QByteArray::number(qulonglong(a / 10000)) + '.'
                          + QByteArray::number(qulonglong(a % 10000)).rightJustified(4, '0');
            break;
        }
        case VarType::Date:
            storage_[i] = formatDateText(v.real()).toUtf8();
            break;
        case VarType::Bytes:
            storage_[i] = v.bytes();
            // Bytes go as binary bytea with no escaping; the bytea type also makes preparedKey
            // differ from a text parameter in the same place.
            formats_[i] = 1;
            types_[i] = kBytea;
            break;
        default:
            storage_[i] = v.text().toUtf8();
            break;
        }
        values_[i] = storage_[i].constData();
        lengths_[i] = int(storage_[i].size());
    }
}

void PreparedStatements::settle(PGconn *conn, uint64_t generation)
{
    // A table changed by this process: the plans may be stale.
    if (generation != generation_) {
        generation_ = generation;
        if (!names_.isEmpty())
            forget();
    }
    if (!dropPending_ || PQtransactionStatus(conn) == PQTRANS_INERROR)
        return;
    ResultPtr dropped(PQexec(conn, "deallocate all"));
    // The drop stays pending when deallocate fails, so the next settle tries it again.
    dropPending_ = PQresultStatus(dropped.get()) != PGRES_COMMAND_OK;
}

void PreparedStatements::forget()
{
    names_.clear();
    seen_.clear();
    // Unlike clear, the server still holds these statements, so settle must drop them.
    dropPending_ = true;
}

void PreparedStatements::clear()
{
    names_.clear();
    seen_.clear();
    dropPending_ = false;
}

bool PreparedStatements::worthPreparing(const QByteArray &key)
{
    // Once the name limit is reached, no text is counted or prepared.
    if (names_.size() >= kMostPrepared)
        return false;
    if (seen_.size() >= kMostSeen)
        seen_.clear();
    // The first call for a key counts 1 and gives false; the second counts 2 and gives true.
    return ++seen_[key] >= 2;
}

QByteArray PreparedStatements::newName()
{
    return "vesk_p" + QByteArray::number(qulonglong(++counter_));
}

bool isStalePlan(const PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (!state)
        return false;
    // 26000: the statement named is not known to the server.
    if (qstrcmp(state, "26000") == 0) // no such prepared statement
        return true;
    const char *message = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    // 0A000 with a message mentioning a cached plan means the server refused to reuse a plan.
    return qstrcmp(state, "0A000") == 0 && message && strstr(message, "cached plan");
}

namespace {

// The key of a text with its parameters' types: a statement is prepared for
// the types it was first sent with.
QByteArray preparedKey(const QByteArray &text, const BoundValues &bound)
{
    QByteArray key = text;
    // The NUL separates the text from the raw bytes of the parameter Oids, so the same text with
    // other types gets a statement of its own.
    key.append('\0');
    key.append(reinterpret_cast<const char *>(bound.types()), qsizetype(sizeof(Oid)) * bound.count());
    return key;
}

// How a step was sent: prepared in this pipeline first (one more result comes
// before its own), as a statement prepared before, or as it stands.
struct Sent {
    QByteArray key, name;
    bool preparedNow = false;
    bool asPrepared = false;
};

} // namespace

bool PreparedStatements::comesAgain(const QByteArray &text, const std::vector<Value> &params)
{
    const QByteArray key = preparedKey(text, BoundValues(params));
    if (names_.contains(key) || seen_.value(key) > 0)
        return true;
    if (seen_.size() >= kMostSeen)
        seen_.clear();
    // Set to 1 rather than incremented, so the next worthPreparing of this key counts 2.
    seen_[key] = 1;
    return false;
}

bool runPipeline(PGconn *conn, const std::vector<PipelineStep> &steps, std::vector<ResultPtr> *results,
                 PreparedStatements *prepared, const std::function<void()> *cancel, const PipelineEnding *ending)
{
    results->clear();
    // One slot for each step, plus one for the ending; each stays null until its result is read.
    results->resize(steps.size() + (ending ? 1 : 0));
    std::vector<Sent> sentAs(steps.size());
    if (!PQenterPipelineMode(conn))
        return false;
    bool sent = true;
    for (size_t i = 0; i < steps.size(); ++i) {
        const PipelineStep &step = steps[i];
        const std::vector<Value> none;
        // A step without params binds none.
        const BoundValues bound(step.params ? *step.params : none);
        Sent &how = sentAs[i];
        if (prepared && step.reusable) {
            how.key = preparedKey(step.text, bound);
            how.name = prepared->nameOf(how.key);
            if (how.name.isEmpty() && prepared->worthPreparing(how.key)) {
                how.name = prepared->newName();
                // The prepare goes ahead of the step's own query, so its result is read first.
                how.preparedNow = PQsendPrepare(conn, how.name.constData(), step.text.constData(), bound.count(),
                                                bound.types())
                                  == 1;
                sent = how.preparedNow;
            }
            // A name is used only while sending still works; a failed prepare leaves the step
            // unsent.
            how.asPrepared = sent && !how.name.isEmpty();
        }
        if (sent) {
            sent = (how.asPrepared ? PQsendQueryPrepared(conn, how.name.constData(), bound.count(), bound.values(),
                                                         bound.lengths(), bound.formats(), 0)
                                   : PQsendQueryParams(conn, step.text.constData(), bound.count(), bound.types(),
                                                       bound.values(), bound.lengths(), bound.formats(), 0))
                   == 1;
        }
        if (sent && step.syncAfter)
            sent = PQpipelineSync(conn) == 1;
        if (!sent)
            break;
    }
    // A decided ending holds the last Sync back: the server only flushes what
    // it has so far.
    if (sent && ending)
        sent = PQsendFlushRequest(conn) == 1 && PQflush(conn) == 0;
    else if (sent && (steps.empty() || !steps.back().syncAfter))
        sent = PQpipelineSync(conn) == 1;
    // Every result is read, whatever happened, so the connection leaves
    // pipeline mode ready for the next statement.
    bool ok = sent;
    bool stale = false;
    const std::function<void()> none;
    for (size_t i = 0; i < steps.size(); ++i) {
        Sent &how = sentAs[i];
        if (how.preparedNow) {
            // The prepare's result is read with no cancel, so nothing in it is streamed.
            ResultPtr preparing = readResults(conn, true, none);
            if (preparing && PQresultStatus(preparing.get()) == PGRES_COMMAND_OK) {
                // The name is kept only once the server accepted the prepare.
                prepared->add(how.key, how.name);
            } else {
                // The statement never ran: what stopped its preparing is its
                // result (its own is the pipeline's abort).
                (*results)[i] = std::move(preparing);
            }
        }
        if (cancel)
            streamRows(conn);
        ResultPtr own = readResults(conn, true, cancel ? *cancel : none);
        // Where a failed prepare took the slot, the step's own (aborted) result is dropped.
        if (!(*results)[i])
            (*results)[i] = std::move(own);
        if (!(*results)[i])
            ok = false;
        else if (how.asPrepared && isStalePlan((*results)[i].get()))
            stale = true;
        // A Sync marker follows each syncAfter step, and the last step when there is no ending;
        // with an ending, the last section's Sync is read further down.
        if (steps[i].syncAfter || (i + 1 == steps.size() && !ending)) {
            PGresult *sync = PQgetResult(conn);
            if (!sync || PQresultStatus(sync) != PGRES_PIPELINE_SYNC)
                ok = false;
            PQclear(sync);
        }
    }
    if (ending && sent) {
        const QByteArray end = (*ending)(*results);
        // An empty statement sends only the Sync, with no statement of its own.
        bool ended = end.isEmpty() || PQsendQueryParams(conn, end.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        ended = ended && PQpipelineSync(conn) == 1;
        if (ended && !end.isEmpty()) {
            results->back() = readResults(conn, true, none);
            if (!results->back())
                ok = false;
        }
        PGresult *sync = ended ? PQgetResult(conn) : nullptr;
        if (!sync || PQresultStatus(sync) != PGRES_PIPELINE_SYNC)
            ok = false;
        PQclear(sync);
    }
    // Exiting fails while results are still owed, so they are drained before the second try.
    if (!PQexitPipelineMode(conn)) {
        // Results the server still owes: drain them, or the connection is lost.
        while (PGresult *r = PQgetResult(conn))
            PQclear(r);
        if (!PQexitPipelineMode(conn))
            ok = false;
    }
    // Forgotten only after every result was read; the server's statements are dropped at the next
    // settle.
    if (stale)
        prepared->forget();
    return ok;
}

} // namespace platform::db::postgres
