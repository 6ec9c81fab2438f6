#pragma once

#include "core/get_data.h"
#include "core/send_data.h"
#include "server/server_limits.h"

#include <QString>

#include <memory>

class CDataService;
class ProtocolSocket;
class ServerRequests;

// An upload (50) or download (51): the file goes across the request's own
// connection between the request frame and the reply frame (core's
// file_transfer). What needs the database (the session, its rights, the
// reply's stamp) is settled first on a worker with an executor; moving the
// file needs only the socket and runs where a slow peer holds no executor.
struct FileExchange {
    std::unique_ptr<CSendData> Request;
    std::unique_ptr<CGetData> Reply;
    bool Refused = false; // no session, or nothing to send or store: the peer is told 0
    QString Path;         // upload: the new file in "Temporary"; download: the file sent
    QString StoredName;   // upload: its stored name
    qint32 Owner = 0;     // upload: the session whose row may claim it
};

FileExchange PrepareFileExchange(ServerRequests &requests, CDataService &service, std::unique_ptr<CSendData> request,
                                 const QString &peer);

// Moves the file. Every wait is bounded by the socket's time-out; the caller's
// stop check holds the peer to the least transfer rate.
void RunFileExchange(ProtocolSocket &socket, FileExchange &exchange, const ServerLimits &limits);
