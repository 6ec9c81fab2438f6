// The first column of a result document, read as the controls take their options.
#include "core/result_rows.h"

#include <gtest/gtest.h>

namespace {

TEST(ResultRowsTest, FirstColumnValuesByTheFirstColumnsName)
{
    const struct {
        const char *xml;
        bool parses;
        QStringList values;
    } cases[] = {
        {"<DATA><FIELD><COL TYPE=\"202\">名称</COL><COL>序号</COL></FIELD>"
         "<ROW><名称>甲</名称><序号>1</序号></ROW><ROW><序号>2</序号><名称>乙</名称></ROW>"
         "<ROW><序号>3</序号></ROW><ROW><名称></名称><名称>二</名称></ROW></DATA>",
         true,
         {"甲", "乙", "", ""}}, // by name, in any place; a missing or empty value is empty
        {"<DATA><FIELD/><ROW><名称>甲</名称></ROW></DATA>", true, {}},
        {"<DATA><ROW><名称>甲</名称></ROW></DATA>", true, {}},
        {"<DATA><FIELD><COL>A</COL></FIELD></DATA>", true, {}},
        {"<DATA><FIELD><COL>A</COL></FIELD><ROW><A>&lt;x&gt;</A></ROW>", false, {}},
        {"", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xml);
        QStringList values{QStringLiteral("old")};
        EXPECT_EQ(ReadFirstColumnValues(QString::fromUtf8(c.xml), &values), c.parses);
        QStringList expected;
        for (const QString &v : c.values)
            expected << v;
        EXPECT_EQ(values, expected);
    }
}

} // namespace
