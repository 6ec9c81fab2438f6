#include "core/protocol_client.h"

#include "core/file_transfer.h"
#include "core/get_data.h"
#include "core/object_encoding.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/request_workers.h"
#include "core/send_data.h"
#include "core/server_addresses.h"
#include "core/status_text.h"

#include "platform/codepage.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

// The configured port, when a server can be reached on it.
std::optional<quint16> serverPort()
{
    const int port = CurrentServerAddresses().Port;
    return IsServerPort(port) ? std::optional<quint16>(quint16(port)) : std::nullopt;
}

ProtocolSocket::Progress progressBar()
{
    return [](qint64 total) { SetProgressPos(int(total)); };
}

thread_local int lastFailure = 0;

// Ends an exchange that went wrong: the status line says how, so that no text of
// an earlier success stays there, and the thread remembers it for its caller.
std::unique_ptr<CGetData> failed(int status)
{
    lastFailure = status;
    SetStatusText(0, ReplyStatusText(status));
    return nullptr;
}

// Whether the current server still answers: a connection test of its own
// (command 0, which no user's turn holds up), each of its waits bounded.
bool ServerStillAnswers()
{
    ProtocolSocket probe;
    probe.setStopCheck(RequestWorkersStopping);
    if (!ConnectCurrentServer(probe) || !probe.WaitWritable())
        return false;
    CSendData test;
    test.Command = RequestCommand::UserList;
    PadRequest(test);
    const QByteArray archived = ObjectToBytes(&test);
    if (archived.isEmpty())
        return false;
    FrameHeader header;
    QByteArray reply;
    return SendFrame(probe, PackFrameBody(archived, 0)) && RecvFrame(probe, header, reply);
}

// The reply comes once the server has run the request, after it waited for
// its user's turn behind the user's other requests; the server may give an
// import many minutes. One wait without a word from it is therefore no
// failure: the wait goes on for as long as the server answers a test of its
// own in the meantime. Told "no reply in time", a user would save again what
// the server then stores.
bool WaitForReply(ProtocolSocket &socket)
{
    for (;;) {
        bool timedOut = false;
        if (socket.WaitReadable(&timedOut) && !timedOut)
            return true;
        if (!timedOut || !ServerStillAnswers()) {
            socket.close();
            return false;
        }
    }
}

} // namespace

int LastExchangeFailure()
{
    return lastFailure;
}

QString ResolveHostAddress(const QString &name)
{
    const QByteArray host = platform::toCodePage936(name);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.constData(), nullptr, &hints, &found) != 0 || !found)
        return name;
    char text[INET_ADDRSTRLEN] = {};
    const auto *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
    const bool ok = ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    ::freeaddrinfo(found);
    return ok ? QString::fromLatin1(text) : name;
}

bool ConnectCurrentServer(ProtocolSocket &socket)
{
    const QString address = CurrentServerAddress();
    const std::optional<quint16> port = serverPort();
    if (address.isEmpty() || !port || !socket.Create())
        return false;
    const int reuse = 1;
    socket.SetOption(SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    if (!socket.Connect(address, *port))
        return false;
    // Closing resets the connection at once instead of lingering.
    const linger noLinger{1, 0};
    socket.SetOption(SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    return true;
}

int ConnectNamedServer(ProtocolSocket &socket, const QString &name)
{
    const QString address = ResolveHostAddress(name);
    SetCurrentServerAddress(address);
    const std::optional<quint16> port = serverPort();
    if (!port)
        return ConnectResult::Failed;
    if (!socket.Create())
        return ConnectResult::NoSocket;
    if (!socket.Connect(address, *port))
        return ConnectResult::Failed;
    return ConnectResult::Connected;
}

int ConnectToServer(ProtocolSocket &socket)
{
    if (ConnectCurrentServer(socket))
        return ConnectResult::Connected;
    const ServerAddresses servers = CurrentServerAddresses();
    if (!servers.Server.isEmpty()) {
        if (ConnectNamedServer(socket, servers.Server) == ConnectResult::Connected)
            return ConnectResult::Connected;
    } else if (servers.SecondServer.isEmpty()) {
        return ConnectResult::NotConfigured;
    }
    return ConnectNamedServer(socket, servers.SecondServer);
}

std::unique_ptr<CGetData> SendServerRequest(CSendData &request)
{
    lastFailure = 0;
    const QByteArray archived = ObjectToBytes(&request);
    if (archived.isEmpty())
        return failed(ReplyStatus::Failed);

    ProtocolSocket socket;
    socket.setStopCheck(RequestWorkersStopping);
    const int connected = ConnectToServer(socket);
    if (connected != ConnectResult::Connected)
        return failed(connected);
    SetStatusText(0, QStringLiteral("正在等待服务器响应"));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!socket.WaitWritable())
        return failed(ReplyStatus::WaitTimedOut);

    const FrameBody body = PackFrameBody(archived, request.Compress);
    request.Compress = body.Compressed;
    if (!socket.SendAll(EncodeFrameHeader(FrameHeader{qint32(body.Bytes.size()), body.Compressed})))
        return failed(ReplyStatus::SendFailed);
    SetStatusText(int(body.Bytes.size()), QStringLiteral("正在请求数据"));
    // Why a download was not written whole, when it was not: the server sent it
    // and answers that it did, but only the client knows what its disk took.
    QString downloadFailure;
    bool downloaded = true;
    if (socket.SendAll(body.Bytes, progressBar())) {
        SetStatusText(0, QStringLiteral("发送请求数据成功"));
        if (request.Command == RequestCommand::UploadFile)
            UploadFile(socket, request.FileName);
        else if (request.Command == RequestCommand::DownloadFile)
            downloaded = DownloadFile(socket, request.KeyValue, &downloadFailure);
    } else if (!socket.AnswerWaiting()) {
        return failed(ReplyStatus::SendFailed);
    }
    // Otherwise the server turned the request away before taking all of it: its
    // answer says why.

    SetStatusText(0, QStringLiteral("正在等待返回数据"));
    if (!WaitForReply(socket))
        return failed(ReplyStatus::ReceiveTimedOut);
    FrameHeader header;
    if (!RecvFrameHeader(socket, header))
        return failed(ReplyStatus::ReceiveFailed);
    SetStatusText(header.Length, QStringLiteral("正在下载数据"));
    QByteArray reply(header.Length, Qt::Uninitialized);
    if (!socket.RecvAll(reply.data(), reply.size(), progressBar()))
        return failed(ReplyStatus::ReceiveFailed);

    auto result = ObjectCast<CGetData>(UnpackFrameBody(reply, header.Compressed));
    if (!result)
        return failed(ReplyStatus::ReceiveFailed);
    if (!downloaded && !downloadFailure.isEmpty()) {
        // A file not written whole is no download, whatever the server sent.
        result->Status = ReplyStatus::Failed;
        result->Message = downloadFailure;
        result->NewKey.clear();
    }
    SetStatusText(0, QStringLiteral("下载数据完成"));
    return result;
}
