#pragma once

#include <QSet>
#include <QString>

#include <memory>

namespace platform::db {

// What statements of a restricted session may not do, besides what every
// restricted statement is refused (more than one statement, anything but
// SELECT/WITH/VALUES/INSERT/UPDATE/DELETE, schema changes, ATTACH, VACUUM,
// pragmas, transaction control). The engines enforce it: SQLite through an
// authorizer, PostgreSQL through the role below, taken with SET LOCAL ROLE
// inside each restricted statement's transaction.
struct AccessPolicy {
    QSet<QString> readOnlyTables;  // lower-case table names: read, never written
    QSet<QString> hiddenColumns;   // lower-case "table.column": never read
    QString restrictedRole;        // PostgreSQL role that carries the same grants
};

// Whether the calling thread's statements run restricted. Statements run with
// full access unless a scope on their thread says otherwise; scopes nest.
// RestrictedQueries: restricted, and only queries (no INSERT, UPDATE, DELETE
// or MERGE anywhere in the text).
enum class StatementAccess { Full, Restricted, RestrictedQueries };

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
