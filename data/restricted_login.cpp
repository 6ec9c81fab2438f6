#include "data/restricted_login.h"

#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "data/attachment_owners.h"
#include "data/request_rights.h"
#include "data/session_access.h"

#include "platform/db/connection.h"

#include <QRandomGenerator>

#include <chrono>
#include <thread>

namespace {

using platform::db::Value;

// Several servers may prepare the same cluster at once: grants and role
// creation then collide ("tuple concurrently updated") and are tried again.
constexpr int kTries = 20;

bool runTogether(CADOConnection &connection, const QStringList &statements, QString *error)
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

bool rowsOf(CADOConnection &connection, const QString &sql, const std::vector<Value> &params,
            platform::db::RowSet *rows, QString *error)
{
    platform::db::Error failure;
    bool produced = false;
    if (connection.GetConnection()->execute(sql, params, rows, &produced, nullptr, &failure) && produced)
        return true;
    if (error)
        *error = failure.description;
    return false;
}

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// The system tables of this database that restricted sessions may only read,
// as the catalog spells them, and the view of the digests.
QStringList presentSystemTables(CADOConnection &connection)
{
    QStringList present;
    platform::db::RowSet rows;
    if (!rowsOf(connection,
                QStringLiteral("select c.relname::text from pg_class c where c.relnamespace = 'public'::regnamespace "
                               "and c.relkind in ('r', 'v', 'p') and c.relname = any($1::text[])"),
                {Value::fromText(QLatin1Char('{') + SessionSystemTables().join(QLatin1Char(',')) + QLatin1Char('}'))},
                &rows, nullptr))
        return present;
    for (int64_t r = 0; r < rows.rowCount(); ++r)
        present << rows.value(r, 0).text();
    return present;
}

// What the login may do in this database: data of every table in schema
// "public", the system tables only to read (nor the sequences that number
// their rows), UserList without its digest, the view of the digests not at all.
QStringList grantStatements(CADOConnection &connection, const QString &login)
{
    const QString role = quotedName(login);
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
        if (table == QLatin1String("userdigest")) {
            sql << QStringLiteral("revoke all on userdigest from %1").arg(role);
            continue;
        }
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
                              "execute format('revoke all on sequence %s from %I', s, %2); end loop; end$$")
                   .arg(present.join(QStringLiteral("','")), literal(login));
    }
    return sql;
}

// A name and a secret no other database's login has.
RestrictedLogin madeLogin()
{
    QRandomGenerator *random = QRandomGenerator::system();
    RestrictedLogin made;
    made.Name = QStringLiteral("vesk_clerk_") + QString::number(random->generate64(), 36);
    QByteArray secret(32, Qt::Uninitialized);
    for (char &c : secret)
        c = char(random->bounded(256));
    made.Password = QString::fromLatin1(secret.toHex());
    return made;
}

// The login's name and secret, made on the first call.
bool keptLogin(CADOConnection &connection, RestrictedLogin *login, QString *error)
{
    const QStringList store{
        QStringLiteral("do $$begin if to_regclass('vesk_private.restricted_login') is null then "
                       "if to_regnamespace('vesk_private') is null then create schema vesk_private; end if; "
                       "create table vesk_private.restricted_login(name varchar(63) not null, secret varchar(64) not null); end if; "
                       "exception when duplicate_schema or duplicate_table or unique_violation then null; end$$"),
    };
    if (!runTogether(connection, store, error))
        return false;
    const RestrictedLogin made = madeLogin();
    // The first of several servers at once makes it; the others read it.
    const QStringList keep{
        QStringLiteral("lock table vesk_private.restricted_login in exclusive mode"),
        QStringLiteral("insert into vesk_private.restricted_login(name, secret) select %1, %2 "
                       "where not exists (select from vesk_private.restricted_login)")
            .arg(literal(made.Name), literal(made.Password)),
    };
    return runTogether(connection, keep, error) && ReadRestrictedLogin(connection, login, error);
}

// The role made when missing, with the secret as its password; the server's
// own login made a member of it (it ends the role's sessions), the role a
// member of none.
bool keptRole(CADOConnection &connection, const RestrictedLogin &login, QString *error)
{
    const QString role = quotedName(login.Name);
    const QString verifier = connection.GetConnection()->passwordVerifier(login.Name, login.Password);
    if (verifier.isEmpty()) {
        if (error)
            *error = QStringLiteral("不能生成受限登录的密码");
        return false;
    }
    const QStringList statements{
        QStringLiteral("do $$begin if not exists (select from pg_roles where rolname = %1) then "
                       "create role %2 login noinherit; end if; exception when duplicate_object or unique_violation "
                       "then null; end$$")
            .arg(literal(login.Name), role),
        QStringLiteral("alter role %1 with login password %2").arg(role, literal(verifier)),
        QStringLiteral("do $$declare r name; begin "
                       "for r in select g.rolname from pg_auth_members m join pg_roles g on g.oid = m.roleid "
                       "where m.member = %1::regrole loop execute format('revoke %I from %I', r, %2); end loop; "
                       "if not (select rolsuper from pg_roles where rolname = current_user) "
                       "and not pg_has_role(current_user, %1, 'usage') then execute format('grant %I to %I', %2, "
                       "current_user); end if; end$$")
            .arg(literal(login.Name), literal(login.Name)),
    };
    return runTogether(connection, statements, error);
}

// What any login may do in this database and the restricted login may not:
// taken from PUBLIC and given to the database's owner (the server's login),
// whose session reset and administrators' statements use them. The functions
// and pg_settings only their owner (a superuser) can take: for anyone else
// they stay, and the check says so.
QStringList publicTakenStatements()
{
    return {TakeFromPublicStatement()};
}

} // namespace

QString TakeFromPublicStatement()
{
    return QStringLiteral("do $$declare f regprocedure; owner name; begin "
                       "select pg_get_userbyid(datdba) into owner from pg_database where datname = current_database(); "
                       "if (select rolsuper from pg_roles where rolname = current_user) then "
                       "for f in select p.oid::regprocedure from pg_proc p where %1 "
                       "and has_function_privilege('public', p.oid, 'execute') loop "
                       "execute format('revoke execute on function %s from public', f); "
                       "execute format('grant execute on function %s to %I', f, owner); end loop; "
                       "revoke update on pg_catalog.pg_settings from public; end if; "
                       "execute format('revoke temporary on database %I from public', current_database()); "
                       "revoke create on schema public from public; "
                       "exception when insufficient_privilege then null; end$$")
        .arg(PublicFunctionsTakenCondition());
}

namespace {

// What the restricted login may do that it must not; empty when nothing.
QString excessPrivileges(CADOConnection &connection, const QString &login)
{
    const QString tables = SessionSystemTables().join(QStringLiteral("','"));
    const QString sql = QStringLiteral(
        "select "
        "coalesce((select rolsuper or rolcreaterole or rolcreatedb or rolreplication or rolbypassrls "
        "from pg_roles where rolname = $1::name), true) as powers, "
        "(select string_agg(g.rolname, ', ') from pg_auth_members m join pg_roles g on g.oid = m.roleid "
        "join pg_roles u on u.oid = m.member where u.rolname = $1::name) as roles, "
        "(select string_agg(p.oid::regprocedure::text, ', ') from pg_proc p where %1 "
        "and has_function_privilege($1::name, p.oid, 'execute')) as functions, "
        "has_database_privilege($1::name, current_database(), 'temporary') as temp, "
        "has_schema_privilege($1::name, 'public', 'create') as creates, "
        "has_table_privilege($1::name, 'pg_catalog.pg_settings', 'update') as settings, "
        "coalesce(has_schema_privilege($1::name, to_regnamespace('vesk_private'), 'usage'), false) as private, "
        "(select string_agg(c.relname, ', ') from pg_class c where c.relnamespace = 'public'::regnamespace "
        "and c.relname in ('%2') and (has_table_privilege($1::name, c.oid, 'insert, update, delete, truncate') "
        "or (c.relname = 'userdigest' and has_table_privilege($1::name, c.oid, 'select')) "
        "or case when c.relname = 'userlist' then has_column_privilege($1::name, c.oid, 'theoption', 'select') "
        "else false end)) as tables, "
        "(select string_agg(d.objid::regclass::text, ', ') from pg_depend d join pg_class q on q.oid = d.objid "
        "and q.relkind = 'S' join pg_class t on t.oid = d.refobjid and t.relnamespace = 'public'::regnamespace "
        "where d.classid = 'pg_class'::regclass and d.refclassid = 'pg_class'::regclass and d.deptype in ('a', 'i') "
        "and t.relname in ('%2') and case when q.relkind = 'S' then "
        "has_sequence_privilege($1::name, d.objid, 'usage, select, update') else false end) as sequences, "
        "(select rolsuper from pg_roles where rolname = current_user) or pg_has_role(current_user, $1::name, 'usage') as ends")
                            .arg(PublicFunctionsTakenCondition(), tables);
    platform::db::RowSet rows;
    QString failure;
    if (!rowsOf(connection, sql, {Value::fromText(login)}, &rows, &failure) || rows.rowCount() != 1)
        return failure.isEmpty() ? QStringLiteral("检查失败") : failure;
    QStringList excess;
    const auto flag = [&](int column) { return !rows.value(0, column).isNull() && rows.value(0, column).integer() != 0; };
    const auto list = [&](int column) { return rows.value(0, column).isNull() ? QString() : rows.value(0, column).text(); };
    if (flag(0))
        excess << QStringLiteral("有超级用户、建角色、建库、复制或绕过行安全的权限");
    if (!list(1).isEmpty())
        excess << QStringLiteral("属于角色%1").arg(list(1));
    if (!list(2).isEmpty())
        excess << QStringLiteral("可以执行%1").arg(list(2));
    if (flag(3))
        excess << QStringLiteral("可以建临时表");
    if (flag(4))
        excess << QStringLiteral("可以在public中建对象");
    if (flag(5))
        excess << QStringLiteral("可以修改pg_settings");
    if (flag(6))
        excess << QStringLiteral("可以使用vesk_private");
    if (!list(7).isEmpty())
        excess << QStringLiteral("可以修改或读取系统表%1").arg(list(7));
    if (!list(8).isEmpty())
        excess << QStringLiteral("可以使用系统表的序列%1").arg(list(8));
    if (!flag(9))
        excess << QStringLiteral("服务器的登录不能结束它的会话(不是它的成员)");
    return excess.join(QStringLiteral(";"));
}

} // namespace

QString PublicFunctionsTakenCondition()
{
    // The locks anyone may take (the server's writers wait for none of them,
    // but a session's own lock outlives its statement), large objects (no
    // table keeps them: a side effect that stays), settings, SQL text run by
    // a function of its own or every table read at once into one value,
    // notifications and messages written outside the tables, other sessions
    // signalled.
    return QStringLiteral(
        "p.pronamespace = 'pg_catalog'::regnamespace and (p.proname like 'pg\\_advisory\\_%' "
        "or p.proname like 'pg\\_try\\_advisory\\_%' or p.proname like 'lo\\_%' or p.proname in ('loread', 'lowrite') "
        "or p.proname like '%\\_to\\_xml%' or p.proname in ('set_config', 'ts_stat', 'pg_cancel_backend', "
        "'pg_terminate_backend', 'pg_notify', 'pg_logical_emit_message') "
        "or p.oid = 'pg_catalog.ts_rewrite(tsquery, text)'::regprocedure)");
}

bool ReadRestrictedLogin(CADOConnection &connection, RestrictedLogin *login, QString *error)
{
    platform::db::RowSet rows;
    if (!rowsOf(connection,
                QStringLiteral("select case when to_regclass('vesk_private.restricted_login') is null then null::text "
                               "else (select name || ' ' || secret from vesk_private.restricted_login limit 1) end"),
                {}, &rows, error))
        return false;
    const QString kept = rows.rowCount() == 1 && !rows.value(0, 0).isNull() ? rows.value(0, 0).text() : QString();
    const qsizetype space = kept.indexOf(u' ');
    if (space <= 0) {
        if (error)
            *error = QStringLiteral("数据库还没有受限会话的登录(请让服务器或vesk-newdb准备数据库)");
        return false;
    }
    login->Name = kept.left(space);
    login->Password = kept.mid(space + 1);
    return true;
}

bool GrantRestrictedLogin(CADOConnection &connection, QString *error)
{
    RestrictedLogin login;
    return ReadRestrictedLogin(connection, &login, error)
           && runTogether(connection, grantStatements(connection, login.Name), error);
}

bool TakeFromPublic(CADOConnection &connection, QString *error)
{
    // One statement, in a transaction of its own: a superuser's connection
    // takes no writers' lock, which the database's owner makes.
    const ExecutorStatements own;
    if (connection.Execute(TakeFromPublicStatement()))
        return true;
    if (error)
        *error = connection.GetLastErrorText();
    return false;
}

bool PrepareRestrictedLogin(CADOConnection &connection, QString *error)
{
    const ExecutorStatements own;
    RestrictedLogin login;
    if (!keptLogin(connection, &login, error) || !keptRole(connection, login, error))
        return false;
    // The view of the digests, which the login, the password change and the
    // rights management read.
    const QStringList view{
        QStringLiteral("do $$begin if to_regclass('userlist') is not null then "
                       "create or replace view userdigest as select AutoID as UserID, TheOption from userlist; end if; "
                       "exception when unique_violation or duplicate_object then null; end$$"),
    };
    if (!runTogether(connection, view, error)
        || !runTogether(connection, {AttachmentOwnerTableStatement(platform::db::Engine::Postgres)}, error)
        || !runTogether(connection, grantStatements(connection, login.Name), error)
        || !runTogether(connection, publicTakenStatements(), error))
        return false;
    const QString excess = excessPrivileges(connection, login.Name);
    if (excess.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("受限会话的登录%1权限过多:%2。请以数据库超级用户运行 scripts/pg-setup 准备此数据库")
                     .arg(login.Name, excess);
    return false;
}
