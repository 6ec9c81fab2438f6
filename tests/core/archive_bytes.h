#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <initializer_list>

// Expected archive bytes written out field by field, as the record tables list them.
class ArchiveBytes {
public:
    ArchiveBytes &byte(quint8 v)
    {
        m_bytes.append(char(v));
        return *this;
    }
    ArchiveBytes &word(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_bytes.append(b, 2);
        return *this;
    }
    ArchiveBytes &dword(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_bytes.append(b, 4);
        return *this;
    }
    ArchiveBytes &int32(qint32 v) { return dword(quint32(v)); }
    ArchiveBytes &ints(std::initializer_list<qint32> values)
    {
        for (qint32 v : values)
            int32(v);
        return *this;
    }
    ArchiveBytes &repeatInt(int count, qint32 v)
    {
        for (int i = 0; i < count; ++i)
            int32(v);
        return *this;
    }
    // A text below 255 units: the UTF-16 mark, a length byte, the units.
    ArchiveBytes &text(const QString &s)
    {
        byte(0xFF).word(0xFFFE).byte(quint8(s.size()));
        for (QChar c : s)
            word(c.unicode());
        return *this;
    }
    ArchiveBytes &emptyTexts(int count)
    {
        for (int i = 0; i < count; ++i)
            raw(QByteArray::fromHex("fffeff00"));
        return *this;
    }
    ArchiveBytes &raw(const QByteArray &b)
    {
        m_bytes.append(b);
        return *this;
    }
    ArchiveBytes &hex(const char *h) { return raw(QByteArray::fromHex(h)); }
    // New-class tag, schema, name length, name.
    ArchiveBytes &newClass(const char *name, quint16 schema = 1)
    {
        const QByteArray n(name);
        word(0xFFFF).word(schema).word(quint16(n.size()));
        return raw(n);
    }
    ArchiveBytes &classTag(quint16 index) { return word(quint16(0x8000 | index)); }
    // The font record of a default design record: face "宋体", height 12.
    ArchiveBytes &defaultFont(qint32 height = 12, quint32 color = 0)
    {
        ints({height, 0, 0, 0, 400});
        hex("0000000100000212"); // italic .. pitch and family
        word(0x5B8B).word(0x4F53);
        for (int i = 2; i < 32; ++i)
            word(0);
        return dword(color);
    }

    const QByteArray &bytes() const { return m_bytes; }
    operator QByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
