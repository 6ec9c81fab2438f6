/*
 * Stress test that master-detail saves are all or nothing under concurrency. Eight threads save
 * new orders with 20 lines each until a shared deadline, and every third save is made to fail
 * through an over-long last line. Two triggers add a write to a shared audit table on each save.
 * The test then checks that the order, line and audit counts, and each stored order's lines, match
 * the saves that answered status 1, and that failed saves left no rows.
 */
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/trigger_sql.h"
#include "write_fixture.h"

#include <QSet>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <vector>

namespace {

using vesk::test::WriteRequestTest;

constexpr int kThreads = 8;
constexpr int kDetails = 20;
// Each worker keeps starting saves until this long after the test begins.
constexpr auto kRunTime = std::chrono::seconds(10);
// Beyond this a thread is taken as stuck in a deadlock.
constexpr auto kGrace = std::chrono::seconds(120);

class WriteAtomicityTest : public WriteRequestTest {
protected:
    // One worker's result. committed holds the numbers whose save answered status 1, failed holds
    // the rest, and problems collects replies that contradict the expected outcome.
    struct Outcome {
        QStringList committed; // master numbers whose save answered status 1
        QStringList failed;
        QStringList problems;
    };

    // A new order with its lines; a failing one has a last line too long for its column.
    static QString saveDocument(const QString &no, bool failing)
    {
        // Builds a SAVE document: a MAST element for the orders list with the No item, and under
        // SUB one ITEM for the lines list related by ID=OrderID, holding one ROW per line.
        CXmlDoc doc;
        doc.AddSiblingElement("SAVE");
        doc.AddChildElement("MAST");
        for (const auto &[name, value] : {std::pair{"LIST", "orders"}, {"ID", "7"}, {"CTRLNAME", "orderForm"},
                                          {"KEYFIELD", "ID"}, {"KEYVALUE", ""}})
            doc.SetChildAttribute(name, value);
        doc.EnterElement();
        doc.AddChildElement("ITEM", no);
        doc.SetChildAttribute("KEY", "No");
        doc.LeaveElement();
        doc.AddChildElement("SUB");
        doc.EnterElement();
        doc.AddChildElement("ITEM");
        for (const auto &[name, value] : {std::pair{"LIST", "lines"}, {"ID", "8"}, {"CTRLNAME", "lineList"},
                                          {"RELATION", "ID=OrderID"}})
            doc.SetChildAttribute(name, value);
        doc.EnterElement();
        for (int i = 1; i <= kDetails; ++i) {
            doc.AddChildElement("ROW");
            doc.SetChildAttributeInt("STATUS", 2);
            doc.EnterElement();
            // The failing document's last Goods has 60 characters, more than the 40 the column
            // allows, so only the final row can fail. Each other line is "no/i", for example
            // "w3-7/12".
            const QString goods = failing && i == kDetails ? QString(60, QChar('x')) : QString("%1/%2").arg(no).arg(i);
            doc.AddChildElement("ITEM", goods);
            doc.SetChildAttribute("KEY", "Goods");
            doc.AddChildElement("ITEM", QString::number(i));
            doc.SetChildAttribute("KEY", "Qty");
            doc.LeaveElement();
        }
        return doc.GetDocText();
    }

    Outcome work(int worker, std::chrono::steady_clock::time_point deadline)
    {
        Outcome out;
        for (int seq = 0; std::chrono::steady_clock::now() < deadline; ++seq) {
            const QString no = QString("w%1-%2").arg(worker).arg(seq);
            // For example, worker 0 fails at seq 0, 3 and 6, and worker 1 at seq 2 and 5. Any
            // thread that runs at least three saves therefore tries both kinds.
            const bool failing = (worker + seq) % 3 == 0;
            CSendData r = request(RequestCommand::SaveMasterDetail);
            r.XmlData = saveDocument(no, failing);
            const auto reply = send(r);
            if (reply->Status == 1) {
                out.committed << no;
                // A save that was meant to fail but committed breaks atomicity.
                if (failing)
                    out.problems << no + " committed although its last line fails";
            } else {
                out.failed << no;
                // A good save must succeed, and a failing one must explain itself.
                if (!failing)
                    out.problems << no + ": " + reply->Message;
                else if (reply->Message.isEmpty())
                    out.problems << no + " failed without a message";
            }
        }
        return out;
    }
};
VESK_DATABASE_TEST_SUITE(WriteAtomicityTest);

TEST_P(WriteAtomicityTest, MasterDetailSavesFromEightThreadsAreAllOrNothing)
{
    // The after-insert trigger on orders adds one audit row per committed order. The before-insert
    // trigger on lines touches audit rows, so concurrent saves compete for the same table.
    addTrigger(7, "orderForm", TriggerMoment::AfterInsert, "insert into audit(Note) values('?No')");
    addTrigger(8, "lineList", TriggerMoment::BeforeInsert, "update audit set Note=Note where Note='?Goods'");
    const auto deadline = std::chrono::steady_clock::now() + kRunTime;
    std::vector<std::future<Outcome>> workers;
    for (int w = 0; w < kThreads; ++w)
        workers.push_back(std::async(std::launch::async, [this, w, deadline] { return work(w, deadline); }));
    QStringList committed, failed;
    for (int w = 0; w < kThreads; ++w) {
        // Each worker gets the grace period beyond the run time. A stuck worker is reported and
        // the process exits at once, since destroying a future from std::async waits for its
        // thread.
        if (workers[size_t(w)].wait_until(deadline + kGrace) != std::future_status::ready) {
            ADD_FAILURE() << "worker " << w << " did not finish: deadlock";
            std::_Exit(1);
        }
        const Outcome out = workers[size_t(w)].get();
        EXPECT_TRUE(out.problems.isEmpty()) << "worker " << w << ": " << qPrintable(out.problems.mid(0, 5).join('\n'));
        EXPECT_FALSE(out.committed.isEmpty());
        EXPECT_FALSE(out.failed.isEmpty());
        committed += out.committed;
        failed += out.failed;
    }

    // Counts match the replies.
    EXPECT_EQ(count("orders"), committed.size());
    // Every committed order must bring all of its 20 lines.
    EXPECT_EQ(count("lines"), committed.size() * kDetails);
    EXPECT_EQ(count("audit"), committed.size());
    // Every committed set is complete, under its own master.
    CADORecordset rs(db);
    // For each order this gives its line count, its smallest Goods and its largest Qty. The left
    // join keeps an order that has no lines, with a count of 0.
    VESK_DB_ASSERT(rs, OpenQuery("select o.No, count(l.ID), min(l.Goods), max(l.Qty) from orders o left join lines l "
                                 "on l.OrderID=o.ID group by o.No"));
    QSet<QString> stored;
    for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext()) {
        const QString no = rs.GetFieldTextAt(0, 6, 1);
        stored.insert(no);
        EXPECT_EQ(rs.GetFieldTextAt(1, 6, 1), QString::number(kDetails)) << qPrintable(no);
        // As text, "no/1" sorts before "no/10" and "no/2", so it is the smallest Goods of a
        // complete set.
        EXPECT_EQ(rs.GetFieldTextAt(2, 6, 1), no + "/1") << qPrintable(no);
        EXPECT_EQ(rs.GetFieldTextAt(3, 6, 1), QString::number(kDetails)) << qPrintable(no);
    }
    // The set of stored numbers must equal the committed replies exactly: nothing missing and
    // nothing extra.
    EXPECT_EQ(stored, QSet<QString>(committed.begin(), committed.end()));
    // Every failed set left nothing.
    for (const QString &no : failed)
        ASSERT_FALSE(stored.contains(no)) << qPrintable(no);
    // No line may point at an order that does not exist.
    EXPECT_EQ(count("lines", "OrderID not in (select ID from orders)"), 0);
    std::printf("%lld sets committed and %lld rolled back in %lld s\n", static_cast<long long>(committed.size()),
                static_cast<long long>(failed.size()), static_cast<long long>(kRunTime.count()));
}

} // namespace
