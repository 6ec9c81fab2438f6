#pragma once

#include "core/object.h"
#include "core/request_environment.h"
#include "data/ado_connection.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class CGetData;
class CSendData;

// Executes request records in-process against the application database: one
// fresh reply per request, stamped with the date and the flow-flag list of the
// logged-in user's group. Requests arrive on the user-interface thread, the
// report-fill thread and the login's connection test at once; they share the
// main connection.
class CDataService : public CObject, public LocalRequestExecutor {
public:
    CDataService();
    ~CDataService() override;
    CDataService(const CDataService &) = delete;
    CDataService &operator=(const CDataService &) = delete;

    // Never fails: every problem is told in the reply. The request stays as
    // it was sent; handlers work on a copy.
    std::unique_ptr<CGetData> ExecuteLocalRequest(CSendData &request) override;

    // Makes the main connection (open) enforce the rights of sessions without
    // the design right on the engine (see EnableSessionAccess; with
    // `prepareDatabase` false the database is taken as prepared already). With
    // `enforce` every session but an administrator's is restricted, as on the
    // application server; otherwise only a logged-in user without the right.
    bool EnableSessionRights(bool enforce, bool prepareDatabase, QString *error);
    bool SessionRightsEnabled() const { return m_SessionAccess; }

    // The application database; opened by the start-up connection.
    CADOConnection m_MainConnection;
    // The short-message outbox; opened on first use.
    CADOConnection m_SmsConnection;
    // Guards the outbox connection: messages are queued after a write has
    // committed, outside m_Mutex.
    std::mutex m_SmsMutex;
    // Taken, waiting without limit, by a query while it is opened and by a
    // write from before its transaction until after commit or rollback, so no
    // query opens in the middle of a write. Never held across two requests.
    std::mutex m_Mutex;

private:
    bool m_SessionAccess = false;
    bool m_EnforceRights = false;
    // The restricted login could not be read yet (the database did not
    // answer): restricted statements are refused until it is.
    bool m_SessionLoginPending = false;
};

// The "Contents" document of the model nodes with a pending FlowFlag that the
// group may see and edit; empty when there is none or the query fails.
QString BuildFlowFlagList(CDataService &service, const QString &groupCode);

// The dialect of the statements the executor writes itself (0 SQLite, 1
// PostgreSQL): that of the service's own connection, which the application
// server opens without the start-up connection; else the process-wide flag.
int ServiceDatabaseKind(const CDataService &service);

// The marker of bound value n (from 1) in the dialect of the main connection.
QString ServicePlaceholder(CDataService &service, int n);

// Runs a statement with bound values on the main connection; false after the
// database's words are reported there.
bool RunServiceStatement(CDataService &service, const QString &sql, const std::vector<platform::db::Value> &params,
                         platform::db::RowSet *rows = nullptr, int64_t *affected = nullptr);
