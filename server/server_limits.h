#pragma once

#include <QtGlobal>

// What one connection, one address and one user may cost the server. Every
// value bounds something a client controls: a stalled or hostile client loses
// its connection, never the server, and never another client's turn.
struct ServerLimits {
    int WaitTimeoutMs = 30000;                   // each wait for a peer (room to send, data to read)
    int RequestDeadlineMs = 120000;              // the whole request frame, however it trickles in
    qint32 MaxFrameLength = 16 << 20;            // request body as sent
    qint64 MaxRequestBytes = 64 << 20;           // request record after decompression
    qint64 MaxUploadBytes = qint64(512) << 20;   // one uploaded file
    int MaxConnections = 128;                    // connections served at once, a quarter kept for requests under way
    int MaxConnectionsPerAddress = 32;           // of them from one client address
    int FirstFrameMs = 5000;                     // a new connection's frame header and first body bytes
    qint32 PreLoginFrameBytes = 8192;            // body (and record) read before the sender's token is known good
    qint64 MemoryBudgetBytes = qint64(256) << 20; // request frames in flight and replies, all connections
                                                  // together (a user's share: see MemoryBudget)
    qint64 MinTransferRate = 4096;               // bytes per second for bodies, files and replies, after FirstFrameMs
    int SessionsPerUser = 16;                    // logins one user holds; the oldest goes first
    int FreeFailures = 5;                        // failed logins per user and address (x4 per address, per user;
                                                 // x16 unknown tokens per address), before waits
};
