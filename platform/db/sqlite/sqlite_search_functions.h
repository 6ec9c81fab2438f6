#pragma once

struct sqlite3;

namespace platform::db {

// Puts the connection's own instr() and replace() in place of the engine's:
// the same results, found in time proportional to the bytes.
void registerSearchFunctions(sqlite3 *db);

} // namespace platform::db
