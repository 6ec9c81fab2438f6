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

// Columns that share a name ("select a.id, b.id") each get their own value: a
// row's children fill the columns in order, each the next column of its name.
TEST(ResultRowsTest, TextsByPositionGiveColumnsThatShareANameTheirOwnValues)
{
    QStringList columns;
    QList<QStringList> rows;
    ASSERT_TRUE(ReadResultTexts(QStringLiteral("<DATA><FIELD><COL>ID</COL><COL>ID</COL><COL>名称</COL></FIELD>"
                                               "<ROW><ID>1</ID><ID>10</ID><名称>甲</名称></ROW>"
                                               "<ROW><ID>2</ID><名称>乙</名称></ROW>"
                                               "<ROW><名称>丙</名称></ROW></DATA>"),
                                &columns, &rows));
    EXPECT_EQ(columns, (QStringList{"ID", "ID", "名称"}));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QStringList{"1", "10", "甲"}));
    // A missing value is a null text in its column's place.
    EXPECT_EQ(rows[1][0], QStringLiteral("2"));
    EXPECT_TRUE(rows[1][1].isNull());
    EXPECT_EQ(rows[1][2], QStringLiteral("乙"));
    EXPECT_TRUE(rows[2][0].isNull() && rows[2][1].isNull());
    EXPECT_EQ(rows[2][2], QStringLiteral("丙"));
    EXPECT_FALSE(ReadResultTexts(QStringLiteral("<DATA><ROW>"), &columns, &rows));
    EXPECT_TRUE(columns.isEmpty() && rows.isEmpty());
}

} // namespace
