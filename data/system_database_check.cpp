/*
 * Both checks gather a database's table names, from an open connection's schema or from an SQLite
 * file, and hand them to holdsEvery, which stops at the first required design table missing and
 * names it in the reason.
 */
#include "data/system_database_check.h"

#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "platform/db/database_copy.h"

#include <QStringList>

namespace {

// Checked in this order, so the reason names the first table of this list that is missing.
const QStringList &requiredDesignTables()
{
    static const QStringList tables{
        QStringLiteral("model"),  QStringLiteral("Navigate"),    QStringLiteral("SQLCal"),
        QStringLiteral("TheTrigger"), QStringLiteral("System"),  QStringLiteral("Log"),
        QStringLiteral("UserFuction"), QStringLiteral("UserOption"), QStringLiteral("Report"),
        QStringLiteral("Auto"),   QStringLiteral("UserList"),
    };
    return tables;
}

bool holdsEvery(const QStringList &present, QString *why)
{
    // Names compare without letter case: a table stored as "NAVIGATE" still counts as Navigate.
    QStringList lower;
    for (const QString &name : present)
        lower << name.toLower();
    for (const QString &table : requiredDesignTables()) {
        if (!lower.contains(table.toLower())) {
            *why = QStringLiteral("不是本系统的数据库(没有表%1)").arg(table);
            return false;
        }
    }
    return true;
}

} // namespace

bool HoldsDesignTables(CADOConnection &connection, QString *why)
{
    CADORecordset schema;
    if (!connection.OpenSchemaTables(schema)) {
        *why = connection.GetLastErrorText();
        return false;
    }
    QStringList present;
    for (schema.MoveFirst(); !schema.IsEof(); schema.MoveNext()) {
        QString name, type;
        schema.GetFieldString(QStringLiteral("TABLE_NAME"), name);
        schema.GetFieldString(QStringLiteral("TABLE_TYPE"), type);
        // Only base tables count; views and other rows of the schema are skipped.
        if (type == QLatin1String("TABLE"))
            present << name;
    }
    return holdsEvery(present, why);
}

bool IsSystemDatabaseFile(const QString &path, QString *why)
{
    QStringList present;
    platform::db::Error error;
    if (!platform::db::sqliteTableNames(path, &present, &error)) {
        *why = error.description;
        return false;
    }
    if (holdsEvery(present, why))
        return true;
    *why = path + *why;
    return false;
}
