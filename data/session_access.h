#pragma once

#include "platform/db/access_policy.h"

#include <QString>
#include <QStringList>

#include <memory>

class CADOConnection;

// The system tables as PostgreSQL names them (unquoted, so lower case): model,
// navigate, report, useroption, userfuction, userlist, auto, sqlcal,
// thetrigger, workflow, msg, system, log, the executor's attachmentowner, and
// the view userdigest of the password digests.
const QStringList &SessionSystemTables();

// What a session without the design right may not do to the system tables:
// write any of them, read the password digests (UserList.TheOption, the view
// UserDigest, SQLite's own store of them).
std::shared_ptr<const platform::db::AccessPolicy> SessionAccessPolicy();

// Whether a table a request names is one of those tables, whatever quotes,
// brackets or schema prefix the name carries.
bool NamesSystemTable(const QString &tableName);

// Prepares the database for restricted statements and sets the policy on the
// connection. On SQLite the table AttachmentOwner is made when missing (see
// AttachmentOwners); restricted statements run on a connection of their own
// without the store of the digests. On PostgreSQL the restricted login is
// made, given its grants and checked (PrepareRestrictedLogin), and the policy
// carries it. Without `prepareDatabase` only the policy is set (another
// connection prepared the database); should the database not answer for the
// login, the policy is set without it (restricted statements are refused) and
// *complete is false. False with the database's words.
bool EnableSessionAccess(CADOConnection &connection, bool prepareDatabase, QString *error, bool *complete = nullptr);

// The grants again, for tables created since (PostgreSQL; nothing on SQLite).
bool RefreshSessionGrants(CADOConnection &connection, QString *error);
