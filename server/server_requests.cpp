#include "server/server_requests.h"

#include "core/get_data.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/data_service.h"

#include <QDate>

namespace {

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

} // namespace

std::optional<LoginState> ServerRequests::SessionOf(const CSendData &request)
{
    if (opensWithoutLogin(request.Command))
        return LoginState();
    return sessions_.Find(request.Token);
}

std::unique_ptr<CGetData> ServerRequests::ExpiredReply() const
{
    auto reply = std::make_unique<CGetData>();
    reply->Status = ReplyStatus::TokenExpired;
    reply->ServerDate = serverDate();
    return reply;
}

std::unique_ptr<CGetData> ServerRequests::NewReply(const LoginState &session)
{
    auto reply = std::make_unique<CGetData>();
    reply->ServerDate = serverDate();
    reply->NoticeText = BuildFlowFlagList(service_, session.GroupLevel);
    return reply;
}

std::unique_ptr<CGetData> ServerRequests::login(CSendData &request)
{
    std::unique_ptr<CGetData> reply = service_.ExecuteLocalRequest(request);
    if (!reply || reply->Status != ReplyStatus::Succeeded)
        return reply;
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

std::unique_ptr<CGetData> ServerRequests::Answer(CSendData &request)
{
    const std::optional<LoginState> session = SessionOf(request);
    if (!session)
        return ExpiredReply();
    // The data service reads who is asking from the login state: this thread's
    // is the session's, whatever other connections run.
    const ThreadLoginScope scope(*session);
    switch (request.Command) {
    case RequestCommand::Login:
        return login(request);
    case RequestCommand::Logout: {
        sessions_.Close(request.Token);
        auto reply = NewReply(LoginState());
        reply->Status = ReplyStatus::Succeeded;
        return reply;
    }
    case RequestCommand::UploadFile:
    case RequestCommand::DownloadFile: {
        // Only the connection can move the file; the data service's own copy
        // would read or write the server's disk at the client's path.
        return NewReply(*session);
    }
    default:
        return service_.ExecuteLocalRequest(request);
    }
}
