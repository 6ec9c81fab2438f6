/*
 * Lists the system tables that sessions without the design right may only read, builds one shared
 * access policy from them, and installs it on a connection. The policy is built on first use and
 * handed out as a shared read-only object. On PostgreSQL, EnableSessionAccess first prepares the
 * restricted login when asked, then sets a copy of the policy that also carries that login's name
 * and password. On other engines it may create the attachment-owner table instead.
 */
#include "data/session_access.h"

#include "data/ado_connection.h"
#include "data/attachment_owners.h"
#include "data/restricted_login.h"
#include "data/sql_names.h"

#include "platform/db/connection.h"

const QStringList &SessionSystemTables()
{
    static const QStringList tables{
        QStringLiteral("model"),      QStringLiteral("navigate"),   QStringLiteral("report"),
        QStringLiteral("useroption"), QStringLiteral("userfuction"), QStringLiteral("userlist"),
        QStringLiteral("auto"),       QStringLiteral("sqlcal"),     QStringLiteral("thetrigger"),
        QStringLiteral("workflow"),   QStringLiteral("msg"),        QStringLiteral("system"),
        QStringLiteral("log"),        QStringLiteral("attachmentowner"), QStringLiteral("userdigest"),
    };
    return tables;
}

std::shared_ptr<const platform::db::AccessPolicy> SessionAccessPolicy()
{
    // Built on the first call and shared after that, so every caller gets the same object and no
    // caller may change it.
    static const auto policy = [] {
        auto p = std::make_shared<platform::db::AccessPolicy>();
        for (const QString &table : SessionSystemTables())
            p->readOnlyTables.insert(table);
        // Hidden columns are named as "table.column" in lower case, the same case as the table
        // list.
        p->hiddenColumns.insert(QStringLiteral("userlist.theoption"));
        p->hiddenColumns.insert(QStringLiteral("userdigest.theoption"));
        return p;
    }();
    return policy;
}

bool NamesSystemTable(const QString &tableName)
{
    // The list holds lower-case names, so the bare name is lowered before it is compared.
    return SessionSystemTables().contains(BareSqlName(tableName).toLower());
}

bool RefreshSessionGrants(CADOConnection &connection, QString *error)
{
    // Only PostgreSQL has grants to refresh; other engines report success without doing anything.
    if (connection.GetConnection()->engine() != platform::db::Engine::Postgres)
        return true;
    return GrantRestrictedLogin(connection, error);
}

bool EnableSessionAccess(CADOConnection &connection, bool prepareDatabase, QString *error, bool *complete)
{
    if (complete)
        *complete = true;
    const std::shared_ptr<platform::db::Connection> &engine = connection.GetConnection();
    std::shared_ptr<const platform::db::AccessPolicy> policy = SessionAccessPolicy();
    if (engine->engine() == platform::db::Engine::Postgres) {
        if (prepareDatabase && !PrepareRestrictedLogin(connection, error))
            return false;
        RestrictedLogin login;
        QString unread;
        if (ReadRestrictedLogin(connection, &login, &unread)) {
            // The shared policy is copied rather than changed, so only this connection's policy
            // carries the login.
            auto withLogin = std::make_shared<platform::db::AccessPolicy>(*policy);
            withLogin->restrictedLogin = login.Name;
            withLogin->restrictedPassword = login.Password;
            policy = std::move(withLogin);
        } else if (prepareDatabase) {
            if (error)
                *error = unread;
            return false;
        } else if (complete) {
            *complete = false;
        }
    } else if (prepareDatabase && !EnsureAttachmentOwnerTable(connection, error)) {
        // Which row each attachment file belongs to is the executor's to
        // write (a system table, made before restricted statements run).
        return false;
    }
    platform::db::Error failure;
    if (!engine->setAccessPolicy(policy, &failure)) {
        if (error)
            *error = failure.description;
        return false;
    }
    return true;
}
