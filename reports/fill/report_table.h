#pragma once

#include "data/ado_connection.h"

#include <QString>

#include <functional>
#include <memory>

class CReportBand;
class CReportPage;

// Table `Report` of the client's own database: the filled pages of report
// runs, one row per page (`Page` from 1, a whole 32-bit number, `Contents` the
// archived page). Every run has an id of its own in column RunID, so fills that
// overlap, or a preview still open while another fill writes, never see each
// other's pages.
// Each user of the table (a fill thread, a preview, a print job) opens its own
// connection: the system writes these rows itself, outside the rights of the
// user's session.
class ReportTable {
public:
    ReportTable() = default;
    ReportTable(const ReportTable &) = delete;
    ReportTable &operator=(const ReportTable &) = delete;

    // Opens the connection and gives an older table its RunID column; false
    // with the database's words in Error().
    bool Open(const QString &connectionString);
    bool IsOpen() const { return connection_.IsOpen(); }
    QString Error() const { return error_; }

    // A positive id that no row carries yet; 0 on failure.
    qint32 NewRunId();

    // Writes the pages (bands) of the holder as rows 1, 2, ... of the run, all
    // in one transaction; rows without a run id (left by clients that wrote the
    // table without one) go first. False, nothing written, on failure.
    bool WritePages(qint32 runId, const CReportPage &pages);
    // The same for pages that come one at a time, none of them kept: the source
    // hands each page to `write` in turn and returns false when it could not give
    // them all (or `write` failed), and then nothing is written.
    using PageSource = std::function<bool(const std::function<bool(const CReportBand &)> &write)>;
    bool WritePages(qint32 runId, const PageSource &pages);

    // Page `page` of the run, or null when the row is missing or unreadable.
    std::unique_ptr<CReportBand> LoadPage(qint32 runId, qint32 page);

    // The run's rows.
    bool DeleteRun(qint32 runId);
    // How many rows the run has; -1 on failure.
    qint64 CountPages(qint32 runId);

private:
    bool ensureRunColumn();
    bool run(const QString &sql, const std::vector<platform::db::Value> &params, platform::db::RowSet *rows = nullptr);

    CADOConnection connection_;
    QString error_;
};

// The connection string of the client's local database (the local executor's
// main connection); empty when there is none.
QString LocalDatabaseConnectionString();
