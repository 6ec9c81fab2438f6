/*
 * Carries out the group administration writes to UserOption, UserFuction and UserList. Each write
 * goes through writeInTransaction, which opens a WriteTransaction, runs a lambda of statements and
 * marks the reply succeeded only when Finish reports success. Statements use ServicePlaceholder
 * markers, so request values are bound rather than pasted into the SQL. A lambda that sets
 * reply.Message before returning false keeps its own wording; otherwise the transaction's failure
 * text is used. Values meant for the reply are held in locals and copied out only after success.
 */
#include "data/group_requests.h"

#include "core/get_data.h"
#include "core/reply_status.h"
#include "core/send_data.h"
#include "data/data_service.h"
#include "data/group_level.h"
#include "data/password_requests.h"
#include "data/request_rights.h"
#include "data/write_transaction.h"

#include "platform/db/connection.h"

using platform::db::Error;
using platform::db::RowSet;
using platform::db::Value;

namespace {

// Rows of the subtree of a code: their code starts with it. The length is a
// count the executor made, the code a bound value.
QString subtreeCondition(CDataService &service, const QString &code)
{
    // The count is of UCS-4 code points, so each alphabet character counts once. The code is
    // placeholder 1, so every statement using this condition must bind the code as its first
    // value.
    return QStringLiteral("substr(GroupLevel,1,%1)=%2").arg(code.toUcs4().size()).arg(ServicePlaceholder(service, 1));
}

// Runs the writes in one transaction; status 1 once it has committed, else the
// database's words.
template <class Writes>
void writeInTransaction(CDataService &service, CGetData &reply, Writes writes)
{
    WriteTransaction transaction(service);
    if (!transaction.Begun()) {
        reply.Message = transaction.FailureText();
        return;
    }
    // Finish is handed the lambda's result. On failure Status stays unset, and a message the
    // lambda already wrote is not overwritten.
    if (transaction.Finish(writes()))
        reply.Status = ReplyStatus::Succeeded;
    else if (reply.Message.isEmpty())
        reply.Message = transaction.FailureText();
}

} // namespace

void ExecuteAddGroup(CDataService &service, CSendData &request, CGetData &reply)
{
    const QString parent = request.KeyValue;
    // Both the parent code and the new name are required; without them nothing is read or written.
    if (parent.isEmpty() || request.Text6.isEmpty()) {
        reply.Message = QStringLiteral("请选择上级用户组并给出新组的名称");
        return;
    }
    QString code;
    QString newKey;
    writeInTransaction(service, reply, [&] {
        // Another administrator's group write ends before this transaction
        // begins or waits until it ends: what is read here stays so.
        RowSet rows;
        // One query fetches both the parent's own row and its children. No row at all means the
        // parent is gone.
        if (!RunServiceStatement(
                service,
                QStringLiteral("select GroupLevel,ParentLevel from UserOption where GroupLevel=%1 or ParentLevel=%2")
                    .arg(ServicePlaceholder(service, 1), ServicePlaceholder(service, 2)),
                {Value::fromText(parent), Value::fromText(parent)}, &rows))
            return false;
        if (rows.rowCount() == 0) {
            reply.Message = QStringLiteral("上级用户组已不存在");
            return false;
        }
        // The children's codes are compared by the alphabet, which the
        // database's Max() would not do under most collations.
        QStringList children;
        for (int64_t r = 0; r < rows.rowCount(); ++r) {
            // The parent's own row also matches the query, so only rows whose ParentLevel is the
            // parent code count as children.
            if (rows.value(r, 1).text() == parent)
                children << rows.value(r, 0).text();
        }
        // Under parent 00 with children 000 and 005, the largest child is 005 and the new code is
        // 006. With no children the new code is 000.
        code = NextGroupLevel(parent, LargestChildLevel(children));
        // Empty when the largest child ends in the alphabet's last symbol or in one outside it,
        // and the add is refused.
        if (code.isEmpty()) {
            reply.Message = QStringLiteral("每个组下最多只能生成110个分组,您的分组已经超出限制!");
            return false;
        }
        RowSet taken;
        if (!RunServiceStatement(service,
                                 QStringLiteral("select count(*) from UserOption where GroupLevel=%1")
                                     .arg(ServicePlaceholder(service, 1)),
                                 {Value::fromText(code)}, &taken))
            return false;
        // A code already stored anywhere in the table refuses the add. A count query that returns
        // no row is treated the same way.
        if (taken.rowCount() == 0 || taken.value(0, 0).integer() != 0) {
            reply.Message = QStringLiteral("已有编码为%1的用户组").arg(code);
            return false;
        }
        RowSet added;
        // The new row starts with MayDesign 0. Its AutoID is read back by its code, which the
        // count above found unused.
        if (!RunServiceStatement(service,
                                 QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) "
                                                "values(%1,%2,%3,0)")
                                     .arg(ServicePlaceholder(service, 1), ServicePlaceholder(service, 2),
                                          ServicePlaceholder(service, 3)),
                                 {Value::fromText(request.Text6), Value::fromText(code), Value::fromText(parent)})
            || !RunServiceStatement(service,
                                    QStringLiteral("select AutoID from UserOption where GroupLevel=%1")
                                        .arg(ServicePlaceholder(service, 1)),
                                    {Value::fromText(code)}, &added))
            return false;
        // Exactly one row must carry the new code; zero or several rows leave the new group
        // unidentified, so the transaction is abandoned.
        if (added.rowCount() != 1) {
            reply.Message = QStringLiteral("新用户组未能保存");
            return false;
        }
        newKey = QString::number(added.value(0, 0).integer());
        return true;
    });
    // NewKey and Text6 are filled in only after success, so a failed add reports no code or key.
    if (reply.Status != ReplyStatus::Succeeded)
        return;
    reply.NewKey = newKey;
    reply.Text6 = code;
}

void ExecuteDeleteGroup(CDataService &service, CSendData &request, CGetData &reply)
{
    const QString code = request.KeyValue;
    if (code.isEmpty()) {
        reply.Message = QStringLiteral("请选择要删除的组");
        return;
    }
    // Nobody deletes the group they are in, nor one it lies below.
    const QString own = CurrentRequestRights().GroupLevel;
    // A requester whose own code starts with the target code lies inside that subtree: own code
    // 0012 blocks deleting 00, 001 or 0012. An empty own code is not checked here.
    if (!own.isEmpty() && own.startsWith(code)) {
        reply.Message = QStringLiteral("您不能删除自己所在的组");
        return;
    }
    // One condition with one bound code serves all three deletes.
    const QString where = QStringLiteral(" where ") + subtreeCondition(service, code);
    int64_t groups = 0;
    writeInTransaction(service, reply, [&] {
        // Only the UserOption delete's affected-row count is kept, as the number of groups. The &&
        // chain stops at the first failing statement, and the lambda then returns false.
        return RunServiceStatement(service, QStringLiteral("delete from UserOption") + where, {Value::fromText(code)},
                                   nullptr, &groups)
               && RunServiceStatement(service, QStringLiteral("delete from UserFuction") + where,
                                      {Value::fromText(code)})
               && RunServiceStatement(service, QStringLiteral("delete from UserList") + where, {Value::fromText(code)});
    });
    if (reply.Status == ReplyStatus::Succeeded)
        reply.Number4 = qint32(groups);
}

void ExecuteInitialiseRights(CDataService &service, CSendData &request, CGetData &reply)
{
    // The digest is checked before anything is deleted, so an invalid digest leaves all rights as
    // they were.
    if (!IsPasswordDigest(request.Text6)) {
        reply.Message = QStringLiteral("管理员密码的摘要无效");
        return;
    }
    writeInTransaction(service, reply, [&] {
        // The three tables are emptied and refilled inside one transaction, so a failing statement
        // anywhere does not leave them half rebuilt.
        return RunServiceStatement(service, QStringLiteral("delete from UserOption"), {})
               && RunServiceStatement(service, QStringLiteral("delete from UserList"), {})
               && RunServiceStatement(service, QStringLiteral("delete from UserFuction"), {})
               && RunServiceStatement(
                   service,
                   QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) "
                                  "values('管理员组','00','0',1)"),
                   {})
               && RunServiceStatement(
                   service,
                   QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('管理员','00',%1)")
                       .arg(ServicePlaceholder(service, 1)),
                   {Value::fromText(request.Text6)})
               && RunServiceStatement(
                   service,
                   QStringLiteral(
                       "insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,NodeShow,"
                       "ReadOnly,NoAdd,NoDelete) select '管理员组','00',ID,ParentID,NodeName,NodeType,1,0,0,0 "
                       "from model where NodeType<=2 or NodeType=5"),
                   {});
    });
}

void ExecuteRenameGroup(CDataService &service, CSendData &request, CGetData &reply)
{
    if (request.Text6.isEmpty() || request.KeyValue.isEmpty()) {
        reply.Message = QStringLiteral("用户组名称不能为空");
        return;
    }
    writeInTransaction(service, reply, [&] {
        // The rights rows stand under the name the group bears as stored, not the
        // one the requester's list showed: another administrator may have renamed
        // it since, and rows left under that name would be no group's.
        RowSet stored;
        // Both AutoID and code must match, so a request whose code no longer belongs to that
        // AutoID finds nothing and is refused.
        if (!RunServiceStatement(service,
                                 QStringLiteral("select GroupName from UserOption where AutoID=%1 and GroupLevel=%2")
                                     .arg(ServicePlaceholder(service, 1), ServicePlaceholder(service, 2)),
                                 {Value::fromI4(request.Number1), Value::fromText(request.KeyValue)}, &stored))
            return false;
        if (stored.rowCount() < 1) {
            reply.Message = QStringLiteral("没有这个用户组");
            return false;
        }
        // Kept as a Value so that a NULL name can be told apart from a text one. A NULL name has
        // no rights rows to rename.
        const Value oldName = stored.value(0, 0);
        if (!RunServiceStatement(
                service,
                QStringLiteral("update UserOption set GroupName=%1 where AutoID=%2 and GroupLevel=%3")
                    .arg(ServicePlaceholder(service, 1), ServicePlaceholder(service, 2),
                         ServicePlaceholder(service, 3)),
                {Value::fromText(request.Text6), Value::fromI4(request.Number1), Value::fromText(request.KeyValue)}))
            return false;
        if (oldName.isNull())
            return true;
        // Rights rows are matched by code and by the stored old name, so rows of that code under
        // any other name keep theirs.
        return RunServiceStatement(
            service,
            QStringLiteral("update UserFuction set GroupName=%1 where GroupLevel=%2 and GroupName=%3")
                .arg(ServicePlaceholder(service, 1), ServicePlaceholder(service, 2), ServicePlaceholder(service, 3)),
            {Value::fromText(request.Text6), Value::fromText(request.KeyValue), Value::fromText(oldName.text())});
    });
}
