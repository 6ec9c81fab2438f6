// The grid's operation list as the designer writes it: one record per "ITEM",
// its elements read in one order, each search going on after the one found before.
#include "grid/grid_operation.h"

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

TEST(GridOperationTest, ItemsGiveOneOperationEachWithTheirSevenTexts)
{
    const QList<GridOperation> operations = ReadGridOperations(QStringLiteral(
        "<Contents>"
        "<ITEM><IMAGENUM>2</IMAGENUM><IMAGETIP>删除</IMAGETIP><SQL>delete from T where ID=?ID</SQL>"
        "<SUCCESSTIP>ok</SUCCESSTIP><FAILEDTIP>bad</FAILEDTIP><VERIFY>&lt;Contents/&gt;</VERIFY>"
        "<MESSAGE>m</MESSAGE></ITEM>"
        "<OTHER/>"
        "<ITEM><IMAGENUM>0</IMAGENUM></ITEM>"
        "</Contents>"));
    ASSERT_EQ(operations.size(), 2);
    const GridOperation expected{QStringLiteral("2"),  QStringLiteral("删除"), QStringLiteral("<Contents/>"),
                                 QStringLiteral("delete from T where ID=?ID"), QStringLiteral("ok"),
                                 QStringLiteral("bad"), QStringLiteral("m")};
    EXPECT_EQ(operations[0], expected);
    EXPECT_EQ(operations[1].IMAGENUM, QStringLiteral("0"));
    EXPECT_TRUE(operations[1].SQL.isEmpty());
    EXPECT_TRUE(operations[1].MESSAGE.isEmpty());

    GridOperation copy;
    copy.CopyFrom(operations[0]);
    EXPECT_EQ(copy, expected);
}

TEST(GridOperationTest, AnElementOutOfOrderReadsAsEmptyAndTheLaterOnesStillRead)
{
    // The search for IMAGETIP passes over SQL, so SQL is not found after it; the
    // elements after IMAGETIP still read.
    const QList<GridOperation> operations = ReadGridOperations(QStringLiteral(
        "<R><ITEM><IMAGENUM>1</IMAGENUM><SQL>update T</SQL><IMAGETIP>修改</IMAGETIP>"
        "<SUCCESSTIP>s</SUCCESSTIP><FAILEDTIP>f</FAILEDTIP><VERIFY>v</VERIFY><MESSAGE>m</MESSAGE></ITEM></R>"));
    ASSERT_EQ(operations.size(), 1);
    EXPECT_EQ(operations[0].IMAGENUM, QStringLiteral("1"));
    EXPECT_EQ(operations[0].IMAGETIP, QStringLiteral("修改"));
    EXPECT_TRUE(operations[0].SQL.isEmpty());
    EXPECT_EQ(operations[0].SUCCESSTIP, QStringLiteral("s"));
    EXPECT_EQ(operations[0].FAILEDTIP, QStringLiteral("f"));
    EXPECT_EQ(operations[0].VERIFY, QStringLiteral("v"));
    EXPECT_EQ(operations[0].MESSAGE, QStringLiteral("m"));

    // VERIFY is read after FAILEDTIP: written before SUCCESSTIP it is missed.
    const QList<GridOperation> early = ReadGridOperations(QStringLiteral(
        "<R><ITEM><VERIFY>v</VERIFY><IMAGENUM>3</IMAGENUM><SUCCESSTIP>s</SUCCESSTIP></ITEM></R>"));
    ASSERT_EQ(early.size(), 1);
    EXPECT_EQ(early[0].IMAGENUM, QStringLiteral("3"));
    EXPECT_EQ(early[0].SUCCESSTIP, QStringLiteral("s"));
    EXPECT_TRUE(early[0].VERIFY.isEmpty());
}

TEST(GridOperationTest, TextThatDoesNotParseGivesNoOperations)
{
    for (const char *text : {"", "<R><ITEM><IMAGENUM>1</IMAGENUM></R>", "not xml", "<R/><S/>"})
        EXPECT_TRUE(ReadGridOperations(QString::fromUtf8(text)).isEmpty()) << text;
    EXPECT_TRUE(ReadGridOperations(QStringLiteral("<R/>")).isEmpty());
}

// The written list reads back as the same operations, whatever the texts hold
// (nested documents, markup characters, empty texts); no operation is the empty text.
TEST(GridOperationTest, WrittenOperationsReadBackEqual)
{
    const QList<GridOperation> operations{
        {QStringLiteral("0"), QStringLiteral("<看>&\"'"),
         QStringLiteral("<Contents><ITEM NAME=\"a\" TIME=\"9\">1&lt;2</ITEM></Contents>"),
         QStringLiteral("update t set a='x<y' where ID=?ID"), QStringLiteral("成功"), QString(),
         QStringLiteral("<Contents><ITEM ACCEPT=\"Edit1\" SENDCON=\"0\" MESSAGETYPE=\"9\"></ITEM></Contents>")},
        {QStringLiteral("8"), QStringLiteral("删"), QString(), QString(), QString(), QString(), QString()},
    };
    EXPECT_EQ(ReadGridOperations(WriteGridOperations(operations)), operations);
    EXPECT_EQ(WriteGridOperations({}), QString());
}

} // namespace
} // namespace vesk::test
