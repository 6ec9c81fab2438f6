#pragma once

#include "core/protocol_socket.h"

#include <QString>

#include <memory>

class CGetData;
class CSendData;

// The client side of the application-server protocol: one new connection per
// request, the framed request up, a file up or down for commands 50 and 51, the framed
// reply back. How far an exchange came shows in the status line; a failure shows there
// as the reply status text of what went wrong ("连接服务器失败", "接收数据失败", ...)
// and to the caller as the missing reply. Every wait ends after ServerWaitTimeout(),
// and at once when the request workers are told to stop; the wait for the reply
// starts again after each such time for as long as the server answers a
// connection test (command 0) meanwhile: it still works on the request.

// The first IPv4 address of the host name as dotted text; the name itself when the
// lookup fails.
QString ResolveHostAddress(const QString &name);

// Connection results; the numbers match the reply status texts.
namespace ConnectResult {
enum : int { Connected = 1, NoSocket = 3, Failed = 4, NotConfigured = 9 };
}

// The server last tried by name (the current address); false when there is none or
// it does not answer.
bool ConnectCurrentServer(ProtocolSocket &socket);
// Resolves the name, makes it the current address (also when it then fails), connects.
int ConnectNamedServer(ProtocolSocket &socket, const QString &name);
// The current address, else the server, else the second server.
int ConnectToServer(ProtocolSocket &socket);

// The whole exchange; a new reply, or none. Sets the request's Compress to what was
// sent (the body itself keeps the value it was archived with).
std::unique_ptr<CGetData> SendServerRequest(CSendData &request);

// Why the calling thread's last exchange gave no reply, as a reply status (3 no socket,
// 4 no connection, 5 no room to send, 6 send failed, 7 no reply in time, 8 receive
// failed, 9 no server configured, 0 nothing to send); 0 after an exchange that gave one.
int LastExchangeFailure();
