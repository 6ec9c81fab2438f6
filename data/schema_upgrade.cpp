#include "data/schema_upgrade.h"

#include "core/get_data.h"
#include "core/reply_status.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/last_database_error.h"
#include "data/request_rights.h"
#include "data/session_access.h"
#include "data/system_schema.h"
#include "platform/db/schema_generation.h"

#include <QStringList>

namespace {

// The CREATE TABLE statement of a design table as a new database makes it.
QString CreateStatement(platform::db::Engine engine, const QString &table)
{
    const QString prefix = QStringLiteral("CREATE TABLE ") + table + QLatin1Char('(');
    for (const QString &statement : SystemTableStatements(engine)) {
        if (statement.startsWith(prefix, Qt::CaseInsensitive))
            return statement;
    }
    return QString();
}

// The same table, created only when no table of that name exists (names
// compared without regard to letter case, as the server compares them).
QString CreateIfMissing(const QString &table)
{
    return CreateStatement(platform::db::Engine::Postgres, table)
        .replace(0, int(qstrlen("CREATE TABLE")), QStringLiteral("CREATE TABLE IF NOT EXISTS"));
}

// Whether the table schema lists a table of that name, letter case ignored.
bool TableExists(CADOConnection &connection, const QString &lowerName)
{
    CADORecordset schema;
    if (!connection.OpenSchemaTables(schema))
        return false;
    for (schema.MoveFirst(); !schema.IsEof(); schema.MoveNext()) {
        QString type, name;
        schema.GetFieldString(QStringLiteral("TABLE_TYPE"), type);
        if (type != QLatin1String("TABLE"))
            continue;
        schema.GetFieldString(QStringLiteral("TABLE_NAME"), name);
        if (name.toLower() == lowerName)
            return true;
    }
    return false;
}

// Whether model lacks the column FlowFlag in any letter case. False when model
// cannot be read: there is nothing to add the column to.
bool FlowFlagMissing(CDataService &service)
{
    CADORecordset rs(service.m_MainConnection);
    if (!rs.OpenQuery(QStringLiteral("select * from model where 1=2")))
        return false;
    const int count = rs.GetFieldCount();
    for (int i = 0; i < count; ++i) {
        if (rs.GetFieldName(i).toLower() == QLatin1String("flowflag"))
            return false;
    }
    return true;
}

} // namespace

void UpgradeDesignSchema(CDataService &service, CSendData &, CGetData &reply)
{
    // Every client asks for it after its login; the statements are the executor's own.
    const ExecutorStatements own;
    CADOConnection &connection = service.m_MainConnection;
    QStringList failures;
    const auto run = [&](const QString &statement) {
        if (!connection.Execute(statement))
            failures << LastDatabaseError();
    };

    // Tables made here are system tables: restricted sessions must only read them.
    const bool tablesComplete =
        TableExists(connection, QStringLiteral("workflow")) && TableExists(connection, QStringLiteral("msg"));
    bool viewMissing = false;
    if (ServiceDatabaseKind(service) == 1) {
        run(CreateIfMissing(QStringLiteral("WorkFlow")));
        if (FlowFlagMissing(service))
            run(QStringLiteral("alter table model add FlowFlag varchar(255)"));
        run(CreateIfMissing(QStringLiteral("Msg")));
        // The view the login's password checks read, in a database from before it.
        CADORecordset view(connection);
        viewMissing = view.OpenQuery(QStringLiteral("select case when to_regclass('userdigest') is null then 1 "
                                                    "else 0 end as missing"))
                      && view.IsOpen() && view.GetRecordCount() > 0 && view.GetFieldTextAt(0, 6, 1) == QLatin1String("1");
        view.Close();
        if (viewMissing)
            run(UserDigestViewStatement());
    } else {
        const platform::db::Engine engine = platform::db::Engine::Sqlite;
        if (!TableExists(connection, QStringLiteral("workflow")))
            run(CreateStatement(engine, QStringLiteral("WorkFlow")));
        if (FlowFlagMissing(service))
            run(QStringLiteral("alter table [model] add column [FlowFlag] Text(255)"));
        if (!TableExists(connection, QStringLiteral("msg")))
            run(CreateStatement(engine, QStringLiteral("Msg")));
    }
    run(QStringLiteral("Update System set DatabaseVersion=7.0"));
    // Connections read what they keep about tables again.
    platform::db::noteSchemaChange();
    QString grantFailure;
    if ((!tablesComplete || viewMissing) && service.SessionRightsEnabled()
        && !RefreshSessionGrants(connection, &grantFailure))
        failures << grantFailure;
    reply.Status = ReplyStatus::Succeeded;
    reply.Message = failures.join(QLatin1Char('\n'));
}
