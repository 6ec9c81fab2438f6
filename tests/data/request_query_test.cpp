/*
 * Tests for how a Query request's filter, sort and totals are built and applied to a four-row
 * goods table. SetUp fills the table and collects every debug message into `debugLines`, and
 * TearDown removes that sink again. `query` builds a Query request whose SQL contains Filter():
 * Text17 carries the filter items, Text16 a free condition and Text11 the sort. `idsOf` sends a
 * request and returns the first column of each row. The tests call BuildRequestFilter and
 * FillQueryNumbers directly and also check the rows, debug lines, messages and totals a sent
 * request yields.
 */
#include "core/request_command.h"
#include "data/ado_recordset.h"
#include "data/debug_message_sink.h"
#include "core/get_data.h"
#include "core/reply_status.h"
#include "data/query_requests.h"
#include "data/request_query.h"
#include "data_service_fixture.h"
#include "platform/request_deadline.h"

#include <QStringList>

#include <chrono>
#include <thread>

namespace {

using vesk::test::DataServiceTest;
using vesk::test::ReadItems;
using vesk::test::ReadRowsDocument;

class RequestQueryTest : public DataServiceTest {
protected:
    void SetUp() override
    {
        DataServiceTest::SetUp();
        // The rest needs the base fixture's database, so a skipped or failed base setup stops
        // here.
        if (IsSkipped() || HasFatalFailure())
            return;
        createGoods();
        // The rows cover the filter cases: row 2's name holds a doubled quote and its date is
        // 1900-01-01 00:00:00, which an empty Made value matches; row 3's name is non-ASCII; and
        // rows 1 and 4 share the name "bolt", with row 4's Made null.
        exec(QStringLiteral("insert into goods values(1,'bolt',1.5,4,'2013-03-05 08:00:00')\r\ngo\r\n"
                            "insert into goods values(2,'O''Brien nut',2.25,6,'1900-01-01 00:00:00')\r\ngo\r\n"
                            "insert into goods values(3,'螺丝',3,1,'2013-03-06 09:00:00')\r\ngo\r\n"
                            "insert into goods values(4,'bolt',4,3,null)"));
        // From here on every debug message is collected, so tests can compare the filter lines
        // their requests produce.
        SetDebugMessageSink([this](const QString &text) { debugLines << text; });
    }
    void TearDown() override
    {
        // Cleared before the base teardown so the sink never outlives the fixture its lambda
        // captures.
        SetDebugMessageSink(nullptr);
        DataServiceTest::TearDown();
    }
    // Keys go in as given and only values are HTML-escaped; for example, {{"ID","2"}} gives
    // <F><ITEM KEY="ID">2</ITEM></F>.
    static QString filterDoc(const QList<QPair<QString, QString>> &items)
    {
        QString doc = QStringLiteral("<F>");
        for (const auto &item : items)
            doc += QStringLiteral("<ITEM KEY=\"%1\">%2</ITEM>").arg(item.first, item.second.toHtmlEscaped());
        return doc + QStringLiteral("</F>");
    }
    // A failed reply is recorded and its rows, if any, are still read; ids come back as text.
    QStringList idsOf(const CSendData &query)
    {
        const auto reply = send(query);
        EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        QStringList ids;
        for (const QStringList &row : ReadRowsDocument(reply->ResultXml).rows)
            ids << row.value(0);
        return ids;
    }
    CSendData query(const QString &filterItems, const QString &condition = QString(), const QString &sort = QString())
    {
        CSendData r = request(RequestCommand::Query, QStringLiteral("select * from goods where Filter() order by ID"));
        r.Text17 = filterItems;
        r.Text16 = condition;
        r.Text11 = sort;
        return r;
    }
    QStringList debugLines;
};
VESK_DATABASE_TEST_SUITE(RequestQueryTest);

TEST_P(RequestQueryTest, FilterTextByColumnType)
{
    CADORecordset rs(db);
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select * from goods")));
    // The expected date literal depends on the Made column's type: a type other than 7 expects
    // quoted text, and 7 expects a #-delimited date.
    const bool dateIsTimestamp = rs.GetFieldType(QStringLiteral("Made")) != 7;
    const struct {
        QList<QPair<QString, QString>> items;
        QString condition;
        QString filter;
        bool refused;
    } cases[] = {
        {{{"Name", "bolt"}}, "", "Name='bolt'", false},
        {{{"Name", "O'Brien nut"}, {"ID", "2"}}, "", "Name='O''Brien nut' and ID=2", false},
        {{{"Made", ""}}, "",
         dateIsTimestamp ? "Made='1900-01-01 00:00:00'" : "Made=#1900-01-01 00:00:00#", false},
        {{}, "Qty>3", "Qty>3", false},
        {{{"ID", "1"}}, "Qty>3", "ID=1 and (Qty>3)", false},
        // The condition's "or" stays inside it, beside the master's values.
        {{{"ID", "1"}}, "Qty>3 or Qty<2", "ID=1 and (Qty>3 or Qty<2)", false},
        {{{"Nosuch", "5"}}, "", "Nosuch=5", false},
        // Outside quotes only numbers: anything else stops the query.
        {{{"ID", "1 or 1=1"}}, "", "", true},
        {{{"Qty", ""}}, "", "", true},
    };
    // Text values are quoted with doubled quotes, and an empty date becomes 1900-01-01 00:00:00.
    // Numbers and unknown columns stay bare, and the condition is joined with " and (...)". A
    // non-number or an empty value for a number column sets `refused` and returns an empty filter.
    for (const auto &c : cases) {
        CSendData r = query(c.items.isEmpty() ? QString() : filterDoc(c.items), c.condition);
        bool refused = false;
        EXPECT_EQ(BuildRequestFilter(r, rs, &refused), c.filter);
        EXPECT_EQ(refused, c.refused) << qPrintable(c.filter);
    }
    // The unclosed ITEM makes the items unreadable, so they are dropped and the condition stands
    // alone, without parentheses.
    CSendData malformed = query(QStringLiteral("<F><ITEM KEY=\"ID\">1</F>"), QStringLiteral("ID=2"));
    EXPECT_EQ(BuildRequestFilter(malformed, rs), QStringLiteral("ID=2"));
}

TEST_P(RequestQueryTest, FilterAndSortApplyToTheRows)
{
    // Without items, condition or sort, no filter is applied and nothing is logged.
    EXPECT_EQ(idsOf(query(QString())), QStringList({"1", "2", "3", "4"}));
    EXPECT_TRUE(debugLines.isEmpty());

    // Each applied filter logs exactly one success line, followed by the filter text as built.
    EXPECT_EQ(idsOf(query(filterDoc({{"Name", "O'Brien nut"}}))), QStringList{"2"});
    EXPECT_EQ(debugLines, QStringList{QStringLiteral("执行筛选成功:Name='O''Brien nut'")});
    EXPECT_EQ(idsOf(query(filterDoc({{"Name", "螺丝"}}))), QStringList{"3"});
    EXPECT_EQ(idsOf(query(filterDoc({{"Made", ""}}))), QStringList{"2"});
    // The bolts are rows 1 (Qty 4) and 4 (Qty 3), so Qty<4 leaves only row 4.
    EXPECT_EQ(idsOf(query(filterDoc({{"Name", "bolt"}}), QStringLiteral("Qty<4"))), QStringList{"4"});
    // Only bolts: the condition's "or" does not reach past the name's value.
    EXPECT_EQ(idsOf(query(filterDoc({{"Name", "bolt"}}), QStringLiteral("Qty<4 or ID=2"))), QStringList{"4"});
    // Prices 1.5, 2.25, 3 and 4 sorted descending give ids 4, 3, 2, 1.
    EXPECT_EQ(idsOf(query(QString(), QString(), QStringLiteral("Price DESC"))), QStringList({"4", "3", "2", "1"}));
}

// "Filter()" inside a literal is a value's text: the query compares with it as
// written, and a name typed as "Filter()查询" is stored as typed.
TEST_P(RequestQueryTest, FilterInsideALiteralIsAValue)
{
    // Row 5 is named Filter(): the quoted 'Filter()' stays a value and excludes it, while the bare
    // Filter() applies no filter.
    exec(QStringLiteral("insert into goods values(5,'Filter()',5,5,null)"));
    EXPECT_EQ(idsOf(request(RequestCommand::Query,
                            QStringLiteral("select * from goods where Name<>'Filter()' and Filter() order by ID"))),
              QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(idsOf(request(RequestCommand::Query, QStringLiteral("select * from goods where Name='Filter()'"))),
              QStringList{"5"});
    // A Query request may also run an update, and it succeeds with Status 1.
    const auto renamed = send(request(RequestCommand::Query, QStringLiteral("update goods set Name='Filter()查询' "
                                                                            "where ID=3")));
    ASSERT_EQ(renamed->Status, 1) << qPrintable(renamed->Message);
    EXPECT_EQ(idsOf(request(RequestCommand::Query, QStringLiteral("select * from goods where Name='Filter()查询'"))),
              QStringList{"3"});
}

TEST_P(RequestQueryTest, RefusedFiltersFail)
{
    // The recordset's refusal, and values that cannot stand where they go (no
    // number, or nothing, for a number column): each a failure naming the filter.
    const struct {
        QString items;
        QString condition;
        QString filter;
    } cases[] = {
        {QString(), QStringLiteral("Nosuch = = 3"), QStringLiteral("Nosuch = = 3")},
        {filterDoc({{"ID", "1 or 1=1"}}), QString(), QStringLiteral("ID=1 or 1=1")},
        {filterDoc({{"Name", "bolt"}, {"Qty", ""}}), QStringLiteral("Qty>3"), QStringLiteral("Name='bolt' and Qty= and (Qty>3)")},
    };
    // Every refusal gives Status 0, no rows, a message containing the filter as it would have been
    // built, and a single failure debug line.
    for (const auto &c : cases) {
        debugLines.clear();
        const auto reply = send(query(c.items, c.condition));
        EXPECT_EQ(reply->Status, 0) << qPrintable(c.filter);
        EXPECT_TRUE(reply->ResultXml.isEmpty()) << qPrintable(c.filter);
        EXPECT_TRUE(reply->Message.contains(c.filter)) << qPrintable(reply->Message);
        EXPECT_EQ(debugLines, QStringList{QStringLiteral("执行筛选失败:") + c.filter});
    }
    // For an empty Qty the message is nothing but the failure prefix and "Qty=".
    const auto refused = send(query(filterDoc({{"Qty", ""}})));
    EXPECT_EQ(refused->Message, QStringLiteral("执行筛选失败:Qty="));
}

TEST_P(RequestQueryTest, TotalsOfTheListedColumns)
{
    CSendData r = query(QString());
    // Text12 sums and Text13 averages. Price 1.5+2.25+3+4 = 10.75, Qty 4+6+1+3 = 14, and the
    // average price is 10.75/4 = 2.6875. Entries with no name before the dash, no dash, or nothing
    // at all are skipped, and an unknown column answers an empty value under its name.
    r.Text12 = QStringLiteral("Price-TotalPrice;Qty-TotalQty;-skipped;nodash;;");
    r.Text13 = QStringLiteral("Price-AvgPrice;Nosuch-Gone");
    const auto reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    const QList<QPair<QString, QString>> expected{{"TotalPrice", "10.750000"},
                                                   {"TotalQty", "14"},
                                                   {"AvgPrice", "2.687500"},
                                                   {"Gone", ""}};
    EXPECT_EQ(ReadItems(reply->Text2), expected) << qPrintable(reply->Text2);
    // A request that asks for no totals leaves Text2 empty.
    EXPECT_TRUE(send(query(QString()))->Text2.isEmpty());
}

// Totals asked of rows read before the request's time ran out are not
// summed past it: the numbers fail with the time's words, which end a write
// transaction the totals run in.
TEST_P(RequestQueryTest, TotalsStopAtTheRequestsTime)
{
    CSendData r = query(QString());
    r.Text12 = QStringLiteral("Price-TotalPrice;Qty-TotalQty");
    // The recordset is opened before the 1 ms deadline starts, and the 20 ms sleep ensures the
    // deadline has passed when the totals are summed.
    CADORecordset rs(service.m_MainConnection);
    ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select * from goods")));
    const platform::RequestDeadlineScope deadline(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    CGetData reply;
    // The reply starts out succeeded, so the switch to Failed comes from FillQueryNumbers itself;
    // no partial totals are left in Text2.
    reply.Status = ReplyStatus::Succeeded;
    EXPECT_FALSE(FillQueryNumbers(r, rs, reply));
    EXPECT_EQ(reply.Status, ReplyStatus::Failed);
    EXPECT_TRUE(reply.Text2.isEmpty()) << qPrintable(reply.Text2);
    EXPECT_TRUE(reply.Message.contains(QStringLiteral("请求执行超过1毫秒,已停止"))) << qPrintable(reply.Message);
}

} // namespace
