#pragma once

#include "core/object.h"

#include <QByteArray>
#include <QString>

// A reply record. The member order is the archived order.
class CGetData : public CObject {
    VESK_DECLARE_SERIAL(CGetData)
public:
    CGetData() = default;

    // Copies every field; the target gets its own block.
    void CopyFrom(const CGetData &source);
    void Serialize(CArchive &ar) override;

    // Archived as the block's length (before Text8) and, when not empty, the bytes at the end.
    qint32 BlobLength() const { return qint32(Blob.size()); }

    qint32 Number1 = -1;
    qint32 Status = 0;
    QString Message;
    QString Text2;
    QString ResultXml;
    QString Text4;
    qint32 Number2 = -1;
    qint32 Number3 = 0;
    qint32 Number4 = 0;
    QString NewKey;
    QString Text6;
    QString ServerDate;
    QString Text8;
    QString NoticeText;
    QByteArray Blob;
};
