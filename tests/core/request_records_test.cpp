/*
 * Checks the exact bytes that ObjectToBytes produces for CSendData and CGetData against layouts
 * built field by field with ArchiveBytes, and checks that BytesToObject reads them back. Other
 * tests cover how a reply stores and reads its blob length, that CopyFrom copies a record
 * independently of its source and of itself, and the texts ReplyStatusText gives for known and
 * out-of-range codes.
 */
#include "archive_bytes.h"

#include "core/get_data.h"
#include "core/object_encoding.h"
#include "core/reply_status.h"
#include "core/send_data.h"

#include <gtest/gtest.h>

namespace {

TEST(RequestRecordsTest, DefaultRequestArchivesAsTheTable)
{
    // A default-constructed request, so the expected bytes spell out every default: -1 in most
    // number slots, 0 in the int32 before the padding text, and 1 for Compress.
    const CSendData request;
    const QByteArray expected = ArchiveBytes()
                                    .newClass("CSendData")
                                    .ints({-1, -1, 0, -1})
                                    .emptyTexts(1)
                                    .int32(-1)
                                    .emptyTexts(9)
                                    .ints({0, 0, 0, 0})
                                    .emptyTexts(7)
                                    .int32(0)
                                    .emptyTexts(1)
                                    .int32(1);
    EXPECT_EQ(ObjectToBytes(&request).toHex(), expected.toHex());
}

// Every slot with its own value, in the order of the field table, so that two
// slots of one type swapped in the code would show.
TEST(RequestRecordsTest, EverySlotOfARequestSitsInItsPlace)
{
    CSendData r;
    // Each number slot holds its own position in the table and each text reads tN for its position
    // N, so any two slots written in the wrong order change the hex.
    r.Token = 1, r.Command = 2, r.Route = 3, r.Number1 = 4, r.FileName = "t5", r.Number2 = 6;
    r.SqlText = "t7", r.TableName = "t8", r.KeyField = "t9", r.KeyValue = "t10";
    r.Text6 = "t11", r.Text7 = "t12", r.Text8 = "t13", r.Text9 = "t14", r.Text10 = "t15";
    r.Number3 = 16, r.Number4 = 17, r.WantLongBinary = 18, r.Number5 = 19;
    r.Text11 = "t20", r.Text12 = "t21", r.Text13 = "t22", r.Text14 = "t23";
    r.XmlData = "t24", r.Text16 = "t25", r.Text17 = "t26";
    r.Padding = "sss", r.Compress = 29, r.Blob = QByteArray("\x01\x02\x03", 3);

    ArchiveBytes expected;
    expected.newClass("CSendData").ints({1, 2, 3, 4}).text("t5").int32(6);
    for (int i = 7; i <= 15; ++i)
        expected.text(QStringLiteral("t%1").arg(i));
    expected.ints({16, 17, 18, 19});
    for (int i = 20; i <= 26; ++i)
        expected.text(QStringLiteral("t%1").arg(i));
    // The 3 matches Blob's byte count and sits before Padding; the three blob bytes come last,
    // after Compress 29.
    expected.int32(3).text("sss").int32(29).hex("010203");
    const QByteArray bytes = ObjectToBytes(&r);
    EXPECT_EQ(bytes.toHex(), expected.bytes().toHex());

    auto back = ObjectCast<CSendData>(BytesToObject(bytes));
    ASSERT_NE(back, nullptr);
    // Re-encoding the decoded record must give the same bytes, so decoding also reads every slot
    // in table order.
    EXPECT_EQ(ObjectToBytes(back.get()), bytes);
}

TEST(RequestRecordsTest, EverySlotOfAReplySitsInItsPlace)
{
    CGetData r;
    r.Number1 = 1, r.Status = 2, r.Message = "t3", r.Text2 = "t4", r.ResultXml = "t5";
    r.Text4 = "t6", r.Number2 = 7, r.Number3 = 8, r.Number4 = 9, r.NewKey = "t10";
    r.Text6 = "t11", r.ServerDate = "t12", r.Text8 = "t14", r.NoticeText = "t15";
    r.Blob = QByteArray("abcde");

    // Position 13 holds the blob length, 5 for abcde, instead of a text, which is why t13 is never
    // assigned; the blob bytes follow the last text.
    const QByteArray expected = ArchiveBytes()
                                    .newClass("CGetData")
                                    .ints({1, 2})
                                    .text("t3").text("t4").text("t5").text("t6")
                                    .ints({7, 8, 9})
                                    .text("t10").text("t11").text("t12")
                                    .int32(5)
                                    .text("t14").text("t15")
                                    .raw("abcde");
    EXPECT_EQ(ObjectToBytes(&r).toHex(), expected.toHex());
}

TEST(RequestRecordsTest, ReplyWithoutBlockEndsAfterNoticeText)
{
    CGetData r;
    r.NoticeText = "n";
    const QByteArray bytes = ObjectToBytes(&r);
    // With an empty blob the length slot is 0 and the encoding ends with the texts, with no blob
    // bytes after them.
    EXPECT_TRUE(bytes.endsWith(ArchiveBytes().int32(0).emptyTexts(1).text("n").bytes()));
    auto back = ObjectCast<CGetData>(BytesToObject(bytes));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->BlobLength(), 0);
    EXPECT_EQ(back->NoticeText, "n");
}

TEST(RequestRecordsTest, NegativeStoredBlockLengthMeansNoBlock)
{
    // A hand-built reply whose blob length slot holds -5; reading it must give an empty blob and
    // still produce the record, with Status 1 intact.
    const QByteArray bytes = ArchiveBytes()
                                 .newClass("CGetData")
                                 .ints({-1, 1}).emptyTexts(4).ints({-1, 0, 0}).emptyTexts(3)
                                 .int32(-5)
                                 .emptyTexts(2);
    auto back = ObjectCast<CGetData>(BytesToObject(bytes));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Blob.isEmpty());
    EXPECT_EQ(back->Status, 1);
}

TEST(RequestRecordsTest, CopiedReplyKeepsItsOwnBlockAfterTheSourceIsGone)
{
    CGetData source;
    source.Status = 1;
    source.ResultXml = "<DATA/>";
    source.Blob = QByteArray(5, 'x');
    CGetData caller;
    {
        auto read = ObjectCast<CGetData>(BytesToObject(ObjectToBytes(&source)));
        ASSERT_NE(read, nullptr);
        caller.CopyFrom(*read);
        // Writing into the decoded record's blob after the copy, and then dropping that record at
        // the end of the scope, must leave the caller's blob as it was.
        read->Blob[0] = 'y';
    }
    EXPECT_EQ(caller.Blob, QByteArray(5, 'x'));
    EXPECT_EQ(caller.ResultXml, "<DATA/>");
    EXPECT_EQ(ObjectToBytes(&caller), ObjectToBytes(&source));

    // Copying a record onto itself must keep its blob.
    caller.CopyFrom(caller);
    EXPECT_EQ(caller.Blob, QByteArray(5, 'x'));

    CSendData request;
    request.Blob = "abc";
    request.SqlText = "select 1";
    CSendData copy;
    copy.CopyFrom(request);
    EXPECT_EQ(ObjectToBytes(&copy), ObjectToBytes(&request));
}

TEST(RequestRecordsTest, StatusTexts)
{
    EXPECT_EQ(ReplyStatusText(ReplyStatus::Failed), QStringLiteral("请求数据失败"));
    EXPECT_EQ(ReplyStatusText(ReplyStatus::Succeeded), QStringLiteral("请求数据成功"));
    EXPECT_EQ(ReplyStatusText(ReplyStatus::AddressNotSet), QStringLiteral("地址未设定"));
    EXPECT_EQ(ReplyStatusText(ReplyStatus::AlreadyLoggedIn), QStringLiteral("该用户已登陆"));
    // Codes 11 and -1 have no text and give an empty string.
    EXPECT_TRUE(ReplyStatusText(11).isEmpty());
    EXPECT_TRUE(ReplyStatusText(-1).isEmpty());
}

} // namespace
