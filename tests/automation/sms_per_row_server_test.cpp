// A grid's short messages per row as a network client sends them: the grid's
// query comes to the real application server as loaded, and its "Filter()"
// reads there as in every query, one inside a literal staying a value's own
// text. Both engines.
#include "../server/server_fixture.h"
#include "../data/sms_fixture.h"

#include "core/request_command.h"
#include "core/send_data.h"

#include <QStringList>

namespace vesk::test {
namespace {

class SmsPerRowServerTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("create table phones(ID int, Name varchar(20), Mobile varchar(20))\r\ngo\r\n"
                            "insert into phones values(1,'Filter()','13800000001')\r\ngo\r\n"
                            "insert into phones values(2,'b','13800000002')"));
        startServer();
    }
};
VESK_SERVER_TEST_SUITE(SmsPerRowServerTest);

TEST_P(SmsPerRowServerTest, TheGridsQueryReadsItsFilterMacroAsEveryQueryDoes)
{
    SmsServerScope smsServer;
    ASSERT_NO_FATAL_FAILURE(logIn());
    const struct {
        const char *sql;
        QStringList queued;
    } cases[] = {
        {"select * from phones where Filter() order by ID", {"13800000001: to Filter()", "13800000002: to b"}},
        {"select * from phones where Filter() and Name='Filter()'", {"13800000001: to Filter()"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const qsizetype before = ReadOutbox().size();
        CSendData perRow = request(RequestCommand::QueueMessagePerRow, QString::fromUtf8(c.sql));
        perRow.KeyField = QStringLiteral("Mobile@to ?Name");
        perRow.IdentityFilled = true;
        const auto reply = submit(perRow);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_EQ(reply->Number3, c.queued.size());
        EXPECT_EQ(ReadOutbox().mid(before), c.queued);
    }
}

} // namespace
} // namespace vesk::test
