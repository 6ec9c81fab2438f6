#include "data/model_node_requests.h"

#include "core/get_data.h"
#include "core/login_state.h"
#include "core/reply_status.h"
#include "core/send_data.h"
#include "data/data_service.h"
#include "data/last_database_error.h"

#include <QSet>
#include <QStringList>

#include <mutex>

using platform::db::Error;
using platform::db::RowSet;
using platform::db::Value;

namespace {

// One transaction on the service's connection, rolled back unless committed.
class NodeTransaction {
public:
    explicit NodeTransaction(CDataService &service)
        : service_(service)
        , lock_(service.m_Mutex)
    {
        begun_ = service_.m_MainConnection.BeginTrans();
    }
    ~NodeTransaction()
    {
        if (begun_ && !committed_)
            service_.m_MainConnection.RollbackTrans();
    }
    bool begun() const { return begun_; }
    bool commit()
    {
        committed_ = service_.m_MainConnection.CommitTrans();
        return committed_;
    }

private:
    CDataService &service_;
    std::lock_guard<std::mutex> lock_;
    bool begun_ = false;
    bool committed_ = false;
};

// Other writers of the model table wait from here to the end of the
// transaction. SQLite takes its write lock with the first write, even one that
// changes no row; PostgreSQL locks the table itself.
bool lockModelTable(CDataService &service)
{
    if (ServiceDatabaseKind(service) == 1)
        return RunServiceStatement(service, QStringLiteral("lock table model in share row exclusive mode"), {});
    return RunServiceStatement(service, QStringLiteral("update model set ID=ID where 1=0"), {});
}

QString nowExpression(CDataService &service)
{
    return ServiceDatabaseKind(service) == 1 ? QStringLiteral("localtimestamp(0)")
                                            : QStringLiteral("datetime('now','localtime')");
}

// The transaction begun, the table locked, and what the write needs read under the lock.
bool StartNodeWrite(CDataService &service, const NodeTransaction &transaction, const QString &sql, RowSet *rows)
{
    return transaction.begun() && lockModelTable(service) && RunServiceStatement(service, sql, {}, rows);
}

} // namespace

void ExecuteInsertModelNode(CDataService &service, CSendData &request, CGetData &reply)
{
    const int parentId = request.Number1;
    if (parentId < 0) {
        reply.Message = QStringLiteral("没有父节点");
        return;
    }
    NodeTransaction transaction(service);
    RowSet rows;
    if (!StartNodeWrite(service, transaction, QStringLiteral("select Max(ID) as ID from model"), &rows)) {
        reply.Message = LastDatabaseError();
        return;
    }
    const int64_t highest = rows.rowCount() > 0 && !rows.value(0, 0).isNull() ? rows.value(0, 0).integer() : 0;
    if (highest >= INT32_MAX) {
        reply.Message = QStringLiteral("节点编号已用尽");
        return;
    }
    const int newId = int(highest) + 1;
    const QString insert = QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ModifyTime) values(%1,%2,%3,0,%4)")
                               .arg(ServicePlaceholder(service, 1), ServicePlaceholder(service, 2), ServicePlaceholder(service, 3),
                                    nowExpression(service));
    if (!RunServiceStatement(service, insert, {Value::fromI4(newId), Value::fromI4(parentId), Value::fromText(request.KeyValue)})) {
        reply.Message = LastDatabaseError();
        return;
    }
    // The administrator who adds a node may use it: the session's group gets its
    // rights row with the node, visible and without restrictions, as the rights
    // initialisation gives the administrators' group one for every node. Without
    // it the node would open read-only and stay out of the group's menus until
    // the rights management listed it.
    const QString groupLevel = CurrentLogin().GroupLevel;
    RowSet groups;
    if (!groupLevel.isEmpty()
        && !RunServiceStatement(service, QStringLiteral("select GroupName from UserOption where GroupLevel=%1").arg(ServicePlaceholder(service, 1)),
                {Value::fromText(groupLevel)}, &groups)) {
        reply.Message = LastDatabaseError();
        return;
    }
    const bool listed = groups.rowCount() > 0;
    if (listed) {
        QStringList values;
        for (int n = 1; n <= 5; ++n)
            values << ServicePlaceholder(service, n);
        const QString rights = QStringLiteral("insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,"
                                              "NodeShow,ReadOnly,NoAdd,Nodelete) values(%1,0,1,0,0,0)")
                                   .arg(values.join(QLatin1Char(',')));
        if (!RunServiceStatement(service, rights,
                 {Value::fromText(groups.value(0, 0).text()), Value::fromText(groupLevel), Value::fromI4(newId),
                  Value::fromI4(parentId), Value::fromText(request.KeyValue)})) {
            reply.Message = LastDatabaseError();
            return;
        }
    }
    if (!transaction.commit()) {
        reply.Message = LastDatabaseError();
        return;
    }
    reply.Number2 = listed ? 1 : 0;
    reply.Number1 = newId;
    reply.NewKey = QString::number(newId);
    reply.Status = ReplyStatus::Succeeded;
}

void ExecuteDeleteModelNode(CDataService &service, CSendData &request, CGetData &reply)
{
    const int nodeId = request.Number1;
    if (nodeId <= 0) {
        reply.Message = QStringLiteral("没有这个节点");
        return;
    }
    // The subtree as the database holds it now: a child another designer added
    // a moment ago goes too, rather than staying behind without its parent.
    NodeTransaction transaction(service);
    RowSet rows;
    if (!StartNodeWrite(service, transaction, QStringLiteral("select ID,ParentID from model"), &rows)) {
        reply.Message = LastDatabaseError();
        return;
    }
    QSet<int64_t> subtree{nodeId};
    QList<int64_t> pending{nodeId};
    while (!pending.isEmpty()) {
        const int64_t parent = pending.takeFirst();
        for (int64_t r = 0; r < rows.rowCount(); ++r) {
            const int64_t id = rows.value(r, 0).integer();
            if (!rows.value(r, 1).isNull() && rows.value(r, 1).integer() == parent && !subtree.contains(id)) {
                subtree.insert(id);
                pending.append(id);
            }
        }
    }
    QStringList ids;
    for (const int64_t id : subtree)
        ids << QString::number(id);
    ids.sort();
    // The ids are numbers the database gave; nothing typed by a user is in this text.
    const QString inList = QStringLiteral(" where ID in (") + ids.join(QLatin1Char(',')) + QLatin1Char(')');
    int deleted = -1;
    for (const char *table : {"model", "UserFuction", "SQLCal", "TheTrigger", "WorkFlow", "Msg"}) {
        if (!service.m_MainConnection.Execute(QStringLiteral("delete from ") + QLatin1String(table) + inList)) {
            reply.Message = LastDatabaseError();
            return;
        }
        if (deleted < 0)
            deleted = int(service.m_MainConnection.GetRecordsAffected());
    }
    if (!transaction.commit()) {
        reply.Message = LastDatabaseError();
        return;
    }
    reply.Number4 = deleted;
    reply.Status = ReplyStatus::Succeeded;
}
