/*
 * Keeps the calling thread's statement access in a thread-local variable. Each scope sets it and
 * restores the earlier value on destruction, so nested scopes unwind in reverse order.
 */
#include "platform/db/access_policy.h"

namespace platform::db {

namespace {
thread_local StatementAccess t_access = StatementAccess::Full;
}

StatementAccess currentStatementAccess()
{
    return t_access;
}

StatementAccessScope::StatementAccessScope(StatementAccess access)
    : previous_(t_access)
{
    t_access = access;
}

StatementAccessScope::~StatementAccessScope()
{
    t_access = previous_;
}

} // namespace platform::db
