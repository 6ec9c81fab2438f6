/*
 * Keeps a per-thread flag that each FailureEndsTransaction raises while it lives and restores
 * afterwards, so nested scopes unwind in order.
 */
#include "platform/db/statement_failure.h"

namespace platform::db {

namespace {
thread_local bool t_failureEnds = false;
}

bool failureEndsTransaction()
{
    return t_failureEnds;
}

FailureEndsTransaction::FailureEndsTransaction()
    : previous_(t_failureEnds)
{
    t_failureEnds = true;
}

FailureEndsTransaction::~FailureEndsTransaction()
{
    // Restoring the saved value rather than clearing it keeps an outer scope's flag set after an
    // inner scope ends.
    t_failureEnds = previous_;
}

} // namespace platform::db
