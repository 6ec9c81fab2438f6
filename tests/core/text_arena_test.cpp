// The texts of a load share a few large blocks: each reads, ends and changes as
// a string of its own, and a block goes when its last text goes.
#include "core/text_arena.h"
#include "support/text_block_holders.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace vesk::test {
namespace {

TEST(TextArenaTest, TextsReadEndAndChangeAsStringsOfTheirOwn)
{
    // A small first block, larger ones after it, and one text larger than any block.
    const QString values[] = {QStringLiteral("北京"), QStringLiteral("x"), QString(), QStringLiteral("010-60000001"),
                              QStringLiteral("尾")};
    const QString longest(3 << 20, u'长');
    std::vector<QString> texts, expected;
    {
        TextArena arena(4);
        for (int round = 0; round < 40000; ++round) {
            if (round == 20000) {
                texts.push_back(arena.Add(longest));
                expected.push_back(longest);
            }
            for (const QString &value : values) {
                texts.push_back(arena.Add(value));
                expected.push_back(value);
            }
        }
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(texts[i], expected[i]) << i;
        ASSERT_EQ(texts[i].isNull(), expected[i].isEmpty()) << i;
        if (!texts[i].isEmpty()) {
            ASSERT_EQ(texts[i].utf16()[texts[i].size()], 0) << i; // a terminated string, as utf16() promises
        }
    }
    // Two neighbours of one block: changing either leaves the other as it was.
    QString &first = texts[0], &second = texts[1];
    ASSERT_EQ(first.constData() + first.size() + 1, second.constData()); // one block
    first += QStringLiteral("市");
    first[0] = u'南';
    second.append(QStringLiteral("yz"));
    EXPECT_EQ(first, QStringLiteral("南京市"));
    EXPECT_EQ(second, QStringLiteral("xyz"));
    EXPECT_EQ(texts[3], QStringLiteral("010-60000001"));
    EXPECT_EQ(texts[std::size(values)], QStringLiteral("北京"));
}

TEST(TextArenaTest, ABlockIsHeldByItsTextsOnlyOnceTheArenaIsGone)
{
    QString kept, other;
    {
        TextArena arena(1000);
        kept = arena.Add(u"甲");
        other = arena.Add(u"乙");
        for (int i = 0; i < 100; ++i)
            (void)arena.Add(u"丙"); // handed out and dropped at once
        // The arena itself still holds the block while it fills it.
        EXPECT_GT(TextBlockHolders(kept), 2);
    }
    EXPECT_EQ(TextBlockHolders(kept), 2);
    other = QString();
    EXPECT_EQ(TextBlockHolders(kept), 1);
    // The last text owns its block and may grow in it.
    kept += QStringLiteral("乙丙");
    EXPECT_EQ(kept, QStringLiteral("甲乙丙"));
    EXPECT_EQ(kept.utf16()[3], 0);
}

TEST(TextArenaTest, NumbersAreWrittenAsQStringWritesThem)
{
    TextArena arena(16);
    for (const qint64 number : {qint64(0), qint64(7), qint64(-1), qint64(10), qint64(1234567890123),
                                std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}) {
        const QString text = arena.AddNumber(number);
        EXPECT_EQ(text, QString::number(number));
        EXPECT_EQ(text.utf16()[text.size()], 0);
    }
}

} // namespace
} // namespace vesk::test
