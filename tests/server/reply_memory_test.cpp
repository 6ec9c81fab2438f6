// What a reply may cost the server's memory, measured on vesk-server as its
// own process (its peak resident memory, from /proc): every result a request
// reads and what it builds of them count together, and rows are measured as
// they come, so that a reply past the budget is refused with the server's
// peak within the budget and a margin, on both engines.
#include "core/request_command.h"
#include "server_fixture.h"
#include "support/server_process.h"

#include <QProcess>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using platform::db::Engine;
using vesk::test::ServerTest;

constexpr long kBudgetMiB = 64;
// What the server may hold beyond its budget: the program, its libraries and
// the engines' caches.
constexpr long kMarginMiB = 64;

class ReplyMemoryTest : public ServerTest {
protected:
    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(vesk::test::kPatienceMs);
        }
        ServerTest::TearDown();
    }

    void startProcess()
    {
        ASSERT_TRUE(vesk::test::WriteWholeFile(
            folder.file(QStringLiteral("Data.dlk")),
            QByteArray("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n")
                + database->connectionString().toUtf8()));
        QString output;
        serverPort = vesk::test::StartServerProcess(
            process, folder.path(),
            {QStringLiteral("--memory-budget"), QString::number(kBudgetMiB << 20), QStringLiteral("--workers"),
             QStringLiteral("2"), QStringLiteral("--statement-timeout"), QStringLiteral("20000")},
            &output);
        ASSERT_NE(serverPort, 0) << qPrintable(output);
        useNetwork();
    }

    // The server process's peak resident memory so far, in MiB.
    long serverPeakMiB() const
    {
        std::ifstream status("/proc/" + std::to_string(process.processId()) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmHWM:", 0) == 0)
                return std::stol(line.substr(6)) / 1024;
        }
        return -1;
    }

    // `rows` rows of one text column of 1000 characters, made by the engine
    // (a text that stands in XML as it is).
    QString wideRows(int rows) const
    {
        return (GetParam() == Engine::Postgres
                    ? QStringLiteral("select repeat('x', 1000) as T from generate_series(1, %1)")
                    : QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where %1 > i) "
                                     "select printf('%.*c', 1000, 'x') as T from n"))
            .arg(rows);
    }

    QProcess process;
};
VESK_SERVER_TEST_SUITE(ReplyMemoryTest);

// Eight items, each of which fits the budget alone: together they do not,
// and the reply holds what fits.
TEST_P(ReplyMemoryTest, AQueryBatchIsMeasuredAsAWhole)
{
    addClerk();
    startProcess();
    if (HasFatalFailure())
        return;
    logInAsClerk();
    const long before = serverPeakMiB();
    // 5 MB of rows an item: 40 MiB of the budget each.
    CSendData batch = request(RequestCommand::QueryBatch);
    for (int i = 1; i <= 8; ++i)
        batch.SqlText += QStringLiteral("<ITEM NAME=\"i%1\">%2</ITEM>").arg(i).arg(wideRows(5000));
    batch.SqlText = QStringLiteral("<Contents>") + batch.SqlText + QStringLiteral("</Contents>");
    const auto reply = submit(batch);
    const long peak = serverPeakMiB();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    // The first item is answered, each later one refused.
    EXPECT_EQ(reply->Message.count(QStringLiteral("查询结果太大")), 7) << qPrintable(reply->Message.left(400));
    EXPECT_FALSE(reply->Message.contains(QStringLiteral("i1:"))) << qPrintable(reply->Message.left(400));
    EXPECT_EQ(reply->ResultXml.count(QString(1000, u'x')), 5000);
    std::printf("server's peak: %ld MiB before the batch, %ld MiB after (budget %ld MiB)\n", before, peak, kBudgetMiB);
    EXPECT_LE(peak, kBudgetMiB + kMarginMiB);
}

// 200 MB of rows, refused as they come: by a restricted user (on PostgreSQL
// in the restricted role's pipeline) and by the administrator.
TEST_P(ReplyMemoryTest, AResultPastTheBudgetIsRefusedAsItsRowsCome)
{
    addClerk();
    startProcess();
    if (HasFatalFailure())
        return;
    const long before = serverPeakMiB();
    for (const bool restricted : {true, false}) {
        SCOPED_TRACE(restricted ? "restricted" : "administrator");
        restricted ? logInAsClerk() : logIn();
        const auto refused = submit(request(RequestCommand::Query, wideRows(200000)));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->Status, 0);
        EXPECT_TRUE(refused->Message.contains(QStringLiteral("查询结果太大"))) << qPrintable(refused->Message);
        // The connection serves the next request.
        const auto fits = submit(request(RequestCommand::Query, wideRows(2000)));
        ASSERT_TRUE(fits);
        EXPECT_EQ(fits->Status, 1) << qPrintable(fits->Message);
        EXPECT_EQ(fits->Number4, 2000);
    }
    const long peak = serverPeakMiB();
    std::printf("server's peak: %ld MiB before, %ld MiB after (budget %ld MiB)\n", before, peak, kBudgetMiB);
    EXPECT_LE(peak, kBudgetMiB + kMarginMiB);
}

} // namespace
