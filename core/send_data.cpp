/*
 * Registers CSendData for archiving and passes its fields through CArchive in one fixed sequence,
 * so the same Serialize serves writing and reading.
 */
#include "core/send_data.h"

#include "core/archive.h"

VESK_IMPLEMENT_SERIAL(CSendData, CObject, 1)

void CSendData::CopyFrom(const CSendData &source)
{
    if (this != &source)
        *this = source;
}

void CSendData::Serialize(CArchive &ar)
{
    ar.Field(Token);
    ar.Field(Command);
    ar.Field(Route);
    ar.Field(Number1);
    ar.Field(FileName);
    ar.Field(Number2);
    for (QString *text : {&SqlText, &TableName, &KeyField, &KeyValue, &Text6, &Text7, &Text8,
                          &Text9, &Text10})
        ar.Field(*text);
    for (qint32 *number : {&Number3, &Number4, &WantLongBinary, &Number5})
        ar.Field(*number);
    for (QString *text : {&Text11, &Text12, &Text13, &Text14, &XmlData, &Text16, &Text17})
        ar.Field(*text);
    // The length is taken before Padding and Compress are archived. The bytes go last, and on
    // reading Block uses that earlier length to know how many bytes to take.
    const qint32 blobLength = ar.BlockLength(Blob);
    ar.Field(Padding);
    ar.Field(Compress);
    ar.Block(Blob, blobLength);
}
