#pragma once

#include "platform/request_deadline.h"

#include <sqlite3.h>

namespace platform::db {

// The program's own SQL functions look at the request's time before each
// call: a statement that calls them again and again with no loop of the
// engine's in between (where the engine looks at an interrupt) ends once the
// time is up. True when the call was refused so.
inline bool refusedForTime(sqlite3_context *context)
{
    if (!platform::requestTimeIsUp())
        return false;
    sqlite3_result_error_code(context, SQLITE_INTERRUPT);
    return true;
}

} // namespace platform::db
