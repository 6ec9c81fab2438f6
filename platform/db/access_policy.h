#pragma once

#include <QSet>
#include <QString>

#include <memory>

namespace platform::db {

// What statements of a restricted session may not do, besides what every
// restricted statement is refused (more than one statement, anything but
// SELECT/WITH/VALUES/INSERT/UPDATE/DELETE, schema changes, ATTACH, VACUUM,
// pragmas, transaction control). The engines enforce it on a session of its
// own (Connection): SQLite through an authorizer on a connection without the
// connection's own attachments; PostgreSQL through the login below, whose
// privileges are a clerk's and which can become no other role.
struct AccessPolicy {
    QSet<QString> readOnlyTables;  // lower-case table names: read, never written
    QSet<QString> hiddenColumns;   // lower-case "table.column": never read
    QString restrictedLogin;       // PostgreSQL login of restricted sessions
    QString restrictedPassword;    // its password
};

// Whether the calling thread's statements run restricted. Statements run with
// full access unless a scope on their thread says otherwise; scopes nest.
// RestrictedQueries: restricted, and only queries (no INSERT, UPDATE, DELETE
// or MERGE anywhere in the text). Bookkeeping: the connection's own records
// of a request that no restricted session may write (whose row an attachment
// file is, a node's workflow flag): full rights, and on PostgreSQL beside a
// restricted transaction rather than inside it (Connection).
enum class StatementAccess { Full, Restricted, RestrictedQueries, Bookkeeping };

inline bool isRestricted(StatementAccess access)
{
    return access == StatementAccess::Restricted || access == StatementAccess::RestrictedQueries;
}

StatementAccess currentStatementAccess();

class StatementAccessScope {
public:
    explicit StatementAccessScope(StatementAccess access);
    ~StatementAccessScope();
    StatementAccessScope(const StatementAccessScope &) = delete;
    StatementAccessScope &operator=(const StatementAccessScope &) = delete;

private:
    StatementAccess previous_;
};

} // namespace platform::db
