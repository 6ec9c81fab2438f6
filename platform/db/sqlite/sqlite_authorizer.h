#pragma once

// The SQLite driver's authorizer: what a statement being prepared may do.

#include "platform/db/access_policy.h"

#include <QString>

namespace platform::db::sqlite {

// One statement being prepared. A cache of prepared statements must keep
// restricted and full ones apart, since the answers differ.
struct Authorization {
    const AccessPolicy *policy = nullptr; // the restricted statements' policy; null: full rights
    bool describing = false;              // prepared only, to be described
    bool uncacheable = false;             // out: the statement must be prepared afresh each time
    QString denial;                       // out: why an action was denied, the first one's reason
};

// SQLITE_OK or SQLITE_DENY for one action (sqlite3_set_authorizer's codes and
// names). Restricted statements read and write business tables only: no
// schema changes, no other database files, no pragmas, no transaction
// control, no write to a read-only table and no read of a hidden column. A
// schema change is noted (noteSchemaChange) unless the statement is only
// described, where a pragma that would set something is denied.
int authorizeAction(Authorization &asked, int action, const char *a, const char *b);

} // namespace platform::db::sqlite
