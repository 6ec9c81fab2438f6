/*
 * Serves one request and its reply on an accepted connection. ServeConnection sets the timeout for
 * each wait and a stop check that trips when the caller is stopping or a deadline has passed.
 * exchange then reads one framed request and hands uploads and downloads to the helpers that move
 * the file over the socket. Every other command goes to ServerRequests::Answer, and the reply is
 * framed last. The deadline is shared by reference and bounds only the arrival of the request
 * frame.
 */
#include "server/server_connection.h"

#include "core/file_transfer.h"
#include "core/get_data.h"
#include "core/object_encoding.h"
#include "core/protocol_frame.h"
#include "core/protocol_socket.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "data/file_requests.h"
#include "server/server_requests.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// The uncompressed size a compressed body announces in its first four bytes.
qint64 announcedSize(const QByteArray &body)
{
    // The bytes are little-endian, so 00 00 10 00 announces 1048576. A body shorter than four
    // bytes gives -1, which passes any limit check and is left to UnpackFrameBody.
    return body.size() < 4 ? -1 : qint64(qFromLittleEndian<quint32>(body.constData()));
}

std::unique_ptr<CSendData> readRequest(ProtocolSocket &socket, const ServerLimits &limits)
{
    FrameHeader header;
    QByteArray body;
    if (!RecvFrame(socket, header, body, limits.MaxFrameLength))
        return nullptr;
    // The size is judged from the announcement alone, before anything is decompressed. Only
    // Compressed == 1 is checked here.
    if (header.Compressed == 1 && announcedSize(body) > limits.MaxRequestBytes)
        return nullptr;
    return ObjectCast<CSendData>(UnpackFrameBody(body, header.Compressed));
}

std::unique_ptr<CGetData> receiveUpload(ProtocolSocket &socket, ServerRequests &requests, CSendData &request,
                                        const ServerLimits &limits)
{
    const std::optional<LoginState> session = requests.SessionOf(request);
    if (!session) {
        // This 0 stands where the file exchange would begin, so the byte sequence stays in step
        // before the expired reply is framed.
        socket.SendInt32(0);
        return requests.ExpiredReply();
    }
    std::unique_ptr<CGetData> reply = requests.NewReply(*session);
    QFile file;
    const QString storedName = CreateUploadFile(request.KeyValue, file);
    if (storedName.isEmpty()) {
        socket.SendInt32(0);
        return reply;
    }
    const QString path = file.fileName();
    // The file is closed so ReceiveUploadedFile can open it by path. A failed transfer removes it,
    // so no partial file stays behind.
    file.close();
    if (ReceiveUploadedFile(socket, path, limits.MaxUploadBytes))
        FillUploadReply(request, storedName, *reply);
    else
        QFile::remove(path);
    return reply;
}

std::unique_ptr<CGetData> sendDownload(ProtocolSocket &socket, ServerRequests &requests, CSendData &request)
{
    const std::optional<LoginState> session = requests.SessionOf(request);
    if (!session) {
        socket.SendInt32(0);
        return requests.ExpiredReply();
    }
    std::unique_ptr<CGetData> reply = requests.NewReply(*session);
    const QString source = DownloadSourcePath(request);
    if (source.isEmpty()) {
        socket.SendInt32(0);
        return reply;
    }
    // On failure the reply goes out with the status NewReply gave it.
    if (SendFileForDownload(socket, source)) {
        reply->NewKey = request.KeyValue;
        reply->Status = ReplyStatus::Succeeded;
    }
    return reply;
}

void exchange(ProtocolSocket &socket, ServerRequests &requests, const ServerLimits &limits,
              Clock::time_point &deadline, bool compressReplies)
{
    const std::unique_ptr<CSendData> request = readRequest(socket, limits);
    // With no request there is no reply, and the connection just ends.
    if (!request)
        return;
    // Files may take long; each of their waits is still bounded.
    deadline = Clock::time_point::max();

    std::unique_ptr<CGetData> reply;
    if (request->Command == RequestCommand::UploadFile)
        reply = receiveUpload(socket, requests, *request, limits);
    else if (request->Command == RequestCommand::DownloadFile)
        reply = sendDownload(socket, requests, *request);
    else
        reply = requests.Answer(*request);
    // A file transfer may have left the socket closed, and then no reply is framed.
    if (reply && socket.isOpen())
        SendFrame(socket, PackFrameBody(ObjectToBytes(reply.get()), compressReplies ? 1 : 0));
}

} // namespace

void ServeConnection(ProtocolSocket &socket, ServerRequests &requests, const ServerLimits &limits,
                     const std::function<bool()> &stopping, bool compressReplies)
{
    socket.setTimeout(limits.WaitTimeoutMs);
    // A client that trickles its request in byte by byte still meets a deadline.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limits.RequestDeadlineMs);
    // The check captures deadline by reference. Once exchange lifts it to max, only stopping and
    // each wait's own timeout can end a wait.
    socket.setStopCheck([&] { return (stopping && stopping()) || Clock::now() > deadline; });
    exchange(socket, requests, limits, deadline, compressReplies);
    // The check is cleared before returning because it refers to this call's deadline and
    // stopping.
    socket.setStopCheck({});
}
