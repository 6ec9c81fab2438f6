#include "data/backup_restore.h"

#include "data/ado_recordset.h"
#include "data/connection_strings.h"
#include "data/data_dialog.h"
#include "data/data_link_file.h"
#include "data/db_holder.h"
#include "data/digest_store.h"
#include "data/startup_connection.h"
#include "data/system_database_check.h"
#include "platform/db/database_copy.h"
#include "platform/db/engine_names.h"
#include "platform/db/init_string.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>


namespace {

// The failure's own words below the message, so the user sees what failed.
QString withReason(const QString &message, const QString &reason)
{
    return reason.isEmpty() ? message : message + QLatin1Char('\n') + reason;
}

bool connectionParamsOf(const CDbHolder &holder, platform::db::ConnectionParams *params)
{
    platform::db::Error error;
    return platform::db::connectionParams(holder.Connection().GetConnectionString(), QString(), QString(), params, &error);
}

QString targetOrToday(const QString &target, int kind)
{
    if (!target.isEmpty())
        return target;
    QDir().mkpath(BackupFolder());
    return BackupFolder() + QLatin1Char('/') + BackupFileName(kind, QDate::currentDate());
}

QString literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// Whether the server has a database of that name; false when it cannot say.
bool databaseFree(CADOConnection &master, const QString &name)
{
    CADORecordset rows(master);
    return rows.OpenQuery(QStringLiteral("select 1 as found from pg_database where datname = %1").arg(literal(name)))
           && rows.IsOpen() && rows.GetRecordCount() == 0;
}

// The restore's two databases of its own: the restored copy, and the database
// in use once it has made room for the copy. Short generated names, so that
// the engine's cut to 63 bytes never makes them one another's or the name of
// the database in use, and names no database has, so that nothing of anyone
// else's is dropped. False when that cannot be made sure of.
bool restoreNames(CADOConnection &master, const QString &name, QString *staged, QString *replaced)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString tag = QString::number(QRandomGenerator::global()->generate64(), 36);
        *staged = QStringLiteral("vesk_restoring_") + tag;
        *replaced = QStringLiteral("vesk_replaced_") + tag;
        const QStringList names{platform::db::postgresName(*staged), platform::db::postgresName(*replaced),
                                platform::db::postgresName(name)};
        if (names[0] == *staged && names[1] == *replaced && names[0] != names[1] && names[0] != names[2]
            && names[1] != names[2] && databaseFree(master, *staged) && databaseFree(master, *replaced))
            return true;
    }
    return false;
}

} // namespace

QString BackupFolder()
{
    return platform::programFolder() + QStringLiteral("/BackUp");
}

QString BackupFileName(int databaseKind, const QDate &date)
{
    return QStringLiteral("%1-%2-%3.%4")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(databaseKind == 0 ? QStringLiteral("dbf") : QStringLiteral("bak"));
}

QString CurrentDatabaseFile(const CDbHolder &holder)
{
    platform::db::ConnectionParams params;
    if (!connectionParamsOf(holder, &params) || params.engine != platform::db::Engine::Sqlite)
        return QString();
    return params.sqlitePath;
}

QString GetCurrentDatabaseName(CDbHolder &holder)
{
    CADORecordset rows(holder.Connection());
    QString name;
    if (rows.OpenQuery(QStringLiteral("select current_database() as DB")))
        rows.GetFieldString(QStringLiteral("DB"), name);
    return name;
}

bool BackupJetDatabase(QWidget *parent, CDbHolder &holder, const QString &target)
{
    const QString source = CurrentDatabaseFile(holder);
    const QString path = targetOrToday(target, 0);
    platform::db::Error error;
    // The copy takes the password digests into its own UserList, so that it
    // is whole on its own; a restore moves them into the store again.
    QString digests;
    if (!source.isEmpty() && platform::db::copySqliteDatabase(source, path, &error)) {
        if (WriteDigestsIntoCopy(holder.Connection(), path, &digests)) {
            ShowTitledNotice(parent, QStringLiteral("备份成功完成!"));
            return true;
        }
        QFile::remove(path);
        error.description = digests;
    }
    ShowTitledNotice(parent, withReason(QStringLiteral("备份失败.原文件位置:%1,目标文件位置:%2").arg(source, path), error.description));
    return false;
}

bool BackupSqlDatabase(QWidget *parent, CDbHolder &holder, const QString &target)
{
    const QString path = targetOrToday(target, 1);
    const QString name = GetCurrentDatabaseName(holder);
    if (name.isEmpty()) {
        ShowTitledNotice(parent, QStringLiteral("获取数据库名称失败!"));
        return false;
    }
    platform::db::ConnectionParams params;
    platform::db::Error error;
    if (connectionParamsOf(holder, &params)) {
        params.database = name;
        if (platform::db::dumpPostgresDatabase(params, path, &error)) {
            ShowTitledNotice(parent, QStringLiteral("备份成功完成!"));
            return true;
        }
    }
    ShowTitledNotice(parent, withReason(QStringLiteral("备份失败!"), error.description));
    return false;
}

bool RestoreJetDatabase(QWidget *parent, CDbHolder &holder, const QString &backup)
{
    // The connection file is read before anything is closed, so a bad file leaves
    // the program on its open database.
    QString connectionString;
    if (!ReadDataLinkFile(DataLinkFilePath(), &connectionString)) {
        platform::messageBox(nullptr, QStringLiteral("连接文件打开错误"), QStringLiteral("错误信息"), platform::MB_OK);
        return false;
    }
    if (connectionString.isEmpty())
        return false;
    platform::db::ConnectionParams params;
    platform::db::Error error;
    if (!platform::db::connectionParams(connectionString, QString(), QString(), &params, &error)
        || params.engine != platform::db::Engine::Sqlite) {
        ShowTitledNotice(parent, withReason(QStringLiteral("恢复数据库失败"), error.description));
        return false;
    }
    // Only a database of this system replaces the one in use: SQLite takes an
    // empty file, or any other database, for a database as well.
    QString foreign;
    if (!IsSystemDatabaseFile(backup, &foreign)) {
        ShowTitledNotice(parent, withReason(QStringLiteral("恢复数据库失败"), foreign));
        return false;
    }
    // The backup goes into the database through SQLite's backup, in one
    // transaction: every connection that holds the file (the server's among
    // them) reads the restored database from its next statement on, and no
    // journal of the old one stays beside it. The main connection opens again
    // afterwards, as the connection file says.
    holder.Connection().Close();
    const bool restored = platform::db::restoreSqliteDatabase(backup, params.sqlitePath, &error);
    const bool reopened = holder.Connection().OpenFromUdl(DataLinkFilePath());
    if (!restored) {
        ShowTitledNotice(parent, withReason(QStringLiteral("恢复数据库失败"), error.description));
        return false;
    }
    if (!reopened) {
        ShowTitledNotice(parent, withReason(QStringLiteral("恢复数据库失败"), holder.Connection().GetLastErrorText()));
        return false;
    }
    return true;
}

bool RestoreSqlDatabase(QWidget *parent, CDbHolder &holder, const QString &backup)
{
    const QString name = GetCurrentDatabaseName(holder);
    platform::db::ConnectionParams params;
    if (name.isEmpty() || !connectionParamsOf(holder, &params)) {
        ShowTitledNotice(parent, QStringLiteral("获取数据库名称失败!"));
        return false;
    }
    // The dump is restored into a database of its own first; only a complete
    // restore of a database of this system takes the name of the current one.
    CADOConnection master;
    if (!master.Open(ReplaceCatalog(holder.Connection().GetConnectionString(), MasterDatabaseName()))) {
        ShowTitledNotice(parent, withReason(QStringLiteral("恢复数据库失败"), master.GetLastErrorText()));
        return false;
    }
    const auto ident = [&](const QString &n) { return master.GetConnection()->quoteIdentifier(n); };
    QString staged, replaced;
    if (!restoreNames(master, name, &staged, &replaced)) {
        ShowTitledNotice(parent, withReason(QStringLiteral("恢复数据库失败"), QStringLiteral("不能为恢复取得临时数据库名称")));
        return false;
    }
    // Created here, so dropped only by this restore.
    if (!master.Execute(QStringLiteral("create database ") + ident(staged))) {
        ShowTitledNotice(parent, withReason(QStringLiteral("恢复数据库失败"), master.GetLastErrorText()));
        return false;
    }
    platform::db::Error error;
    params.database = staged;
    QString reason;
    if (!platform::db::restorePostgresDatabase(params, backup, &error)) {
        reason = error.description;
    } else {
        CADOConnection restored;
        if (!restored.Open(ReplaceCatalog(holder.Connection().GetConnectionString(), staged)))
            reason = restored.GetLastErrorText();
        else
            HoldsDesignTables(restored, &reason);
    }
    if (!reason.isEmpty()) {
        master.Execute(QStringLiteral("drop database if exists %1 with (force)").arg(ident(staged)));
        ShowTitledNotice(parent, withReason(QStringLiteral("恢复数据库失败"), reason));
        return false;
    }

    // Every other session of the database ends, then the restored copy takes its name.
    holder.Connection().Close();
    master.Execute(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                  "where datname = %1 and pid <> pg_backend_pid()")
                       .arg(literal(name)));
    bool ok = master.Execute(QStringLiteral("alter database %1 rename to %2").arg(ident(name), ident(replaced)));
    bool inPlace = true; // the database in use still has its name
    if (ok) {
        inPlace = false;
        if (!master.Execute(QStringLiteral("alter database %1 rename to %2").arg(ident(staged), ident(name)))) {
            ok = false;
            reason = master.GetLastErrorText();
            inPlace = master.Execute(QStringLiteral("alter database %1 rename to %2").arg(ident(replaced), ident(name)));
        }
    } else {
        reason = master.GetLastErrorText();
    }
    if (ok)
        master.Execute(QStringLiteral("drop database if exists %1 with (force)").arg(ident(replaced)));
    else if (inPlace)
        master.Execute(QStringLiteral("drop database if exists %1 with (force)").arg(ident(staged)));
    else
        // Nothing more is dropped or renamed: the user learns where both are.
        reason += QStringLiteral("\n原数据库现名为%1,恢复的数据库名为%2").arg(replaced, staged);
    master.Close();
    ShowTitledNotice(parent, ok ? QStringLiteral("成功恢复数据库") : withReason(QStringLiteral("恢复数据库失败"), reason));
    ConnectAtStartup(parent, holder);
    return ok;
}
