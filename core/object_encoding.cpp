/*
 * Converts records to archived bytes or Base64 text and back. Archive exceptions become an empty
 * or null result, so callers test the result instead of catching.
 */
#include "core/object_encoding.h"

#include "core/archive.h"
#include "core/base64.h"

QByteArray ObjectToBytes(const CObject *object)
{
    // A null record gives empty bytes, the same as a failed one.
    if (!object)
        return QByteArray();
    try {
        CArchive ar;
        ar.WriteObject(object);
        return ar.takeBytes();
    } catch (const CArchiveException &) {
        return QByteArray();
    }
}

std::unique_ptr<CObject> BytesToObject(const char *bytes, qsizetype count)
{
    if (!bytes || count <= 0)
        return nullptr;
    try {
        CArchive ar(bytes, count);
        return ar.ReadObject();
    } catch (const CArchiveException &) {
        return nullptr;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

std::unique_ptr<CObject> BytesToObject(const QByteArray &bytes)
{
    return BytesToObject(bytes.constData(), bytes.size());
}

QString ObjectToBase64(const CObject *object)
{
    return BytesToBase64(ObjectToBytes(object));
}

std::unique_ptr<CObject> Base64ToObject(const QString &text)
{
    return BytesToObject(Base64ToBytes(text));
}
