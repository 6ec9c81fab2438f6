#pragma once

#include <QtGlobal>

// What one connection may cost the server. Every value bounds something a client
// controls: a stalled or hostile client loses its connection, never the server.
struct ServerLimits {
    int WaitTimeoutMs = 30000;                   // each wait for a peer (room to send, data to read)
    int RequestDeadlineMs = 120000;              // the whole request frame, however it trickles in
    qint32 MaxFrameLength = 16 << 20;            // request body as sent
    qint64 MaxRequestBytes = 64 << 20;           // request record after decompression
    qint64 MaxUploadBytes = qint64(512) << 20;   // one uploaded file
    int MaxConnections = 128;                    // connections served at once; more are closed at once
};
