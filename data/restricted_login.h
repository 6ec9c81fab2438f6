#pragma once

#include <QString>
#include <QStringList>

class CADOConnection;

// The PostgreSQL login that restricted sessions are logged in as, one for each
// system database: its name and its password, a secret made by the first
// server (or vesk-newdb) that prepares the database and kept in the table
// vesk_private.restricted_login, which only the connection's own login reads.
// Nobody types it and nothing shows or logs it: the statement that sets the
// password carries the engine's verifier of it, never the secret.
struct RestrictedLogin {
    QString Name;
    QString Password;
};

// The login as the database keeps it; false with the reason when the
// database keeps none (it was never prepared) or cannot be read.
bool ReadRestrictedLogin(CADOConnection &connection, RestrictedLogin *login, QString *error);

// Makes what restricted sessions on PostgreSQL rely on, where missing, and
// checks all of it: the login, with a clerk's privileges and no other (no
// superuser or role-making power, a member of no role, so that no SET ROLE or
// set_config('role') makes it anyone else); the server's own login a member
// of it, so that it may end its sessions; the functions any login may call
// that take locks, make large objects, change settings, run SQL text of their
// own or signal other sessions, and the database's temporary tables, taken
// from PUBLIC (which takes a superuser, done here when the connection's login
// is one, else by scripts/pg-setup). False with what is missing when the
// check fails: restricted sessions would then reach more than they may.
bool PrepareRestrictedLogin(CADOConnection &connection, QString *error);

// What PrepareRestrictedLogin takes from PUBLIC, alone: for a superuser's
// connection to a database whose owner (the server's login) is none
// (vesk-newdb --take-from-public, scripts/pg-setup).
bool TakeFromPublic(CADOConnection &connection, QString *error);
// That as one statement's text (vesk-newdb --take-from-public-sql, for psql).
QString TakeFromPublicStatement();

// The login's grants given again, for tables made since (a schema upgrade).
bool GrantRestrictedLogin(CADOConnection &connection, QString *error);

// The condition on pg_proc (alias p) that picks those functions.
QString PublicFunctionsTakenCondition();
