#pragma once

#include "platform/db/init_string.h"

#include <QString>
#include <QStringList>

// The thirteen design tables of a system database (model, Navigate, SQLCal,
// TheTrigger, System, Log, UserFuction, UserOption, Report, Auto, UserList,
// WorkFlow, Msg) as CREATE TABLE statements in the engine's dialect, in the
// order a new database creates them.
QStringList SystemTableStatements(platform::db::Engine engine);

// The rows a new database starts with: the administrators' group, the
// administrator with the default password, and the caption row.
QStringList SystemSeedStatements();

// Everything above as one script, each statement but the last followed by
// "\r\ngo\r\n", as CADOConnection::Execute takes it; on PostgreSQL with the
// view of the digests after it.
QString SystemDatabaseScript(platform::db::Engine engine);

// PostgreSQL's view UserDigest(UserID, TheOption) of the password digests
// (see digest_store.h).
QString UserDigestViewStatement();

// The password every new account starts with, and its stored digest (the MD5
// of its code-page-936 bytes in lower-case hexadecimal).
QString DefaultPassword();
QString DefaultPasswordDigest();

// The design tables, whose writes run no workflow or SMS rules and take long
// binary values as Base64 ("auto", "model", "log", "navigate", "sqlcal",
// "system", "thetrigger", "userfuction", "userlist", "useroption", "workflow",
// "msg", and the view of the digests "userdigest", in any letter case).
bool IsSystemTableName(const QString &name);
