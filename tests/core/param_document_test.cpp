#include "core/param_document.h"

#include "core/result_rows.h"

#include <gtest/gtest.h>

namespace {

using Items = QList<QPair<QString, QString>>;

TEST(ParamDocumentTest, EachParameterWithAValueIsListedAndFilledAsALiteral)
{
    const QString values = QStringLiteral("<Contents><编号>7</编号><名称>O'Brien</名称><A>1</A><AB>2</AB>"
                                          "<坏>1 or 1=1</坏><负>-3</负></Contents>");
    const struct {
        const char *sql;
        const char *filled;
        Items items;
    } cases[] = {
        {"select * from T where ID=?编号 and 名称='?名称'", "select * from T where ID=7 and 名称='O''Brien'",
         {{"编号", "7"}, {"名称", "O'Brien"}}},
        // Whole words: ?A does not touch ?AB; a name used twice is listed once.
        {"select ?A,?AB,?A", "select 1,2,1", {{"A", "1"}, {"AB", "2"}}},
        // A name without a value stays for the caller to find.
        {"select * from T where X=?未知 and ID=?编号", "select * from T where X=?未知 and ID=7", {{"编号", "7"}}},
        // A value that cannot stand bare is left out of the text, which keeps its "?".
        {"select * from T where ID=?坏", "select * from T where ID=?坏", {{"坏", "1 or 1=1"}}},
        {"select * from T where N=0-?负", "select * from T where N=0-(-3)", {{"负", "-3"}}},
        {"select 1", "select 1", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        QString sql = QString::fromUtf8(c.sql);
        const QString document = BuildParamDocument(sql, values);
        EXPECT_EQ(sql, QString::fromUtf8(c.filled));
        Items items;
        ASSERT_TRUE(ReadKeyedItems(document, QStringLiteral("KEY"), &items)) << qPrintable(document);
        EXPECT_EQ(items, c.items);
    }
}

TEST(ParamDocumentTest, AValuesDocumentThatDoesNotParseChangesNothing)
{
    for (const char *values : {"", "<Contents><编号>7</Contents>", "not xml"}) {
        QString sql = QStringLiteral("select * from T where ID=?编号");
        EXPECT_TRUE(BuildParamDocument(sql, QString::fromUtf8(values)).isEmpty()) << values;
        EXPECT_EQ(sql, QStringLiteral("select * from T where ID=?编号"));
    }
}

} // namespace
