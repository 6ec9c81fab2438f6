#include "core/node_name_id.h"

#include <gtest/gtest.h>

#include <climits>

// The readings of a "caption-id" property side by side, on the names a designer
// writes (the caption may hold dashes of its own: "名-2024-05-01-55") and the ones
// a user may type.
TEST(NodeNameIdTest, EachReadingOfANodeName)
{
    const struct {
        const char *name;
        int afterLast;
        int afterLastOrWhole;
    } cases[] = {
        {"客户参数-16", 16, 16},
        {"客户-资料-12", 12, 12}, // a caption with a dash of its own
        {"名-2024-05-01-55", 55, 55},
        {"16", 0, 16}, // no dash
        {"客户资料", 0, 0},
        {"客户-", 0, 0}, // a dash with nothing after it
        {"-", 0, 0},
        {"", 0, 0},
        {"a-12-8", 8, 8},   // several dashes
        {"a--5", 5, 5},     // the last dash is the separator, never a sign
        {"a- 9", 9, 9},     // leading blanks are skipped
        {"a-12abc", 12, 12}, // what follows the digits ends the number
        {"a-99999999999", INT_MAX, INT_MAX},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NodeIdAfterLastDash(name), c.afterLast);
        EXPECT_EQ(NodeIdAfterLastDashOrWhole(name), c.afterLastOrWhole);
    }
}
