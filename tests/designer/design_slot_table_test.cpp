// The slots each control kind keeps in a design record: what the designer writes
// of a built control and reads back into it.
#include "designer/design_slot_table.h"

#include "support/panel_designs.h"

#include "core/object_encoding.h"

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// Fills one record with values in every slot, copies it per kind with CopyDesignSlots, and checks
// the copy against a record built from only the slots the table lists for that kind.
TEST(DesignSlotTableTest, EachKindCarriesTheSlotsOfItsClassAndNothingElse)
{
    // Each list holds the slot numbers a kind must copy, and font and image say whether the font
    // and Data1 go with them; kinds 0, 17 and 23 copy nothing.
    const struct {
        int kind;
        QList<int> integers, strings, trailing;
        bool font, image;
    } cases[] = {
        {1, SlotRange(5, 8), SlotRange(1, 5), SlotRange(1, 4), true, false},
        {2, {5}, {1, 2}, {}, true, false},
        {3, SlotRange(5, 10), SlotRange(1, 9), {1, 2}, false, false},
        {6, {5, 6}, SlotRange(1, 4), {1, 2}, true, false},
        {8, SlotRange(5, 10), SlotRange(1, 33), SlotRange(1, 6), false, false},
        {12, SlotRange(5, 8), SlotRange(1, 9), {}, true, true},
        {13, {}, {1}, {}, false, false},
        {14, {}, {1, 2}, {}, false, false},
        {22, {}, {1, 2, 3}, {1, 2, 3}, false, false},
        {25, SlotRange(5, 9), SlotRange(1, 14), {1}, false, false},
        {26, {}, {1, 2, 3}, {1}, false, false},
        {0, {}, {}, {}, false, false},
        {17, {}, {}, {}, false, false},
        {23, {}, {}, {}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        CDlgFile full;
        full.Name = QStringLiteral("名");
        // The source fills more slots than any kind lists, so a slot copied outside a kind's lists
        // shows up in the byte comparison.
        FillSlots(full, 7, SlotRange(5, 18), SlotRange(2, 35), SlotRange(1, 6));
        full.Data1 = QByteArray("one");
        // No case expects Data2, so any kind that copied it would fail.
        full.Data2 = QByteArray("two");
        SetDesignFont(full, QStringLiteral("黑体"), -20, 700, 0x00123456u);
        // Italic is set outside SetDesignFont so that only a copy of the whole font matches.
        full.Font.LogFont.lfItalic = 1;

        CDlgFile copied;
        CopyDesignSlots(c.kind, full, copied);

        CDlgFile expected;
        for (int n : c.integers)
            expected.Integer(n) = full.Integer(n);
        for (int n : c.strings)
            expected.String(n) = full.String(n);
        for (int n : c.trailing)
            expected.Trailing(n) = full.Trailing(n);
        if (c.font) {
            // The whole font: face, height, weight, colour and the rest.
            expected.Font.SetLogFont(full.Font.LogFont);
            expected.Font.TextColor = 0x00123456u;
        }
        if (c.image)
            expected.Data1 = full.Data1;
        // Serialized bytes compare every slot, including the ones left empty in the expected
        // record.
        EXPECT_EQ(ObjectToBytes(&copied), ObjectToBytes(&expected));
        // Kinds 2, 13 and 14 are the only cases that report Children.
        EXPECT_EQ(DesignSlotsOf(c.kind).Children, c.kind == 2 || c.kind == 13 || c.kind == 14);
    }
}

} // namespace
} // namespace vesk::test
