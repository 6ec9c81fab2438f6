#include "data/request_rights.h"

#include "core/login_state.h"
#include "data/data_service.h"
#include "data/last_database_error.h"
#include "data/session_access.h"

#include "platform/db/connection.h"

namespace {

using platform::db::Error;
using platform::db::RowSet;
using platform::db::Value;

const RequestRights kUnrestricted;
thread_local const RequestRights *t_rights = nullptr;

// Rows of a bound statement that the executor runs for itself; false (no rows)
// when it fails, with the failure reported as the database wrappers report theirs.
bool ownRows(CDataService &service, const QString &sql, const std::vector<Value> &params, RowSet *rows,
             QString *failure = nullptr)
{
    const ExecutorStatements own;
    Error error;
    bool produced = false;
    if (service.m_MainConnection.GetConnection()->execute(sql, params, rows, &produced, nullptr, &error))
        return produced;
    if (failure) {
        service.m_MainConnection.ReportError(error);
        *failure = LastDatabaseError();
    }
    return false;
}

bool isSet(const Value &value)
{
    return !value.isNull() && !value.isEmpty() && value.toDouble() != 0;
}

} // namespace

RequestRights ReadRequestRights(CDataService &service, const LoginState &login, bool enforce)
{
    RequestRights rights;
    rights.UserName = login.UserName;
    rights.UserId = login.UserId;
    rights.GroupLevel = login.GroupLevel;
    if (!enforce && login.UserName.isEmpty())
        return rights;
    rights.Restricted = true;
    // The group and its design right as they stand now: a user moved to another
    // group or stripped of the right since logging in gets the new rights. The
    // groups' table is small; compared as "GroupLevel || ''" it is read as it
    // stands, where SQLite would otherwise build an index of it for every request.
    // The account that logged in, by its key where the login named it: another
    // account of the same name (stored before names were decided where rows
    // are stored) lends it neither its group nor its design right. A renamed
    // account is nobody's, as before.
    RowSet rows;
    QString sql = QStringLiteral("select UserList.GroupLevel, UserOption.MayDesign from UserList left join "
                                 "UserOption on UserOption.GroupLevel || '' = UserList.GroupLevel "
                                 "where UserList.UserName = %1")
                      .arg(ServicePlaceholder(service, 1));
    std::vector<Value> params{Value::fromText(login.UserName)};
    if (login.UserId >= 0) {
        sql += QStringLiteral(" and UserList.AutoID = %1").arg(ServicePlaceholder(service, 2));
        params.push_back(Value::fromI8(login.UserId));
    }
    QString failure;
    const bool read = ownRows(service, sql, params, &rows, enforce ? &failure : nullptr);
    if (!read || rows.rowCount() == 0) {
        // A user this database does not know: on the server, nobody's rights;
        // in the local executor the program's own (the cache database of a
        // network client holds no users). Rights the database could not tell
        // are no missing right: the request says why.
        rights.Restricted = enforce;
        rights.Unreadable = failure;
        return rights;
    }
    rights.GroupLevel = rows.value(0, 0).text();
    for (int64_t r = 0; r < rows.rowCount(); ++r) {
        if (isSet(rows.value(r, 1)))
            rights.Restricted = false;
    }
    return rights;
}

const RequestRights &CurrentRequestRights()
{
    return t_rights ? *t_rights : kUnrestricted;
}

RequestRightsScope::RequestRightsScope(const RequestRights &rights)
    : rights_(rights)
    , previous_(t_rights)
    , access_(rights.Restricted ? platform::db::StatementAccess::Restricted : platform::db::StatementAccess::Full)
{
    t_rights = &rights_;
}

RequestRightsScope::~RequestRightsScope()
{
    t_rights = previous_;
}

QString NodeWriteRefusal(CDataService &service, qint64 nodeId, NodeWrite write)
{
    const RequestRights &rights = CurrentRequestRights();
    if (!rights.Restricted)
        return QString();
    const QString readOnly = QStringLiteral("您的权限不允许修改数据");
    RowSet rows;
    const QString sql = QStringLiteral("select NodeShow, ReadOnly, NoAdd, Nodelete from UserFuction where ID = %1 and "
                                       "GroupLevel = %2 and NodeShow <> 0")
                            .arg(ServicePlaceholder(service, 1), ServicePlaceholder(service, 2));
    QString failure;
    if (!ownRows(service, sql, {Value::fromI8(nodeId), Value::fromText(rights.GroupLevel)}, &rows, &failure)
        && !failure.isEmpty())
        return failure;
    if (rows.rowCount() == 0) {
        // Not the group's node (or a type-5 node, which everyone sees read-only).
        return readOnly;
    }
    // Read-only keeps the stored rows as they are; whether a new row may be added
    // is the no-add right's alone, as a read-only panel saves a new record.
    if (write == NodeWrite::Add)
        return isSet(rows.value(0, 2)) ? QStringLiteral("您的权限不允许增加") : QString();
    if (isSet(rows.value(0, 1)))
        return readOnly;
    if (write == NodeWrite::Delete && isSet(rows.value(0, 3)))
        return QStringLiteral("您的权限不允许删除");
    return QString();
}

QString SystemTableWriteRefusal(const QString &tableName)
{
    if (!CurrentRequestRights().Restricted || !NamesSystemTable(tableName))
        return QString();
    return QStringLiteral("您没有修改系统表%1的权限").arg(tableName);
}

QString AdministratorOnlyText()
{
    return QStringLiteral("您没有管理员权限,不能进行该操作!");
}
