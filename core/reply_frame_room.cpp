#include "core/reply_frame_room.h"

#include "core/protocol_frame.h"

#include <initializer_list>

qsizetype ArchivedReplySizeBound(const CGetData &reply)
{
    qsizetype bytes = 128 + reply.Blob.size();
    for (const QString *text : {&reply.Message, &reply.Text2, &reply.ResultXml, &reply.Text4, &reply.NewKey,
                                &reply.Text6, &reply.ServerDate, &reply.Text8, &reply.NoticeText})
        bytes += 2 * text->size() + 16;
    return bytes;
}

int64_t ReplyFrameRoom(const CGetData &reply)
{
    // The archive beside the texts, then the body and the frame copied from
    // it once the texts are gone: two archives' worth covers each step.
    return 2 * int64_t(ArchivedReplySizeBound(reply)) + kFrameHeaderSize;
}
