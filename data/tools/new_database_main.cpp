// vesk-newdb FILE: creates a new system database, an SQLite file.
// vesk-newdb --connection STRING: creates the design tables in the empty
// database a connection string names (SQLite or PostgreSQL); on PostgreSQL
// also the restricted login of users without the design right, checked
// (see restricted_login.h).
// vesk-newdb --take-from-public STRING: on PostgreSQL, as a superuser, takes
// from PUBLIC in the database named what restricted sessions may not call,
// for a server whose login is no superuser; --take-from-public-sql prints
// that statement for psql (scripts/pg-setup).
#include "data/ado_connection.h"
#include "data/new_database.h"
#include "data/restricted_login.h"
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <sys/stat.h>

int main(int argc, char **argv)
{
    // The database holds the users' password digests: its owner's alone.
    ::umask(077);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString error;
    bool ok = false;
    if (args.size() == 2 && args[0] == QLatin1String("--connection")) {
        CADOConnection connection;
        ok = connection.Open(args[1]) && CreateSystemTables(connection);
        error = connection.GetLastErrorText();
        if (ok && connection.GetConnection()->engine() == platform::db::Engine::Postgres)
            ok = PrepareRestrictedLogin(connection, &error);
    } else if (args.size() == 1 && args[0] == QLatin1String("--take-from-public-sql")) {
        std::printf("%s;\n", qUtf8Printable(TakeFromPublicStatement()));
        return 0;
    } else if (args.size() == 2 && args[0] == QLatin1String("--take-from-public")) {
        CADOConnection connection;
        ok = connection.Open(args[1]);
        error = connection.GetLastErrorText();
        if (ok)
            ok = TakeFromPublic(connection, &error);
    } else if (args.size() == 1 && !args[0].startsWith(QLatin1Char('-'))) {
        ok = CreateSystemDatabaseFile(args[0], &error);
    } else {
        std::fprintf(stderr, "usage: vesk-newdb FILE | vesk-newdb --connection STRING | "
                             "vesk-newdb --take-from-public STRING | vesk-newdb --take-from-public-sql\n");
        return 2;
    }
    if (!ok) {
        std::fprintf(stderr, "vesk-newdb: %s\n", qUtf8Printable(error));
        return 1;
    }
    return 0;
}
