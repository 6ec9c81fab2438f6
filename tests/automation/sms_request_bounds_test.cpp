// A clerk's short-message requests through the real application server: a
// long number list and a long template over many values cost what their
// length does, and a request whose time runs out while it queues queues
// nothing, instead of going on or naming the numbers it never tried as
// refused. Both engines.
#include "../server/server_fixture.h"
#include "../data/sms_fixture.h"

#include "core/request_command.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/system_schema.h"
#include "data/ado_connection.h"
#include "data/sms_outbox.h"

#include <QStringList>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace vesk::test {
namespace {

using Clock = std::chrono::steady_clock;

// The process's peak resident memory (the server runs in it) in MiB, since
// it was last reset.
long peakMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    }
    return -1;
}

class SmsRequestBoundsTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("create table notes(ID int, Body varchar(20))\r\ngo\r\ninsert into notes values(1,'一')"));
        addClerk();
        settings.Workers = 4;
        settings.RequestsPerUser = 1;
        settings.RequestTimeoutMs = 1000;
    }

    // The request from the clerk, and how long after it was sent the clerk's
    // next short query is answered (one turn: it waits for the first's work).
    long long nextAnsweredAfter(const CSendData &first, std::unique_ptr<CGetData> *reply)
    {
        const qint32 clerk = logInFrom("127.0.34.1", kClerk, ClerkDigest());
        EXPECT_NE(clerk, 0);
        const auto start = Clock::now();
        *reply = sendFrom(first, clerk, "127.0.34.1", 300000);
        const auto next = sendFrom(request(RequestCommand::Query, QStringLiteral("select Body from notes")), clerk,
                                   "127.0.34.1", 300000);
        const long long tookMs = ElapsedMs(start);
        EXPECT_TRUE(next);
        if (next) {
            EXPECT_EQ(next->Status, 1) << qPrintable(next->Message);
        }
        return tookMs;
    }

    static QString number(int i) { return QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')); }

    // Each message the outbox takes costs it a while (a trigger of its own).
    static void makeOutboxSlow()
    {
        CADOConnection outbox;
        ASSERT_TRUE(outbox.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + SmsOutboxPath()));
        QStringList pad;
        for (int i = 0; i < 150; ++i)
            pad << QStringLiteral("(%1)").arg(i);
        ASSERT_TRUE(outbox.Execute(QStringLiteral("create table Pad(x int)")));
        ASSERT_TRUE(outbox.Execute(QStringLiteral("insert into Pad values") + pad.join(u',')));
        ASSERT_TRUE(outbox.Execute(QStringLiteral("create trigger Slow after insert on OutBox begin "
                                                  "select count(*) from Pad a, Pad b, Pad c; end")))
            << qPrintable(outbox.GetLastErrorText());
    }
};
VESK_SERVER_TEST_SUITE(SmsRequestBoundsTest);

// Two numbers and 1,000,000 empty places of the list: the list is walked once,
// where the rest of it was copied for every place.
TEST_P(SmsRequestBoundsTest, ALongNumberListIsWalkedOnce)
{
    SmsServerScope smsServer;
    startServer();
    CSendData send = request(RequestCommand::QueueMessage);
    send.FileName = number(1) + u',' + number(2) + QString(1000000, u',');
    send.TableName = QStringLiteral("货已发出");
    std::unique_ptr<CGetData> reply;
    const long long tookMs = nextAnsweredAfter(send, &reply);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->Number3, 2);
    EXPECT_EQ(ReadOutbox().size(), 2);
    std::printf("the next request answered %lld ms after the list was sent\n", tookMs);
    EXPECT_LT(tookMs, 10000);
}

// 20,000 values from the sender and a template of 2,000 words none of them
// answers, over 200 rows: each word is looked up, not compared with every
// value, row after row.
TEST_P(SmsRequestBoundsTest, ATemplatesWordsAreLookedUpAmongTheSendersValues)
{
    SmsServerScope smsServer;
    exec(QStringLiteral("create table phones(ID int, Mobile varchar(20))"));
    for (int i = 0; i < 200; i += 50) {
        QStringList rows;
        for (int j = i; j < i + 50; ++j)
            rows << QStringLiteral("insert into phones values(%1,'%2')").arg(j).arg(number(j));
        exec(rows.join(QStringLiteral("\r\ngo\r\n")));
    }
    startServer();
    CSendData perRow = request(RequestCommand::QueueMessagePerRow, QStringLiteral("select Mobile from phones"));
    QStringList words;
    for (int i = 0; i < 2000; ++i)
        words << QStringLiteral("?w%1").arg(i, 5, 10, QLatin1Char('0'));
    perRow.KeyField = QStringLiteral("Mobile@") + words.join(u' ');
    QString values = QStringLiteral("<Contents>");
    for (int i = 0; i < 20000; ++i)
        values += QStringLiteral("<ITEM KEY=\"v%1\">x</ITEM>").arg(i, 5, 10, QLatin1Char('0'));
    perRow.XmlData = values + QStringLiteral("</Contents>");
    std::unique_ptr<CGetData> reply;
    const long long tookMs = nextAnsweredAfter(perRow, &reply);
    ASSERT_TRUE(reply);
    std::printf("the next request answered %lld ms after the template was sent\n", tookMs);
    EXPECT_LT(tookMs, 10000);
    if (reply->Status == 1) {
        EXPECT_EQ(reply->Number3, 200);
    } else {
        EXPECT_TRUE(reply->Message.contains(QStringLiteral("请求执行超过1000毫秒"))) << qPrintable(reply->Message);
    }
    EXPECT_EQ(ReadOutbox().size(), reply->Number3);
}

// Each message takes a while to queue (a slow trigger of the outbox): the
// request's time runs out after some are on their way. A list by hand and a
// grid's per-row messages alike queue nothing then, and say they stopped:
// told "stopped" with some messages queued, a second try would send those
// twice. The numbers it never tried are not named as refused.
TEST_P(SmsRequestBoundsTest, ARequestWhoseTimeRunsOutQueuesNothing)
{
    SmsServerScope smsServer;
    ASSERT_NO_FATAL_FAILURE(makeOutboxSlow());
    exec(QStringLiteral("create table phones(ID int, Mobile varchar(20))"));
    for (int i = 0; i < 400; i += 50) {
        QStringList rows;
        for (int j = i; j < i + 50; ++j)
            rows << QStringLiteral("insert into phones values(%1,'%2')").arg(j).arg(number(j));
        exec(rows.join(QStringLiteral("\r\ngo\r\n")));
    }
    startServer();
    QStringList numbers;
    for (int i = 0; i < 400; ++i)
        numbers << number(i);
    CSendData byHand = request(RequestCommand::QueueMessage);
    byHand.FileName = numbers.join(u',');
    byHand.TableName = QStringLiteral("货已发出");
    CSendData perRow = request(RequestCommand::QueueMessagePerRow, QStringLiteral("select Mobile from phones"));
    perRow.KeyField = QStringLiteral("Mobile@货已发出");
    for (const CSendData *sent : {&byHand, &perRow}) {
        SCOPED_TRACE(sent->Command);
        std::unique_ptr<CGetData> reply;
        const long long tookMs = nextAnsweredAfter(*sent, &reply);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Status, 0);
        EXPECT_TRUE(reply->Message.contains(QStringLiteral("请求执行超过1000毫秒"))) << qPrintable(reply->Message.left(300));
        EXPECT_FALSE(reply->Message.contains(QStringLiteral("短信未能加入发送队列"))) << qPrintable(reply->Message.left(300));
        EXPECT_EQ(reply->Number3, 0);
        EXPECT_EQ(ReadOutbox().size(), 0);
        std::printf("the next request answered %lld ms after the messages were sent\n", tookMs);
        EXPECT_LT(tookMs, 10000);
    }
}

// The messages a stored write's rules composed are all queued, however long
// that takes past the request's time: the write stands, and its reply says
// so; half of its messages queued would be told to nobody.
TEST_P(SmsRequestBoundsTest, AStoredWritesMessagesAreAllQueued)
{
    SmsServerScope smsServer;
    ASSERT_NO_FATAL_FAILURE(makeOutboxSlow());
    exec(QStringLiteral("create table contacts(ID int, Phones varchar(4000))\r\ngo\r\n"
                        "insert into Msg(ID,CtrlName,STime,PhoneField,Content) values(7,'contactForm',5,'Phones','已登记?ID')"));
    startServer();
    const qint32 administrator = logInFrom("127.0.34.2", QStringLiteral("管理员"), DefaultPasswordDigest());
    ASSERT_NE(administrator, 0);
    QStringList numbers;
    for (int i = 0; i < 100; ++i)
        numbers << number(i);
    CXmlDoc row;
    row.AddSiblingElement(QStringLiteral("Contents"));
    row.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("1"));
    row.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("ID"));
    row.AddChildElement(QStringLiteral("ITEM"), numbers.join(u','));
    row.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("Phones"));
    CSendData insert = request(RequestCommand::InsertRow);
    insert.TableName = QStringLiteral("contacts");
    insert.KeyField = QStringLiteral("ID");
    insert.FileName = QStringLiteral("contactForm");
    insert.Number1 = 7;
    insert.XmlData = row.GetDocText();
    const auto start = Clock::now();
    const auto reply = sendFrom(insert, administrator, "127.0.34.2", 300000);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from contacts")), QStringLiteral("1"));
    const QStringList queued = ReadOutbox();
    EXPECT_EQ(queued.size(), 100);
    if (!queued.isEmpty())
        EXPECT_EQ(queued.last(), number(99) + QStringLiteral(": 已登记1"));
    std::printf("%lld ms for the write and its %lld messages\n", ElapsedMs(start), (long long)queued.size());
}

// A template of 100,000 words over the sender's value of 1,000 characters:
// the message filled from it counts in the request's memory as it grows, and
// the request is refused with the budget's words before the server passes its
// budget, queuing nothing, where it made and queued a message of 100,000,000
// characters; the same template of two words is queued as before.
TEST_P(SmsRequestBoundsTest, AMessageFilledFromATemplateCountsAsItGrows)
{
    SmsServerScope smsServer;
    exec(QStringLiteral("create table phones(ID int, Mobile varchar(20))\r\ngo\r\ninsert into phones values(1,'%1')")
             .arg(number(1)));
    limits.MemoryBudgetBytes = 64 << 20;
    settings.RequestTimeoutMs = 120000;
    startServer();
    const qint32 clerk = logInFrom("127.0.34.2", kClerk, ClerkDigest());
    ASSERT_NE(clerk, 0);
    const auto perRow = [](int words) {
        CSendData sent = request(RequestCommand::QueueMessagePerRow, QStringLiteral("select Mobile from phones"));
        sent.KeyField = QStringLiteral("Mobile@") + QStringLiteral("?v ").repeated(words);
        sent.XmlData = QStringLiteral("<Contents><ITEM KEY=\"v\">%1</ITEM></Contents>").arg(QString(1000, u'x'));
        return sent;
    };
    const CSendData large = perRow(100000);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = peakMiB();
    const auto refused = sendFrom(large, clerk, "127.0.34.2", 300000);
    const long grown = peakMiB() - before;
    std::printf("the peak grew %ld MiB (budget 64 MiB)\n", grown);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Status, 0);
    EXPECT_TRUE(refused->Message.contains(QStringLiteral("内存预算(64MB)"))) << qPrintable(refused->Message.left(300));
    EXPECT_LE(grown, 64 + 32);
    EXPECT_TRUE(ReadOutbox().isEmpty());

    const auto fits = sendFrom(perRow(2), clerk, "127.0.34.2", 60000);
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->Status, 1) << qPrintable(fits->Message);
    EXPECT_EQ(fits->Number3, 1);
    EXPECT_EQ(ReadOutbox().size(), 1);
}

} // namespace
} // namespace vesk::test
