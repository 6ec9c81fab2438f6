#pragma once

#include "core/archive_exception.h"
#include "core/object.h"
#include "platform/request_memory.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

class CObArray;

// The binary encoding every record is stored and sent in: little-endian
// primitives without padding, strings with the UTF-16 mark, object references
// numbered in order of first appearance. A storing archive appends to a growable
// buffer; a loading archive reads a byte block it does not own. Every failure
// throws CArchiveException.
class CArchive {
public:
    // Storing into an empty buffer; bytes() hands it out.
    CArchive();
    // Loading from data; the bytes must outlive the archive.
    CArchive(const char *data, qsizetype size);
    CArchive(const CArchive &) = delete;
    CArchive &operator=(const CArchive &) = delete;

    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }

    // Room for `bytes` stored bytes in all, made at once (counted as the
    // archive's growth is).
    void Reserve(qsizetype bytes);
    // The bytes stored so far; takeBytes() hands them over and empties the archive.
    QByteArray bytes() const { return m_buffer.first(m_size); }
    QByteArray takeBytes();
    qsizetype remaining() const { return m_end - m_read; }

    void WriteByte(quint8 value);
    void WriteWord(quint16 value);
    void WriteInt(qint32 value);
    void WriteDword(quint32 value);
    void WriteRaw(const char *data, qsizetype size);
    void WriteRaw(const QByteArray &data) { WriteRaw(data.constData(), data.size()); }
    void WriteString(const QString &text);
    void WriteCount(quint32 count);
    void WriteObject(const CObject *object);
    void WriteObArray(const CObArray &array);

    quint8 ReadByte();
    quint16 ReadWord();
    qint32 ReadInt();
    quint32 ReadDword();
    quint64 ReadQword();
    QByteArray ReadRaw(qsizetype size);
    void ReadRaw(char *into, qsizetype size);
    // Accepts the UTF-16 form and the older single-byte (code page 936) form;
    // the text ends at its first NUL.
    QString ReadString();
    quint32 ReadCount();
    // A new object, read through its class's factory, or null for an empty
    // reference. The object must be of `expected` (or derived from it) when given.
    // A reference to an object read earlier fails: every reference here owns its record.
    std::unique_ptr<CObject> ReadObject(const CRuntimeClass *expected = nullptr);
    // The class of the object reference at hand, read exactly as ReadObject
    // reads it, leaving the archive at the object's first field; null for an
    // empty reference. A look at a record's head without reading the rest.
    const CRuntimeClass *ReadObjectClass(const CRuntimeClass *expected = nullptr);
    // Replaces the array's elements; null references stay null entries.
    void ReadObArray(CObArray &array, const CRuntimeClass *expected = nullptr);

    // One field in Serialize: written when storing, read when loading.
    void Field(qint32 &value) { IsStoring() ? WriteInt(value) : void(value = ReadInt()); }
    void Field(QString &text) { IsStoring() ? WriteString(text) : void(text = ReadString()); }

    // A raw block archived apart from its length: the length field first
    // (returns the length in effect), later the block, present only when the
    // length is above 0. A negative stored length means no block.
    qint32 BlockLength(const QByteArray &block);
    void Block(QByteArray &block, qint32 length);

    // The stored schema of the object being loaded (for versionable classes), else 0xFFFFFFFF.
    quint32 GetObjectSchema();

    // Records nested deeper than this fail the read instead of exhausting the stack.
    static constexpr int maxNesting = 256;
    // The map never numbers more entries than this.
    static constexpr quint32 maxMapIndex = 0x3FFFFFFD;

private:
    [[noreturn]] static void fail(CArchiveException::Cause cause);
    void requireStoring() const
    {
        if (!m_storing)
            fail(CArchiveException::readOnly);
    }
    void requireLoading() const
    {
        if (m_storing)
            fail(CArchiveException::writeOnly);
    }
    // Room for size more bytes at the end of the stored bytes.
    char *put(qsizetype size)
    {
        requireStoring();
        if (size > m_buffer.size() - m_size)
            grow(size);
        char *at = m_buffer.data() + m_size;
        m_size += size;
        return at;
    }
    void grow(qsizetype size);
    // The next size bytes of the loaded block; fails when fewer remain.
    const char *take(qsizetype size)
    {
        requireLoading();
        if (size < 0 || size > remaining())
            fail(CArchiveException::endOfFile);
        const char *at = m_read;
        m_read += size;
        return at;
    }
    void writeStringLength(quint32 length);
    quint32 readStringLength(bool &utf16);
    const CRuntimeClass *readClass(quint32 tag, quint16 &schema);
    const CRuntimeClass *readObjectHead(const CRuntimeClass *expected, quint16 &schema);
    void mapStored(const void *key);

    bool m_storing;
    QByteArray m_buffer;
    // What the stored bytes take of the calling thread's request's memory.
    platform::ResultMeasure m_measure;
    qsizetype m_size = 0;
    const char *m_read = nullptr;
    const char *m_end = nullptr;

    // Storing: class descriptions and objects by their index.
    std::unordered_map<const void *, quint32> m_storeMap;
    quint32 m_storeCount = 1;

    // Loading: entry i is a class or an object (only its place is kept).
    struct LoadEntry {
        const CRuntimeClass *runtimeClass;
        bool isClass;
        quint16 schema;
    };
    std::vector<LoadEntry> m_loadMap;
    quint32 m_loadSchema = 0xFFFFFFFF;
    int m_depth = 0;
};
