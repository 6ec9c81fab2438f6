#include "rights/design_cache.h"

#include "core/date_text.h"
#include "core/decimal_text.h"
#include "core/get_data.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "rights/login_dialog.h"
#include "rights/session_info.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <functional>

namespace {

constexpr int kTries = 5;
const QString kServerFolder = QStringLiteral("Assist\\SystemFile");

void Status(CLogin *login, const QString &text, bool resize = true)
{
    if (login)
        login->ShowStatusText(text, resize);
}

// A server row's key as the number the local table holds; false for text that is
// no integer, which would only make the statements built from it fail.
bool NodeId(const QString &text, int *id)
{
    bool ok = false;
    *id = text.trimmed().toInt(&ok);
    return ok;
}

// Rows of a query on the server; false when the request or its result failed.
bool ServerRows(const QString &sql, QList<ResultRow> *rows)
{
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = sql;
    CGetData reply;
    return SubmitRequest(reply, request) && reply.Status == 1 && ReadResultRows(reply.ResultXml, rows);
}

// The server's list of a table (key and stamp of each row) and the local rows to
// compare it with; false when either cannot be had.
bool OpenComparison(const QString &listSql, QList<ResultRow> *list, CADORecordset &local, const QString &localSql)
{
    return ServerRows(listSql, list) && local.OpenQuery(localSql);
}

enum class Action { None, Add, Update, Unknown };

// What to do with the local row the filter finds, given the server's stamp;
// Unknown when the local row cannot be looked at.
Action Decide(CADORecordset &local, const QString &filter, const QDateTime &serverTime)
{
    if (!local.SetFilter(filter))
        return Action::Unknown;
    if (local.GetRecordCount() == 0)
        return Action::Add;
    if (local.IsFieldNull(QStringLiteral("ModifyTime")))
        return Action::None;
    QDateTime localTime;
    if (!local.GetFieldDateTime(QStringLiteral("ModifyTime"), localTime))
        return Action::None;
    return localTime < serverTime ? Action::Update : Action::None;
}

void StartRecord(CADORecordset &local, Action action)
{
    if (action == Action::Add)
        local.AddNew();
    else
        local.EditMode = CADORecordset::EditInProgress;
}

// Writes the record back; false when the write failed. A new row whose design did
// not arrive is dropped instead: saved without a stamp it would never be fetched
// again, while left out it is added at the next login.
bool Save(CADORecordset &local, Action action, bool stamped)
{
    if (action == Action::Add && !stamped) {
        local.CancelUpdate();
        return true;
    }
    if (local.Update())
        return true;
    local.CancelUpdate();
    return false;
}

QString LocalDesignPath(const QString &fileName)
{
    return platform::programPath(kServerFolder + QLatin1Char('\\') + fileName);
}

// Removes the local rows whose key the server did not list (a null key included):
// the rows the server deleted. A row that could not be removed counts as a failure.
void RemoveUnlisted(CADOConnection &database, const QString &table, const QString &keyColumn,
                    const std::function<bool(CADORecordset &)> &listed, int *failures)
{
    CADORecordset rows(database);
    if (!rows.OpenQuery(QStringLiteral("select AutoID,%1 from %2").arg(keyColumn, table))) {
        ++*failures;
        return;
    }
    QList<int> gone;
    for (; !rows.IsEof(); rows.MoveNext()) {
        int autoId = 0;
        if (rows.GetFieldInt(QStringLiteral("AutoID"), autoId) && (rows.IsFieldNull(keyColumn) || !listed(rows)))
            gone << autoId;
    }
    rows.Close();
    for (int autoId : gone)
        if (!database.Execute(QStringLiteral("Delete from %1 where AutoID=%2").arg(table).arg(autoId)))
            ++*failures;
}

// Panels: false when the server's list could not be had, so nothing was compared.
bool SyncPanels(CADOConnection &database, CLogin *login, int *failures)
{
    QList<ResultRow> list;
    CADORecordset local(database);
    if (!OpenComparison(QStringLiteral("select ID,ModifyTime from model"), &list, local,
                        QStringLiteral("select ID,ParentID,NodeName,NodeType,ShowObject,ModifyTime,ShowType from model")))
        return false;

    QSet<int> listed;
    for (const ResultRow &row : list) {
        int id = 0;
        if (!NodeId(row.value(QStringLiteral("ID")), &id))
            continue;
        listed.insert(id);
        QDateTime serverTime;
        if (!ParseDateText(row.value(QStringLiteral("MODIFYTIME")), &serverTime))
            continue;
        // A row that was to be added or updated and was not keeps the local
        // stamp, so the next login compares again.
        const Action action = Decide(local, QStringLiteral("ID=%1").arg(id), serverTime);
        if (action == Action::Unknown)
            ++*failures;
        if (action == Action::None || action == Action::Unknown)
            continue;

        Status(login, QStringLiteral("正在下载:Model%1").arg(id), false);
        QList<ResultRow> node;
        if (!ServerRows(QStringLiteral("select ID,ParentID,NodeName,NodeType,ShowType,ModifyTime from model where ID=%1")
                            .arg(id),
                        &node)
            || node.isEmpty()) {
            ++*failures;
            continue;
        }
        for (const ResultRow &values : node) {
            StartRecord(local, action);
            local.SetFieldFromText(values.value(QStringLiteral("ID")), QStringLiteral("ID"));
            local.SetFieldFromText(values.value(QStringLiteral("PARENTID")), QStringLiteral("ParentID"));
            local.SetFieldFromText(values.value(QStringLiteral("NODENAME")), QStringLiteral("NodeName"));
            local.SetFieldFromText(values.value(QStringLiteral("NODETYPE")), QStringLiteral("NodeType"));
            local.SetFieldFromText(values.value(QStringLiteral("SHOWTYPE")), QStringLiteral("ShowType"));
            bool stamped = true;
            if (DecimalTextValue(values.value(QStringLiteral("NODETYPE"))) > 1) {
                const QString file = QStringLiteral("Model%1.xsy").arg(id);
                stamped = DownloadFileIntoField(file, kServerFolder, LocalDesignPath(file), local,
                                                QStringLiteral("ShowObject"));
                if (!stamped)
                    ++*failures;
            }
            if (stamped)
                local.SetFieldFromText(values.value(QStringLiteral("MODIFYTIME")), QStringLiteral("ModifyTime"));
            if (!Save(local, action, stamped))
                ++*failures;
        }
    }
    local.Close();
    RemoveUnlisted(database, QStringLiteral("Model"), QStringLiteral("ID"), [&](CADORecordset &rows) {
        int id = 0;
        return rows.GetFieldInt(QStringLiteral("ID"), id) && listed.contains(id);
    }, failures);
    return true;
}

// Navigation panels: the list carries the name, and each design is one file.
bool SyncNavigatePanels(CADOConnection &database, CLogin *login, int *failures)
{
    QList<ResultRow> list;
    CADORecordset local(database);
    if (!OpenComparison(QStringLiteral("select NavigateName,ModifyTime from Navigate"), &list, local,
                        QStringLiteral("select NavigateName,Navigate,ModifyTime from Navigate")))
        return false;

    QSet<QString> listed;
    for (const ResultRow &row : list) {
        const QString name = row.value(QStringLiteral("NAVIGATENAME"));
        listed.insert(name);
        QDateTime serverTime;
        if (!ParseDateText(row.value(QStringLiteral("MODIFYTIME")), &serverTime))
            continue;
        const Action action = Decide(local, QStringLiteral("NavigateName='%1'").arg(SqlEscaped(name)), serverTime);
        if (action == Action::Unknown)
            ++*failures;
        if (action == Action::None || action == Action::Unknown)
            continue;

        Status(login, QStringLiteral("正在下载面板:%1").arg(name));
        StartRecord(local, action);
        local.SetFieldString(QStringLiteral("NavigateName"), name);
        const QString file = name + QStringLiteral(".xsy");
        const bool stamped =
            DownloadFileIntoField(file, kServerFolder, LocalDesignPath(file), local, QStringLiteral("Navigate"));
        if (stamped)
            local.SetFieldFromText(row.value(QStringLiteral("MODIFYTIME")), QStringLiteral("ModifyTime"));
        else
            ++*failures;
        if (!Save(local, action, stamped))
            ++*failures;
    }
    local.Close();
    RemoveUnlisted(database, QStringLiteral("Navigate"), QStringLiteral("NavigateName"), [&](CADORecordset &rows) {
        QString name;
        return rows.GetFieldString(QStringLiteral("NavigateName"), name) && listed.contains(name);
    }, failures);
    return true;
}

// Sets the local System row's stamp, adding the row when there is none.
void StampLocalSystem(CADOConnection &database, const QDateTime &stamp)
{
    CADORecordset system(database);
    if (!system.OpenQuery(QStringLiteral("select AutoID,LastTime,MainWndCaption from System")))
        return;
    if (system.IsEof())
        system.AddNew();
    else
        system.EditMode = CADORecordset::EditInProgress;
    system.SetFieldDate(QStringLiteral("LastTime"), stamp);
    system.Update();
}

} // namespace

void SyncDesignCache(CADOConnection &database, const SessionInfo &session, CLogin *login)
{
    if (NetworkMode() != 1)
        return;

    QString localCaption;
    QDateTime localStamp(QDate(1900, 1, 1), QTime(0, 0));
    {
        CADORecordset system(database);
        if (system.OpenQuery(QStringLiteral("select AutoID,LastTime,MainWndCaption from System")) && !system.IsEof()) {
            QString caption;
            if (system.GetFieldString(QStringLiteral("MainWndCaption"), caption) && !caption.isEmpty())
                localCaption = caption;
            // A stamp that is no valid date stays invalid: earlier than any server stamp.
            if (!system.IsFieldNull(QStringLiteral("LastTime")) && !system.IsFieldEmpty(QStringLiteral("LastTime"))) {
                QDateTime stamp;
                system.GetFieldDateTime(QStringLiteral("LastTime"), stamp);
                localStamp = stamp;
            }
        }
    }

    if (!session.MainWndCaption.isEmpty() && !localCaption.isEmpty() && session.MainWndCaption != localCaption) {
        platform::messageBox(login,
                             QStringLiteral("当前客户端数据库与服务器不是一个系统\r\n服务器系统名称为:%1。\r\n客户端系统为:%2。"
                                            "\r\n请与开发商联系配置")
                                 .arg(session.MainWndCaption, localCaption),
                             QStringLiteral("警告"), platform::MB_OK);
        return;
    }
    // A server that gave no stamp has nothing newer to offer.
    if (!session.LastTime.isValid() || (localStamp.isValid() && session.LastTime <= localStamp))
        return;

    Status(login, QStringLiteral("正在下载升级信息"));
    int failures = 0;
    const bool panelsCompared = SyncPanels(database, login, &failures);
    const bool navigateCompared = SyncNavigatePanels(database, login, &failures);
    // A table whose list could not be had was not brought up to date either.
    if (failures == 0 && panelsCompared && navigateCompared)
        StampLocalSystem(database, session.LastTime);
    if (login)
        login->HideStatusText();
}

bool DownloadFileIntoField(const QString &serverFile, const QString &serverFolder, const QString &localPath,
                           CADORecordset &recordset, const QString &field)
{
    const QString diskPath = platform::toDiskPath(localPath);
    QDir().mkpath(diskPath.left(diskPath.lastIndexOf(u'/')));
    bool downloaded = false;
    for (int attempt = 0; attempt < kTries && !downloaded; ++attempt) {
        // A transfer that breaks off must not leave an earlier run's file to be stored.
        QFile::remove(diskPath);
        CSendData request;
        request.Command = RequestCommand::DownloadFile;
        request.Compress = 0;
        request.FileName = serverFile;
        request.KeyField = serverFolder;
        request.KeyValue = diskPath;
        CGetData reply;
        downloaded = SubmitRequest(reply, request) && reply.Status == 1;
    }
    if (!downloaded)
        return false;
    QFile file(diskPath);
    bool opened = false;
    for (int attempt = 0; attempt < kTries && !opened; ++attempt)
        opened = file.open(QIODevice::ReadOnly);
    if (!opened)
        return false;
    const bool written = recordset.SetFieldBlobFromFile(field, file);
    file.close();
    return written;
}
