#include "data/new_database.h"

#include "data/ado_connection.h"
#include "data/system_schema.h"
#include "platform/db/driver.h"

#include <QFile>

bool CreateSystemTables(CADOConnection &connection)
{
    if (!connection.BeginTrans())
        return false;
    const QString script = SystemDatabaseScript(connection.GetConnection()->engine());
    if (!connection.Execute(script)) {
        connection.RollbackTrans();
        return false;
    }
    if (!connection.CommitTrans()) {
        connection.RollbackTrans();
        return false;
    }
    return true;
}

QString FileConnectionString(const QString &path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + platform::db::quoteInitStringValue(path);
}

bool CreateSystemDatabaseFile(const QString &path, QString *errorText)
{
    if (QFile::exists(path) && !QFile::remove(path)) {
        if (errorText)
            *errorText = QStringLiteral("Could not replace '%1'.").arg(path);
        return false;
    }
    platform::db::Error error;
    if (!platform::db::createSqliteDatabase(path, &error)) {
        if (errorText)
            *errorText = error.description;
        return false;
    }
    bool ok = false;
    {
        CADOConnection connection;
        ok = connection.Open(FileConnectionString(path)) && CreateSystemTables(connection);
        if (!ok && errorText)
            *errorText = connection.GetLastErrorText();
        connection.Close();
    }
    if (!ok)
        QFile::remove(path);
    return ok;
}
