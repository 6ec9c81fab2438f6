/*
 * Checks the archived byte layout of design records against a hand-built stream. The order is
 * class tag, control kind, 18 ints, 35 texts, 6 more ints, two block lengths, the blocks, the
 * font, then a child count followed by each child depth-first. The bytes are also read back, and
 * every child must be a design record. The two-text attachment record is covered as well.
 */
#include "archive_bytes.h"

#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "core/ole_file.h"

#include <gtest/gtest.h>

namespace {

// The body of a default record: kind, 18 ints, 35 texts, 6 ints, two lengths, font.
ArchiveBytes &defaultBody(ArchiveBytes &b, qint32 kind = -1)
{
    return b.int32(kind).repeatInt(18, 0).emptyTexts(35).repeatInt(6, 0).ints({0, 0}).defaultFont();
}

// Builds a bare child with only its kind and name set, to be handed to AddChild by ownership.
std::unique_ptr<CDlgFile> control(qint32 kind, const QString &name)
{
    auto c = std::make_unique<CDlgFile>();
    c->ControlKind = kind;
    c->Name = name;
    return c;
}

TEST(DlgFileTest, DefaultRecordArchivesAsTheTable)
{
    const CDlgFile record;
    ArchiveBytes expected;
    expected.newClass("CDlgFile");
    // A default record has kind -1, every slot empty and a child count of zero.
    defaultBody(expected).word(0);
    EXPECT_EQ(ObjectToBytes(&record).toHex(), expected.bytes().toHex());
}

TEST(DlgFileTest, SlotsSitInTheirPlaces)
{
    CDlgFile r;
    r.ControlKind = 100;
    // Slots are numbered from 1, so Integer(1) is Left, Integer(5) is Page and String(2) is
    // Caption; numbers outside 1 to 18 or 1 to 35 throw.
    for (int n = 1; n <= 18; ++n)
        r.Integer(n) = n;
    for (int n = 1; n <= 35; ++n)
        r.String(n) = QStringLiteral("s%1").arg(n);
    for (int n = 1; n <= 6; ++n)
        r.Trailing(n) = 200 + n;
    r.Font.TextColor = 0x00FF8040;
    EXPECT_EQ(r.Left, 1);
    EXPECT_EQ(r.Page, 5);
    EXPECT_EQ(r.Int18, 18);
    EXPECT_EQ(r.Caption, "s2");
    EXPECT_EQ(r.Str35, "s35");
    EXPECT_EQ(r.Ext6, 206);
    EXPECT_THROW(r.Integer(19), std::out_of_range);
    EXPECT_THROW(r.String(0), std::out_of_range);

    ArchiveBytes expected;
    expected.newClass("CDlgFile").int32(100);
    for (int n = 1; n <= 18; ++n)
        expected.int32(n);
    for (int n = 1; n <= 35; ++n)
        expected.text(QStringLiteral("s%1").arg(n));
    for (int n = 1; n <= 6; ++n)
        expected.int32(200 + n);
    // With no blocks both lengths are zero, and the font carries the text colour set above.
    expected.ints({0, 0}).defaultFont(12, 0x00FF8040).word(0);
    EXPECT_EQ(ObjectToBytes(&r).toHex(), expected.bytes().toHex());
}

TEST(DlgFileTest, BlocksComeAfterBothLengths)
{
    CDlgFile r;
    r.Data1 = QByteArray("\xAA\xBB\xCC", 3);
    ArchiveBytes expected;
    expected.newClass("CDlgFile").int32(-1).repeatInt(18, 0).emptyTexts(35).repeatInt(6, 0);
    // The lengths 3 and 0 come first, then Data1's three bytes, and only then the font; an empty
    // Data2 adds no bytes.
    expected.ints({3, 0}).hex("aabbcc").defaultFont().word(0);
    EXPECT_EQ(ObjectToBytes(&r).toHex(), expected.bytes().toHex());

    r.Data2 = QByteArray("\x01\x02", 2);
    auto back = ObjectCast<CDlgFile>(BytesToObject(ObjectToBytes(&r)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Data1, r.Data1);
    EXPECT_EQ(back->Data2, r.Data2);
}

TEST(DlgFileTest, TreeKeepsChildrenInOrderWithTheirOwnChildren)
{
    CDlgFile root;
    root.ControlKind = 0;
    auto first = control(5, "tab");
    first->AddChild(control(1, "label"));
    root.AddChild(std::move(first));
    root.AddChild(control(12, "button"));

    // Root: class 1, object 2; every child carries the short tag of class 1.
    ArchiveBytes expected;
    expected.newClass("CDlgFile");
    defaultBody(expected, 0).word(2);
    // Writes one child after the short class tag. Its name is the first of the 35 texts, and its
    // final word is its own child count: 1 for the tab that holds the label.
    auto child = [&](qint32 kind, const QString &name, quint16 children) -> ArchiveBytes & {
        expected.classTag(1).int32(kind).repeatInt(18, 0).text(name).emptyTexts(34);
        return expected.repeatInt(6, 0).ints({0, 0}).defaultFont().word(children);
    };
    // Order is depth-first: the tab, then its label, then the button.
    child(5, "tab", 1);
    child(1, "label", 0);
    child(12, "button", 0);
    const QByteArray bytes = ObjectToBytes(&root);
    EXPECT_EQ(bytes.toHex(), expected.bytes().toHex());

    auto back = ObjectCast<CDlgFile>(BytesToObject(bytes));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Children.GetSize(), 2);
    EXPECT_EQ(back->Child(0)->Name, "tab");
    ASSERT_EQ(back->Child(0)->Children.GetSize(), 1);
    EXPECT_EQ(back->Child(0)->Child(0)->Name, "label");
    EXPECT_EQ(back->Child(1)->Name, "button");
    EXPECT_EQ(back->Child(1)->ControlKind, 12);
}

TEST(DlgFileTest, ChildrenMustBeDesignRecords)
{
    ArchiveBytes foreign;
    foreign.newClass("CDlgFile");
    defaultBody(foreign, 0).word(1).newClass("COleFile").emptyTexts(2);
    // A child of any other class makes the whole read fail with null, not just that child.
    EXPECT_EQ(BytesToObject(foreign), nullptr);

    ArchiveBytes hole;
    hole.newClass("CDlgFile");
    // A zero word where the child's object should be is refused in the same way.
    defaultBody(hole, 0).word(1).word(0);
    EXPECT_EQ(BytesToObject(hole), nullptr);
}

TEST(DlgFileTest, AttachmentRecordIsTwoTexts)
{
    COleFile file;
    file.First = "a";
    file.Second = "b.doc";
    const QByteArray bytes = ObjectToBytes(&file);
    EXPECT_EQ(bytes.toHex(), ArchiveBytes().newClass("COleFile").text("a").text("b.doc").bytes().toHex());
    auto back = ObjectCast<COleFile>(BytesToObject(bytes));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Second, "b.doc");
}

} // namespace
