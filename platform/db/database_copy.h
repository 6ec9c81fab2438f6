#pragma once

#include "platform/db/error.h"
#include "platform/db/init_string.h"

#include <QString>
#include <QStringList>

namespace platform::db {

// Copies the SQLite database at `source` into `target` with SQLite's online
// backup, so the copy holds every committed row (those still in the source's
// "-wal" too) and is consistent even while other connections write. The copy is
// built beside the target and replaces it only once complete (replaceSqliteFile:
// never a database another connection holds): a failure leaves an existing
// target as it was. A source that is no database, or a copy whose pages fail
// SQLite's integrity check, fails.
bool copySqliteDatabase(const QString &source, const QString &target, Error *error);

// Writes every page of the SQLite database `backup` into the database at
// `target` through SQLite's backup, in one transaction of its own: connections
// that hold `target` (the application server's, in write-ahead-log mode) read
// the restored database from their next statement on, and nothing of the old
// one stays beside it. A backup of another page size goes into a database in
// write-ahead-log mode only while no other connection holds it. A backup whose
// pages fail SQLite's integrity check is refused before anything is written.
// On failure `target` is as it was.
bool restoreSqliteDatabase(const QString &backup, const QString &target, Error *error);

// The names of the tables of the SQLite database at `path`, read without writing
// to it. A file that is no SQLite database (or cannot be read) fails; an empty
// file is an empty database, with no tables.
bool sqliteTableNames(const QString &path, QStringList *names, Error *error);

// The path of a PostgreSQL program (pg_dump, pg_restore, pg_ctl, initdb): found on
// PATH, else in the installed server's folder; empty when there is none.
QString postgresProgram(const QString &name);

// Writes the database named by `params` to `target` in pg_dump's custom format,
// through a file beside the target that replaces it only when the dump succeeded.
bool dumpPostgresDatabase(const ConnectionParams &params, const QString &target, Error *error);

// Restores a custom-format dump into the database named by `params` (normally a
// new, empty one); stops at the first error and fails with pg_restore's words.
bool restorePostgresDatabase(const ConnectionParams &params, const QString &dump, Error *error);

} // namespace platform::db
