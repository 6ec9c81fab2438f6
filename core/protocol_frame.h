#pragma once

#include "core/object.h"

#include <QByteArray>

#include <memory>

class CSendData;

// The byte format of the application-server protocol, shared by the client and the
// server. Each direction sends an 8-byte header, then the body: the archived record,
// LZARI-compressed when the header says so.
struct FrameHeader {
    qint32 Length = 0;     // body bytes, at least 1
    qint32 Compressed = 0; // 1: the body is LZARI-compressed
};

constexpr qsizetype kFrameHeaderSize = 8;
// Bodies this long or longer are compressed (when the sender allows it).
constexpr qsizetype kCompressThreshold = 1025;
// Requests are padded up to this many archived bytes.
constexpr qsizetype kRequestMinimumSize = 400;
// Longest body a receiver accepts, whatever a header announces.
constexpr qint32 kMaxFrameLength = 1 << 30;

QByteArray EncodeFrameHeader(const FrameHeader &header);
FrameHeader DecodeFrameHeader(const char *bytes); // kFrameHeaderSize bytes

// A body as it goes on the wire.
struct FrameBody {
    QByteArray Bytes;
    qint32 Compressed = 0;
};

// Compresses the archived bytes when compress is 1 and they are at least
// kCompressThreshold long; otherwise (or should the coder fail) sends them plain.
// The quick encoder serves: a reply of a thousand rows costs it milliseconds
// where the published coder's trees take tens of them, for the same format.
FrameBody PackFrameBody(const QByteArray &archived, qint32 compress);

// The record a received body holds, decompressed first when the flag is 1; null when
// it does not decompress or hold a readable record.
std::unique_ptr<CObject> UnpackFrameBody(const QByteArray &body, qint32 compressed);

// Appends letters "s" to Padding until the archived request is kRequestMinimumSize
// bytes long; a longer request is left alone.
void PadRequest(CSendData &request);
