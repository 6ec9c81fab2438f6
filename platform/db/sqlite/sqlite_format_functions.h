#pragma once

struct sqlite3;

namespace platform::db {

// Puts the connection's own printf() and format() in place of the engine's:
// the engine's results (it formats them, on a private connection of its own),
// each call looking at the request's time first. A restricted statement's
// widths and precisions together stay within kRestrictedFormatWidth per call:
// the engine spends time in proportion to them, with no look at an interrupt.
// `restricted` is read at each call (the driver's own flag).
void registerFormatFunctions(sqlite3 *db, const bool *restricted);

inline constexpr long long kRestrictedFormatWidth = 1000000;

} // namespace platform::db
