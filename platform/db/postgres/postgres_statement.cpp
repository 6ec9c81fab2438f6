#include "platform/db/postgres/postgres_statement.h"

#include "platform/db/ole_date.h"

namespace platform::db::postgres {

namespace {
constexpr Oid kBytea = 17;
}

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
            storage_[i] = QByteArray::number(v.real(), 'g', 17);
            break;
        case VarType::Cy: {
            const int64_t u = v.integer();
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

bool runPipeline(PGconn *conn, const std::vector<PipelineStep> &steps, std::vector<ResultPtr> *results)
{
    results->clear();
    results->resize(steps.size());
    if (!PQenterPipelineMode(conn))
        return false;
    bool sent = true;
    for (const PipelineStep &step : steps) {
        const std::vector<Value> none;
        const BoundValues bound(step.params ? *step.params : none);
        sent = PQsendQueryParams(conn, step.text.constData(), bound.count(), bound.types(), bound.values(),
                                 bound.lengths(), bound.formats(), 0)
               == 1;
        if (sent && step.syncAfter)
            sent = PQpipelineSync(conn) == 1;
        if (!sent)
            break;
    }
    if (sent && (steps.empty() || !steps.back().syncAfter))
        sent = PQpipelineSync(conn) == 1;
    // Every result is read, whatever happened, so the connection leaves
    // pipeline mode ready for the next statement.
    bool ok = sent;
    for (size_t i = 0; i < steps.size(); ++i) {
        while (PGresult *r = PQgetResult(conn)) {
            if (!(*results)[i])
                (*results)[i].reset(r);
            else
                PQclear(r);
        }
        if (!(*results)[i])
            ok = false;
        if (steps[i].syncAfter || i + 1 == steps.size()) {
            PGresult *sync = PQgetResult(conn);
            if (!sync || PQresultStatus(sync) != PGRES_PIPELINE_SYNC)
                ok = false;
            PQclear(sync);
        }
    }
    if (!PQexitPipelineMode(conn)) {
        // Results the server still owes: drain them, or the connection is lost.
        while (PGresult *r = PQgetResult(conn))
            PQclear(r);
        if (!PQexitPipelineMode(conn))
            ok = false;
    }
    return ok;
}

} // namespace platform::db::postgres
