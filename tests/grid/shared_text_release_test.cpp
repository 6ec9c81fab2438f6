// Texts let go of together: each becomes null at once, and each block they
// shared ends up held by exactly its other holders, whatever order the texts of
// several blocks came in.
#include "core/text_arena.h"
#include "grid/shared_text_release.h"
#include "support/text_block_holders.h"

#include <gtest/gtest.h>

#include <vector>

namespace vesk::test {
namespace {

TEST(SharedTextReleaseTest, EachBlockIsLeftHeldByItsOtherHoldersOnly)
{
    std::vector<QString> texts;
    QString keptOfA, keptOfB, alone(5, u'x');
    {
        // Two blocks whose texts alternate, a text over static characters, a null
        // text, and a text with a block of its own.
        TextArena a(4000), b(1000);
        for (int i = 0; i < 300; ++i) {
            texts.push_back(a.Add(QString::number(i)));
            if (i % 3 == 0)
                texts.push_back(b.Add(QStringLiteral("乙%1").arg(i)));
        }
        texts.push_back(QStringLiteral("static"));
        texts.push_back(QString());
        texts.push_back(alone);
        keptOfA = texts[20];
        keptOfB = texts[1];
    }
    ASSERT_EQ(TextBlockHolders(keptOfA), 301);
    ASSERT_EQ(TextBlockHolders(keptOfB), 101);
    {
        SharedTextRelease release;
        for (QString &text : texts)
            release.Take(text);
        for (const QString &text : texts)
            EXPECT_TRUE(text.isNull());
    }
    EXPECT_EQ(keptOfA, QStringLiteral("15"));
    EXPECT_EQ(keptOfB, QStringLiteral("乙0"));
    EXPECT_EQ(TextBlockHolders(keptOfA), 1);
    EXPECT_EQ(TextBlockHolders(keptOfB), 1);
    EXPECT_EQ(TextBlockHolders(alone), 1);
    // The last holder owns its block: it changes in place as any text does.
    keptOfA += QStringLiteral("!");
    EXPECT_EQ(keptOfA, QStringLiteral("15!"));
}

} // namespace
} // namespace vesk::test
