/*
 * The file must not be in use while it is compacted, so the connection is closed first and opened
 * again afterwards with the saved string.
 */
#include "data/database_compaction.h"

#include "data/backup_restore.h"
#include "data/db_holder.h"
#include "data/last_database_error.h"
#include "platform/db/init_string.h"

bool CompactMainDatabase(CDbHolder &holder, QString *errorText, const platform::db::CompactObserver &observer)
{
    CADOConnection &connection = holder.Connection();
    const QString connectionString = connection.GetConnectionString();
    const QString file = CurrentDatabaseFile(holder);
    if (file.isEmpty()) {
        *errorText = QStringLiteral("连接没有指明数据库文件。");
        return false;
    }
    connection.Close();
    platform::db::Error error;
    const bool compacted = platform::db::compactSqliteDatabase(file, &error, observer);
    const bool reopened = connection.Open(connectionString);
    // A compaction error takes precedence over a reopen error; the reopen is tried either way.
    if (!compacted)
        *errorText = error.description;
    else if (!reopened)
        *errorText = DatabaseErrorDescription(connection.GetLastErrorText());
    return compacted && reopened;
}
