#pragma once

struct sqlite3;

namespace platform::db {

// Puts the connection's own length(), substr() and substring(), and
// soundex() where the engine has it, in place of the engine's: the same
// results, with a look at the request's time before each call. The engine's
// go through the whole value and allocate nothing for it, so a statement that
// applies them again and again to one large value within a row (where the
// engine looks at no interrupt) would run on past its time.
void registerMeasureFunctions(sqlite3 *db);

} // namespace platform::db
