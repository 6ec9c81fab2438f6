#include "data/session_access.h"

#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "data/attachment_owners.h"
#include "data/sql_names.h"
#include "data/system_schema.h"

#include <QStringList>

#include <chrono>
#include <thread>

namespace {

// The system tables as PostgreSQL names them (unquoted, so lower case).
const QStringList &systemTables()
{
    static const QStringList tables{
        QStringLiteral("model"),      QStringLiteral("navigate"),   QStringLiteral("report"),
        QStringLiteral("useroption"), QStringLiteral("userfuction"), QStringLiteral("userlist"),
        QStringLiteral("auto"),       QStringLiteral("sqlcal"),     QStringLiteral("thetrigger"),
        QStringLiteral("workflow"),   QStringLiteral("msg"),        QStringLiteral("system"),
        QStringLiteral("log"),        QStringLiteral("attachmentowner"),
    };
    return tables;
}

// Several servers may prepare the same cluster at once: grants and role
// creation then collide ("tuple concurrently updated") and are tried again.
constexpr int kTries = 20;

bool runGrants(CADOConnection &connection, const QStringList &statements, QString *error)
{
    for (int attempt = 0;; ++attempt) {
        bool ok = connection.BeginTrans();
        for (qsizetype i = 0; ok && i < statements.size(); ++i)
            ok = connection.Execute(statements[i]);
        if (ok && connection.CommitTrans())
            return true;
        const QString failure = connection.GetLastErrorText();
        connection.RollbackTrans();
        if (attempt + 1 >= kTries) {
            if (error)
                *error = failure;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 10 * attempt));
    }
}

// The system tables of this database, as the catalog spells them.
QStringList presentSystemTables(CADOConnection &connection)
{
    QStringList present;
    CADORecordset schema;
    if (!connection.OpenSchemaTables(schema))
        return present;
    for (schema.MoveFirst(); !schema.IsEof(); schema.MoveNext()) {
        QString name, type, owner;
        schema.GetFieldString(QStringLiteral("TABLE_NAME"), name);
        schema.GetFieldString(QStringLiteral("TABLE_TYPE"), type);
        schema.GetFieldString(QStringLiteral("TABLE_SCHEMA"), owner);
        if (type == QLatin1String("TABLE") && owner == QLatin1String("public") && systemTables().contains(name))
            present << name;
    }
    return present;
}

QStringList grantStatements(CADOConnection &connection)
{
    const QString role = RestrictedRoleName();
    QStringList sql{
        QStringLiteral("grant usage on schema public to %1").arg(role),
        QStringLiteral("grant select, insert, update, delete on all tables in schema public to %1").arg(role),
        QStringLiteral("grant usage, select, update on all sequences in schema public to %1").arg(role),
        // Tables this login makes later (a designer's business tables).
        QStringLiteral("alter default privileges in schema public grant select, insert, update, delete on tables to %1").arg(role),
        QStringLiteral("alter default privileges in schema public grant usage, select, update on sequences to %1").arg(role),
    };
    const QStringList present = presentSystemTables(connection);
    for (const QString &table : present) {
        sql << QStringLiteral("revoke insert, update, delete, truncate, references, trigger on \"%1\" from %2").arg(table, role);
        if (table == QLatin1String("userlist")) {
            sql << QStringLiteral("revoke select on userlist from %1").arg(role)
                << QStringLiteral("grant select (autoid, username, grouplevel) on userlist to %1").arg(role);
        }
    }
    // The sequences that number the system tables' rows: a setval or nextval
    // there would break the next model node or user an administrator adds.
    if (!present.isEmpty()) {
        sql << QStringLiteral("do $$declare s regclass; begin for s in select d.objid::regclass from pg_depend d "
                              "join pg_class q on q.oid = d.objid and q.relkind = 'S' "
                              "join pg_class t on t.oid = d.refobjid "
                              "join pg_namespace n on n.oid = t.relnamespace and n.nspname = 'public' "
                              "where d.classid = 'pg_class'::regclass and d.refclassid = 'pg_class'::regclass "
                              "and d.deptype in ('a', 'i') and t.relname in ('%1') loop "
                              "execute format('revoke all on sequence %s from %I', s, '%2'); end loop; end$$")
                   .arg(present.join(QStringLiteral("','")), role);
    }
    return sql;
}

} // namespace

QString RestrictedRoleName()
{
    return QStringLiteral("vesk_restricted");
}

std::shared_ptr<const platform::db::AccessPolicy> SessionAccessPolicy()
{
    static const auto policy = [] {
        auto p = std::make_shared<platform::db::AccessPolicy>();
        for (const QString &table : systemTables())
            p->readOnlyTables.insert(table);
        p->hiddenColumns.insert(QStringLiteral("userlist.theoption"));
        p->restrictedRole = RestrictedRoleName();
        return p;
    }();
    return policy;
}

bool NamesSystemTable(const QString &tableName)
{
    return systemTables().contains(BareSqlName(tableName).toLower());
}

bool RefreshSessionGrants(CADOConnection &connection, QString *error)
{
    if (connection.GetConnection()->engine() != platform::db::Engine::Postgres)
        return true;
    return runGrants(connection, grantStatements(connection), error);
}

bool EnableSessionAccess(CADOConnection &connection, bool prepareDatabase, QString *error)
{
    const std::shared_ptr<platform::db::Connection> &engine = connection.GetConnection();
    // Which row each attachment file belongs to is the executor's to write (a
    // system table, made before the grants are given).
    if (prepareDatabase && engine->engine() == platform::db::Engine::Sqlite
        && !EnsureAttachmentOwnerTable(connection, error))
        return false;
    if (prepareDatabase && engine->engine() == platform::db::Engine::Postgres) {
        const QString role = RestrictedRoleName();
        const QStringList create{
            QStringLiteral("do $$begin if not exists (select from pg_roles where rolname = '%1') then "
                           "create role %1 nologin; end if; exception when duplicate_object or unique_violation "
                           "then null; end$$")
                .arg(role),
            // Superusers may take any role; everyone else must be a member.
            QStringLiteral("do $$begin if not (select rolsuper from pg_roles where rolname = current_user) "
                           "and not pg_has_role(current_user, '%1', 'member') then grant %1 to current_user; "
                           "end if; end$$")
                .arg(role),
        };
        if (!runGrants(connection, create, error))
            return false;
        // Several servers may make it at once: tried again as the grants are.
        if (!runGrants(connection, {AttachmentOwnerTableStatement(platform::db::Engine::Postgres)}, error)
            || !RefreshSessionGrants(connection, error))
            return false;
    }
    platform::db::Error failure;
    if (!engine->setAccessPolicy(SessionAccessPolicy(), &failure)) {
        if (error)
            *error = failure.description;
        return false;
    }
    return true;
}
