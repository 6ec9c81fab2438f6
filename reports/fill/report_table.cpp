/*
 * Keeps the filled pages of report runs in the local Report table, over a connection of its own.
 * Open connects and makes sure the RunID column exists. A fill draws an id with NewRunId and
 * writes that run's pages in one transaction. Viewers and printers then count, load and finally
 * delete those pages by the same id. Every statement goes through run, which numbers the "?"
 * placeholders and leaves the database's message in error_ when it fails.
 */
#include "reports/fill/report_table.h"

#include "core/object_encoding.h"
#include "core/request_environment.h"
#include "data/data_service.h"
#include "reports/model/report_page.h"

#include <QRandomGenerator>

using platform::db::RowSet;
using platform::db::Value;

bool ReportTable::Open(const QString &connectionString)
{
    if (!connection_.Open(connectionString)) {
        error_ = connection_.GetLastErrorText();
        return false;
    }
    // If the connection opens but the column cannot be found or added, Open still fails, and
    // error_ holds the message of the last statement that failed.
    return ensureRunColumn();
}

bool ReportTable::run(const QString &sql, const std::vector<Value> &params, RowSet *rows)
{
    const auto &connection = connection_.GetConnection();
    if (!connection || !connection_.IsOpen()) {
        error_ = QStringLiteral("本地数据库未连接");
        return false;
    }
    // Placeholders are written "?" and become the engine's own.
    QString text;
    int n = 0;
    // Each "?" becomes the engine's placeholder, numbered from 1 in order, so params[0] binds the
    // first one. For example, "RunID=? and Page=?" takes placeholders 1 and 2.
    for (const QChar c : sql)
        text += c == u'?' ? connection->placeholder(++n) : QString(c);
    platform::db::Error error;
    if (connection->execute(text, params, rows, nullptr, nullptr, &error))
        return true;
    error_ = error.description;
    return false;
}

bool ReportTable::ensureRunColumn()
{
    const auto hasColumn = [this] {
        RowSet rows;
        // With "where 1=0" the query returns no rows, so its success only tells whether the RunID
        // column exists.
        return run(QStringLiteral("select RunID from Report where 1=0"), {}, &rows);
    };
    if (hasColumn())
        return true;
    // Another client or thread may add it at the same moment: then it is there.
    const bool added = run(QStringLiteral("alter table Report add RunID int"), {});
    return added || hasColumn();
}

qint32 ReportTable::NewRunId()
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        // bounded excludes its upper bound, so ids run from 1 to 2147483646 and are never 0, which
        // callers read as failure.
        const qint32 id = qint32(QRandomGenerator::system()->bounded(1, 0x7FFFFFFF));
        RowSet rows;
        // If the count query fails, run's message stays in error_ and no further id is tried.
        if (!run(QStringLiteral("select count(*) from Report where RunID=?"), {Value::fromI4(id)}, &rows))
            return 0;
        if (rows.rowCount() == 1 && rows.value(0, 0).toDouble() == 0)
            return id;
    }
    error_ = QStringLiteral("无法分配报表编号");
    return 0;
}

bool ReportTable::WritePages(qint32 runId, const CReportPage &pages)
{
    // Each band of the holder is one page. The first write that fails stops the walk and fails the
    // whole write.
    return WritePages(runId, [&pages](const std::function<bool(const CReportBand &)> &write) {
        for (qsizetype i = 0; i < pages.BandCount(); ++i) {
            if (!write(*pages.Band(i)))
                return false;
        }
        return true;
    });
}

bool ReportTable::WritePages(qint32 runId, const PageSource &pages)
{
    const auto &connection = connection_.GetConnection();
    if (!connection) {
        error_ = QStringLiteral("本地数据库未连接");
        return false;
    }
    platform::db::Error error;
    int level = 0;
    if (!connection->beginTrans(&level, &error)) {
        error_ = error.description;
        return false;
    }
    // This delete runs inside the transaction, so a later failure brings the deleted rows back
    // too.
    bool ok = run(QStringLiteral("delete from Report where RunID is null"), {});
    qint32 written = 0;
    ok = ok && pages([&](const CReportBand &page) {
        const QByteArray bytes = ObjectToBytes(&page);
        if (bytes.isEmpty()) {
            error_ = QStringLiteral("报表页无法存档");
            return false;
        }
        // The counter goes up before the insert, so pages are numbered 1, 2, ... in the order the
        // source hands them over.
        ++written;
        return run(QStringLiteral("insert into Report(Page,Contents,RunID) values(?,?,?)"),
                   {Value::fromI4(written), Value::fromBytes(bytes), Value::fromI4(runId)});
    });
    if (ok && connection->commitTrans(&error))
        return true;
    // When ok is false, error_ already holds the message of the step that failed; only a failed
    // commit stores the commit's own message.
    if (ok)
        error_ = error.description;
    connection->rollbackTrans(&error);
    return false;
}

std::unique_ptr<CReportBand> ReportTable::LoadPage(qint32 runId, qint32 page)
{
    RowSet rows;
    if (!run(QStringLiteral("select Contents from Report where RunID=? and Page=?"),
             {Value::fromI4(runId), Value::fromI4(page)}, &rows)
        || rows.rowCount() < 1)
        return nullptr;
    std::unique_ptr<CObject> object = BytesToObject(rows.value(0, 0).bytes());
    if (auto *band = dynamic_cast<CReportBand *>(object.get())) {
        // Ownership moves to the returned pointer. An object of another class is deleted when
        // object leaves scope, and null is returned.
        object.release();
        return std::unique_ptr<CReportBand>(band);
    }
    return nullptr;
}

bool ReportTable::DeleteRun(qint32 runId)
{
    return run(QStringLiteral("delete from Report where RunID=?"), {Value::fromI4(runId)});
}

qint64 ReportTable::CountPages(qint32 runId)
{
    RowSet rows;
    if (!run(QStringLiteral("select count(*) from Report where RunID=?"), {Value::fromI4(runId)}, &rows)
        || rows.rowCount() != 1)
        return -1;
    return qint64(rows.value(0, 0).toDouble());
}

QString LocalDatabaseConnectionString()
{
    const auto executor = CurrentLocalExecutor();
    const auto *service = dynamic_cast<const CDataService *>(executor.get());
    // Returns an empty string unless the current local executor is a CDataService whose main
    // connection is open.
    return service && service->m_MainConnection.IsOpen() ? service->m_MainConnection.GetConnectionString() : QString();
}
