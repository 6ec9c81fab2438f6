// The small records of users and rights that panels and dialogs share, and their
// arrays with the class library's growth.
#include "core/control_rights_item.h"
#include "rights/key_value_item.h"
#include "rights/power_item.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Changing the copy's name and text leaves the original unchanged, while both still point at the
// same control.
TEST(SharedRecordsTest, CopiesOfItemsAreIndependent)
{
    QWidget control;
    KeyValueItem item{QStringLiteral("Edit1"), &control, QStringLiteral("文字")};
    KeyValueItem copy = item;
    copy.Name = QStringLiteral("Edit2");
    copy.Text.append(QStringLiteral("改"));
    EXPECT_EQ(item.Name, QStringLiteral("Edit1"));
    EXPECT_EQ(item.Text, QStringLiteral("文字"));
    EXPECT_EQ(copy.Value.data(), &control);

    PowerItem power;
    // A default PowerItem has AutoID -1. Assignment carries CtrlSet and Modified along with the
    // name.
    EXPECT_EQ(power.AutoID, -1);
    power.NodeName = QStringLiteral("客户");
    power.CtrlSet = QStringLiteral("<Data/>");
    power.Modified = 1;
    PowerItem other;
    other = power;
    other.NodeName = QStringLiteral("订单");
    EXPECT_EQ(power.NodeName, QStringLiteral("客户"));
    EXPECT_EQ(other.CtrlSet, QStringLiteral("<Data/>"));
    EXPECT_EQ(other.Modified, 1);
}

// The QPointer watches the control. After the list is destroyed, the control still exists; after
// the control is deleted, the entry's Value reads null instead of the freed address.
TEST(SharedRecordsTest, AnEntryNeverOwnsItsControlAndForgetsOneThatIsGone)
{
    auto *control = new QWidget;
    QPointer<QWidget> watch = control;
    {
        KeyValueArray list;
        list.Add(KeyValueItem{QStringLiteral("Edit1"), control, QString()});
        list.RemoveAll();
    }
    ASSERT_FALSE(watch.isNull()); // the list went, the control stays
    KeyValueArray list;
    list.Add(KeyValueItem{QStringLiteral("Edit1"), control, QString()});
    delete control;
    EXPECT_EQ(list[0].Value.data(), nullptr);
}

TEST(SharedRecordsTest, ShrinkingDestroysTheCutElementsAndGrowingAddsEmptyOnes)
{
    ControlRightsArray rights;
    rights.SetSize(3);
    for (qsizetype i = 0; i < 3; ++i) {
        rights[i].Name = QStringLiteral("控件%1").arg(i);
        rights[i].ReadOnly = rights[i].NoAdd = rights[i].NoDelete = rights[i].Disabled = rights[i].Hide = 1;
    }
    // Shrinking to one element and growing back to three gives default elements at indices 1 and
    // 2, not the earlier named ones with every flag set.
    rights.SetSize(1);
    EXPECT_EQ(rights.GetSize(), 1);
    rights.SetSize(3);
    EXPECT_EQ(rights[0].Name, QStringLiteral("控件0"));
    for (qsizetype i = 1; i < 3; ++i) {
        EXPECT_TRUE(rights[i].Name.isEmpty());
        EXPECT_EQ(rights[i].ReadOnly + rights[i].NoAdd + rights[i].NoDelete + rights[i].Disabled + rights[i].Hide, 0);
    }
    // RemoveAll also releases the storage, so the allocated size drops to 0.
    rights.RemoveAll();
    EXPECT_EQ(rights.GetSize(), 0);
    EXPECT_EQ(rights.GetAllocatedSize(), 0);
}

TEST(SharedRecordsTest, StorageGrowsByAnEighthBetweenFourAnd1024)
{
    const struct {
        qsizetype from, reserved;
    } cases[] = {{20, 24}, {31, 35}, {32, 36}, {80, 90}, {800, 900}, {8192, 9216}, {9000, 10024}};
    for (const auto &c : cases) {
        KeyValueArray list;
        // SetSize allocates exactly the size asked for, so each Add below starts from a full array
        // and must grow it.
        list.SetSize(c.from);
        ASSERT_EQ(list.GetAllocatedSize(), c.from);
        list.Add(KeyValueItem{QStringLiteral("新"), nullptr, QString()});
        EXPECT_EQ(list.GetAllocatedSize(), c.reserved) << c.from;
        EXPECT_EQ(list.GetSize(), c.from + 1);
        EXPECT_EQ(list[c.from].Name, QStringLiteral("新"));
    }
    // One at a time from nothing: 1, then 4 more at a time while an eighth is less.
    PowerArray powers;
    QList<qsizetype> reserved;
    for (int i = 0; i < 14; ++i) {
        powers.Add(PowerItem());
        if (reserved.isEmpty() || reserved.last() != powers.GetAllocatedSize())
            reserved << powers.GetAllocatedSize();
    }
    // The first Add to an empty array allocates 1. Every later growth adds 4, because size/8 stays
    // below 4 while the size is under 32, which gives 1, 5, 9, 13 and 17 over 14 adds.
    EXPECT_EQ(reserved, (QList<qsizetype>{1, 5, 9, 13, 17}));
}

} // namespace
