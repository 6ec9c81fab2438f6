// The work a clerk's request causes before and after its statements (the
// totals of a query, the reply of a Word data request, splitting the text into
// statements, the sort and filter of the rows read) over real sockets: it
// stops at the request's time or is done at once, costs what the request's
// size does, lets go of the writers' lock when it stops, and counts what it
// builds against the reply budget.
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/system_schema.h"
#include "server_fixture.h"

#include <QStringList>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using platform::db::Engine;
using vesk::test::ClerkDigest;
using vesk::test::ElapsedMs;
using vesk::test::ServerTest;

const QString kTimeUp = QStringLiteral("请求执行超过1000毫秒");

// A bound for a slow, loaded machine: the work stopped at the request's time
// (1 s) lets its user's next request through long before, where it ran on for
// tens of seconds.
constexpr long long kNextWithinMs = 10000;

class RequestWorkBoundsTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("create table notes(ID int, Body varchar(200))\r\ngo\r\n"
                            "insert into notes values(1,'一')\r\ngo\r\n"
                            "insert into notes values(2,'二')\r\ngo\r\n"
                            "create table nums(ID int, Qty int)"));
        addClerk();
        // The notes panel (node 7), through which the clerk's group may add.
        exec(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(7,0,'便笺',2,0)\r\ngo\r\n"
                            "insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly,NoAdd,Nodelete) values(7,'01',1,0,0,0)"));
        settings.Workers = 4;
        settings.RequestsPerUser = 1;
        settings.RequestTimeoutMs = 1000;
    }

    void fillNums(int rows)
    {
        exec(GetParam() == Engine::Postgres
                 ? QStringLiteral("insert into nums select i, i from generate_series(1, %1) as g(i)").arg(rows)
                 : QStringLiteral("insert into nums with recursive n(i) as (select 1 union all select i+1 from n "
                                  "where i < %1) select i, i from n")
                       .arg(rows));
    }

    // The request from the clerk, then the clerk's next short query: how long
    // after the first was sent the second is answered (the clerk has one turn,
    // so the second waits for the first's work to end).
    long long nextAnsweredAfter(const CSendData &first, std::unique_ptr<CGetData> *firstReply)
    {
        const qint32 clerk = logInFrom("127.0.33.1", vesk::test::kClerk, ClerkDigest());
        EXPECT_NE(clerk, 0);
        const auto start = Clock::now();
        *firstReply = sendFrom(first, clerk, "127.0.33.1", 120000);
        const auto next =
            sendFrom(request(RequestCommand::Query, QStringLiteral("select Body from notes")), clerk, "127.0.33.1", 120000);
        const long long tookMs = ElapsedMs(start);
        EXPECT_TRUE(next);
        if (next) {
            EXPECT_EQ(next->Status, 1) << qPrintable(next->Message);
        }
        return tookMs;
    }
};
VESK_SERVER_TEST_SUITE(RequestWorkBoundsTest);

// 60,000 rows, 20,000 sums of one column: the column is summed once, and the
// rows of a sum are walked only until the request's time.
TEST_P(RequestWorkBoundsTest, AQuerysTotalsCostTheRowsOnceAndStopAtTheRequestsTime)
{
    fillNums(60000);
    startServer();
    CSendData query = request(RequestCommand::Query, QStringLiteral("select ID, Qty from nums"));
    query.Number3 = 10;
    query.Text12 = QStringLiteral("Qty-T;").repeated(20000);
    query.Text13 = QStringLiteral("Qty-A");
    std::unique_ptr<CGetData> reply;
    const long long tookMs = nextAnsweredAfter(query, &reply);
    ASSERT_TRUE(reply);
    // Summed once, the totals are there within the time.
    EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->Text2.count(QStringLiteral("<ITEM KEY=\"T\">1800030000</ITEM>")), 20000);
    EXPECT_TRUE(reply->Text2.contains(QStringLiteral("<ITEM KEY=\"A\">30000</ITEM>"))) << qPrintable(reply->Text2.right(200));
    std::printf("the next request answered %lld ms after the totals were asked\n", tookMs);
    EXPECT_LT(tookMs, kNextWithinMs);
}

// The totals of the refresh after a clerk's insert run after its commit: they
// are done at once (or stopped at the request's time), and another user's
// save meanwhile waits for no writers' lock; the insert stays stored.
TEST_P(RequestWorkBoundsTest, TheTotalsOfAnInsertsRefreshStopAtItsTimeAndLetOtherUsersWrite)
{
    fillNums(40000);
    startServer();
    const qint32 clerk = logInFrom("127.0.33.2", vesk::test::kClerk, ClerkDigest());
    const qint32 administrator = logInFrom("127.0.0.1", QStringLiteral("管理员"), DefaultPasswordDigest());
    ASSERT_NE(clerk, 0);
    ASSERT_NE(administrator, 0);
    CSendData insert = request(RequestCommand::InsertRow, QStringLiteral("select ID, Qty from nums"));
    insert.Number1 = 7;
    insert.TableName = QStringLiteral("notes");
    insert.KeyField = QStringLiteral("ID");
    CXmlDoc row;
    row.AddSiblingElement(QStringLiteral("Contents"));
    row.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("3"));
    row.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("ID"));
    insert.XmlData = row.GetDocText();
    insert.Text12 = QStringLiteral("Qty-T;").repeated(20000);
    std::unique_ptr<CGetData> inserted, next;
    long long insertedMs = 0, nextMs = 0;
    const auto start = Clock::now();
    std::thread sender([&] {
        inserted = sendFrom(insert, clerk, "127.0.33.2", 120000);
        insertedMs = ElapsedMs(start);
        // The clerk's one turn comes back once the insert's work has ended.
        next = sendFrom(request(RequestCommand::Query, QStringLiteral("select Body from notes")), clerk, "127.0.33.2",
                        120000);
        nextMs = ElapsedMs(start);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    CSendData save = request(RequestCommand::UpdateRow);
    save.Number1 = 7;
    save.TableName = QStringLiteral("notes");
    save.KeyField = QStringLiteral("ID");
    save.KeyValue = QStringLiteral("2");
    CXmlDoc body;
    body.AddSiblingElement(QStringLiteral("Contents"));
    body.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("改"));
    body.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("Body"));
    save.XmlData = body.GetDocText();
    const auto writeStart = Clock::now();
    const auto write = sendFrom(save, administrator, "127.0.0.1", 60000);
    const long long writeMs = ElapsedMs(writeStart);
    sender.join();
    ASSERT_TRUE(write);
    EXPECT_EQ(write->Status, 1) << qPrintable(write->Message);
    EXPECT_LT(writeMs, 5000);
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from notes where ID=3")), QStringLiteral("1"));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Status, 1) << qPrintable(next->Message);
    EXPECT_LT(nextMs, kNextWithinMs);
    std::printf("the insert answered after %lld ms, the clerk's next request after %lld ms; the other user's write "
                "took %lld ms\n",
                insertedMs, nextMs, writeMs);
    EXPECT_EQ(scalar(QStringLiteral("select Body from notes where ID=2")), QStringLiteral("改"));
}

// A Word data request whose inner grid's column list (copied into the reply
// once per row of the grid around it) makes a reply past the memory budget is
// refused, with the budget's words.
TEST_P(RequestWorkBoundsTest, AWordDataReplyCountsTheInnerGridsItCopiesAgainstTheBudget)
{
    limits.MemoryBudgetBytes = 32 << 20;
    settings.RequestTimeoutMs = 60000;
    fillNums(1000);
    startServer();
    SetServerWaitTimeout(120000);
    logInAsClerk();
    const QString inner = QString(20000, u';');
    CSendData word = request(RequestCommand::WordOutputData);
    word.TableName = QStringLiteral("<WORD><GRID FIELD=\"ID\" CTRL=\"select ID from nums\"><GRID FIELD=\"%1\" "
                                    "CTRL=\"\"/></GRID></WORD>")
                         .arg(inner);
    const auto refused = submit(word);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Status, 0) << refused->Text2.size();
    EXPECT_TRUE(refused->Message.contains(QStringLiteral("内存预算(32MB)"))) << qPrintable(refused->Message);

    // The same over a few rows fits.
    word.TableName.replace(QStringLiteral("from nums"), QStringLiteral("from nums where ID<=3"));
    const auto fits = submit(word);
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->Status, 1) << qPrintable(fits->Message);
    EXPECT_EQ(fits->Text2.count(inner), 3);
}

// A Word data grid whose column list names one column 150,000 times, the
// column having a long formula: the formula is filled and run once per row,
// not once per entry of the list, and the list stops at the request's time.
TEST_P(RequestWorkBoundsTest, AWordDataColumnNamedAgainIsMadeOncePerRow)
{
    fillNums(2);
    startServer();
    const QString formula = QStringLiteral("/*") + QString(400000, u'x') + QStringLiteral("*/ ?Qty * 2");
    CSendData word = request(RequestCommand::WordOutputData);
    word.TableName = QStringLiteral("<WORD><FIELDSET><Qty>%1</Qty></FIELDSET><GRID FIELD=\"%2\" "
                                    "CTRL=\"select Qty from nums where ID=2\"/></WORD>")
                         .arg(formula, QStringLiteral("Qty;").repeated(150000));
    std::unique_ptr<CGetData> reply;
    const long long tookMs = nextAnsweredAfter(word, &reply);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message.left(300));
    EXPECT_EQ(reply->Text2.count(QStringLiteral("<Qty>4</Qty>")), 150000);
    std::printf("the next request answered %lld ms after the Word data was asked\n", tookMs);
    EXPECT_LT(tookMs, kNextWithinMs);
}

// A clerk's save naming one column 80,000 times, each in another letter case
// and each with a value as read that the row no longer holds: the save is
// refused at once, naming the column once, rather than comparing every name
// with every name before while it holds the row for update.
TEST_P(RequestWorkBoundsTest, ASaveNamingAColumnManyTimesIsRefusedAtOnceNamingItOnce)
{
    const QString column = QStringLiteral("the_body_of_a_note_as_written");
    exec(QStringLiteral("create table wide(ID int primary key, %1 varchar(50))\r\ngo\r\n"
                        "insert into wide values(1,'a')")
             .arg(column));
    startServer();
    CXmlDoc body;
    body.AddSiblingElement(QStringLiteral("Contents"));
    for (int i = 0; i < 80000; ++i) {
        QString spelled = column;
        for (qsizetype at = 0, bit = 0; at < spelled.size(); ++at) {
            if (spelled[at] == u'_')
                continue;
            if (i & (1 << bit++))
                spelled[at] = spelled[at].toUpper();
        }
        body.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("c"));
        body.SetChildAttribute(QStringLiteral("KEY"), spelled);
        body.SetChildAttribute(QStringLiteral("OLD"), QStringLiteral("b"));
    }
    CSendData save = request(RequestCommand::UpdateRow);
    save.Number1 = 7;
    save.TableName = QStringLiteral("wide");
    save.KeyField = QStringLiteral("ID");
    save.KeyValue = QStringLiteral("1");
    save.XmlData = body.GetDocText();
    std::unique_ptr<CGetData> reply;
    const long long tookMs = nextAnsweredAfter(save, &reply);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 0);
    EXPECT_EQ(reply->Message, QStringLiteral("记录已被其他用户修改,请重新打开后再保存:") + column)
        << qPrintable(reply->Message.left(300));
    EXPECT_EQ(scalar(QStringLiteral("select %1 from wide where ID=1").arg(column)), QStringLiteral("a"));
    std::printf("the next request answered %lld ms after the save was sent\n", tookMs);
    EXPECT_LT(tookMs, kNextWithinMs);
}

// Texts that made the statement splitter search the rest of the text again
// and again: opening "$tag$"s that none closes, and comment lines between
// words that each made it look through the words gathered so far. Each is
// split at once and goes to the engine, which refuses it or answers it.
TEST_P(RequestWorkBoundsTest, SplittingAQueryIntoStatementsCostsItsLength)
{
    startServer();
    QString tags = QStringLiteral("select Body from notes where ID=1 ");
    for (int i = 0; i < 100000; ++i)
        tags += QStringLiteral("$t%1$ ").arg(i);
    const QString comments = QStringLiteral("insert ") + QStringLiteral("x ").repeated(80000)
                             + QStringLiteral("--\r\nwith ").repeated(80000);
    const QString explained = QStringLiteral("explain ") + QStringLiteral("analyze ").repeated(40000)
                              + QStringLiteral("--\r\nexplain analyze ").repeated(40000);
    for (const QString &sql : {tags, comments, explained}) {
        SCOPED_TRACE(qPrintable(sql.left(20)));
        std::unique_ptr<CGetData> reply;
        const long long tookMs = nextAnsweredAfter(request(RequestCommand::Query, sql), &reply);
        ASSERT_TRUE(reply);
        std::printf("%s: the next request answered %lld ms after it was sent\n", qPrintable(sql.left(12)), tookMs);
        EXPECT_LT(tookMs, kNextWithinMs);
    }
}

// A sort naming one of 1,600 columns 200,000 times and a filter of 150,000
// terms on the last of them: each name is found at once, not by walking
// every column, and the work stops at the request's time.
TEST_P(RequestWorkBoundsTest, ASortOrFilterOfManyEntriesOverManyColumnsCostsItsLength)
{
    startServer();
    QStringList columns;
    for (int i = 1; i <= 1600; ++i)
        columns << QStringLiteral("%1 as column_of_a_long_name_%2").arg(i).arg(i, 4, 10, QLatin1Char('0'));
    const QString query = QStringLiteral("select ") + columns.join(QStringLiteral(", "));
    CSendData sorted = request(RequestCommand::Query, query);
    sorted.Text11 = QStringList(200000, QStringLiteral("column_of_a_long_name_1600")).join(u',');
    CSendData filtered = request(RequestCommand::Query, query);
    filtered.Text16 = QStringList(150000, QStringLiteral("column_of_a_long_name_1600=1600")).join(QStringLiteral(" and "));
    for (const CSendData &r : {sorted, filtered}) {
        SCOPED_TRACE(r.Text11.isEmpty() ? "filter" : "sort");
        std::unique_ptr<CGetData> reply;
        const long long tookMs = nextAnsweredAfter(r, &reply);
        ASSERT_TRUE(reply);
        if (reply->Status != 1)
            EXPECT_TRUE(reply->Message.contains(kTimeUp)) << qPrintable(reply->Message.left(300));
        else
            EXPECT_TRUE(reply->ResultXml.contains(QStringLiteral("<COLUMN_OF_A_LONG_NAME_1600>1600<")));
        std::printf("the next request answered %lld ms after it was sent\n", tookMs);
        EXPECT_LT(tookMs, kNextWithinMs);
    }
}

} // namespace
