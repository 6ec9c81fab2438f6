/*
 * Settles an upload or download in two steps: PrepareFileExchange needs the database for the
 * session, the reply and the file's path, and RunFileExchange then needs only the socket. Run
 * reads the Refused flag and paths that Prepare left behind, so Prepare must run first.
 */
#include "server/file_exchange.h"

#include "core/file_transfer.h"
#include "core/protocol_socket.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "data/data_service.h"
#include "data/file_requests.h"
#include "data/request_rights.h"
#include "data/upload_claims.h"
#include "server/server_requests.h"

#include <QFile>

FileExchange PrepareFileExchange(ServerRequests &requests, CDataService &service, std::unique_ptr<CSendData> request,
                                 const QString &peer)
{
    FileExchange exchange;
    // Without a session the request is still handed back with the expired reply, so the caller
    // keeps both.
    const std::optional<LoginState> session = requests.SessionOf(*request, peer);
    if (!session) {
        exchange.Refused = true;
        exchange.Reply = requests.ExpiredReply();
        exchange.Request = std::move(request);
        return exchange;
    }
    exchange.Reply = requests.NewReply(service, *session);
    exchange.Owner = session->Token;
    if (request->Command == RequestCommand::UploadFile) {
        QFile file;
        // The stored name is reserved by creating the file, which is closed at once; the receiving
        // step later reopens it by path.
        exchange.StoredName = CreateUploadFile(request->KeyValue, file);
        exchange.Path = file.fileName();
        file.close();
    } else {
        // What the session may download is the user's rights' matter.
        const ThreadLoginScope login(*session);
        // Both scopes last until the end of this block, so DownloadSourcePath resolves the path
        // under this session and its rights.
        const RequestRightsScope rights(ReadRequestRights(service, *session, true));
        exchange.Path = DownloadSourcePath(*request);
    }
    exchange.Refused = request->Command == RequestCommand::UploadFile ? exchange.StoredName.isEmpty()
                                                                      : exchange.Path.isEmpty();
    exchange.Request = std::move(request);
    return exchange;
}

void RunFileExchange(ProtocolSocket &socket, FileExchange &exchange, const ServerLimits &limits)
{
    if (exchange.Refused) {
        // A refused exchange sends only a zero, and the reply built in Prepare goes out unchanged.
        socket.SendInt32(0);
        return;
    }
    CSendData &request = *exchange.Request;
    CGetData &reply = *exchange.Reply;
    if (request.Command == RequestCommand::UploadFile) {
        QString refused;
        if (ReceiveUploadedFile(socket, exchange.Path, limits.MaxUploadBytes, 64 * 1024, &refused)) {
            // Ownership is registered only after the whole file has arrived.
            RegisterUpload(exchange.StoredName, exchange.Owner);
            FillUploadReply(request, exchange.StoredName, reply);
        } else {
            // Nothing of it stays, its reserved name neither; a disk that could
            // not take it whole says so.
            QFile::remove(exchange.Path);
            if (!refused.isEmpty())
                reply.Message = UploadNotStoredText(refused);
        }
        return;
    }
    // If the send fails, the reply keeps the status NewReply gave it.
    if (SendFileForDownload(socket, exchange.Path)) {
        reply.NewKey = request.KeyValue;
        reply.Status = ReplyStatus::Succeeded;
    }
}
