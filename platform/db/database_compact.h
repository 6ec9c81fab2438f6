#pragma once

#include "platform/db/error.h"

#include <QString>

#include <functional>

namespace platform::db {

// The moments of a compaction, for callers that watch it: Copying comes many
// times while the copy is written, the others once each, in this order.
enum class CompactStep { Copying, Copied, Verified, Swapped };
using CompactObserver = std::function<void(CompactStep)>;

// Compacts the SQLite database at `path` without ever touching it in place: the
// database is written with VACUUM INTO into a copy beside it, the copy is checked
// (integrity check, the same schema, the same row count in every table) and
// synced, and only then takes the database's place with one rename; the folder is
// synced after it. The file is claimed first (SqliteFileClaim): a compaction is
// refused, saying so, while another connection holds it in write-ahead-log mode
// (the application server does), and no other connection reads or writes it
// until the copy has taken its place; nothing of the old file's journals stays
// beside the new one, which keeps the old one's journal mode. A failure, or the
// program ending at any moment, leaves a whole database at `path`: the old one
// or the compacted one.
bool compactSqliteDatabase(const QString &path, Error *error, const CompactObserver &observer = {});

// The name the copy is built under while a compaction runs.
QString compactCopyName(const QString &path);

} // namespace platform::db
