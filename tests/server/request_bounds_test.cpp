// What one request may take of the server, over real sockets: a call of the
// engine that answers no interrupt is answered at the request's time limit
// while other users are served; an administrator's large import runs to its
// end past that limit, and a restricted user's does not; a reply that would
// pass the memory budget is refused before it is made.
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/send_data.h"
#include "data/system_schema.h"
#include "platform/db/connection.h"
#include "server_fixture.h"

#include <QStringList>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using platform::db::Engine;
using vesk::test::ClerkDigest;
using vesk::test::ElapsedMs;
using vesk::test::ServerTest;

// The high-water mark of this process's resident memory (the server runs in
// it), in MiB, since the last resetPeak().
long peakMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    }
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// How long the searches given up below may still run: a bound for a slow,
// loaded machine, within the 15 minutes scripts/test gives a test.
constexpr int kSearchesEndWithinMs = 600000;

class RequestBoundsTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("create table notes(ID int, Body varchar(200))\r\ngo\r\n"
                            "insert into notes values(1,'一')"));
        addClerk();
        // The notes panel (node 7), through which the clerk's group may add.
        exec(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(7,0,'便笺',2,0)\r\ngo\r\n"
                            "insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly,NoAdd,Nodelete) values(7,'01',1,0,0,0)"));
        settings.Workers = 2;
        settings.RequestsPerUser = 2;
    }

    // An import (11) of `rows` rows into notes.
    static CSendData import(int rows)
    {
        CSendData r = request(RequestCommand::ImportRows);
        r.TableName = QStringLiteral("notes");
        r.Number1 = 7; // the notes panel
        QString xml = QStringLiteral("<D><FIELD><COL>ID</COL><COL>Body</COL></FIELD>");
        xml.reserve(rows * 48);
        for (int i = 1; i <= rows; ++i)
            xml += QStringLiteral("<ROW><ID>%1</ID><Body>第%1行</Body></ROW>").arg(i + 1);
        r.XmlData = xml + QStringLiteral("</D>");
        return r;
    }
};
VESK_SERVER_TEST_SUITE(RequestBoundsTest);

TEST_P(RequestBoundsTest, CallsThatAnswerNoInterruptAreAnsweredAtTheTimeLimit)
{
    settings.RequestTimeoutMs = 1000;
    startServer();
    const qint32 clerk = logInFrom("127.0.31.1", vesk::test::kClerk, ClerkDigest());
    const qint32 administrator = logInFrom("127.0.0.1", QStringLiteral("管理员"), DefaultPasswordDigest());
    ASSERT_NE(clerk, 0);
    ASSERT_NE(administrator, 0);
    // The engines' own searches compare the whole needle at each place of
    // the haystack inside one call, which looks at no interrupt: minutes for
    // these values (seconds for the LIKE, a pattern as long as a restricted
    // user may send, 1000 bytes, on 640,000 characters). SQLite's instr() and
    // LIKE are the server's own and answer at once. On PostgreSQL only an
    // administrator may search so (a restricted user's needle is a short
    // constant): the searches are the administrator's, and the clerk is the
    // other user.
    const bool postgres = GetParam() == Engine::Postgres;
    const qint32 searcher = postgres ? administrator : clerk;
    const char *const searcherFrom = postgres ? "127.0.0.1" : "127.0.31.1";
    const qint32 otherUser = postgres ? clerk : administrator;
    const char *const otherFrom = postgres ? "127.0.31.1" : "127.0.0.1";
    const QString position = QStringLiteral("select position(decode(repeat('00', 700000) || '01', 'hex') in "
                                            "decode(repeat('00', 1400000), 'hex')) as p");
    const QString instr = QStringLiteral("select instr(zeroblob(2400000), cast(zeroblob(1200000) || x'01' as blob)) as p");
    const QString like = QStringLiteral("select replace(hex(zeroblob(320000)), '0', 'a') like "
                                        "'%' || replace(hex(zeroblob(499)), '0', 'a') || 'b' as p");
    const QStringList searches = postgres ? QStringList{position, position} : QStringList{instr, like};
    std::vector<std::unique_ptr<CGetData>> replies(2);
    std::vector<long long> took(2, 0);
    std::vector<std::thread> senders;
    const auto start = Clock::now();
    for (int i = 0; i < 2; ++i) {
        senders.emplace_back([&, i] {
            replies[size_t(i)] = sendFrom(request(RequestCommand::Query, searches[i]), searcher, searcherFrom, 120000);
            took[size_t(i)] = ElapsedMs(start);
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Another user is served meanwhile, though both workers were taken.
    const auto other = sendFrom(request(RequestCommand::Query, QStringLiteral("select Body from notes")), otherUser,
                                otherFrom, 30000);
    const long long otherTook = ElapsedMs(start);
    for (std::thread &t : senders)
        t.join();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Status, 1) << qPrintable(other->Message);
    EXPECT_LT(otherTook, 10000);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(replies[size_t(i)]) << i;
        const CGetData &reply = *replies[size_t(i)];
        if (GetParam() == Engine::Sqlite) {
            EXPECT_EQ(reply.Status, 1) << qPrintable(reply.Message);
            EXPECT_TRUE(reply.ResultXml.contains(QStringLiteral("<P>0</P>"))) << qPrintable(reply.ResultXml);
        } else {
            EXPECT_EQ(reply.Status, 0);
            EXPECT_TRUE(reply.Message.contains(QStringLiteral("请求执行超过1000毫秒"))) << qPrintable(reply.Message);
        }
        EXPECT_LT(took[size_t(i)], 10000) << i;
        std::printf("%s answered after %lld ms\n", qPrintable(searches[i].left(24)), took[size_t(i)]);
    }
    std::printf("another user's query answered after %lld ms\n", otherTook);

    // The searches given up (PostgreSQL's) keep their user's turns until they
    // really end: the user's next request runs only once one of them has (its
    // backend is gone by then), on workers and connections that serve as before.
    // Nothing ends them sooner: some seconds on a fast machine, minutes where
    // two of them share a slow machine's cores with other work.
    const auto next = sendFrom(request(RequestCommand::Query, QStringLiteral("select Body from notes")), searcher,
                               searcherFrom, kSearchesEndWithinMs);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Status, 1) << qPrintable(next->Message);
    if (postgres) {
        platform::db::RowSet rows;
        platform::db::Error error;
        bool produced = false;
        ASSERT_TRUE(local->m_MainConnection.GetConnection()->execute(
            QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() and "
                           "query like 'select position%'"),
            {}, &rows, &produced, nullptr, &error))
            << qPrintable(error.description);
        EXPECT_LE(rows.value(0, 0).integer(), 1);
    }
}

// SQLite's LIKE goes through the value once for a pattern of up to 1024
// characters between wildcards: a restricted user's patterns stay short.
TEST_P(RequestBoundsTest, ARestrictedUsersLikePatternsAreShort)
{
    if (GetParam() != Engine::Sqlite)
        GTEST_SKIP() << "PostgreSQL's LIKE answers no cancel: a restricted user's pattern there is a short constant";
    startServer();
    const QString pattern = QStringLiteral("select 'ab' like '%' || replace(hex(zeroblob(%1)), '0', 'a') || 'b' as p");
    logInAsClerk();
    const auto fits = submit(request(RequestCommand::Query, pattern.arg(499)));
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->Status, 1) << qPrintable(fits->Message);
    const auto tooLong = submit(request(RequestCommand::Query, pattern.arg(500)));
    ASSERT_TRUE(tooLong);
    EXPECT_EQ(tooLong->Status, 0);
    EXPECT_TRUE(tooLong->Message.contains(QStringLiteral("pattern too complex"))) << qPrintable(tooLong->Message);
    logIn();
    const auto administrator = submit(request(RequestCommand::Query, pattern.arg(5000)));
    ASSERT_TRUE(administrator);
    EXPECT_EQ(administrator->Status, 1) << qPrintable(administrator->Message);
}

TEST_P(RequestBoundsTest, AnAdministratorsLargeImportRunsPastTheRequestLimit)
{
    settings.RequestTimeoutMs = 1000;
    startServer();
    SetServerWaitTimeout(600000);
    const CSendData rows = import(120000);

    logInAsClerk();
    auto start = Clock::now();
    const auto refused = submit(rows);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Status, 0);
    EXPECT_TRUE(refused->Message.contains(QStringLiteral("请求执行超过1000毫秒"))) << qPrintable(refused->Message);
    // Only a bound against hanging: sending and reading the rows alone took
    // ten seconds on two loaded cores.
    EXPECT_LT(ElapsedMs(start), 60000);

    logIn();
    start = Clock::now();
    const auto imported = submit(rows);
    const long long tookMs = ElapsedMs(start);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->Status, 1) << qPrintable(imported->Message);
    std::printf("120000 rows imported in %lld ms\n", tookMs);
    const auto count = submit(request(RequestCommand::Query, QStringLiteral("select count(*) as n from notes")));
    ASSERT_TRUE(count);
    EXPECT_TRUE(count->ResultXml.contains(QStringLiteral("120001"))) << qPrintable(count->ResultXml.left(400));
}

TEST_P(RequestBoundsTest, AReplyPastTheMemoryBudgetIsRefusedBeforeItIsMade)
{
    limits.MemoryBudgetBytes = 32 << 20;
    startServer();
    logIn();
    const QString numbered =
        GetParam() == Engine::Postgres
            ? QStringLiteral("select i, 'row number ' || i as t from generate_series(1, %1) as g(i)")
            : QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i < %1) "
                             "select i, 'row number ' || i as t from n");
    const auto few = submit(request(RequestCommand::Query, numbered.arg(20000)));
    ASSERT_TRUE(few);
    EXPECT_EQ(few->Status, 1) << qPrintable(few->Message);
    EXPECT_TRUE(few->ResultXml.contains(QStringLiteral("row number 20000")));

    // A million rows: some hundreds of megabytes as a reply, made and read here.
    resetPeak();
    const long before = peakMiB();
    const auto many = submit(request(RequestCommand::Query, numbered.arg(1000000)));
    const long grown = peakMiB() - before;
    ASSERT_TRUE(many);
    EXPECT_EQ(many->Status, 0);
    EXPECT_TRUE(many->Message.contains(QStringLiteral("内存预算(32MB)"))) << qPrintable(many->Message);
    EXPECT_LT(grown, 150);
    std::printf("a million rows refused; peak grew %ld MiB\n", grown);

    // The budget is whole again afterwards.
    const auto again = submit(request(RequestCommand::Query, numbered.arg(20000)));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Status, 1) << qPrintable(again->Message);
    EXPECT_EQ(server->memoryBudget().used(), 0);
}

// A master-and-detail save whose line holds 50,000 empty values under a
// relation of 50,000 pairs (an empty value of a related column is left out):
// done in time in proportion to its size, well within a
// limit that leaves a slow, loaded machine room, where matching every value
// against every pair took minutes.
TEST_P(RequestBoundsTest, AMasterDetailSaveIsDoneInTimeInProportionToItsSize)
{
    exec(QStringLiteral("create table orders(ID int primary key, No varchar(20))\r\ngo\r\n"
                        "create table lines(ID int primary key, OrderID int, Goods varchar(20))"));
    settings.RequestTimeoutMs = 20000;
    startServer();
    SetServerWaitTimeout(120000);
    logIn();
    constexpr int kMany = 50000;
    CSendData save = request(RequestCommand::SaveMasterDetail);
    save.XmlData = QStringLiteral("<SAVE><MAST LIST=\"orders\" ID=\"0\" KEYFIELD=\"ID\" KEYVALUE=\"\">"
                                  "<ITEM KEY=\"ID\">1</ITEM><ITEM KEY=\"No\">A-1</ITEM></MAST>"
                                  "<SUB><ITEM LIST=\"lines\" ID=\"0\" RELATION=\"%1\">"
                                  "<ROW STATUS=\"2\" KEYFIELD=\"ID\" KEYVAL=\"\"><ITEM KEY=\"ID\">5</ITEM>%2</ROW>"
                                  "</ITEM></SUB></SAVE>")
                       .arg(QStringLiteral("ID=OrderID;").repeated(kMany),
                            QStringLiteral("<ITEM KEY=\"Goods\"></ITEM>").repeated(kMany));
    const auto start = Clock::now();
    const auto saved = submit(save);
    const long long tookMs = ElapsedMs(start);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Status, 1) << qPrintable(saved->Message);
    std::printf("saved in %lld ms\n", tookMs);
    EXPECT_EQ(scalar(QStringLiteral("select OrderID from lines where ID=5")), QStringLiteral("1"));
}

// A query's filter and sort (applied by the server to the rows it read) are
// the request's own: a filter of 20,000 terms over 100,000 rows, a LIKE whose
// pattern of 100,000 characters fails late at every place of a 1,000,000
// character value, a sort naming one column 5,000 times over 10,000 rows that
// tie. Each is stopped at the request's time or done at once, so that the
// user's turn (one here) serves the next request at once, where each kept it
// for a minute or more.
TEST_P(RequestBoundsTest, AFilterOrSortOfTheRequestsOwnEndsByTheRequestsTime)
{
    settings.RequestTimeoutMs = 1000;
    settings.RequestsPerUser = 1;
    startServer();
    logIn();
    const bool pg = GetParam() == Engine::Postgres;
    const auto numbers = [pg](int count, const QString &name) {
        return pg ? QStringLiteral("select i as ID, %2 as Name from generate_series(1, %1) as g(i)").arg(count).arg(name)
                  : QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i < %1) "
                                   "select i as ID, %2 as Name from n")
                        .arg(count)
                        .arg(name);
    };
    struct Case {
        const char *what;
        QString query, filter, sort;
    };
    const Case cases[] = {
        {"a filter of many terms", numbers(100000, QStringLiteral("'n' || i")),
         QStringLiteral("(") + QStringList(20000, QStringLiteral("Name='x'")).join(QStringLiteral(" or ")) +
             QStringLiteral(")"),
         QString()},
        {"a LIKE failing late everywhere",
         pg ? QStringLiteral("select 1 as ID, repeat('a', 1000000) as Name")
            : QStringLiteral("select 1 as ID, replace(hex(zeroblob(500000)), '0', 'a') as Name"),
         QStringLiteral("Name like '*%1b'").arg(QString(100000, QLatin1Char('a'))), QString()},
        {"a sort naming a column again and again", numbers(10000, QStringLiteral("'n'")), QString(),
         QStringList(5000, QStringLiteral("Name")).join(QLatin1Char(','))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CSendData arranged = request(RequestCommand::Query, c.query);
        arranged.Text16 = c.filter;
        arranged.Text11 = c.sort;
        const auto start = Clock::now();
        const auto answered = submit(arranged);
        ASSERT_TRUE(answered);
        if (answered->Status != 1)
            EXPECT_TRUE(answered->Message.contains(QStringLiteral("请求执行超过1000毫秒"))) << qPrintable(answered->Message);
        const auto next = submit(request(RequestCommand::Query, QStringLiteral("select Body from notes")));
        const long long tookMs = ElapsedMs(start);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->Status, 1) << qPrintable(next->Message);
        std::printf("%s: the next request answered %lld ms after it was sent\n", c.what, tookMs);
        // A loaded machine's bound.
        EXPECT_LT(tookMs, 10000);
    }
}

} // namespace
