#pragma once

#include "server/server_limits.h"

#include <functional>

class ProtocolSocket;
class ServerRequests;

// One exchange on an accepted connection, the server's side of the client's
// byte sequence: the framed request, the file of an upload or download, the
// framed reply. Anything that is not a well-formed request within the limits
// ends the connection without a reply. `stopping` ends every wait at once.
// Replies of 1025 bytes or more go LZARI-compressed, as the client sends its
// requests, unless compressReplies is false: the client reads either.
void ServeConnection(ProtocolSocket &socket, ServerRequests &requests, const ServerLimits &limits,
                     const std::function<bool()> &stopping = {}, bool compressReplies = true);
