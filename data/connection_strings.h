#pragma once

#include <QString>

// The server and database of a connection string: the "Data Source" and "Initial
// Catalog" values, keys compared exactly; a missing key gives an empty value.
struct ConnectionStringParts {
    QString Database;
    QString Server;
};
ConnectionStringParts ParseConnectionString(const QString &connectionString);

// The string with its "Initial Catalog" set to `database` (added when missing);
// server, login and every other setting stay as they were.
QString ReplaceCatalog(const QString &connectionString, const QString &database);

// Login kinds of the strings the program composes.
enum LoginKind { IntegratedLogin = 0, PasswordLogin = 1 };

// "Provider=SQLOLEDB.1;Password=…;Persist Security Info=True;User ID=…;Initial
// Catalog=…;Data Source=…" for a password login, "Provider=SQLOLEDB.1;Integrated
// Security=SSPI;Persist Security Info=False;Initial Catalog=…;Data Source=…" for
// the integrated one (the login of the program's own system account). Values
// that need it are quoted.
QString LoginConnectionString(int loginKind, const QString &user, const QString &password, const QString &database,
                              const QString &server, const QString &provider = QStringLiteral("SQLOLEDB.1"));

// The server's maintenance database, which stands where SQL Server has master.
QString MasterDatabaseName();

// The packaged engine's instance, its server name and its built-in administrator.
// The password is the BaseSet key EngineAdminPassword, "739" when it is not set.
QString PackagedInstanceName();
QString PackagedServerName();
QString BuiltInAdminUser();
QString BuiltInAdminPassword();
