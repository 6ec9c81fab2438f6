#include "data/new_database.h"

#include "data/ado_connection.h"
#include "data/system_schema.h"
#include "platform/db/driver.h"

#include <QFile>

#include <cstdio>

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

bool CreateSystemDatabaseFile(const QString &path, QString *errorText, NewDatabaseFailure *failure)
{
    const auto failed = [&](NewDatabaseFailure stage, const QString &why) {
        if (errorText)
            *errorText = why;
        if (failure)
            *failure = stage;
        return false;
    };
    if (failure)
        *failure = NewDatabaseFailure::None;
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    platform::db::Error error;
    if (!platform::db::createSqliteDatabase(partial, &error))
        return failed(NewDatabaseFailure::CreateFile, error.description);
    QString scriptError;
    bool ok = false;
    {
        CADOConnection connection;
        ok = connection.Open(FileConnectionString(partial)) && CreateSystemTables(connection);
        if (!ok)
            scriptError = connection.GetLastErrorText();
        connection.Close();
    }
    if (!ok) {
        QFile::remove(partial);
        return failed(NewDatabaseFailure::Script, scriptError);
    }
    // One rename: the name holds the old file or the whole new database.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partial);
        return failed(NewDatabaseFailure::CreateFile, QStringLiteral("不能替换文件%1。").arg(path));
    }
    return true;
}
