#pragma once

#include "platform/db/access_policy.h"

#include <QString>

#include <memory>

class CADOConnection;

// The role that restricted statements take on PostgreSQL.
QString RestrictedRoleName();

// What a session without the design right may not do to the system tables:
// write any of them (model, Navigate, Report, UserOption, UserFuction,
// UserList, Auto, SQLCal, TheTrigger, WorkFlow, Msg, System, Log, and the
// executor's AttachmentOwner), read the password digests (UserList.TheOption).
std::shared_ptr<const platform::db::AccessPolicy> SessionAccessPolicy();

// Whether a table a request names is one of those tables, whatever quotes,
// brackets or schema prefix the name carries.
bool NamesSystemTable(const QString &tableName);

// Prepares the database for restricted statements and sets the policy on the
// connection. On PostgreSQL the restricted role is made when missing (the
// connection's login needs the right to create roles, or the role must exist
// and be granted to it) and given the policy's grants: data of every table in
// schema "public", the system tables only to read (nor the sequences that
// number their rows), UserList without its digest. The table AttachmentOwner
// is made when missing (see AttachmentOwners).
// Without `prepareDatabase` only the policy is set (another connection
// prepared the database). False with the database's words.
bool EnableSessionAccess(CADOConnection &connection, bool prepareDatabase, QString *error);

// The grants again, for tables created since (PostgreSQL; nothing on SQLite).
bool RefreshSessionGrants(CADOConnection &connection, QString *error);
