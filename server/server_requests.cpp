#include "server/server_requests.h"

#include "core/get_data.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/data_service.h"

#include "platform/db/connection.h"

#include <QDate>

namespace {

// Logins from one address, or of one user from everywhere, may fail this many
// times more often than one user's from one address.
constexpr int kAddressFactor = 4;
// Unknown tokens from one address: clients behind it each send their old one
// after a server restart.
constexpr int kTokenFactor = 16;

bool opensWithoutLogin(qint32 command)
{
    return command == RequestCommand::UserList || command == RequestCommand::Login;
}

QString serverDate()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// The group codes and the account's key of the login's session document (reply Text2).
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
        else if (key == QLatin1String("USERID")) {
            bool number = false;
            const qint64 id = doc.GetChildText().trimmed().toLongLong(&number);
            if (number)
                state.UserId = id;
        }
    }
}

} // namespace

QString UserKeyOf(CDataService &service, const QString &userName)
{
    platform::db::Connection &db = *service.m_MainConnection.GetConnection();
    platform::db::RowSet rows;
    platform::db::Error error;
    bool produced = false;
    if (db.execute(QStringLiteral("select AutoID from UserList where UserName=%1").arg(db.placeholder(1)),
                   {platform::db::Value::fromText(userName)}, &rows, &produced, nullptr, &error)
        && produced && rows.rowCount() > 0)
        return QStringLiteral("row:") + QString::number(rows.value(0, 0).integer());
    return QStringLiteral("name:") + userName;
}

ServerRequests::ServerRequests(SessionTable &sessions, int freeFailures)
    : sessions_(sessions)
    , tokenFailures_(freeFailures * kTokenFactor)
    , userFailures_(freeFailures)
    , addressFailures_(freeFailures * kAddressFactor)
    , accountFailures_(freeFailures * kAddressFactor)
{
}

ServerRequests::Admission ServerRequests::Admit(qint32 token, const QString &peer, bool sessionless,
                                                std::optional<SessionTable::Session> *session)
{
    if (sessionless)
        return Admission::Served;
    const bool shutOut = tokenFailures_.Blocked(peer);
    std::optional<SessionTable::Session> found = sessions_.FindSession(token);
    // While the address is shut out only its own sessions are served, so a
    // guess tells nothing.
    if (found && (!shutOut || found->Peer == peer)) {
        if (session)
            *session = std::move(found);
        return Admission::Served;
    }
    if (!found && sessions_.Ended(token))
        return Admission::Expired;
    tokenFailures_.Failed(peer);
    return tokenFailures_.Blocked(peer) ? Admission::ShutOut : Admission::Expired;
}

std::optional<LoginState> ServerRequests::SessionOf(const CSendData &request, const QString &peer)
{
    std::optional<SessionTable::Session> session;
    if (Admit(request.Token, peer, opensWithoutLogin(request.Command), &session) != Admission::Served)
        return std::nullopt;
    return session ? session->State : LoginState();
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

bool ServerRequests::attemptsShutOut(const QString &userKey, const QString &peer) const
{
    return userFailures_.Blocked(userKey + u'@' + peer) || addressFailures_.Blocked(peer)
           || accountFailures_.Blocked(userKey);
}

void ServerRequests::attemptFailed(const QString &userKey, const QString &peer)
{
    userFailures_.Failed(userKey + u'@' + peer);
    addressFailures_.Failed(peer);
    accountFailures_.Failed(userKey);
}

void ServerRequests::attemptSucceeded(const QString &userKey, const QString &peer)
{
    userFailures_.Succeeded(userKey + u'@' + peer);
    accountFailures_.Succeeded(userKey);
}

std::unique_ptr<CGetData> ServerRequests::login(CDataService &service, CSendData &request, const QString &peer)
{
    const QString userKey = UserKeyOf(service, request.FileName);
    if (attemptsShutOut(userKey, peer)) {
        auto reply = NewReply(service, LoginState());
        reply->Message = QStringLiteral("登录失败的次数太多,请稍后再试");
        return reply;
    }
    std::unique_ptr<CGetData> reply = service.ExecuteLocalRequest(request);
    if (!reply || reply->Status != ReplyStatus::Succeeded) {
        // Only a wrong name or password is a guess; a database that failed is not.
        if (!reply || reply->Message.isEmpty())
            attemptFailed(userKey, peer);
        return reply;
    }
    attemptSucceeded(userKey, peer);
    LoginState state;
    state.UserName = request.FileName;
    state.PasswordDigest = request.KeyValue;
    readSessionDocument(reply->Text2, state);
    const qint32 token = sessions_.Open(state, userKey, peer);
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
                                                         const LoginState &session, const QString &userKey,
                                                         const QString &peer)
{
    if (attemptsShutOut(userKey, peer)) {
        auto reply = NewReply(service, session);
        reply->Message = QStringLiteral("密码修改失败的次数太多,请稍后再试");
        return reply;
    }
    std::unique_ptr<CGetData> reply = service.ExecuteLocalRequest(request);
    if (reply->Status == ReplyStatus::Succeeded)
        attemptSucceeded(userKey, peer);
    else
        attemptFailed(userKey, peer);
    return reply;
}

std::unique_ptr<CGetData> ServerRequests::Answer(CDataService &service, CSendData &request, const QString &peer)
{
    std::optional<SessionTable::Session> found;
    switch (Admit(request.Token, peer, opensWithoutLogin(request.Command), &found)) {
    case Admission::ShutOut:
        return nullptr;
    case Admission::Expired:
        return ExpiredReply();
    case Admission::Served:
        break;
    }
    const LoginState session = found ? found->State : LoginState();
    // The data service reads who is asking from the login state: this thread's
    // is the session's, whatever other connections run.
    const ThreadLoginScope scope(session);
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
        return changePassword(service, request, session, found ? found->UserKey : QString(), peer);
    case RequestCommand::UploadFile:
    case RequestCommand::DownloadFile: {
        // Only the connection can move the file; the data service's own copy
        // would read or write the server's disk at the client's path.
        return NewReply(service, session);
    }
    default:
        return service.ExecuteLocalRequest(request);
    }
}
