#pragma once

#include "platform/db/connection.h"
#include "platform/db/init_string.h"

#include <QString>

class CADOConnection;

// Where the users' password digests are kept, so that no restricted statement
// reaches them, in any form (a USING or NATURAL join compares a column the
// SQLite authorizer is never asked about):
// - PostgreSQL: UserList.TheOption, which the restricted login has no
//   privilege to read in any statement;
// - SQLite: a file of their own beside the database ("<file>.keys", table
//   vesk_digest(UserID, TheOption)), attached as "keys" to the connection's own
//   session only. Restricted statements run on a session without it
//   (platform::db::Connection): there is nothing there to name. A digest
//   written into UserList.TheOption (an account added, a password set, a
//   database from before, a restored backup) moves into the store in the same
//   statement, and the column keeps none.
// On both engines the view UserDigest(UserID, TheOption) reads them (SQLite:
// a temporary view of the connection's own session).

// The store of an SQLite database file.
QString DigestStorePath(const QString &databasePath);

// The setup of an SQLite connection's own session (Connection::setSessionSetup):
// the store attached, made when missing, the digests still in UserList moved
// into it. A file without UserList (no system database, or one still empty)
// gets nothing.
platform::db::Connection::SessionSetup SqliteDigestStoreSetup(const QString &databasePath);

// Sets that setup on the connection when it is an SQLite file's (before it
// opens, or now); false with the reason when the open session cannot take it.
bool KeepDigestsApart(CADOConnection &connection, QString *error);

// The condition, on UserList, that the account's stored digest is the value
// bound at `placeholder`.
QString DigestMatches(platform::db::Engine engine, const QString &placeholder);

// The digests written back into the UserList of an SQLite copy of the
// database (a backup), so that the copy is whole on its own and a restore
// moves them into the store again.
bool WriteDigestsIntoCopy(CADOConnection &connection, const QString &copyPath, QString *error);
