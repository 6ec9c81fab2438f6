// What the server builds for one request counts against its memory budget as
// it grows: a clerk's request whose structures would take many times the
// budget (a statement's tokens, a parsed document's element index, a list
// split from it, a filled template, a reply's tags and escapes, SQLite's
// temporary data) is refused with the budget's words, the server's peak
// memory staying within the budget and some room for its allocator; the same
// request kept small answers as before. Each case runs on the server in this
// process and on vesk-server, on both engines, measured on the server's own
// peak resident memory.
#include "core/lzari_coder.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "server_fixture.h"
#include "support/server_process.h"

#include <QProcess>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace {

using platform::db::Engine;
using vesk::test::ClerkDigest;
using vesk::test::ServerTest;

constexpr long kBudgetMiB = 64;
// What the allocator, the engines' caches and the program keep beside what
// the budget counts.
constexpr long kRoomMiB = 32;

// The peak resident memory of the process, in MiB, since it was last reset.
long peakMiB(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    }
    return -1;
}

void resetPeak(qint64 pid)
{
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

// A frame of the request as a client sends it, compressed.
QByteArray compressedFrame(const CSendData &request)
{
    const QByteArray record = vesk::test::archived(request);
    LzariCoder coder;
    coder.CompressQuickly(record.constData(), std::size_t(record.size()));
    return vesk::test::frame(QByteArray(reinterpret_cast<const char *>(coder.ResultData()), qsizetype(coder.ResultSize())), 1);
}

class RequestMemoryTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("create table notes(ID int, Body varchar(200))\r\ngo\r\ninsert into notes values(1,'一')"));
        addClerk();
        limits.MemoryBudgetBytes = qint64(kBudgetMiB) << 20;
        settings.RequestTimeoutMs = 120000;
        settings.StatementTimeoutMs = 120000;
    }

    void TearDown() override
    {
        stopProcess();
        ServerTest::TearDown();
    }

    bool postgres() const { return GetParam() == Engine::Postgres; }

    // `body` against the server in this process, then against vesk-server.
    void onBothServers(const std::function<void()> &body)
    {
        {
            SCOPED_TRACE("the server in this process");
            startServer();
            if (HasFatalFailure())
                return;
            pid_ = ::getpid();
            logInClerk();
            body();
            server->Stop();
            server.reset();
        }
        {
            SCOPED_TRACE("vesk-server");
            ASSERT_TRUE(vesk::test::WriteWholeFile(
                folder.file(QStringLiteral("Data.dlk")),
                QByteArray("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n")
                    + database->connectionString().toUtf8()));
            QString said;
            serverPort = vesk::test::StartServerProcess(
                process_, folder.path(),
                {QStringLiteral("--memory-budget"), QString::number(qint64(kBudgetMiB) << 20),
                 QStringLiteral("--request-timeout"), QStringLiteral("120000"), QStringLiteral("--statement-timeout"),
                 QStringLiteral("120000")},
                &said);
            ASSERT_NE(serverPort, 0) << qPrintable(said);
            pid_ = process_.processId();
            logInClerk();
            body();
            stopProcess();
        }
    }

    // The clerk's request, and how far the server's peak memory grew while
    // it was answered.
    std::unique_ptr<CGetData> send(CSendData request, long *grownMiB = nullptr)
    {
        request.Token = clerk_;
        const QByteArray frame = compressedFrame(request);
        vesk::test::RawClient client(serverPort, "127.0.35.1");
        resetPeak(pid_);
        const long before = peakMiB(pid_);
        client.send(frame);
        std::unique_ptr<CGetData> reply = client.reply(vesk::test::kPatienceMs);
        const long grown = peakMiB(pid_) - before;
        if (grownMiB)
            *grownMiB = grown;
        return reply;
    }

    // Refused with the budget's words, the server's peak within the budget:
    // what it built would not fit (or, with `rows`, the rows it read).
    void expectRefusedWithinTheBudget(const CSendData &request, bool rows = false)
    {
        long grown = 0;
        const auto reply = send(request, &grown);
        std::printf("the server's peak grew %ld MiB (budget %ld MiB)\n", grown, kBudgetMiB);
        ASSERT_TRUE(reply) << "no reply";
        EXPECT_EQ(reply->Status, 0) << reply->ResultXml.size() << ' ' << reply->Text2.size();
        EXPECT_TRUE(reply->Message.contains(QStringLiteral("内存预算(%1MB)").arg(kBudgetMiB)))
            << qPrintable(reply->Message.left(300));
        EXPECT_TRUE(reply->Message.contains(rows ? QStringLiteral("查询结果太大") : QStringLiteral("请求太大")))
            << qPrintable(reply->Message.left(300));
        EXPECT_LE(grown, kBudgetMiB + kRoomMiB);
        // The server goes on serving its users.
        const auto next = send(ServerTest::request(RequestCommand::Query, QStringLiteral("select Body from notes")));
        ASSERT_TRUE(next);
        EXPECT_EQ(next->Status, 1) << qPrintable(next->Message);
    }

    // A request well within the budget: answered, and `check`ed.
    void expectAnswered(const CSendData &request, const std::function<void(const CGetData &)> &check)
    {
        const auto reply = send(request);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message.left(300));
        check(*reply);
    }

    // Rows of the clerk's own making: `count` of them, each the row of `columns`.
    QString generated(int count, const QString &columns) const
    {
        return postgres() ? QStringLiteral("select %2 from generate_series(1, %1) as g(i)").arg(count).arg(columns)
                          : QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i < %1) "
                                           "select %2 from n")
                                .arg(count)
                                .arg(columns);
    }

    // A text of `count` times the character, made by the engine.
    QString repeated(char c, int count) const
    {
        return postgres() ? QStringLiteral("repeat('%1', %2)").arg(QLatin1Char(c)).arg(count)
                          : QStringLiteral("replace(hex(zeroblob(%1)), '0', '%2')").arg((count + 1) / 2).arg(QLatin1Char(c));
    }

private:
    void logInClerk()
    {
        clerk_ = logInFrom("127.0.35.1", vesk::test::kClerk, ClerkDigest());
        ASSERT_NE(clerk_, 0);
        // What a first request sets up once (the engine's caches) is no request's.
        send(request(RequestCommand::Query, QStringLiteral("select Body from notes")));
    }

    void stopProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(vesk::test::kPatienceMs);
        }
    }

    QProcess process_;
    qint64 pid_ = 0;
    qint32 clerk_ = 0;
};
VESK_SERVER_TEST_SUITE(RequestMemoryTest);

// 3,000,000 "(": the statement screen's tokens (and on PostgreSQL its table
// of brackets) count as they are read.
TEST_P(RequestMemoryTest, TheStatementScreensTokensCountAsTheyAreRead)
{
    onBothServers([&] {
        expectRefusedWithinTheBudget(request(RequestCommand::Query, QStringLiteral("select ") + QString(3000000, u'(')));
        expectAnswered(request(RequestCommand::Query, QStringLiteral("select ((1)) as a")), [](const CGetData &r) {
            EXPECT_EQ(r.Number4, 1);
        });
    });
}

// 1,140,000 empty items: the batch as parsed and the reply made of it count
// as they grow.
TEST_P(RequestMemoryTest, AQueryBatchsDocumentsCountAsTheyGrow)
{
    onBothServers([&] {
        CSendData batch = request(RequestCommand::QueryBatch);
        batch.SqlText = QStringLiteral("<Contents>") + QStringLiteral("<ITEM/>").repeated(1140000) + QStringLiteral("</Contents>");
        expectRefusedWithinTheBudget(batch);
        batch.SqlText = QStringLiteral("<Contents><ITEM NAME=\"a\">select 7 as x</ITEM><ITEM/></Contents>");
        expectAnswered(batch, [](const CGetData &r) {
            EXPECT_TRUE(r.ResultXml.contains(QStringLiteral("<ITEM NAME=\"a\">"))) << qPrintable(r.ResultXml);
            EXPECT_TRUE(r.ResultXml.contains(QStringLiteral("<ITEM>7</ITEM>"))) << qPrintable(r.ResultXml);
        });
    });
}

// A totals list of 1,000,000 entries over one row: read in place, its
// document counts as it grows.
TEST_P(RequestMemoryTest, ATotalsListCountsAsItsDocumentGrows)
{
    onBothServers([&] {
        CSendData query = request(RequestCommand::Query, QStringLiteral("select 1 as a"));
        query.Text12 = QStringLiteral("a-k;").repeated(1000000);
        expectRefusedWithinTheBudget(query);
        query.Text12 = QStringLiteral("a-k;a-j");
        expectAnswered(query, [](const CGetData &r) {
            EXPECT_EQ(r.Text2.count(QStringLiteral("<ITEM KEY=\"k\">1</ITEM>")), 1) << qPrintable(r.Text2);
            EXPECT_EQ(r.Text2.count(QStringLiteral("<ITEM KEY=\"j\">1</ITEM>")), 1) << qPrintable(r.Text2);
        });
    });
}

// A Word data grid whose column list names 2,000,000 columns, and a
// description of 800,000 formulas: what is read of the description counts
// as it is read, its element index first; no statement runs.
TEST_P(RequestMemoryTest, AWordDataDescriptionCountsAsItIsRead)
{
    onBothServers([&] {
        CSendData word = request(RequestCommand::WordOutputData);
        word.TableName = QStringLiteral("<WORD><GRID FIELD=\"%1\" CTRL=\"\"/></WORD>").arg(QStringLiteral("a;").repeated(2000000));
        expectRefusedWithinTheBudget(word);
        QString formulas;
        for (int i = 0; i < 800000; ++i)
            formulas += QStringLiteral("<a%1/>").arg(i);
        word.TableName = QStringLiteral("<W><FIELDSET>") + formulas + QStringLiteral("</FIELDSET></W>");
        expectRefusedWithinTheBudget(word);
        word.TableName = QStringLiteral("<WORD><FIELDSET><c/></FIELDSET><GRID FIELD=\"a;b\" CTRL=\"select 1 as a, 2 as b\"/></WORD>");
        expectAnswered(word, [](const CGetData &r) {
            EXPECT_TRUE(r.Text2.contains(QStringLiteral("<a>1</a>")) && r.Text2.contains(QStringLiteral("<b>2</b>")))
                << qPrintable(r.Text2);
        });
    });
}

// A formula of a few hundred characters naming its column 500 times in a
// literal, over a value of 200,000 characters: the filled text counts as it
// is filled.
TEST_P(RequestMemoryTest, AFilledFormulaCountsAsItIsFilled)
{
    onBothServers([&] {
        const auto formulaOver = [&](int length, int words) {
            CSendData word = request(RequestCommand::WordOutputData);
            word.TableName = QStringLiteral("<WORD><FIELDSET><Qty>%1''</Qty></FIELDSET><GRID FIELD=\"Qty\" CTRL=\"select %2 as Qty\"/></WORD>")
                                 .arg(QStringLiteral("'?Qty'+").repeated(words), repeated('x', length));
            return word;
        };
        expectRefusedWithinTheBudget(formulaOver(200000, 500));
        expectAnswered(formulaOver(10, 2), [](const CGetData &r) {
            EXPECT_TRUE(r.Text2.contains(QStringLiteral("<Qty>%1</Qty>").arg(QString(20, u'x')))) << qPrintable(r.Text2);
        });
    });
}

// A reply's document holds each cell's column name twice and each "&" as five
// characters: 70,000 rows of ten empty cells under names of 62 characters,
// and one value of 6,000,000 "&", count by what the document holds.
TEST_P(RequestMemoryTest, AReplysTagsAndEscapesCount)
{
    QStringList columns;
    for (int i = 0; i < 10; ++i)
        columns << QStringLiteral("'' as a_column_whose_name_runs_on_for_sixty_two_characters_in_all_%1").arg(i);
    onBothServers([&] {
        expectRefusedWithinTheBudget(request(RequestCommand::Query, generated(70000, columns.join(u','))));
        expectRefusedWithinTheBudget(
            request(RequestCommand::Query, QStringLiteral("select %1 as v").arg(repeated('&', 6000000))));
        expectAnswered(request(RequestCommand::Query, generated(100, columns.join(u','))), [](const CGetData &r) {
            EXPECT_EQ(r.Number4, 100);
        });
        expectAnswered(request(RequestCommand::Query, QStringLiteral("select %1 as v").arg(repeated('&', 10))),
                       [](const CGetData &r) { EXPECT_EQ(r.ResultXml.count(QStringLiteral("&amp;")), 10); });
    });
}

// A clerk's DISTINCT over 2,000,000 texts of 100 characters, of which the
// reply is one number: SQLite keeps what it sorts in memory its share of the
// budget holds, never in temporary files that grow on disk unbounded.
TEST_P(RequestMemoryTest, SqlitesTemporaryDataOfAClerksSortCounts)
{
    if (postgres())
        GTEST_SKIP() << "SQLite's own";
    const auto distinct = [&](int rows) {
        return request(RequestCommand::Query,
                       QStringLiteral("select count(*) as n from (select distinct printf('%.*d', 100, i) from (%1))")
                           .arg(generated(rows, QStringLiteral("i"))));
    };
    onBothServers([&] {
        expectRefusedWithinTheBudget(distinct(2000000), true);
        expectAnswered(distinct(1000), [](const CGetData &r) {
            EXPECT_TRUE(r.ResultXml.contains(QStringLiteral(">1000<"))) << qPrintable(r.ResultXml);
        });
    });
}

} // namespace
