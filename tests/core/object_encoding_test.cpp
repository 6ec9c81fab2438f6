/*
 * Encodes object trees to archive bytes and Base64 text and reads them back. A sample design tree
 * must come back byte-identical. Every byte stream that is not a whole, valid record must give
 * nullptr, whether it is a non-record, a truncated record, or a damaged stream built by hand with
 * ArchiveBytes. Nesting is accepted only up to CArchive::maxNesting, and bytes after the one
 * record are ignored.
 */
#include "archive_bytes.h"

#include "core/archive.h"
#include "core/dlg_file.h"
#include "core/get_data.h"
#include "core/log_font.h"
#include "core/object_encoding.h"

#include <gtest/gtest.h>

namespace {

// A root with three children, each holding one grandchild with a 300-character text. This covers
// nested children, byte blocks, long texts and a font face name.
std::unique_ptr<CDlgFile> sampleTree()
{
    auto root = std::make_unique<CDlgFile>();
    root->ControlKind = 0;
    root->Width = 640;
    root->Caption = QStringLiteral("客户资料");
    root->Font.SetFaceNameStr("黑体");
    for (int i = 0; i < 3; ++i) {
        auto child = std::make_unique<CDlgFile>();
        child->ControlKind = 1 + i;
        child->Name = QStringLiteral("c%1").arg(i);
        child->Data1 = QByteArray(10 + i, char('a' + i));
        auto grandchild = std::make_unique<CDlgFile>();
        grandchild->Str35 = QString(300, QChar(0x4E2D));
        child->AddChild(std::move(grandchild));
        root->AddChild(std::move(child));
    }
    return root;
}

TEST(ObjectEncodingTest, Base64RoundTripGivesAnEqualTree)
{
    const auto root = sampleTree();
    const QString text = ObjectToBase64(root.get());
    ASSERT_FALSE(text.isEmpty());
    auto back = ObjectCast<CDlgFile>(Base64ToObject(text));
    ASSERT_NE(back, nullptr);
    // Comparing the re-encoded bytes checks every field at once, not only the few probed below.
    EXPECT_EQ(ObjectToBytes(back.get()), ObjectToBytes(root.get()));
    ASSERT_EQ(back->Children.GetSize(), 3);
    EXPECT_EQ(back->Child(2)->Data1, QByteArray(12, 'c'));
    EXPECT_EQ(back->Child(1)->Child(0)->Str35, QString(300, QChar(0x4E2D)));
    EXPECT_EQ(back->Font.FaceName(), QStringLiteral("黑体"));
}

TEST(ObjectEncodingTest, NothingThatIsNoRecordGivesARecord)
{
    EXPECT_EQ(Base64ToObject(QString()), nullptr);
    // Valid Base64, but its bytes are plain text rather than a record.
    EXPECT_EQ(Base64ToObject("aGVsbG8gd29ybGQ="), nullptr); // "hello world"
    EXPECT_EQ(BytesToObject(nullptr, 5), nullptr);
    EXPECT_EQ(BytesToObject(QByteArray()), nullptr);
    EXPECT_TRUE(ObjectToBytes(nullptr).isEmpty());
    EXPECT_TRUE(ObjectToBase64(nullptr).isEmpty());
    // A font record has no class of its own to be read back by.
    const CLogFont font;
    EXPECT_TRUE(ObjectToBytes(&font).isEmpty());
}

TEST(ObjectEncodingTest, EveryCutOfARecordFails)
{
    const QByteArray bytes = ObjectToBytes(sampleTree().get());
    // Every strict prefix, down to zero bytes, must be refused; only the whole record reads back.
    for (qsizetype n = 0; n < bytes.size(); ++n)
        ASSERT_EQ(BytesToObject(bytes.constData(), n), nullptr) << "cut at " << n;
    EXPECT_NE(BytesToObject(bytes), nullptr);
}

TEST(ObjectEncodingTest, DamagedBytesFail)
{
    // The bytes of a default CGetData. The "wrong schema" and "block longer than the bytes" cases
    // are built from parts of it.
    const QByteArray reply = ObjectToBytes(std::make_unique<CGetData>().get());
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // Each case breaks one thing the reader checks: a reference, a class name or schema, a class
    // or object index, or a text, block or child count longer than the bytes that follow.
    const Case cases[] = {
        {"empty reference", ArchiveBytes().word(0)},
        {"unregistered class", ArchiveBytes().newClass("CNoSuch").ints({1, 2})},
        {"base class", ArchiveBytes().newClass("CObject", 0xFFFF)},
        {"class name of 64 bytes", ArchiveBytes().word(0xFFFF).word(1).word(64).raw(QByteArray(64, 'C'))},
        {"wrong schema", ArchiveBytes().newClass("CGetData", 0) + reply.mid(14)},
        {"class index before any class", ArchiveBytes().classTag(1)},
        {"long class index outside the map", ArchiveBytes().word(0x7FFF).dword(0x80000005)},
        {"object index as the record", ArchiveBytes().word(1)},
        {"long object index", ArchiveBytes().word(0x7FFF).dword(3)},
        {"class index naming an object",
         ArchiveBytes().newClass("CDlgFile").int32(-1).repeatInt(18, 0).emptyTexts(35)
             .repeatInt(6, 0).ints({0, 0}).defaultFont().word(1).classTag(2)},
        {"text longer than the bytes", ArchiveBytes().newClass("COleFile").hex("fffeffff1000").word(0x41)},
        {"qword text length with upper half", ArchiveBytes().newClass("COleFile")
             .hex("ffffffffffffff").dword(1).dword(1).raw("a")},
        {"qword text length negative", ArchiveBytes().newClass("COleFile")
             .hex("ffffffffffffff").dword(0x80000000).dword(0)},
        {"block longer than the bytes", reply.left(reply.size() - 8 - 4) + ArchiveBytes().int32(0x7FFFFFFF)
             .emptyTexts(2).raw("xyz")},
        {"child count beyond the bytes", ArchiveBytes().newClass("CDlgFile").int32(-1).repeatInt(18, 0)
             .emptyTexts(35).repeatInt(6, 0).ints({0, 0}).defaultFont().word(0xFFFF).dword(0x7FFFFFFF)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BytesToObject(c.bytes), nullptr);
    }
}

// A chain of design records, each the only child of the one before.
QByteArray nested(int levels)
{
    // The first level names the class CDlgFile; each later level refers to it by class index 1.
    // The word after each record is its child count: 1 on every level but the last, which has 0.
    ArchiveBytes b;
    for (int i = 0; i < levels; ++i) {
        if (i == 0)
            b.newClass("CDlgFile");
        else
            b.classTag(1);
        b.int32(-1).repeatInt(18, 0).emptyTexts(35).repeatInt(6, 0).ints({0, 0}).defaultFont();
        b.word(i + 1 < levels ? 1 : 0);
    }
    return b;
}

TEST(ObjectEncodingTest, NestingIsBounded)
{
    // Exactly maxNesting levels read; one more is refused.
    EXPECT_NE(BytesToObject(nested(CArchive::maxNesting)), nullptr);
    EXPECT_EQ(BytesToObject(nested(CArchive::maxNesting + 1)), nullptr);
}

TEST(ObjectEncodingTest, TrailingBytesAfterTheRecordAreIgnored)
{
    // The reader takes one record; a transport may pad what follows.
    const QByteArray bytes = ObjectToBytes(std::make_unique<CGetData>().get()) + "sss";
    EXPECT_NE(BytesToObject(bytes), nullptr);
}

} // namespace
