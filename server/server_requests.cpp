#include "server/server_requests.h"

#include "core/get_data.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/data_service.h"

#include <QDate>

namespace {

// Logins from one address may fail this many times more often than one user's.
constexpr int kAddressFactor = 4;

bool opensWithoutLogin(qint32 command)
{
    return command == RequestCommand::UserList || command == RequestCommand::Login;
}

QString serverDate()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// The group codes of the login's session document (reply Text2).
void readSessionDocument(const QString &text, LoginState &state)
{
    CXmlDoc doc;
    if (!doc.SetDocText(text) || !doc.FindElement())
        return;
    while (doc.FindChildElement(QStringLiteral("ITEM"))) {
        const QString key = doc.GetChildAttribute(QStringLiteral("KEY")).toUpper();
        if (key == QLatin1String("GROUPLEVEL"))
            state.GroupLevel = doc.GetChildText();
        else if (key == QLatin1String("PARENTLEVEL"))
            state.ParentGroupLevel = doc.GetChildText();
    }
}

QString userKey(const QString &user, const QString &peer)
{
    return user + QLatin1Char('@') + peer;
}

} // namespace

ServerRequests::ServerRequests(SessionTable &sessions, int freeFailures)
    : sessions_(sessions)
    , tokenFailures_(freeFailures)
    , userFailures_(freeFailures)
    , addressFailures_(freeFailures * kAddressFactor)
{
}

std::optional<LoginState> ServerRequests::SessionOf(const CSendData &request, const QString &peer)
{
    if (opensWithoutLogin(request.Command))
        return LoginState();
    std::optional<LoginState> session = sessions_.Find(request.Token);
    if (!session)
        BadToken(peer);
    return session;
}

std::unique_ptr<CGetData> ServerRequests::ExpiredReply() const
{
    auto reply = std::make_unique<CGetData>();
    reply->Status = ReplyStatus::TokenExpired;
    reply->ServerDate = serverDate();
    return reply;
}

std::unique_ptr<CGetData> ServerRequests::NewReply(CDataService &service, const LoginState &session)
{
    auto reply = std::make_unique<CGetData>();
    reply->ServerDate = serverDate();
    reply->NoticeText = BuildFlowFlagList(service, session.GroupLevel);
    return reply;
}

bool ServerRequests::attemptsShutOut(const QString &user, const QString &peer) const
{
    return userFailures_.Blocked(userKey(user, peer)) || addressFailures_.Blocked(peer);
}

void ServerRequests::attemptFailed(const QString &user, const QString &peer)
{
    userFailures_.Failed(userKey(user, peer));
    addressFailures_.Failed(peer);
}

std::unique_ptr<CGetData> ServerRequests::login(CDataService &service, CSendData &request, const QString &peer)
{
    if (attemptsShutOut(request.FileName, peer)) {
        auto reply = NewReply(service, LoginState());
        reply->Message = QStringLiteral("登录失败的次数太多,请稍后再试");
        return reply;
    }
    std::unique_ptr<CGetData> reply = service.ExecuteLocalRequest(request);
    if (!reply || reply->Status != ReplyStatus::Succeeded) {
        // Only a wrong name or password is a guess; a database that failed is not.
        if (!reply || reply->Message.isEmpty())
            attemptFailed(request.FileName, peer);
        return reply;
    }
    userFailures_.Succeeded(userKey(request.FileName, peer));
    LoginState state;
    state.UserName = request.FileName;
    state.PasswordDigest = request.KeyValue;
    readSessionDocument(reply->Text2, state);
    const qint32 token = sessions_.Open(state);
    if (token == 0) {
        // No token, no session: the client must not take this as a login.
        reply->Status = ReplyStatus::Failed;
        reply->Message = QStringLiteral("服务器未能生成登录令牌");
        return reply;
    }
    reply->Number1 = token;
    return reply;
}

// A password change names the old password: it is a guess like a login.
std::unique_ptr<CGetData> ServerRequests::changePassword(CDataService &service, CSendData &request,
                                                         const LoginState &session, const QString &peer)
{
    if (attemptsShutOut(session.UserName, peer)) {
        auto reply = NewReply(service, session);
        reply->Message = QStringLiteral("密码修改失败的次数太多,请稍后再试");
        return reply;
    }
    std::unique_ptr<CGetData> reply = service.ExecuteLocalRequest(request);
    if (reply->Status == ReplyStatus::Succeeded)
        userFailures_.Succeeded(userKey(session.UserName, peer));
    else
        attemptFailed(session.UserName, peer);
    return reply;
}

std::unique_ptr<CGetData> ServerRequests::Answer(CDataService &service, CSendData &request, const QString &peer)
{
    const std::optional<LoginState> session = SessionOf(request, peer);
    if (!session)
        return ExpiredReply();
    // The data service reads who is asking from the login state: this thread's
    // is the session's, whatever other connections run.
    const ThreadLoginScope scope(*session);
    switch (request.Command) {
    case RequestCommand::Login:
        return login(service, request, peer);
    case RequestCommand::Logout: {
        sessions_.Close(request.Token);
        auto reply = NewReply(service, LoginState());
        reply->Status = ReplyStatus::Succeeded;
        return reply;
    }
    case RequestCommand::ChangeOwnPassword:
        return changePassword(service, request, *session, peer);
    case RequestCommand::UploadFile:
    case RequestCommand::DownloadFile: {
        // Only the connection can move the file; the data service's own copy
        // would read or write the server's disk at the client's path.
        return NewReply(service, *session);
    }
    default:
        return service.ExecuteLocalRequest(request);
    }
}
