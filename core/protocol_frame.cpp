/*
 * Turns an archived record into the wire form of one frame and back: an 8-byte header of two
 * little-endian 32-bit numbers, then the body, LZARI-compressed only when the sender asked for it
 * and the record is long enough. PadRequest grows short requests before they are archived and
 * framed.
 */
#include "core/protocol_frame.h"

#include "core/lzari_coder.h"
#include "core/object_encoding.h"
#include "core/send_data.h"
#include "platform/request_memory.h"

#include <QtEndian>

QByteArray EncodeFrameHeader(const FrameHeader &header)
{
    QByteArray bytes(kFrameHeaderSize, Qt::Uninitialized);
    // Length sits at offset 0 and the flag at offset 4, so a compressed body of 1500 bytes is sent
    // as the header {1500, 1}.
    qToLittleEndian<qint32>(header.Length, bytes.data());
    qToLittleEndian<qint32>(header.Compressed, bytes.data() + 4);
    return bytes;
}

FrameHeader DecodeFrameHeader(const char *bytes)
{
    return FrameHeader{qFromLittleEndian<qint32>(bytes), qFromLittleEndian<qint32>(bytes + 4)};
}

FrameBody PackFrameBody(const QByteArray &archived, qint32 compress)
{
    // A 1024-byte archive goes plain even when compress is 1, and a 1025-byte one goes to the
    // coder.
    if (compress == 1 && archived.size() >= kCompressThreshold) {
        LzariCoder coder;
        // The copy counts in the request's memory beside the coder's output.
        platform::ResultMeasure copy;
        // When the coder fails or the request's memory cannot take the copy, the archive goes out
        // plain with flag 0, so the receiver never tries to decompress it.
        if (coder.CompressQuickly(archived.constData(), std::size_t(archived.size()))
            && copy.grow(int64_t(coder.ResultSize())))
            return FrameBody{QByteArray(reinterpret_cast<const char *>(coder.ResultData()),
                                        qsizetype(coder.ResultSize())),
                             1};
    }
    return FrameBody{archived, 0};
}

std::unique_ptr<CObject> UnpackFrameBody(const QByteArray &body, qint32 compressed)
{
    // Any flag other than 1 counts as plain.
    if (compressed != 1)
        return BytesToObject(body);
    LzariCoder coder;
    if (!coder.DecompressMemory(body.constData(), std::size_t(body.size())))
        return nullptr;
    return BytesToObject(reinterpret_cast<const char *>(coder.ResultData()), qsizetype(coder.ResultSize()));
}

void PadRequest(CSendData &request)
{
    // Example: an archive of 350 bytes gets 50 letters appended; an empty archive or one of 400
    // bytes or more is left alone.
    const qsizetype length = ObjectToBytes(&request).size();
    if (length > 0 && length < kRequestMinimumSize)
        request.Padding.append(QString(kRequestMinimumSize - length, u's'));
}
