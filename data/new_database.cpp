#include "data/new_database.h"

#include "data/ado_connection.h"
#include "data/digest_store.h"
#include "data/system_schema.h"
#include "platform/db/driver.h"
#include "platform/db/sqlite_file_claim.h"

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
    // The administrator's digest goes where the digests are kept.
    QString kept;
    if (!KeepDigestsApart(connection, &kept)) {
        platform::db::Error failure;
        failure.code = 0x80004005;
        failure.source = QStringLiteral("SQLite");
        failure.description = kept;
        connection.ReportError(failure);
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
        QFile::remove(DigestStorePath(partial));
        return failed(NewDatabaseFailure::Script, scriptError);
    }
    // One rename: the name holds the old file or the whole new database. A
    // database there that another connection holds is not replaced under it,
    // and nothing of its journals stays beside the new one.
    platform::db::Error notReplaced;
    if (!platform::db::replaceSqliteFile(partial, path, QStringLiteral("SQLite"), &notReplaced)) {
        QFile::remove(DigestStorePath(partial));
        return failed(NewDatabaseFailure::CreateFile, notReplaced.description);
    }
    // The store of the digests goes with its database, over the old one's.
    QFile::remove(DigestStorePath(path));
    if (QFile::exists(DigestStorePath(partial)) && !QFile::rename(DigestStorePath(partial), DigestStorePath(path)))
        return failed(NewDatabaseFailure::CreateFile, QStringLiteral("不能建立文件%1").arg(DigestStorePath(path)));
    return true;
}
