#include "server/reply_frame.h"

#include "core/archive.h"
#include "core/protocol_frame.h"
#include "platform/request_memory.h"

#include <initializer_list>

namespace {

// The reply's texts: what their builders kept counted for the request.
int64_t TextBytes(const CGetData &reply)
{
    int64_t bytes = 0;
    for (const QString *text : {&reply.Message, &reply.Text2, &reply.ResultXml, &reply.Text4, &reply.NewKey,
                                &reply.Text6, &reply.ServerDate, &reply.Text8, &reply.NoticeText})
        bytes += platform::textBytes(text->size());
    return bytes;
}

// The most the archived record takes: its class's head, each text's length
// and UTF-16 units, the numbers and the block.
qsizetype ArchivedSizeBound(const CGetData &reply)
{
    qsizetype bytes = 128 + reply.Blob.size();
    for (const QString *text : {&reply.Message, &reply.Text2, &reply.ResultXml, &reply.Text4, &reply.NewKey,
                                &reply.Text6, &reply.ServerDate, &reply.Text8, &reply.NoticeText})
        bytes += 2 * text->size() + 16;
    return bytes;
}

} // namespace

std::optional<QByteArray> CountedReplyFrame(std::unique_ptr<CGetData> reply, bool compress)
{
    // The archive is made in room counted at once, beside the reply's texts;
    // once it is made the texts go.
    QByteArray archived;
    try {
        CArchive ar;
        ar.Reserve(ArchivedSizeBound(*reply));
        ar.WriteObject(reply.get());
        archived = ar.takeBytes();
    } catch (const CArchiveException &) {
        return std::nullopt;
    }
    platform::ResultMeasure held;
    if (!held.grow(archived.capacity()))
        return std::nullopt;
    const int64_t texts = TextBytes(*reply);
    reply.reset();
    platform::forgetKeptRequestMemory(texts);
    // The coder counts what it holds while it works, and the body it hands over.
    FrameBody body = PackFrameBody(archived, compress ? 1 : 0);
    if (body.Compressed) {
        archived = QByteArray();
        held.grow(body.Bytes.size());
    }
    if (!held.grow(held.bytes() + kFrameHeaderSize + body.Bytes.size()))
        return std::nullopt;
    QByteArray frame;
    frame.reserve(kFrameHeaderSize + body.Bytes.size());
    frame += EncodeFrameHeader(FrameHeader{qint32(body.Bytes.size()), body.Compressed});
    frame += body.Bytes;
    // Counted until the request ends, where the frame's own share takes over.
    held.keep();
    return frame;
}
