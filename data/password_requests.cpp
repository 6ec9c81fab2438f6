#include "data/digest_store.h"
#include "data/password_requests.h"

#include "core/get_data.h"
#include "core/reply_status.h"
#include "core/send_data.h"
#include "data/data_service.h"
#include "data/last_database_error.h"
#include "data/login_requests.h"
#include "data/request_rights.h"

#include "platform/db/connection.h"

bool IsPasswordDigest(const QString &text)
{
    if (text.size() != 32)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

void ExecuteChangeOwnPassword(CDataService &service, CSendData &request, CGetData &reply)
{
    const QString user = CurrentRequestRights().UserName;
    if (user.isEmpty()) {
        reply.Message = QStringLiteral("没有登录的用户");
        return;
    }
    // Names that can be no user's are refused, as the login refuses them.
    if (!IsAcceptableUserName(user) || (!request.FileName.isEmpty() && !IsAcceptableUserName(request.FileName))) {
        reply.Message = QStringLiteral("用户名无效");
        return;
    }
    if (!IsPasswordDigest(request.Text6)) {
        reply.Message = QStringLiteral("新密码的摘要无效");
        return;
    }
    // One bound statement that checks the old digest and stores the new one:
    // nobody changes a password without knowing it, nor anyone else's.
    const ExecutorStatements own;
    platform::db::Connection &db = *service.m_MainConnection.GetConnection();
    // The account that logged in, by its key where the login named it: not
    // another account that bears its name and password.
    QString sql = QStringLiteral("update UserList set TheOption=%1 where UserName=%2 and %3")
                      .arg(db.placeholder(1), db.placeholder(2), DigestMatches(db.engine(), db.placeholder(3)));
    std::vector<platform::db::Value> params{platform::db::Value::fromText(request.Text6),
                                            platform::db::Value::fromText(user),
                                            platform::db::Value::fromText(request.KeyValue)};
    if (const qint64 account = CurrentRequestRights().UserId; account >= 0) {
        sql += QStringLiteral(" and AutoID=%1").arg(db.placeholder(4));
        params.push_back(platform::db::Value::fromI8(account));
    }
    platform::db::Error error;
    int64_t affected = 0;
    if (!db.execute(sql, params, nullptr, nullptr, &affected, &error)) {
        service.m_MainConnection.ReportError(error);
        reply.Message = LastDatabaseError();
        return;
    }
    if (affected < 1) {
        reply.Message = QStringLiteral("源密码不正确!");
        return;
    }
    reply.Status = ReplyStatus::Succeeded;
}
