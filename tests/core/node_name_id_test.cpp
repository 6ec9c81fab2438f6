#include "core/node_name_id.h"

#include <gtest/gtest.h>

// The three readings of a "caption-id" property side by side, on the names a
// designer writes and the ones a user may type.
TEST(NodeNameIdTest, EachReadingOfANodeName)
{
    const struct {
        const char *name;
        int afterFirst;
        int afterFirstOrWhole;
        int afterLast;
    } cases[] = {
        {"客户参数-16", 16, 16, 16},
        {"客户-资料-12", 0, 0, 12}, // a caption with a dash of its own
        {"16", 0, 16, 0},           // no dash
        {"客户资料", 0, 0, 0},
        {"客户-", 0, 0, 0},          // a dash with nothing after it
        {"-", 0, 0, 0},
        {"", 0, 0, 0},
        {"a-12-8", 12, 12, 8},     // several dashes
        {"a--5", -5, -5, 5},       // the C reading takes a sign
        {"a- 9", 9, 9, 9},         // leading blanks are skipped
        {"a-12abc", 12, 12, 12},   // what follows the digits ends the number
        {"a-99999999999", 2147483647, 2147483647, 2147483647},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NodeIdAfterFirstDash(name), c.afterFirst);
        EXPECT_EQ(NodeIdAfterFirstDashOrWhole(name), c.afterFirstOrWhole);
        EXPECT_EQ(NodeIdAfterLastDash(name), c.afterLast);
    }
}
