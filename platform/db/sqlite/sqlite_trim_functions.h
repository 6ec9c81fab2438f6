#pragma once

struct sqlite3;

namespace platform::db {

// Puts the connection's own trim(), ltrim() and rtrim(), with a set of
// characters and without one, in place of the engine's: the same results,
// each character of the value looked up in the set once.
void registerTrimFunctions(sqlite3 *db);

} // namespace platform::db
