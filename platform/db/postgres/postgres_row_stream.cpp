#include "platform/db/postgres/postgres_row_stream.h"

#include "platform/db/postgres/postgres_types.h"

#include <libpq-events.h>

#include <memory>
#include <vector>

namespace platform::db::postgres {

namespace {

// What the rows hold besides their bytes, per cell, and how often growing
// rows are measured: as the SQLite driver counts them.
constexpr int64_t kCellBytes = 9;
constexpr int64_t kMeasureEvery = 1 << 20;

// Frees what a result carries when libpq frees the result.
int rowStreamEvents(PGEventId id, void *info, void *)
{
    if (id == PGEVT_RESULTDESTROY) {
        const auto *destroyed = static_cast<PGEventResultDestroy *>(info);
        delete static_cast<StreamedRows *>(PQresultInstanceData(destroyed->result, rowStreamEvents));
    }
    return 1;
}

// One cell of a row as the whole result's rows would give it (cellValue),
// kept as the engine's text where that is the value's own.
void putCell(RowSet &rows, const PGresult *row, int column, int length, Oid type)
{
    if (PQgetisnull(row, 0, column)) {
        rows.put(Value::null());
        return;
    }
    const char *text = PQgetvalue(row, 0, column);
    if (cellTextIsValueText(text, length, type, true)) {
        const VarType kind = plainTextKind(type);
        if (kind == VarType::BStr || kind == VarType::Date) {
            rows.putUtf8(text, length, kind);
            return;
        }
    }
    rows.put(cellValue(text, length, type));
}

// The rows of one statement as they come.
class RowReader {
public:
    explicit RowReader(const std::function<void()> &cancel) : cancel_(cancel) {}

    void take(const PGresult *row)
    {
        if (!streamed_) {
            streamed_ = std::make_unique<StreamedRows>();
            const int columns = PQnfields(row);
            streamed_->rows.columns.resize(size_t(columns));
            for (int i = 0; i < columns; ++i)
                types_.push_back(PQftype(row, i));
        }
        if (!streamed_->refusal.isEmpty())
            return;
        RowSet &rows = streamed_->rows;
        rows.beginRow();
        for (int i = 0; i < rows.columnCount(); ++i) {
            const int length = PQgetlength(row, 0, i);
            putCell(rows, row, i, length, types_[size_t(i)]);
            held_ += kCellBytes + length;
        }
        rows.endRow();
        if (held_ - measured_ >= kMeasureEvery) {
            measured_ = held_;
            measure();
        }
    }

    // Hands the rows to the statement's own result.
    void finish(PGresult *result)
    {
        if (!streamed_)
            return;
        if (streamed_->refusal.isEmpty())
            measure();
        if (PQresultSetInstanceData(result, rowStreamEvents, streamed_.get()))
            streamed_.release();
        streamed_.reset();
        types_.clear();
        held_ = measured_ = 0;
    }

private:
    void measure()
    {
        if (streamed_->rows.measure(held_, &streamed_->refusal))
            return;
        streamed_->rows.clear();
        if (cancel_)
            cancel_();
    }

    const std::function<void()> &cancel_;
    std::unique_ptr<StreamedRows> streamed_;
    std::vector<Oid> types_;
    int64_t held_ = 0;
    int64_t measured_ = 0;
};

} // namespace

bool allowRowStreams(PGconn *conn)
{
    return PQregisterEventProc(conn, rowStreamEvents, "vesk streamed rows", nullptr) != 0;
}

bool streamRows(PGconn *conn)
{
    return PQsetSingleRowMode(conn) == 1;
}

ResultPtr readResults(PGconn *conn, bool keepFirst, const std::function<void()> &cancel)
{
    ResultPtr kept;
    RowReader reader(cancel);
    while (PGresult *r = PQgetResult(conn)) {
        ResultPtr result(r);
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_SINGLE_TUPLE) {
            reader.take(r);
            continue;
        }
        reader.finish(r);
        if (!keepFirst || !kept)
            kept = std::move(result);
        // As PQexec: the connection now waits for a copy, or is gone.
        if (!keepFirst
            && (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH
                || PQstatus(conn) == CONNECTION_BAD))
            break;
    }
    return kept;
}

StreamedRows *streamedRowsOf(const PGresult *result)
{
    return result ? static_cast<StreamedRows *>(PQresultInstanceData(result, rowStreamEvents)) : nullptr;
}

} // namespace platform::db::postgres
