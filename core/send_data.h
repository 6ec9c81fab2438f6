#pragma once

#include "core/object.h"

#include <QByteArray>
#include <QString>

// A request record. The member order is the archived order; the executing side
// reads the slots by position, so none may move.
class CSendData : public CObject {
    VESK_DECLARE_SERIAL(CSendData)
public:
    CSendData() = default;

    // Copies every field; the target gets its own block.
    void CopyFrom(const CSendData &source);
    void Serialize(CArchive &ar) override;

    // Archived as the block's length (written before Padding) and, when not
    // empty, the bytes themselves at the end.
    qint32 BlobLength() const { return qint32(Blob.size()); }

    qint32 Token = -1;
    qint32 Command = -1;
    qint32 Route = 0;
    qint32 Number1 = -1;
    QString FileName;
    qint32 Number2 = -1;
    QString SqlText;
    QString TableName;
    QString KeyField;
    QString KeyValue;
    QString Text6;
    QString Text7;
    QString Text8;
    QString Text9;
    QString Text10;
    qint32 Number3 = 0;
    qint32 Number4 = 0;
    qint32 WantLongBinary = 0;
    qint32 Number5 = 0;
    QString Text11;
    QString Text12;
    QString Text13;
    QString Text14;
    QString XmlData;
    QString Text16;
    QString Text17;
    QString Padding;
    qint32 Compress = 1;
    QByteArray Blob;

    // Not archived. Set where SqlText was filled with values and the words of the
    // login ("CurUser()", "CurLevel()", "CurParentLevel()") in the same pass: the
    // request layer then leaves the text as it is, for a value's own "CurUser()"
    // is text.
    bool IdentityFilled = false;
};
