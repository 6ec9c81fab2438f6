/*
 * Reads and rewrites ADO-style connection strings through the platform's init-string splitting and
 * quoting, and composes new login strings. Fixed names for the packaged engine's instance,
 * maintenance database and administrator are also returned here. The administrator password comes
 * from the settings file when it is set.
 */
#include "data/connection_strings.h"

#include "core/settings_file.h"
#include "platform/db/init_string.h"

ConnectionStringParts ParseConnectionString(const QString &connectionString)
{
    ConnectionStringParts parts;
    for (const auto &pair : platform::db::splitInitString(connectionString)) {
        if (pair.first == QLatin1String("Initial Catalog"))
            parts.Database = pair.second;
        else if (pair.first == QLatin1String("Data Source"))
            parts.Server = pair.second;
    }
    return parts;
}

QString ReplaceCatalog(const QString &connectionString, const QString &database)
{
    // Only the catalog changes: a server, user or password that happens to hold the
    // database's name keeps it.
    QStringList pieces;
    bool replaced = false;
    for (const auto &pair : platform::db::splitInitString(connectionString)) {
        QString value = pair.second;
        // The key is compared without regard to case, unlike ParseConnectionString, and every
        // matching pair is replaced. Other pairs keep their order and are quoted again. For
        // example, "Data Source=x;Initial Catalog=a" with "b" becomes "Data Source=x;Initial
        // Catalog=b" when no value needs quoting.
        if (pair.first.compare(QLatin1String("Initial Catalog"), Qt::CaseInsensitive) == 0) {
            value = database;
            replaced = true;
        }
        pieces << pair.first + QLatin1Char('=') + platform::db::quoteInitStringValue(value);
    }
    // With no catalog key present, one is added at the end.
    if (!replaced)
        pieces << QStringLiteral("Initial Catalog=") + platform::db::quoteInitStringValue(database);
    return pieces.join(QLatin1Char(';'));
}

QString LoginConnectionString(int loginKind, const QString &user, const QString &password, const QString &database,
                              const QString &server, const QString &provider)
{
    using platform::db::quoteInitStringValue;
    // Every kind other than IntegratedLogin produces the password form. The provider is inserted
    // unquoted.
    if (loginKind != IntegratedLogin)
        return QStringLiteral("Provider=%1;Password=%2;Persist Security Info=True;User ID=%3;Initial Catalog=%4;Data Source=%5")
            .arg(provider, quoteInitStringValue(password), quoteInitStringValue(user), quoteInitStringValue(database),
                 quoteInitStringValue(server));
    return QStringLiteral("Provider=%1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=%2;Data Source=%3")
        .arg(provider, quoteInitStringValue(database), quoteInitStringValue(server));
}

QString MasterDatabaseName()
{
    return QStringLiteral("postgres");
}

QString PackagedInstanceName()
{
    return QStringLiteral("Lanchuansoft");
}

QString PackagedServerName()
{
    return QStringLiteral(".\\") + PackagedInstanceName();
}

QString BuiltInAdminUser()
{
    return QStringLiteral("sa");
}

QString BuiltInAdminPassword()
{
    const QString stored = ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("EngineAdminPassword"));
    // An empty setting counts as unset and falls back to the fixed value.
    return stored.isEmpty() ? QStringLiteral("739") : stored;
}
