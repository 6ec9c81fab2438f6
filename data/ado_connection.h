#pragma once

#include "platform/db/connection.h"
#include "platform/db/error.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class CADORecordset;

// Owns one database connection: opened from a connection string or the connection
// file, runs scripts of statements without rows, and keeps the last failure. No
// failure escapes: every operation answers with a flag, and the failure's text is
// kept here and in LastDatabaseError.
class CADOConnection {
public:
    CADOConnection();
    ~CADOConnection();
    CADOConnection(const CADOConnection &) = delete;
    CADOConnection &operator=(const CADOConnection &) = delete;

    // An empty string re-opens with the one stored by the last call.
    bool Open(const QString &connectionString, const QString &user = QString(), const QString &password = QString());
    // As Open, but a database that does not answer yet leaves the connection
    // waiting for it (see platform::db::Connection::openOrWait): *waiting then,
    // with the failure reported as Open reports it; without `attempt` it waits at once.
    bool OpenOrWait(const QString &connectionString, bool *waiting, bool attempt = true);
    // Opens the string on the third line of a connection file ("Data.dlk").
    bool OpenFromUdl(const QString &path);
    bool IsOpen() const;
    void Close();
    // Runs the statements of a script one after another (StripSqlPrefix); the first
    // failure stops it, and the statements before it stay done.
    bool Execute(const QString &script);
    // The same for statements whose failure the caller answers by rolling the
    // transaction back (platform::db::Connection::executeLater): inside a
    // transaction they may travel with the next statement, which then reports
    // their failure.
    bool ExecuteLater(const QString &script);

    // The columns the script would give, its statements described and not run
    // (platform::db::Connection::describe): those of its last statement that
    // gives rows. A statement that does not prepare is reported as Execute
    // reports a failure.
    bool Describe(const QString &script, platform::db::RowSet *columns);

    // The connection opens transactions for callers that need one around Execute
    // and recordset writes.
    // See platform::db::Connection::beginTrans.
    bool BeginTrans(bool writersLock = true);
    bool CommitTrans();
    bool RollbackTrans();

    // The tables and views of the database (TABLE_NAME, TABLE_TYPE…) as rows.
    bool OpenSchemaTables(CADORecordset &recordset);

    QString GetConnectionString() const { return ConnectionString; }
    QString GetLastErrorText() const { return LastErrorText; }
    uint32_t GetLastErrorCode() const { return LastErrorCode; }
    int64_t GetRecordsAffected() const { return RecordsAffected; }
    QString GetLastSql() const { return LastSql; }

    // The engine connection, which recordsets borrow.
    const std::shared_ptr<platform::db::Connection> &GetConnection() const { return Connection; }

    void ReportError(const platform::db::Error &error);

private:
    // Reports the failure when there is one; returns `ok`.
    bool Reported(bool ok, const platform::db::Error &error);
    bool RunScript(const QString &script, bool later);
    // Hands each statement of the script (StripSqlPrefix) to `step`, kept as
    // LastSql; the first that fails is reported and ends it.
    bool EachStatement(const QString &script, const std::function<bool(const QString &, platform::db::Error *)> &step);

    std::shared_ptr<platform::db::Connection> Connection;
    QString LastSql;
    QString ConnectionString;
    QString LastErrorText;
    uint32_t LastErrorCode = 0;
    int64_t RecordsAffected = 0;
};

// The connection string with its password replaced by "******", for texts that
// may be shown or saved.
QString MaskConnectionPassword(const QString &connectionString);
