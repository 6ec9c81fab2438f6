#include "data/login_requests.h"

#include "core/get_data.h"
#include "core/reply_status.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/digest_store.h"
#include "data/data_service.h"
#include "data/last_database_error.h"
#include "data/result_documents.h"

#include "platform/db/connection.h"

namespace {

QString Text(CADORecordset &rs, const char *column)
{
    return rs.GetFieldText(QString::fromLatin1(column), 6, 1);
}

void AddSessionItem(CXmlDoc &doc, const char *key, const QString &value)
{
    doc.AddChildElement(QStringLiteral("ITEM"), value);
    doc.SetChildAttribute(QStringLiteral("KEY"), QString::fromLatin1(key));
}

bool OpenWithRows(CADORecordset &rs, const QString &sql)
{
    return rs.OpenQuery(sql) && rs.IsOpen() && rs.GetRecordCount() > 0;
}

// A login query that failed, rather than found no row: the reply says why, so
// that a database that cannot be reached is never taken for a wrong password.
bool QueryFailed(CADORecordset &rs, CGetData &reply)
{
    if (rs.IsOpen())
        return false;
    reply.Message = LastDatabaseError();
    return true;
}

} // namespace

bool IsAcceptableUserName(const QString &name)
{
    return !name.contains(u'\'') && !name.contains(QChar(0));
}

void ExecuteUserList(CDataService &service, CSendData &request, CGetData &reply)
{
    CADORecordset rs(service.m_MainConnection);
    if (!rs.OpenQuery(QStringLiteral("select UserName from UserList"))) {
        reply.Message = LastDatabaseError();
        return;
    }
    reply.Status = ReplyStatus::Succeeded;
    reply.ResultXml = RecordsetToXml(request, &rs);
}

void ExecuteLogin(CDataService &service, CSendData &request, CGetData &reply)
{
    // A user name with a quote (as the login window refuses it) or a NUL is
    // refused as one that does not exist, whoever sends it.
    if (!IsAcceptableUserName(request.FileName))
        return;
    CADORecordset rs(service.m_MainConnection);
    platform::db::Connection &db = *service.m_MainConnection.GetConnection();
    platform::db::BatchQuery user;
    user.sql = QStringLiteral("select * from UserList where UserName=%1 and %2")
                   .arg(db.placeholder(1), DigestMatches(db.engine(), db.placeholder(2)));
    user.params = {platform::db::Value::fromText(request.FileName), platform::db::Value::fromText(request.KeyValue)};
    user.ok = db.execute(user.sql, user.params, &user.rows, &user.produced, nullptr, &user.error);
    if (!rs.OpenResult(user.sql, user) || !rs.IsOpen() || rs.GetRecordCount() <= 0) {
        QueryFailed(rs, reply);
        return;
    }
    // Two accounts of one name and password: either might be meant, and each
    // may be in another group with other rights.
    if (rs.GetRecordCount() > 1) {
        reply.Message = QStringLiteral("有%1个帐户使用这个用户名和密码,不能确定是哪一个,请管理员更改用户名")
                            .arg(rs.GetRecordCount());
        return;
    }
    const QString userId = Text(rs, "AutoID");
    const QString groupLevel = Text(rs, "GroupLevel");
    if (!OpenWithRows(rs, QStringLiteral("select * from UserOption where GroupLevel='%1'").arg(SqlEscaped(groupLevel)))) {
        QueryFailed(rs, reply);
        return;
    }
    const QString groupName = Text(rs, "GroupName");

    CXmlDoc session;
    session.AddSiblingElement(QStringLiteral("DATA"));
    AddSessionItem(session, "MAYDESIGN", Text(rs, "MayDesign"));
    AddSessionItem(session, "GROUPLEVEL", groupLevel);
    AddSessionItem(session, "PARENTLEVEL", Text(rs, "ParentLevel"));
    AddSessionItem(session, "AUTOSET", Text(rs, "AutoSet"));
    AddSessionItem(session, "NAVIGATENAME", Text(rs, "NavigateName"));
    if (OpenWithRows(rs, QStringLiteral("select * from System"))) {
        AddSessionItem(session, "LASTTIME", Text(rs, "LastTime"));
        AddSessionItem(session, "MAINWNDCAPTION", Text(rs, "MainWndCaption"));
        AddSessionItem(session, "ISLEVEL", Text(rs, "IsLevel"));
    }
    AddSessionItem(session, "SQLVERSION", QString::number(ServiceDatabaseKind(service)));
    // The account's key: what stays the account's own when it is renamed.
    AddSessionItem(session, "USERID", userId);
    reply.Text2 = session.GetDocText();

    const QString rights =
        QStringLiteral("select UserFuction.ID,UserFuction.ParentID,UserFuction.NodeName,UserFuction.NodeType,"
                       "UserFuction.NodeShow,UserFuction.ReadOnly,UserFuction.NoAdd,UserFuction.NoDelete,"
                       "UserFuction.CtrlSet,Model.ShowType from UserFuction,Model where GroupName='%1' and "
                       "GroupLevel='%2' and UserFuction.NodeShow<>0 and UserFuction.ID=Model.ID union all "
                       "select ID,ParentID,NodeName,NodeType,1,1,1,1,NULL,1 from model where NodeType=5")
            .arg(SqlEscaped(groupName), SqlEscaped(groupLevel));
    if (!rs.OpenQuery(rights)) {
        reply.Message = LastDatabaseError();
        return;
    }
    reply.Status = ReplyStatus::Succeeded;
    reply.ResultXml = RecordsetToXml(request, &rs);
}
