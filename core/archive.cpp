/*
 * Encodes values, strings and object trees into a little-endian byte stream and decodes them back,
 * one archive per direction. Storing appends through put(), which grows a buffer charged against
 * the request's memory. Loading consumes through take(), which fails on any read past the end.
 * Objects and their class descriptions share one index sequence starting at 1, assigned in order
 * of first appearance: the class first, then the object. The loading map must number its entries
 * in exactly that order for class references to resolve. Every failure is thrown as
 * CArchiveException, so a partly read record never reaches the caller.
 */
#include "core/archive.h"

#include "core/ob_array.h"
#include "platform/codepage.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <utility>
#include <limits>

namespace {

// Object tags in the first word: 0 is an empty reference, 0xFFFF introduces a new class, the
// 0x8000 bit marks a class reference, and 0x7FFF escapes to a 32-bit tag whose top bit
// (bigClassTag) marks a class.
constexpr quint16 nullTag = 0x0000;
constexpr quint16 newClassTag = 0xFFFF;
constexpr quint16 classTag = 0x8000;
constexpr quint16 bigObjectTag = 0x7FFF;
constexpr quint32 bigClassTag = 0x80000000;
// Follows a 0xFF length byte to announce UTF-16 text; byte-length strings never carry it.
constexpr quint16 unicodeMark = 0xFFFE;
constexpr quint16 maxClassNameLength = 64;

// Counts nesting on construction and uncounts when the scope ends, including when Serialize throws
// through it.
class DepthGuard {
public:
    explicit DepthGuard(int &depth) : m_depth(depth)
    {
        if (++m_depth > CArchive::maxNesting)
            throw CArchiveException(CArchiveException::tooDeep);
    }
    ~DepthGuard() { --m_depth; }

private:
    int &m_depth;
};

} // namespace

const char *CArchiveException::what() const noexcept
{
    switch (m_cause) {
    case endOfFile: return "archive: data ends early";
    case badClass: return "archive: unknown or unexpected class";
    case badSchema: return "archive: wrong schema";
    case badIndex: return "archive: bad class or object index";
    case badLength: return "archive: bad length or count";
    case tooDeep: return "archive: records nested too deep";
    case readOnly: return "archive: write into a loading archive";
    case writeOnly: return "archive: read from a storing archive";
    case tooLarge: return "archive: too large for the request's memory";
    }
    // Reached only for a cause value outside the enumeration.
    return "archive: failure";
}

CArchive::CArchive() : m_storing(true) {}

CArchive::CArchive(const char *data, qsizetype size)
    : m_storing(false), m_read(data), m_end(data + size)
{
    // Storing numbers from 1 (m_storeCount), so loaded indices line up with stored ones only
    // because this entry fills slot 0.
    m_loadMap.push_back({nullptr, false, 0}); // index 0: the empty reference
}

void CArchive::fail(CArchiveException::Cause cause)
{
    throw CArchiveException(cause);
}

// ---- storing

void CArchive::grow(qsizetype size)
{
    // Needed size, double the buffer, or 1 KiB, whichever is largest: with 1000 bytes used, 100
    // more wanted and a 1024-byte buffer, it becomes 2048.
    const qsizetype wanted = std::max({m_size + size, 2 * m_buffer.size(), qsizetype(1024)});
    // The old buffer and the new one together while the bytes move over; a
    // request's archive stops (and the request is refused) rather than pass
    // its memory.
    if (!m_measure.grow(int64_t(m_buffer.size()) + wanted))
        fail(CArchiveException::tooLarge);
    m_buffer.resize(wanted);
    m_measure.grow(wanted);
}

void CArchive::Reserve(qsizetype bytes)
{
    requireStoring();
    // Grows by the shortfall from the bytes stored so far; grow() rounds that up as usual.
    if (bytes > m_buffer.size())
        grow(bytes - m_size);
}

QByteArray CArchive::takeBytes()
{
    // The buffer usually has spare capacity past m_size; only the stored bytes are handed out.
    m_buffer.truncate(m_size);
    m_size = 0;
    // Whoever takes the bytes counts them from here on.
    m_measure.release();
    return std::exchange(m_buffer, QByteArray());
}

void CArchive::WriteByte(quint8 value)
{
    *put(1) = char(value);
}

void CArchive::WriteWord(quint16 value)
{
    qToLittleEndian(value, put(2));
}

void CArchive::WriteInt(qint32 value)
{
    WriteDword(quint32(value));
}

void CArchive::WriteDword(quint32 value)
{
    qToLittleEndian(value, put(4));
}

void CArchive::WriteRaw(const char *data, qsizetype size)
{
    if (size > 0)
        std::memcpy(put(size), data, size_t(size));
}

void CArchive::writeStringLength(quint32 length)
{
    // Short strings take four bytes in one put(): 0xFF, the mark (FE FF on the wire) and the
    // length byte.
    if (length < 0xFF) {
        char *at = put(4);
        at[0] = char(0xFF);
        qToLittleEndian(unicodeMark, at + 1);
        at[3] = char(length);
        return;
    }
    WriteByte(0xFF);
    WriteWord(unicodeMark);
    // Length 300 gives FF FE FF FF 2C 01: the second 0xFF byte says a word follows. At 0xFFFE or
    // above, a 0xFFFF word escapes to a dword.
    if (length < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(quint16(length));
    } else {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDword(length);
    }
}

void CArchive::WriteString(const QString &text)
{
    requireStoring();
    writeStringLength(quint32(text.size()));
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // QString already holds UTF-16 on this byte order, so its storage is copied as-is as the
    // little-endian units.
    WriteRaw(reinterpret_cast<const char *>(text.constData()), text.size() * 2);
#else
    for (QChar c : text)
        WriteWord(c.unicode());
#endif
}

void CArchive::WriteCount(quint32 count)
{
    // 0xFFFF itself is the escape, so a count of exactly 0xFFFF takes the six-byte form.
    if (count < 0xFFFF) {
        WriteWord(quint16(count));
    } else {
        WriteWord(0xFFFF);
        WriteDword(count);
    }
}

void CArchive::mapStored(const void *key)
{
    if (m_storeCount > maxMapIndex)
        fail(CArchiveException::badIndex);
    m_storeMap.emplace(key, m_storeCount++);
}

void CArchive::WriteObject(const CObject *object)
{
    requireStoring();
    if (!object) {
        WriteWord(nullTag);
        return;
    }
    // An object stored before is written as its index only, with no class and no fields.
    if (const auto seen = m_storeMap.find(object); seen != m_storeMap.end()) {
        if (seen->second < bigObjectTag) {
            WriteWord(quint16(seen->second));
        } else {
            WriteWord(bigObjectTag);
            WriteDword(seen->second);
        }
        return;
    }

    const CRuntimeClass *cls = object->GetRuntimeClass();
    // A class without a factory would store fine but fail on load, so it is refused here.
    if (!cls->createObject) // could never be read back
        fail(CArchiveException::badClass);
    if (const auto seen = m_storeMap.find(cls); seen != m_storeMap.end()) {
        if (seen->second < bigObjectTag) {
            // A class seen before is referenced by index with the 0x8000 bit; past 0x7FFF the bit
            // moves to the top of a dword.
            WriteWord(quint16(classTag | seen->second));
        } else {
            WriteWord(bigObjectTag);
            WriteDword(bigClassTag | seen->second);
        }
    } else {
        const quint16 nameLength = quint16(std::strlen(cls->className));
        WriteWord(newClassTag);
        WriteWord(cls->schema);
        WriteWord(nameLength);
        WriteRaw(cls->className, nameLength);
        // The class takes its index before the object does; ReadObject relies on readClass pushing
        // its entry before the object's placeholder.
        mapStored(cls);
    }
    mapStored(object);
    // Fields follow the head; Serialize is non-const, so the cast lets a const object go through
    // it.
    const_cast<CObject *>(object)->Serialize(*this);
}

void CArchive::WriteObArray(const CObArray &array)
{
    WriteCount(quint32(array.GetSize()));
    for (const auto &element : array)
        WriteObject(element.get());
}

// ---- loading

quint8 CArchive::ReadByte()
{
    return quint8(*take(1));
}

quint16 CArchive::ReadWord()
{
    return qFromLittleEndian<quint16>(take(2));
}

qint32 CArchive::ReadInt()
{
    return qint32(ReadDword());
}

quint32 CArchive::ReadDword()
{
    return qFromLittleEndian<quint32>(take(4));
}

quint64 CArchive::ReadQword()
{
    return qFromLittleEndian<quint64>(take(8));
}

QByteArray CArchive::ReadRaw(qsizetype size)
{
    // take() fails before QByteArray allocates, so a huge claimed size costs no memory.
    const char *at = take(size); // checked before anything is allocated
    return QByteArray(at, size);
}

void CArchive::ReadRaw(char *into, qsizetype size)
{
    std::memcpy(into, take(size), size_t(size));
}

quint32 CArchive::readStringLength(bool &utf16)
{
    utf16 = false;
    quint8 byteLength = ReadByte();
    // Below 0xFF the first byte is itself the length of a code-page string.
    if (byteLength < 0xFF)
        return byteLength;
    quint16 wordLength = ReadWord();
    // After the mark, the same byte, word, dword cascade repeats for the UTF-16 length.
    if (wordLength == unicodeMark) {
        utf16 = true;
        byteLength = ReadByte();
        if (byteLength < 0xFF)
            return byteLength;
        wordLength = ReadWord();
    }
    if (wordLength < 0xFFFF)
        return wordLength;
    const quint32 dwordLength = ReadDword();
    if (dwordLength < 0xFFFFFFFF)
        return dwordLength;
    const quint64 qwordLength = ReadQword();
    // A qword length is accepted only up to the largest qint32, so it fits the quint32 return and
    // later size arithmetic.
    if (qwordLength > quint64(std::numeric_limits<qint32>::max()))
        fail(CArchiveException::badLength);
    return quint32(qwordLength);
}

QString CArchive::ReadString()
{
    bool utf16 = false;
    const quint32 length = readStringLength(utf16);
    if (!utf16) {
        const char *at = take(length);
        const char *nul = static_cast<const char *>(std::memchr(at, 0, length));
        // Code-page text stops at the first NUL inside its declared length; the rest of the bytes
        // are still consumed.
        return platform::fromCodePage936(QByteArray(at, nul ? nul - at : qsizetype(length)));
    }

    const qsizetype bytes = qsizetype(length) * 2;
    // All declared units are consumed even when a zero unit ends the text early; length 5 with a
    // zero third unit yields two characters.
    const char *at = take(bytes);
    if (length == 0)
        return QString();
    qsizetype units = 0;
    while (units < qsizetype(length) && (at[2 * units] | at[2 * units + 1]) != 0)
        ++units;
    QString text(units, Qt::Uninitialized);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    std::memcpy(text.data(), at, size_t(units) * 2);
#else
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(at + 2 * i));
#endif
    return text;
}

quint32 CArchive::ReadCount()
{
    const quint16 wordCount = ReadWord();
    if (wordCount != 0xFFFF)
        return wordCount;
    return ReadDword();
}

const CRuntimeClass *CArchive::readClass(quint32 tag, quint16 &schema)
{
    if (tag == newClassTag) {
        schema = ReadWord();
        const quint16 nameLength = ReadWord();
        // Names of 64 bytes or more are refused before they are read.
        if (nameLength >= maxClassNameLength)
            fail(CArchiveException::badClass);
        const QByteArray name = ReadRaw(nameLength);
        const CRuntimeClass *cls = CRuntimeClass::FromName(name);
        if (!cls || !cls->createObject)
            fail(CArchiveException::badClass);
        // A differing schema passes only when the registered class carries the versionable bit;
        // the stored schema is then kept for GetObjectSchema.
        if (schema != cls->schema && !(cls->schema & CRuntimeClass::versionableSchema))
            fail(CArchiveException::badSchema);
        if (m_loadMap.size() > maxMapIndex)
            fail(CArchiveException::badIndex);
        m_loadMap.push_back({cls, true, schema});
        return cls;
    }
    const quint32 index = tag & ~bigClassTag;
    // Index 0 and object entries are refused, as is anything not yet numbered.
    if (index == 0 || index >= m_loadMap.size() || !m_loadMap[index].isClass)
        fail(CArchiveException::badIndex);
    schema = m_loadMap[index].schema;
    return m_loadMap[index].runtimeClass;
}

const CRuntimeClass *CArchive::readObjectHead(const CRuntimeClass *expected, quint16 &schema)
{
    requireLoading();
    const quint16 wordTag = ReadWord();
    quint32 tag;
    if (wordTag == newClassTag)
        tag = newClassTag;
    else if (wordTag == bigObjectTag)
        tag = ReadDword();
    else
        tag = (quint32(wordTag & classTag) << 16) | (wordTag & ~classTag);

    // What is left without the class bit is 0 (empty) or a reference to an earlier object.
    if (tag != newClassTag && !(tag & bigClassTag)) {
        if (tag == 0)
            return nullptr;
        // A record read earlier is already owned by its place in the tree; a
        // second owner would free it twice. Writers of this system never repeat one.
        fail(CArchiveException::badIndex);
    }

    const CRuntimeClass *cls = readClass(tag, schema);
    if (expected && !cls->IsDerivedFrom(expected))
        fail(CArchiveException::badClass);
    return cls;
}

const CRuntimeClass *CArchive::ReadObjectClass(const CRuntimeClass *expected)
{
    quint16 schema = 0;
    return readObjectHead(expected, schema);
}

std::unique_ptr<CObject> CArchive::ReadObject(const CRuntimeClass *expected)
{
    quint16 schema = 0;
    const CRuntimeClass *cls = readObjectHead(expected, schema);
    if (!cls)
        return nullptr;
    // The object's own index must stay within the limit readClass checks for classes.
    if (m_loadMap.size() > maxMapIndex)
        fail(CArchiveException::badIndex);

    std::unique_ptr<CObject> object(cls->createObject());
    // Reserves the object's index so later references count the same as when storing, even though
    // such references are refused.
    m_loadMap.push_back({nullptr, false, 0});
    DepthGuard depth(m_depth);
    // Nested reads overwrite m_loadSchema; restoring it afterwards keeps each object's schema its
    // own.
    const quint32 outerSchema = m_loadSchema;
    m_loadSchema = schema;
    object->Serialize(*this);
    m_loadSchema = outerSchema;
    return object;
}

void CArchive::ReadObArray(CObArray &array, const CRuntimeClass *expected)
{
    requireLoading();
    const quint32 count = ReadCount();
    // Each element takes at least a two-byte tag.
    if (qsizetype(count) > remaining() / 2)
        fail(CArchiveException::badLength);
    array.RemoveAll();
    array.Reserve(count);
    for (quint32 i = 0; i < count; ++i)
        array.Add(ReadObject(expected));
}

qint32 CArchive::BlockLength(const QByteArray &block)
{
    if (IsStoring()) {
        WriteInt(qint32(block.size()));
        return qint32(block.size());
    }
    return ReadInt();
}

void CArchive::Block(QByteArray &block, qint32 length)
{
    if (IsStoring()) {
        if (length > 0)
            WriteRaw(block);
    } else {
        // A zero or negative length reads nothing and leaves an empty block.
        block = length > 0 ? ReadRaw(length) : QByteArray();
    }
}

quint32 CArchive::GetObjectSchema()
{
    const quint32 schema = m_loadSchema;
    // The schema can be asked for once; later calls in the same object get 0xFFFFFFFF.
    m_loadSchema = 0xFFFFFFFF;
    return schema;
}
