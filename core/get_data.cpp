/*
 * Copies and archives a reply record in a fixed field order.
 */
#include "core/get_data.h"

#include "core/archive.h"

VESK_IMPLEMENT_SERIAL(CGetData, CObject, 1)

void CGetData::CopyFrom(const CGetData &source)
{
    // Without the check, copying onto itself would be a self-assignment.
    if (this != &source)
        *this = source;
}

void CGetData::Serialize(CArchive &ar)
{
    ar.Field(Number1);
    ar.Field(Status);
    for (QString *text : {&Message, &Text2, &ResultXml, &Text4})
        ar.Field(*text);
    for (qint32 *number : {&Number2, &Number3, &Number4})
        ar.Field(*number);
    for (QString *text : {&NewKey, &Text6, &ServerDate})
        ar.Field(*text);
    // The length is taken before Text8 and the bytes are moved last; moving either call changes
    // the archived layout.
    const qint32 blobLength = ar.BlockLength(Blob);
    ar.Field(Text8);
    ar.Field(NoticeText);
    ar.Block(Blob, blobLength);
}
