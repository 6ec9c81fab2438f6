/*
 * Checks CArchive's byte layout and round trips: strings in each length form, the older
 * single-byte text form, object arrays with class headers and short or long tags, null and
 * repeated references, schema checks and wrong-direction errors. stored runs a write on a storing
 * archive and returns its bytes. loaded runs a read on a loading archive over given bytes and
 * expects every byte to be consumed, so a read that stops early or overruns fails. Expected bytes
 * come from ArchiveBytes, built field by field in little-endian order.
 */
#include "archive_bytes.h"

#include "core/archive.h"
#include "core/ob_array.h"
#include "core/object_encoding.h"
#include "core/ole_file.h"
#include "core/send_data.h"

#include <gtest/gtest.h>

namespace {

// A default-constructed CArchive stores; the write fills it, and its bytes are the result.
QByteArray stored(const std::function<void(CArchive &)> &write)
{
    CArchive ar;
    write(ar);
    return ar.bytes();
}

// Runs a read over the bytes and requires that it used all of them.
template <class Read>
auto loaded(const QByteArray &bytes, Read read)
{
    // Constructing over a buffer puts the archive in loading mode; remaining() counts the bytes
    // the read left unread.
    CArchive ar(bytes.constData(), bytes.size());
    auto value = read(ar);
    EXPECT_EQ(ar.remaining(), 0);
    return value;
}

// Builds n CJK units cycling through 500 code points from U+4E00. None is NUL, so the first-NUL
// cut on reading never shortens them, and the size is exactly n units.
QString units(qsizetype n)
{
    QString s(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        s[i] = QChar(char16_t(0x4E00 + i % 500));
    return s;
}

TEST(ArchiveTest, StringLengthForms)
{
    struct Case {
        qsizetype units;
        const char *prefix;
    };
    // Each prefix is the mark ff fe ff and then the length. Up to 254 it is one byte. 255 is byte
    // ff then a 16-bit length (ff 00 is 255), and 65533 still fits that form as fd ff. From 65534
    // it is ff, the word ffff, then a 32-bit length, so 70000 is 70 11 01 00, that is 0x00011170.
    const Case cases[] = {
        {0, "fffeff00"},
        {1, "fffeff01"},
        {254, "fffefffe"},
        {255, "fffeffffff00"},
        {65533, "fffefffffdff"},
        {65534, "fffefffffffffeff0000"},
        {65535, "fffeffffffffffff0000"},
        {70000, "fffeffffffff70110100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.units);
        const QString text = units(c.units);
        // Bare, and between ints, so a wrong length would show in the neighbours.
        const QByteArray bare = stored([&](CArchive &ar) { ar.WriteString(text); });
        const QByteArray prefix = QByteArray::fromHex(c.prefix);
        // The units follow the prefix at two bytes each, so the total size pins the length form
        // exactly.
        ASSERT_EQ(bare.size(), prefix.size() + 2 * c.units);
        EXPECT_EQ(bare.left(prefix.size()).toHex(), prefix.toHex());
        EXPECT_EQ(loaded(bare, [](CArchive &ar) { return ar.ReadString(); }), text);

        // Ints on both sides catch a reader that takes a length form one byte too long or too
        // short; that error would misread a neighbour.
        const QByteArray framed = stored([&](CArchive &ar) {
            ar.WriteInt(-7);
            ar.WriteString(text);
            ar.WriteInt(0x01020304);
        });
        loaded(framed, [&](CArchive &ar) {
            EXPECT_EQ(ar.ReadInt(), -7);
            EXPECT_EQ(ar.ReadString(), text);
            EXPECT_EQ(ar.ReadInt(), 0x01020304);
            return 0;
        });
    }
}

TEST(ArchiveTest, ReadsTheOlderSingleByteForm)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QString text;
    };
    const QByteArray longAscii(300, 'x');
    // The stored length comes before the text: 00 is empty; a single byte covers up to 254; ff
    // then a 16-bit length (2c 01 is 300); ff ffff then 32 bits; ff ffff ffffffff then 64 bits.
    // The fffe mark switches to UTF-16 units in any length form, and single-byte text is read as
    // code page 936, as the 宋体 case shows.
    const Case cases[] = {
        {"empty", QByteArray::fromHex("00"), QString()},
        {"ascii", QByteArray("\x05hello", 6), QStringLiteral("hello")},
        {"code page 936", QByteArray::fromHex("04cbcecce5"), QStringLiteral("宋体")},
        {"word length", QByteArray::fromHex("ff2c01") + longAscii, QString::fromLatin1(longAscii)},
        {"dword length", QByteArray::fromHex("ffffff2c010000") + longAscii,
         QString::fromLatin1(longAscii)},
        {"qword length", QByteArray::fromHex("ffffffffffffff0300000000000000") + "abc",
         QStringLiteral("abc")},
        {"utf-16 with qword length",
         QByteArray::fromHex("fffeffffffffffffffff020000000000000061006200"), QStringLiteral("ab")},
        {"cut at NUL", QByteArray("\x05" "ab\0cd", 6), QStringLiteral("ab")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A trailing int 42 proves the reader consumed the full stored length, including any bytes
        // after a NUL.
        const QByteArray bytes = c.bytes + ArchiveBytes().int32(42).bytes();
        loaded(bytes, [&](CArchive &ar) {
            EXPECT_EQ(ar.ReadString(), c.text);
            EXPECT_EQ(ar.ReadInt(), 42); // the whole stored length was consumed
            return 0;
        });
    }
}

TEST(ArchiveTest, Utf16TextIsCutAtItsFirstNul)
{
    const QString withNul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    // The five units, NUL included, are written with length 5. Reading ends the text at the NUL
    // yet still skips all stored units, so the 9 after it reads back.
    const QByteArray bytes = stored([&](CArchive &ar) {
        ar.WriteString(withNul);
        ar.WriteInt(9);
    });
    EXPECT_EQ(bytes.toHex(), ArchiveBytes().hex("fffeff05").hex("610062000000630064000900000000")
                                 .bytes().left(bytes.size()).toHex());
    loaded(bytes, [](CArchive &ar) {
        EXPECT_EQ(ar.ReadString(), QStringLiteral("ab"));
        EXPECT_EQ(ar.ReadInt(), 9);
        return 0;
    });
}

TEST(ArchiveTest, ObjectArrayWritesTheClassHeaderOnceThenTheShortTag)
{
    CObArray array;
    for (const char *name : {"a", "b", "c"}) {
        auto file = std::make_unique<COleFile>();
        file->First = QString::fromLatin1(name);
        array.Add(std::move(file));
    }
    const QByteArray bytes = stored([&](CArchive &ar) { ar.WriteObArray(array); });
    // The count 3 comes first. The first object's new-class header takes class index 1 and object
    // index 2, and later objects of that class write only the tag 0x8000|1. Each COleFile stores
    // First and one more text, here empty.
    const QByteArray expected = ArchiveBytes()
                                    .word(3)
                                    .newClass("COleFile")
                                    .text("a").emptyTexts(1)
                                    .classTag(1)
                                    .text("b").emptyTexts(1)
                                    .classTag(1)
                                    .text("c").emptyTexts(1);
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    CObArray back = loaded(bytes, [](CArchive &ar) {
        CObArray read;
        ar.ReadObArray(read, &COleFile::classCOleFile);
        return read;
    });
    ASSERT_EQ(back.GetSize(), 3);
    // The third element keeps both the order and the field that were written.
    EXPECT_EQ(static_cast<COleFile *>(back.GetAt(2))->First, QStringLiteral("c"));
}

TEST(ArchiveTest, EmptyReferenceIsAZeroWord)
{
    // A null object is the word 0, and reading that word returns null.
    const QByteArray bytes = stored([](CArchive &ar) { ar.WriteObject(nullptr); });
    EXPECT_EQ(bytes.toHex(), "0000");
    EXPECT_EQ(loaded(bytes, [](CArchive &ar) { return ar.ReadObject(); }), nullptr);

    // An array keeps an empty entry in its place.
    CObArray array;
    // The null entry keeps its slot, so after reading the COleFile is still at index 1.
    array.Add(nullptr);
    array.Add(std::make_unique<COleFile>());
    const QByteArray arrayBytes = stored([&](CArchive &ar) { ar.WriteObArray(array); });
    CObArray back = loaded(arrayBytes, [](CArchive &ar) {
        CObArray read;
        ar.ReadObArray(read);
        return read;
    });
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back.GetAt(0), nullptr);
    EXPECT_NE(back.GetAt(1), nullptr);
}

TEST(ArchiveTest, IndicesAbove32766TakeTheLongForms)
{
    // 32768 records take indices 2..32769 after the class at 1; the next new
    // class gets 32770 and its second object must use the long class tag.
    CObArray array;
    // The COleFile class takes index 1 and its 32768 objects take 2..32769; the CSendData class is
    // 32770, and its objects are 32771 and 32772.
    for (int i = 0; i < 32768; ++i)
        array.Add(std::make_unique<COleFile>());
    array.Add(std::make_unique<CSendData>());
    array.Add(std::make_unique<CSendData>());
    CSendData *repeated = static_cast<CSendData *>(array.GetAt(array.GetSize() - 1));

    const QByteArray bytes = stored([&](CArchive &ar) {
        ar.WriteObArray(array);
        ar.WriteObject(repeated); // a second reference to object 32772
    });
    // The CSendData body size is ObjectToBytes's output less its new-class tag, schema and name
    // length words and the 9-byte name CSendData.
    const qsizetype sendDataSize = ObjectToBytes(repeated).size() - 2 - 2 - 2 - 9;
    // Counted from the end: the second CSendData's long class tag (word plus dword), its body,
    // then the repeated reference's long form (word plus dword).
    const qsizetype tail = 2 + 4 + sendDataSize + 2 + 4;
    // Each long form starts with the word 0x7FFF. The class tag is then 0x80000000 | 32770, and
    // the plain reference is the index 32772.
    EXPECT_EQ(bytes.mid(bytes.size() - tail, 6).toHex(), "ff7f02800080");
    EXPECT_EQ(bytes.right(6).toHex(), "ff7f04800000");

    // Reading accepts the long class tag; the repeated object is refused (see below).
    CArchive ar(bytes.constData(), bytes.size());
    CObArray back;
    ar.ReadObArray(back);
    // That is 32768 COleFile objects plus the two CSendData objects.
    ASSERT_EQ(back.GetSize(), 32770);
    EXPECT_TRUE(back.GetAt(32769)->IsKindOf(&CSendData::classCSendData));
    // A second reference to an object already read throws, for the reason the next test gives.
    EXPECT_THROW(ar.ReadObject(), CArchiveException);
}

TEST(ArchiveTest, AReferenceToARecordReadBeforeFails)
{
    // Two references to one record would give it two owners.
    COleFile file;
    const QByteArray bytes = stored([&](CArchive &ar) {
        ar.WriteCount(2);
        ar.WriteObject(&file);
        ar.WriteObject(&file);
    });
    // The count 2, then the object in full, then the reference word 2: the object took index 2
    // after its class at 1.
    EXPECT_EQ(bytes.right(2).toHex(), "0200");
    CArchive ar(bytes.constData(), bytes.size());
    CObArray back;
    try {
        ar.ReadObArray(back);
        FAIL() << "read a record twice";
    } catch (const CArchiveException &e) {
        // The exception's cause names the bad index rather than a general read failure.
        EXPECT_EQ(e.cause(), CArchiveException::badIndex);
    }
}

// A record whose class accepts every stored schema and reports the one it got.
class CVersioned : public CObject {
    VESK_DECLARE_SERIAL(CVersioned)
public:
    // Stores the schema the archive reports while loading; nothing else is written or read, so the
    // class header is the whole record.
    void Serialize(CArchive &ar) override
    {
        if (ar.IsLoading())
            seenSchema = ar.GetObjectSchema();
    }
    quint32 seenSchema = 0;
};
// versionableSchema in the class schema makes the loader accept any stored schema and hand it to
// Serialize through GetObjectSchema.
VESK_IMPLEMENT_SERIAL(CVersioned, CObject, CRuntimeClass::versionableSchema | 2)

TEST(ArchiveTest, VersionableClassesGetTheStoredSchema)
{
    // A bare new-class header with schema 7; CVersioned reads no fields, so these bytes are the
    // whole record.
    const QByteArray bytes = ArchiveBytes().newClass("CVersioned", 7);
    auto object = ObjectCast<CVersioned>(BytesToObject(bytes));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->seenSchema, 7u);
    // Other classes insist on their own schema.
    EXPECT_EQ(BytesToObject(ArchiveBytes().newClass("COleFile", 2).emptyTexts(2)), nullptr);
    // COleFile with schema 1 and its two texts loads; the same bytes with schema 2 give null.
    EXPECT_NE(BytesToObject(ArchiveBytes().newClass("COleFile", 1).emptyTexts(2)), nullptr);
}

TEST(ArchiveTest, WrongDirectionIsAnError)
{
    // Default construction stores, so reading fails. An archive over bytes loads, so writing an
    // int, or even a null object, fails.
    CArchive storing;
    EXPECT_THROW(storing.ReadInt(), CArchiveException);
    const char bytes[4] = {};
    CArchive loading(bytes, 4);
    EXPECT_THROW(loading.WriteInt(1), CArchiveException);
    EXPECT_THROW(loading.WriteObject(nullptr), CArchiveException);
}

} // namespace
