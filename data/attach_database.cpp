/*
 * Makes sure this system's database exists on a PostgreSQL server, and records the login that
 * reaches it. Most paths first open a connection to the maintenance database, then look the name
 * up in pg_database. A missing database is created and filled from the shipped dump by attachDump,
 * which writes the dump's path as the database comment. A later lookup reads that comment back to
 * tell whether a database of the same name came from the same file. Logins are tried in this
 * order: integrated, then the packaged instance's built-in administrator, then the data-link
 * dialog. Successful paths end in RecordAttachedDatabase.
 */
#include "data/attach_database.h"

#include "core/settings_file.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "data/connection_strings.h"
#include "data/data_dialog.h"
#include "data/data_link_dialog.h"
#include "data/data_link_file.h"
#include "data/database_files.h"
#include "data/local_engines.h"
#include "data/startup_connection.h"
#include "data/system_database_check.h"
#include "platform/db/ado_types.h"
#include "platform/db/database_copy.h"
#include "platform/db/engine_names.h"
#include "platform/db/init_string.h"
#include "platform/shell_open.h"

namespace {

const QString kAttachFailed = QStringLiteral("附加数据库失败,你可以重新启动程序测试");
const QString kConnectFailed = QStringLiteral("连接数据库失败,你可以重新启动程序");

QString quoted(const QString &text)
{
    // Doubles each single quote so the text can sit inside a '...' SQL literal; for example,
    // O'Neil becomes O''Neil.
    return QString(text).replace(QLatin1Char('\''), QLatin1String("''"));
}

// The database's row of pg_database (under the name the server keeps): false
// when the query fails; *exists says whether there is one, *file the shipped
// file it was attached from.
bool lookUpDatabase(CADOConnection &master, const QString &database, bool *exists, QString *file)
{
    CADORecordset rows(master);
    // The filename column is the database comment that attachDump wrote. The name is cut to what
    // the server keeps before it is quoted, so an over-long requested name still matches its row.
    const QString sql = QStringLiteral("select datname as name, shobj_description(oid, 'pg_database') as filename "
                                       "from pg_database where datname = '%1'")
                            .arg(quoted(platform::db::postgresName(database)));
    // When the query fails, *exists and *file are left as they were, so callers set them
    // beforehand.
    if (!rows.Open(sql, master.GetConnection()))
        return false;
    *exists = rows.GetRecordCount() > 0;
    // file may be null when the caller only needs to know whether the database exists.
    if (*exists && file)
        rows.GetFieldString(QStringLiteral("filename"), *file);
    return true;
}

// Restores the dump into a new database of that name; a restore that fails, or
// that gives no database of this system, leaves no database behind.
bool attachDump(CADOConnection &master, const QString &database, const QString &dataFile)
{
    // The quoted identifier keeps the name's exact letter case in the create, comment and drop
    // statements.
    const QString name = master.GetConnection()->quoteIdentifier(database);
    // The empty check comes first, so a create with an empty identifier is never sent.
    if (database.isEmpty() || !master.Execute(QStringLiteral("create database ") + name))
        return false;
    platform::db::ConnectionParams params;
    platform::db::Error error;
    // The restore and the check connect to the new database itself: same server and login as
    // master, with only the catalog swapped.
    const QString attached = ReplaceCatalog(master.GetConnectionString(), database);
    bool ok = platform::db::connectionParams(attached, QString(), QString(), &params, &error)
              && platform::db::restorePostgresDatabase(params, dataFile, &error);
    if (ok) {
        CADOConnection restored;
        QString foreign;
        // When HoldsDesignTables reports a foreign description, the error reads as the dump path
        // followed by it; otherwise it is the connection's last error.
        ok = restored.Open(attached) && HoldsDesignTables(restored, &foreign);
        if (!ok)
            platform::db::fail(&error, platform::db::hr::kUnspecified, QStringLiteral("PostgreSQL tools"),
                               foreign.isEmpty() ? restored.GetLastErrorText() : dataFile + foreign);
    }
    if (ok)
        ok = master.Execute(QStringLiteral("comment on database %1 is '%2'").arg(name, quoted(dataFile)));
    else
        master.ReportError(error);
    // Any failure after the create, a failed comment included, drops the database with force. Open
    // sessions then cannot block the drop, and no half-restored database is left for a later
    // lookup to count as existing.
    if (!ok)
        master.Execute(QStringLiteral("drop database if exists ") + name + QStringLiteral(" with (force)"));
    return ok;
}

QString masterString(int loginKind, const QString &user, const QString &password, const QString &server)
{
    // Connection string to the maintenance database on that server for the given login kind.
    return LoginConnectionString(loginKind, user, password, MasterDatabaseName(), server);
}

// The database must be there: found, or attached again from the "SQL" folder.
// The login given is recorded after an attach.
int ensureAttached(QWidget *parent, CADOConnection &master, const QString &attached, const QString &server,
                   int loginKind, const QString &user, const QString &password, bool recordWhenFound)
{
    bool exists = false;
    // A failed query is treated as a connection failure rather than a missing database, so nothing
    // is attached on a guess.
    if (!lookUpDatabase(master, attached, &exists, nullptr)) {
        ShowNotice(parent, kConnectFailed);
        return 0;
    }
    if (!exists) {
        ShippedDatabase shipped;
        QString problem;
        // The dump to attach is whatever FindDatabaseFiles locates; its problem text is shown as
        // it is.
        if (!FindDatabaseFiles(parent, &shipped, &problem)) {
            ShowAttachProblem(parent, problem);
            return 0;
        }
        if (!attachDump(master, attached, shipped.DataFile)) {
            ShowNotice(parent, kAttachFailed);
            return 0;
        }
    }
    // A found database is recorded only on request. CheckAttachedDatabase passes false when the
    // stored string's own login worked, and true when the built-in administrator was used instead,
    // so that the data-link file then carries the login that succeeded.
    if (!exists || recordWhenFound)
        RecordAttachedDatabase(attached, loginKind, password, user, server);
    return 1;
}

// Looks the database up in pg_database by name, letter case ignored.
bool databaseListed(CADOConnection &master, const QString &database, bool *found)
{
    CADORecordset rows(master);
    // Every name is read and compared here, rather than filtered in a where clause, so that letter
    // case is ignored; for example, "Sales" matches a datname of "sales".
    if (!rows.Open(QStringLiteral("select datname as name from pg_database"), master.GetConnection()))
        return false;
    *found = false;
    // A longer name is the one the server cut from it.
    const QString wanted = platform::db::postgresName(database).toLower();
    for (; !rows.IsEof(); rows.MoveNext()) {
        QString name;
        rows.GetFieldString(QStringLiteral("name"), name);
        // The wanted name has been cut by postgresName, so a requested name over the limit is
        // compared in its cut form.
        if (name.toLower() == wanted) {
            *found = true;
            break;
        }
    }
    return true;
}

int complainAboutDataLink(QWidget *parent, const QString &text)
{
    ShowNotice(parent, text);
    // Opens the data-link file with the shell so the user can correct it; returning 0 lets callers
    // return this result directly.
    platform::shellOpen(DataLinkFilePath());
    return 0;
}

// VerifyDatabase's search on an open maintenance connection; the login is recorded
// on a match when `record` is set.
int verifyOn(QWidget *parent, CADOConnection &master, const QString &database, bool record, int loginKind,
             const QString &user, const QString &password, const QString &server)
{
    bool found = false;
    // A failed listing query leaves found false, so it is reported the same way as a missing
    // database.
    databaseListed(master, database, &found);
    if (!found)
        return complainAboutDataLink(parent, QStringLiteral("数据连接文件不正确或数据库没有附加好,请检查"));
    if (record)
        RecordAttachedDatabase(database, loginKind, password, user, server);
    return 1;
}

} // namespace

// Password comes before user in the parameter list, and every call in this file passes them in
// that order.
void RecordAttachedDatabase(const QString &database, int loginKind, const QString &password, const QString &user,
                            const QString &server)
{
    WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("Attach"), database);
    WriteDataLinkFile(loginKind, user, password, server, database);
}

int AttachDatabase(QWidget *parent, CADOConnection &master, const QString &requested, const QString &dataFile,
                   const QString &server, int loginKind, const QString &user, const QString &password)
{
    // The server keeps 63 bytes of a name: the database is made, looked up and
    // recorded under that name.
    const QString database = platform::db::postgresName(requested);
    bool exists = false;
    QString file;
    // Here too, a failed lookup is not read as a free name, so nothing is created on a guess.
    if (!lookUpDatabase(master, database, &exists, &file)) {
        ShowNotice(parent, QStringLiteral("未能打开数据库查询,你可以重新启动程序再试"));
        return 0;
    }
    if (!exists) {
        if (!attachDump(master, database, dataFile)) {
            ShowNotice(parent, kAttachFailed);
            return 0;
        }
        // The name was free: the dump is attached under it and the login is recorded.
        RecordAttachedDatabase(database, loginKind, password, user, server);
        return 1;
    }
    // A database attached from the same dump counts as already attached, and only the login is
    // recorded. Paths are compared without letter case, so C:\Data\x.dump matches c:\data\X.DUMP.
    if (file.toLower() == dataFile.toLower()) {
        RecordAttachedDatabase(database, loginKind, password, user, server);
        return 1;
    }
    // The name belongs to another database: name0, name01, name012, …, the name
    // cut so that the digits stay in what the server keeps.
    QString digits;
    // Ten tries, with digits growing each round: "0", then "01", up to "0123456789". The base is
    // cut by one byte more each round; if kPostgresNameBytes is 63, the try with "012" keeps at
    // most 60 bytes of the name. This keeps the suffix inside what the server stores.
    for (int i = 0; i < 10; ++i) {
        digits += QString::number(i);
        const QString name = platform::db::cutToUtf8Bytes(database, platform::db::kPostgresNameBytes - digits.size()) + digits;
        // A taken name, a failed lookup or a failed attach each move on to the next try; only a
        // name that is free and attaches is recorded.
        if (lookUpDatabase(master, name, &exists, nullptr) && !exists && attachDump(master, name, dataFile)) {
            RecordAttachedDatabase(name, loginKind, password, user, server);
            return 1;
        }
    }
    ShowNotice(parent, kAttachFailed);
    return 0;
}

int AttachOnServer(QWidget *parent, const QString &server, const ShippedDatabase &shipped)
{
    CADOConnection master;
    if (master.Open(masterString(IntegratedLogin, QString(), QString(), server)))
        return AttachDatabase(parent, master, shipped.Name, shipped.DataFile, server, IntegratedLogin, QString(), QString());
    // A server name containing the packaged instance name gets the built-in administrator without
    // a prompt, and a failed login there returns 0 with no message.
    if (server.contains(PackagedInstanceName())) {
        if (!master.Open(masterString(PasswordLogin, BuiltInAdminUser(), BuiltInAdminPassword(), server)))
            return 0;
        return AttachDatabase(parent, master, shipped.Name, shipped.DataFile, server, PasswordLogin, BuiltInAdminUser(),
                              BuiltInAdminPassword());
    }
    // For any other server, the dialog asks for a login with the maintenance database fixed. The
    // dialog's server, login kind and credentials are used both to attach and to record.
    CDataLink link(parent);
    link.ServerName = server;
    link.LoginKind = PasswordLogin;
    link.DatabaseName = MasterDatabaseName();
    link.DatabaseFixed = 1;
    if (link.exec() != QDialog::Accepted)
        return 0;
    if (!master.Open(masterString(link.LoginKind, link.UserName, link.Password, link.ServerName)))
        return 0;
    return AttachDatabase(parent, master, shipped.Name, shipped.DataFile, link.ServerName, link.LoginKind, link.UserName,
                          link.Password);
}

int CheckAttachedDatabase(QWidget *parent, const QString &connectionString, const QString &attached,
                          const QString &server)
{
    CADOConnection master;
    // The stored connection string is reused with its catalog swapped to the maintenance database,
    // so its own credentials are tried first.
    const QString maintenance = ReplaceCatalog(connectionString, MasterDatabaseName());
    if (master.Open(maintenance)) {
        const auto pairs = platform::db::splitInitString(maintenance);
        const QString user = platform::db::initStringValue(pairs, QStringLiteral("User ID"));
        const QString password = platform::db::initStringValue(pairs, QStringLiteral("Password"));
        // The login kind is taken from the string: no User ID means an integrated login.
        return ensureAttached(parent, master, attached, server, user.isEmpty() ? IntegratedLogin : PasswordLogin, user,
                              password, false);
    }
    // The server is compared to "(local)" exactly here, while VerifyDatabase lowercases it first.
    // PromptMasterLogin records the login without looking the database up.
    if (server == QLatin1String("(local)"))
        return PromptMasterLogin(parent, server, attached);
    // Otherwise the built-in administrator is tried, and a database found with it is recorded, so
    // the data-link file carries this login.
    if (!master.Open(masterString(PasswordLogin, BuiltInAdminUser(), BuiltInAdminPassword(), server))) {
        ShowNotice(parent, QStringLiteral("未能连接到数据库,请联系岚川软件获得技术支持"));
        return 0;
    }
    return ensureAttached(parent, master, attached, server, PasswordLogin, BuiltInAdminUser(), BuiltInAdminPassword(),
                          true);
}

int VerifyDatabase(QWidget *parent, const QString &connectionString)
{
    const ConnectionStringParts parts = ParseConnectionString(connectionString);
    if (parts.Database.isEmpty() || parts.Server.isEmpty())
        return complainAboutDataLink(parent, QStringLiteral("数据连接文件不正确,请检查"));
    CADOConnection master;
    // A maintenance login that works from the string itself verifies the database without
    // recording anything.
    if (master.Open(ReplaceCatalog(connectionString, MasterDatabaseName())))
        return verifyOn(parent, master, parts.Database, false, 0, QString(), QString(), QString());
    const LocalEngines engines = CurrentLocalEngines();
    const QString server = parts.Server.toLower();
    // For "(local)": if the service engine runs, an integrated login is tried, and the user is
    // asked when it fails. If the engine is only installed, it is started and 0 is returned, so
    // the program must be started again later.
    if (server == QLatin1String("(local)")) {
        if (engines.ServiceEngineRuns()) {
            if (!master.Open(masterString(IntegratedLogin, QString(), QString(), parts.Server)))
                return PromptMasterLogin(parent, parts.Server, parts.Database);
            return verifyOn(parent, master, parts.Database, true, IntegratedLogin, QString(), QString(), parts.Server);
        }
        if (engines.ServiceEngineInstalled()) {
            ShowNotice(parent, QStringLiteral("将要启动SQL Server 2000,请在数据库服务启动后再启动本软件"));
            engines.StartServiceEngine();
        } else {
            ShowNotice(parent, QStringLiteral("你没有安装SQL Server 2000,请与岚川软件联系以获得帮助"));
        }
        return 0;
    }
    // The packaged instance follows the same steps, with the built-in administrator as a fallback
    // login. When the engine is not installed, a download is offered.
    if (server.contains(PackagedInstanceName().toLower())) {
        if (engines.PackagedEngineRuns()) {
            if (master.Open(masterString(IntegratedLogin, QString(), QString(), parts.Server)))
                return verifyOn(parent, master, parts.Database, true, IntegratedLogin, QString(), QString(), parts.Server);
            if (!master.Open(masterString(PasswordLogin, BuiltInAdminUser(), BuiltInAdminPassword(), parts.Server)))
                return 0;
            return verifyOn(parent, master, parts.Database, true, PasswordLogin, BuiltInAdminUser(), BuiltInAdminPassword(),
                            parts.Server);
        }
        if (engines.PackagedEngineInstalled()) {
            ShowNotice(parent, QStringLiteral("将先启动Dorvex数据库引擎,请在数据库引擎启动后再启动本软件"));
            engines.StartPackagedEngine();
        } else {
            ShowNotice(parent, QStringLiteral("你没有安装Dorvex数据库引擎,点确定马上下载"));
            PromptEngineDownload(parent);
        }
        return 0;
    }
    // Any other server whose maintenance login failed ends here with 0 and no message.
    return 0;
}

int PromptMasterLogin(QWidget *parent, const QString &server, const QString &database)
{
    CDataLink link(parent);
    link.ServerName = server;
    link.DatabaseName = database;
    link.LoginKind = IntegratedLogin;
    // The dialog starts with an integrated login and an editable database field. The login is
    // checked against the maintenance database only, and the name recorded is the database
    // argument.
    link.DatabaseFixed = 0;
    if (link.exec() != QDialog::Accepted)
        return 0;
    CADOConnection master;
    if (!master.Open(masterString(link.LoginKind, link.UserName, link.Password, link.ServerName)))
        return 0;
    RecordAttachedDatabase(database, link.LoginKind, link.Password, link.UserName, link.ServerName);
    return 1;
}
