#pragma once

#include "platform/db/access_policy.h"

#include <QString>
#include <QtGlobal>

class CDataService;
struct LoginState;

// Who a request runs for, as the database says: a user whose group has the
// design right administers and runs everything as sent; anyone else runs
// restricted (see SessionAccessPolicy) and writes through panels only as the
// group's rights of the panel's node allow.
struct RequestRights {
    bool Restricted = false;
    QString UserName;
    qint64 UserId = -1; // the account's key, when the login named it
    QString GroupLevel; // the user's group in UserList
    // Set when the database could not tell the rights (it went away, say): the
    // failure as the database reported it, which the request answers with.
    QString Unreadable;
};

// The rights of the login on the service's database. With `enforce` (the
// application server) everyone but an administrator is restricted; otherwise
// (the local executor) a state without a user name, before any login, or with
// a user the database does not know (a network client's cache database) is
// the program itself and runs unrestricted. When the database fails to answer,
// the rights are restricted and, with `enforce`, carry the failure.
RequestRights ReadRequestRights(CDataService &service, const LoginState &login, bool enforce);

// The rights of the request the calling thread is executing; unrestricted
// outside any request.
const RequestRights &CurrentRequestRights();

// While it lives, the calling thread executes a request with these rights:
// its statements run restricted when the rights say so.
class RequestRightsScope {
public:
    explicit RequestRightsScope(const RequestRights &rights);
    ~RequestRightsScope();
    RequestRightsScope(const RequestRightsScope &) = delete;
    RequestRightsScope &operator=(const RequestRightsScope &) = delete;

private:
    RequestRights rights_;
    const RequestRights *previous_;
    platform::db::StatementAccessScope access_;
};

// The executor's own statements on a request's behalf (rules, rule reads, its
// bookkeeping) run with the connection's full rights while one lives; what a
// client sent (SQL, table names, row values) must never run inside one.
class ExecutorStatements {
public:
    ExecutorStatements()
        : access_(platform::db::StatementAccess::Full)
    {
    }

private:
    platform::db::StatementAccessScope access_;
};

// The server's own records of a request's write that no restricted session may
// write (which row an attachment file belongs to, a node's workflow flag): full
// rights, and on PostgreSQL in the transaction of the connection's own session
// that holds the writers' lock beside a restricted write, committed right
// after it (platform::db::StatementAccess::Bookkeeping).
class ServerBookkeeping {
public:
    ServerBookkeeping()
        : access_(platform::db::StatementAccess::Bookkeeping)
    {
    }

private:
    platform::db::StatementAccessScope access_;
};

// What a write through a panel does to its table.
enum class NodeWrite { Add, Change, Delete };

// Why the current request may not write that way for the panel of the model
// node (its group's ReadOnly for changes and deletes, NoAdd for adds, NoDelete
// for deletes, or a node the group does not see); empty when it may, and always
// for an unrestricted request. A read-only node that may add takes new rows.
QString NodeWriteRefusal(CDataService &service, qint64 nodeId, NodeWrite write);

// The refusal of a write to a system table by a restricted request; empty for
// other tables and unrestricted requests.
QString SystemTableWriteRefusal(const QString &tableName);

// "您没有管理员权限,不能进行该操作!"
QString AdministratorOnlyText();
