#pragma once

#include <QString>

class CADOConnection;
class QWidget;
struct ShippedDatabase;

// Finding and attaching the client's own database on a PostgreSQL server. What SQL
// Server calls attaching the shipped .mdf is here restoring the shipped dump into a
// new database of that name; the database remembers the file it came from (its
// comment), as sysdatabases remembers an attached file. The maintenance database
// "postgres" stands for master, pg_database for sysdatabases.

// Writes BaseSet "Attach" = the name, then "Data.dlk" for the login.
void RecordAttachedDatabase(const QString &database, int loginKind, const QString &password, const QString &user,
                            const QString &server);

// Attaches the shipped dump under `database` through an open connection to the
// maintenance database, or finds it already attached from the same file. A name
// taken by another database gives name0, name01, … (ten tries). A name longer
// than PostgreSQL keeps is attached and recorded under the name it keeps; a dump
// that gives no database of this system is not attached. 1 when attached or
// found, and recorded.
int AttachDatabase(QWidget *parent, CADOConnection &master, const QString &database, const QString &dataFile,
                   const QString &server, int loginKind, const QString &user, const QString &password);

// Logs in to the server (integrated, the packaged engine's administrator, or what
// the user gives in the data-link wizard) and attaches there.
int AttachOnServer(QWidget *parent, const QString &server, const ShippedDatabase &shipped);

// Later starts: the database named by BaseSet "Attach" is looked up and attached
// again only when it is missing.
int CheckAttachedDatabase(QWidget *parent, const QString &connectionString, const QString &attached,
                          const QString &server);

// A server install with nothing to attach: the database of the connection string
// must exist on its server.
int VerifyDatabase(QWidget *parent, const QString &connectionString);

// Asks for a login to the server in the data-link wizard and records it for the
// database. 0, without a message, on cancel or when the login fails.
int PromptMasterLogin(QWidget *parent, const QString &server, const QString &database);
