#pragma once

// Binary .xls workbooks built record by record: a compound file (512-byte
// sectors, one allocation sector, one directory sector) holding a "Workbook"
// stream of BIFF8 records. Enough for workbooks of a few sheets that declare
// whatever dimensions a test needs.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

namespace vesk::test {

inline void PutU16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

inline void PutU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

inline QByteArray XlsRecord(quint16 type, const QByteArray &data)
{
    QByteArray out;
    PutU16(out, type);
    PutU16(out, quint16(data.size()));
    return out + data;
}

// BOF of the workbook globals (0x0005) or of a worksheet (0x0010).
inline QByteArray XlsBof(quint16 kind)
{
    QByteArray data;
    PutU16(data, 0x0600);
    PutU16(data, kind);
    PutU16(data, 0x0DBB);
    PutU16(data, 0x07CC);
    PutU32(data, 0);
    PutU32(data, 0x06);
    return XlsRecord(0x0809, data);
}

inline QByteArray XlsEof()
{
    return XlsRecord(0x000A, QByteArray());
}

// A sheet that declares rows x columns and holds one number in A1.
inline QByteArray XlsSheet(quint32 rows, quint16 columns, double a1 = 1.0)
{
    QByteArray dimensions;
    PutU32(dimensions, 0);
    PutU32(dimensions, rows);
    PutU16(dimensions, 0);
    PutU16(dimensions, columns);
    PutU16(dimensions, 0);
    QByteArray number;
    PutU16(number, 0);
    PutU16(number, 0);
    PutU16(number, 15); // the default cell format
    number.append(reinterpret_cast<const char *>(&a1), 8);
    return XlsBof(0x0010) + XlsRecord(0x0200, dimensions) + XlsRecord(0x0203, number) + XlsEof();
}

// The workbook stream of sheets named "S1", "S2"..., each given as its records.
inline QByteArray XlsWorkbookStream(const QList<QByteArray> &sheets)
{
    QByteArray codepage;
    PutU16(codepage, 1200);
    QByteArray globals = XlsBof(0x0005) + XlsRecord(0x0042, codepage);
    // Fonts and cell formats a reader expects before the first cell format index.
    QByteArray font;
    PutU16(font, 200);
    PutU16(font, 0);
    PutU16(font, 0x7FFF);
    PutU16(font, 400);
    PutU16(font, 0);
    font.append(char(0)).append(char(0)).append(char(0)).append(char(0));
    font.append(char(5)).append(char(0)).append("Arial", 5);
    for (int i = 0; i < 4; ++i)
        globals += XlsRecord(0x0031, font);
    for (int i = 0; i < 16; ++i) {
        QByteArray xf;
        PutU16(xf, 0);
        PutU16(xf, 0);
        PutU16(xf, i < 15 ? 0xFFF5 : 0x0001);
        xf.append(QByteArray(14, '\0'));
        globals += XlsRecord(0x00E0, xf);
    }
    QList<int> offsetAt;
    for (int i = 0; i < sheets.size(); ++i) {
        const QByteArray name = QStringLiteral("S%1").arg(i + 1).toLatin1();
        QByteArray sheet;
        offsetAt << int(globals.size() + 4);
        PutU32(sheet, 0); // the sheet's BOF offset, set below
        PutU16(sheet, 0);
        sheet.append(char(name.size())).append(char(0)).append(name);
        globals += XlsRecord(0x0085, sheet);
    }
    globals += XlsEof();
    QByteArray stream = globals;
    for (int i = 0; i < sheets.size(); ++i) {
        qToLittleEndian<quint32>(quint32(stream.size()), stream.data() + offsetAt[i]);
        stream += sheets[i];
    }
    return stream;
}

// The compound file holding a workbook stream (kept in full sectors: at least
// 4096 bytes, padded).
inline QByteArray XlsCompoundFile(QByteArray stream)
{
    const quint32 size = quint32(qMax<qsizetype>(stream.size(), 4096));
    stream.resize(((qsizetype(size) + 511) / 512) * 512, '\0');
    const quint32 streamSectors = quint32(stream.size() / 512);
    const quint32 endOfChain = 0xFFFFFFFE, free = 0xFFFFFFFF;

    QByteArray header;
    header.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    header.append(QByteArray(16, '\0'));
    PutU16(header, 0x3E);
    PutU16(header, 3);
    PutU16(header, 0xFFFE);
    PutU16(header, 9);
    PutU16(header, 6);
    header.append(QByteArray(6, '\0'));
    PutU32(header, 0);          // directory sectors (version 3)
    PutU32(header, 1);          // allocation sectors
    PutU32(header, 1);          // first directory sector
    PutU32(header, 0);
    PutU32(header, 4096);       // mini stream cutoff
    PutU32(header, endOfChain); // no mini allocation table
    PutU32(header, 0);
    PutU32(header, endOfChain); // no further allocation sector list
    PutU32(header, 0);
    PutU32(header, 0);          // the allocation sector
    for (int i = 1; i < 109; ++i)
        PutU32(header, free);

    QByteArray fat;
    PutU32(fat, 0xFFFFFFFD);
    PutU32(fat, endOfChain);
    for (quint32 i = 0; i < streamSectors; ++i)
        PutU32(fat, i + 1 < streamSectors ? i + 3 : endOfChain);
    while (fat.size() < 512)
        PutU32(fat, free);

    const auto entry = [](const QString &name, quint8 type, quint32 child, quint32 start, quint32 length) {
        QByteArray e;
        for (const QChar c : name)
            PutU16(e, c.unicode());
        e.resize(64, '\0');
        PutU16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        e.append(char(type)).append(char(1));
        PutU32(e, 0xFFFFFFFF);
        PutU32(e, 0xFFFFFFFF);
        PutU32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        PutU32(e, start);
        PutU32(e, length);
        PutU32(e, 0);
        return e;
    };
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, endOfChain, 0)
                           + entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 2, size);
    directory += entry(QString(), 0, 0xFFFFFFFF, 0, 0) + entry(QString(), 0, 0xFFFFFFFF, 0, 0);
    Q_ASSERT(fat.size() == 512 && streamSectors + 2 <= 128);
    return header + fat + directory + stream;
}

} // namespace vesk::test
