#pragma once

struct sqlite3;

namespace platform::db {

// Puts the connection's own like() (LIKE, with and without ESCAPE) and glob()
// (GLOB) in place of the engine's: the same results, in time proportional to
// the value (times one word per 64 pattern characters between two
// wildcards), where the engine's own compare the pattern anew from every
// place of the value. A run of more than 1024 characters between two
// wildcards, longer than a restricted statement's whole pattern may be, is
// still compared at every place.
void registerPatternFunctions(sqlite3 *db);

} // namespace platform::db
