#include "core/request_command.h"
#include "data/sms_outbox.h"
#include "sms_fixture.h"
#include "write_fixture.h"

#include <QFile>
#include <QStringList>

namespace {

using vesk::test::ReadOutbox;
using vesk::test::SmsServerScope;
using vesk::test::WriteRequestTest;

// The short-message requests against a program folder where the SMS server
// program is present (starting it is recorded) and a table of contacts.
class SmsRequestsTest : public WriteRequestTest {
protected:
    void SetUp() override
    {
        WriteRequestTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sms = std::make_unique<SmsServerScope>();
        exec(pick("create table contacts(ID int, Name Text(40), Phone Text(20))",
                  "create table contacts(ID int, Name varchar(40), Phone varchar(20))"));
    }
    void TearDown() override
    {
        sms.reset();
        WriteRequestTest::TearDown();
    }

    CSendData sendSms(const QString &numbers, const QString &text)
    {
        CSendData r = request(RequestCommand::QueueMessage);
        r.FileName = numbers;
        r.TableName = text;
        return r;
    }
    CSendData querySms(const QString &keyField, const QString &sql = "select * from contacts order by ID")
    {
        CSendData r = request(RequestCommand::QueueMessagePerRow, sql);
        r.KeyField = keyField;
        return r;
    }
    void addContacts(const QList<QPair<QString, QString>> &contacts)
    {
        int id = 0;
        for (const auto &[name, phone] : contacts)
            exec(QStringLiteral("insert into contacts values(%1,'%2','%3')").arg(++id).arg(name, phone));
    }

    std::unique_ptr<SmsServerScope> sms;
};
VESK_DATABASE_TEST_SUITE(SmsRequestsTest);

TEST_P(SmsRequestsTest, OneMessageGoesToEveryNumberOfTheList)
{
    const auto reply = send(sendSms("13800000001，13800000002,,13800000003", "It's O'Brien's turn"));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->Number3, 3);
    EXPECT_EQ(ReadOutbox(), QStringList({"13800000001: It's O'Brien's turn", "13800000002: It's O'Brien's turn",
                                         "13800000003: It's O'Brien's turn"}));
    EXPECT_EQ(sms->started(), QStringList({SmsServerPath()}));
}

TEST_P(SmsRequestsTest, ANumberTheOutboxRefusesIsNotReportedAsQueued)
{
    vesk::test::CreateOutboxWithOneMessagePerNumber();
    ASSERT_EQ(send(sendSms("13800000001", "first"))->Status, 1);

    const auto reply = send(sendSms("13800000001,13800000002", "second"));
    EXPECT_EQ(reply->Status, 0);
    EXPECT_EQ(reply->Number3, 1);
    EXPECT_TRUE(reply->Message.contains("13800000001")) << qPrintable(reply->Message);
    EXPECT_EQ(ReadOutbox(), QStringList({"13800000001: first", "13800000002: second"}));
}

TEST_P(SmsRequestsTest, EachRowGetsItsMessageWhenItsNumberIsAMobileNumber)
{
    addContacts({{"O''Brien", "13800000001"},
                 {"twelve", "138000000012"},
                 {"starts with 2", "23800000001"},
                 {"ten", "1380000000"},
                 {"Li", "13800000005"}});
    const auto reply = send(querySms("Phone@Dear ?Name, your number ?ID;?Phone is kept."));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->Number3, 2);
    EXPECT_EQ(ReadOutbox(), QStringList({"13800000001: Dear O'Brien, your number 1;13800000001 is kept.",
                                         "13800000005: Dear Li, your number 5;13800000005 is kept."}));

    // A message without parameters goes out as it stands.
    ASSERT_EQ(send(querySms("PHONE@Hello", "select Phone from contacts where ID=5"))->Number3, 1);
    EXPECT_EQ(ReadOutbox().last(), "13800000005: Hello");
}

// A name glued to the Chinese text around it is filled all the same; a "?" before
// words that name no column is the message's own, and so is one in a value.
TEST_P(SmsRequestsTest, ParametersGluedToChineseTextAreFilled)
{
    addContacts({{"张三", "13800000001"}, {"谁?", "13800000002"}});
    auto reply = send(querySms("Phone@尊敬的?Name,您好"));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->Number3, 2);
    EXPECT_EQ(ReadOutbox(), QStringList({"13800000001: 尊敬的张三,您好", "13800000002: 尊敬的谁?,您好"}));

    reply = send(querySms("Phone@您好，?Name。有空吗?请回复?ID号", "select * from contacts where ID=1"));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(ReadOutbox().last(), "13800000001: 您好，张三。有空吗?请回复1号");

    // A column whose name holds Chinese punctuation is one name, before any
    // shorter one it starts with.
    reply = send(querySms("Phone@欠款?金额（元）,请付款?金额（吨）",
                          "select Phone, ID*100 as 金额（元）, ID as 金额 from contacts where ID=1"));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(ReadOutbox().last(), "13800000001: 欠款100,请付款1（吨）");
}

// The values the sending window answered come beside the message as designed
// (XmlData): a word takes the window's value, else the row's column, in one pass,
// so a value's own "?ID" is its text and is never filled from the row.
TEST_P(SmsRequestsTest, TheSendersValuesAreFilledOnceBesideTheRowsColumns)
{
    addContacts({{"张三", "13800000001"}, {"李四", "13800000002"}});
    CSendData r = querySms("Phone@?内容,?Name,?ID号");
    r.XmlData = QStringLiteral("<Contents><ITEM KEY=\"内容\">问?ID与?Name</ITEM><ITEM KEY=\"ID\">九</ITEM></Contents>");
    const auto reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->Number3, 2);
    EXPECT_EQ(ReadOutbox(), QStringList({"13800000001: 问?ID与?Name,张三,九号", "13800000002: 问?ID与?Name,李四,九号"}));
}

// A grid's query comes as loaded: "Filter()" in its code reads "(1=1)" as in
// every query; one inside a literal is a value's own text.
TEST_P(SmsRequestsTest, TheQuerysFilterMacroReadsAsEveryQuerys)
{
    addContacts({{"Filter()", "13800000001"}, {"b", "13800000002"}});
    auto reply = send(querySms("Phone@to ?Name", "select * from contacts where Filter() order by ID"));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->Number3, 2);
    EXPECT_EQ(ReadOutbox(), QStringList({"13800000001: to Filter()", "13800000002: to b"}));

    reply = send(querySms("Phone@again ?Name", "select * from contacts where Filter() and Name='Filter()'"));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->Number3, 1);
    EXPECT_EQ(ReadOutbox().last(), "13800000001: again Filter()");
}

TEST_P(SmsRequestsTest, OnlyTheRowsTheOutboxTookAreCounted)
{
    vesk::test::CreateOutboxWithOneMessagePerNumber();
    addContacts({{"a", "13800000001"}, {"b", "13800000001"}, {"c", "13800000003"}});
    const auto reply = send(querySms("Phone@to ?Name"));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->Number3, 2);
    EXPECT_TRUE(reply->Message.contains("13800000001")) << qPrintable(reply->Message);
    EXPECT_EQ(ReadOutbox(), QStringList({"13800000001: to a", "13800000003: to c"}));
}

TEST_P(SmsRequestsTest, RequestsThatNameNoRecipientsQueueNothing)
{
    addContacts({{"a", "13800000001"}});
    const struct {
        const char *keyField;
        const char *sql;
    } cases[] = {
        {"@Hello", "select * from contacts"},
        {"PhoneHello", "select * from contacts"},
        {"Phone@", "select * from contacts"},
        {"", "select * from contacts"},
        {"Phone@Hello", ""},
        {"Phone@Hello", "select * from contacts where ID=2"},
        {"Phone@Hello", "select * from no_such_table"},
    };
    for (const auto &c : cases) {
        const auto reply = send(querySms(c.keyField, c.sql));
        EXPECT_EQ(reply->Status, 0) << c.keyField << " / " << c.sql;
        EXPECT_EQ(reply->Number3, 0) << c.keyField << " / " << c.sql;
    }
    EXPECT_TRUE(ReadOutbox().isEmpty());
    EXPECT_TRUE(sms->started().isEmpty());
}

TEST_P(SmsRequestsTest, WithoutTheServerProgramOrItsOutboxNeitherRequestQueues)
{
    addContacts({{"a", "13800000001"}});
    QFile::remove(SmsServerPath());
    EXPECT_EQ(send(sendSms("13800000001", "x"))->Status, 0);
    EXPECT_EQ(send(querySms("Phone@Hello"))->Status, 0);
    EXPECT_TRUE(sms->started().isEmpty());
    EXPECT_TRUE(ReadOutbox().isEmpty());

    // The program without its outbox: the requests say so and make none.
    sms.reset(); // one recorder of started programs at a time
    sms = std::make_unique<SmsServerScope>();
    ASSERT_TRUE(QFile::remove(SmsOutboxPath()));
    for (const CSendData &r : {sendSms("13800000001", "x"), querySms("Phone@Hello")}) {
        const auto reply = send(r);
        EXPECT_EQ(reply->Status, 0);
        EXPECT_EQ(reply->Message, QStringLiteral("短信发送队列Assist\\SMS\\Data.mdb无法打开,短信没有加入发送队列"));
    }
    EXPECT_FALSE(QFile::exists(SmsOutboxPath()));
}

} // namespace
