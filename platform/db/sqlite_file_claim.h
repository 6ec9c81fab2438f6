#pragma once

#include "platform/db/error.h"

#include <QString>

struct sqlite3;

namespace platform::db {

// An SQLite database file held by this connection alone, so that it may be
// replaced by another file. A connection that keeps a file in write-ahead-log
// mode reads the pages in its "-wal" beside the file, whatever file then has
// that name: a file put in the place of one that another connection holds
// would be read with the old file's pages, and the other connection's next
// writes would be lost. So the claim takes the file out of write-ahead logging
// first, which the engine allows only while no other connection holds it (the
// "-wal" is written into the file and goes with its "-shm"), then locks it
// against every reader and writer until the claim ends.
class SqliteFileClaim {
public:
    enum class Refusal {
        None,
        InUse,       // another connection (the server, another program) holds it
        NotDatabase, // the file is no SQLite database
        Failed,      // it could not be opened or read
    };

    SqliteFileClaim() = default;
    ~SqliteFileClaim();
    SqliteFileClaim(const SqliteFileClaim &) = delete;
    SqliteFileClaim &operator=(const SqliteFileClaim &) = delete;

    // Claims the file; false with the reason (refusal() says which kind).
    // Waits a bounded time for a statement of another connection in the
    // rollback-journal mode to end; a connection that holds it in write-ahead-log
    // mode refuses it at once.
    bool take(const QString &path, Error *error);
    Refusal refusal() const { return refusal_; }
    // The claimed file's connection, locked for this process alone.
    sqlite3 *handle() const { return db_; }
    // The file was in write-ahead-log mode when it was claimed.
    bool wasWal() const { return wasWal_; }

    // Puts `replacement` (a whole database file beside it) in the claimed
    // file's place in one rename, with nothing of the old file's journals left
    // beside it, and ends the claim. False, with the claimed file as it was,
    // when the rename fails.
    bool replaceWith(const QString &replacement, Error *error);
    // Ends the claim; a file claimed in write-ahead-log mode goes back to it.
    void release();

private:
    QString path_;
    sqlite3 *db_ = nullptr;
    bool wasWal_ = false;
    Refusal refusal_ = Refusal::None;
};

// The journals SQLite keeps beside a database file ("-journal", "-wal", "-shm").
void removeSqliteJournals(const QString &path);

// Puts the whole database file `replacement` in the place of `target` in one
// rename: an existing SQLite database there is claimed first (refused while
// another connection holds it), and what the old file kept beside it goes. A
// target that is no database is simply replaced. On failure `replacement` is
// removed and `target` stays as it was.
bool replaceSqliteFile(const QString &replacement, const QString &target, const QString &source, Error *error);

// The words of a refusal because another connection holds the file.
QString sqliteFileInUseText(const QString &path);

} // namespace platform::db
