/*
 * Runs eight worker threads against the database fixture for ten seconds, each alternating paged
 * queries with small row imports through the executor, then checks that every imported row was
 * stored exactly once with its text intact. Each worker's loop in work() returns an Outcome with
 * its counts and problem messages. The test collects the futures under one absolute time limit,
 * and ends the whole process if a worker is stuck. The row count expected in the imported table is
 * built from the per-worker import counts, so an import is counted only when its reply reported
 * success.
 */
#include "core/request_command.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data_service_fixture.h"

#include <QSet>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <vector>

namespace {

using vesk::test::DataServiceTest;
using vesk::test::ReadRowsDocument;
using vesk::test::RowsDocument;

// Each worker runs until a shared deadline, not for a fixed number of steps, so query and import
// counts vary from run to run.
constexpr int kThreads = 8;
constexpr auto kRunTime = std::chrono::seconds(10);
// Beyond this a thread is taken as stuck in a deadlock.
constexpr auto kGrace = std::chrono::seconds(120);
// Must match the 200 rows SetUp generates; a goods query checks its reported total against this.
constexpr int kGoods = 200;
constexpr int kRowsPerImport = 5;

class ExecutorConcurrencyTest : public DataServiceTest {
protected:
    void SetUp() override
    {
        DataServiceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The first text of each pick uses SQLite syntax and the second PostgreSQL's. AutoID gives
        // imported rows their own key, so Worker and Seq are free to be checked for duplicates.
        exec(pick("create table goods(ID int, Name Text(40))\r\ngo\r\n"
                  "create table imported(AutoID INTEGER PRIMARY KEY AUTOINCREMENT, Worker int, Seq int, Name Text(40))",
                  "create table goods(ID int, Name varchar(40))\r\ngo\r\n"
                  "create table imported(AutoID serial primary key, Worker int, Seq int, Name varchar(40))"));
        exec(pick("with recursive n(i) as (select 1 union all select i+1 from n where i<200) "
                  "insert into goods select i, 'g' || i from n",
                  "insert into goods select i, 'g' || i from generate_series(1, 200) as i"));
    }

    // Problems are collected as text rather than asserted inside the thread, so the main thread
    // reports them per worker.
    struct Outcome {
        int queries = 0;
        int imports = 0;
        QStringList problems;
    };

    // Alternates queries (pages of goods, the growing import table) and imports
    // of a few rows each until the deadline.
    Outcome work(int worker, std::chrono::steady_clock::time_point deadline)
    {
        Outcome out;
        for (int step = 0; std::chrono::steady_clock::now() < deadline; ++step) {
            // Steps cycle in threes: 0 is a goods page, 1 an imported-table page, 2 an import, so
            // about a third of the steps write.
            if (step % 3 == 2) {
                CSendData import = request(RequestCommand::ImportRows);
                import.TableName = QStringLiteral("imported");
                QString doc = QStringLiteral("<DATA><FIELD><COL>Worker</COL><COL>Seq</COL><COL>Name</COL></FIELD>");
                for (int r = 0; r < kRowsPerImport; ++r) {
                    // Seq advances only after a successful import, so a worker's stored Seq values
                    // should run from 0 to imports*5-1. For example, the third successful import
                    // (imports == 2) writes Seq 10 to 14.
                    const int seq = out.imports * kRowsPerImport + r;
                    // The apostrophe and the &amp; entity test quoting and XML decoding: worker 3,
                    // Seq 7 must come back as w3 '7' &.
                    doc += QStringLiteral("<ROW><Worker>%1</Worker><Seq>%2</Seq><Name>w%1 '%2' &amp;</Name></ROW>")
                               .arg(worker)
                               .arg(seq);
                }
                import.XmlData = doc + QStringLiteral("</DATA>");
                const auto reply = send(import);
                if (reply->Status != 1)
                    out.problems << QStringLiteral("import: ") + reply->Message;
                else
                    ++out.imports;
                continue;
            }
            // Pages spread over 0 to 19 so that threads read different slices at once.
            const int page = (worker + step) % 20;
            CSendData query = request(RequestCommand::Query, step % 3 == 0
                                                                 ? QStringLiteral("select ID, Name from goods order by ID")
                                                                 : QStringLiteral("select * from imported where Filter()"));
            // Number3 carries the page size and Number4 the page index; in the reply, Number4
            // carries the total row count.
            query.Number3 = 10;
            query.Number4 = page;
            const auto reply = send(query);
            const RowsDocument rows = ReadRowsDocument(reply->ResultXml);
            if (reply->Status != 1 || !rows.wellFormed || reply->ServerDate.isEmpty()) {
                out.problems << QStringLiteral("query: status %1 %2").arg(reply->Status).arg(reply->Message);
                continue;
            }
            if (step % 3 == 0) {
                // Page p of goods ordered by ID starts at ID p*10+1; for example, worker 2 at step
                // 3 reads page 5, whose first ID is 51.
                if (reply->Number4 != kGoods || rows.rows.size() != 10
                    || rows.rows[0].value(0) != QString::number(page * 10 + 1))
                    out.problems << QStringLiteral("goods page %1: %2 rows of %3").arg(page).arg(rows.rows.size()).arg(reply->Number4);
            } else if (rows.columns.size() != 4 || rows.rows.size() > 10) {
                out.problems << QStringLiteral("imported page: %1 columns, %2 rows").arg(rows.columns.size()).arg(rows.rows.size());
            }
            ++out.queries;
        }
        return out;
    }
};
VESK_DATABASE_TEST_SUITE(ExecutorConcurrencyTest);

TEST_P(ExecutorConcurrencyTest, MixedQueriesAndImportsFromEightThreads)
{
    const auto deadline = std::chrono::steady_clock::now() + kRunTime;
    std::vector<std::future<Outcome>> workers;
    for (int w = 0; w < kThreads; ++w)
        workers.push_back(std::async(std::launch::async, [this, w, deadline] { return work(w, deadline); }));

    std::vector<int> imports(kThreads, 0);
    int queries = 0;
    for (int w = 0; w < kThreads; ++w) {
        // The limit is absolute, so workers checked later do not each get a fresh grace period.
        if (workers[size_t(w)].wait_until(deadline + kGrace) != std::future_status::ready) {
            ADD_FAILURE() << "worker " << w << " did not finish: deadlock";
            // Threads that never end cannot be joined; end the run instead of hanging.
            std::_Exit(1);
        }
        const Outcome out = workers[size_t(w)].get();
        // At most the first five problems are printed to keep the output readable.
        EXPECT_TRUE(out.problems.isEmpty()) << "worker " << w << ": " << qPrintable(out.problems.mid(0, 5).join('\n'));
        EXPECT_GT(out.queries, 0);
        EXPECT_GT(out.imports, 0);
        imports[size_t(w)] = out.imports;
        queries += out.queries;
    }

    // Every imported row is there exactly once, with its text intact.
    CADORecordset rs(db);
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select Worker, Seq, Name from imported")));
    // Pairs of (Worker, Seq) detect a row that was stored twice.
    QSet<QPair<int, int>> seen;
    int expected = 0;
    for (int w = 0; w < kThreads; ++w)
        expected += imports[size_t(w)] * kRowsPerImport;
    // For example, a worker with 4 successful imports contributes 20 rows.
    EXPECT_EQ(rs.GetRecordCount(), expected);
    for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext()) {
        int worker = -1, seq = -1;
        QString name;
        rs.GetFieldInt(0, worker);
        rs.GetFieldInt(1, seq);
        rs.GetFieldString(2, name);
        EXPECT_FALSE(seen.contains({worker, seq})) << worker << "/" << seq << " twice";
        seen.insert({worker, seq});
        // This is a fatal check because the next line indexes imports by the worker value.
        ASSERT_TRUE(worker >= 0 && worker < kThreads);
        EXPECT_LT(seq, imports[size_t(worker)] * kRowsPerImport);
        EXPECT_EQ(name, QStringLiteral("w%1 '%2' &").arg(worker).arg(seq));
    }
    // Dividing by rows per import turns the row total back into the number of successful imports.
    std::printf("%d queries and %d imports of %d rows in %lld s\n", queries, expected / kRowsPerImport, kRowsPerImport,
                static_cast<long long>(kRunTime.count()));
}

} // namespace
