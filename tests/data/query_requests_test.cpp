/*
 * Exercises the data service's Query and QueryBatch requests and the XML rows documents they
 * answer with, per parameter of the database suite; onPostgres and pick switch the SQL where
 * databases differ. QueryRequestTest fills a goods table with 25 rows in SetUp, and query() builds
 * a Query request whose Number3 is the page size and Number4 the page. Replies carry the total row
 * count in Number4, the page count in Number3 and the page shown in Number2. Each test reads
 * ResultXml back through the document readers and checks columns, ADO type numbers, cell texts and
 * element names. RowsDocumentTest calls RecordsetToXml and BuildTotalsXml directly on open, closed
 * and null recordsets.
 */
#include "core/request_command.h"
#include "core/result_rows.h"
#include "core/object_encoding.h"
#include "core/ole_file.h"
#include "core/xml_stream_writer.h"
#include "data/ado_recordset.h"
#include "data/result_documents.h"
#include "data_service_fixture.h"
#include "platform/db/ado_types.h"

#include <QStringList>

namespace {

using vesk::test::DataServiceTest;
using vesk::test::ReadItems;
using vesk::test::ReadRowsDocument;
using vesk::test::RowsDocument;

class QueryRequestTest : public DataServiceTest {
protected:
    void SetUp() override
    {
        DataServiceTest::SetUp();
        // A skipped database or a failed base setup leaves nothing to fill.
        if (IsSkipped() || HasFatalFailure())
            return;
        createGoods();
        QStringList inserts;
        // Row i gets ID i, name 货i, price i x 1.5, Qty i % 4 and day i % 28 + 1 in two digits; ID
        // 3 thus gets price 4.5 and day 04, as the values test expects.
        for (int i = 1; i <= 25; ++i)
            inserts << QStringLiteral("insert into goods values(%1,'货%1',%2,%3,'2013-03-%4 08:00:00')")
                           .arg(i)
                           .arg(i * 1.5)
                           .arg(i % 4)
                           .arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        // The inserts go as one script, a go line between statements.
        exec(inserts.join(QStringLiteral("\r\ngo\r\n")));
    }
    // A page size of 0, the default, asks for every row.
    CSendData query(const QString &sql, qint32 pageSize = 0, qint32 page = 0)
    {
        CSendData r = request(RequestCommand::Query, sql);
        r.Number3 = pageSize;
        r.Number4 = page;
        return r;
    }
    // The first cell of each row, the ID in these queries.
    static QStringList ids(const RowsDocument &rows)
    {
        QStringList out;
        for (const QStringList &row : rows.rows)
            out << row.value(0);
        return out;
    }
};
VESK_DATABASE_TEST_SUITE(QueryRequestTest);

TEST_P(QueryRequestTest, PagesOfAQuery)
{
    // Ordering by ID fixes which ID each page starts with.
    const QString sql = QStringLiteral("select ID from goods where Filter() order by ID");
    // With 25 rows, size 10 gives 3 pages, the last holding 5; a negative page shows page 0; size
    // 5 at page 4 holds IDs 21 to 25 of 5 pages; size 100 has one page, so page 1 shows page 0
    // with no rows.
    const struct {
        qint32 pageSize, page;
        int rows;
        QString first;
        qint32 shownPage, pageCount;
    } cases[] = {
        {10, 0, 10, "1", 0, 3},
        {10, 1, 10, "11", 1, 3},
        {10, 2, 5, "21", 2, 3},
        // Past the end: the page shown is the last, the rows document has none.
        {10, 7, 0, "", 2, 3},
        {10, -4, 10, "1", 0, 3},
        {5, 4, 5, "21", 4, 5},
        {25, 0, 25, "1", 0, 1},
        {100, 1, 0, "", 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("page size %1, page %2").arg(c.pageSize).arg(c.page).toStdString());
        const auto reply = send(query(sql, c.pageSize, c.page));
        ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        // The total counts every matching row, whatever page is asked for.
        EXPECT_EQ(reply->Number4, 25);
        EXPECT_EQ(reply->Number3, c.pageCount);
        EXPECT_EQ(reply->Number2, c.shownPage);
        const RowsDocument rows = ReadRowsDocument(reply->ResultXml);
        ASSERT_TRUE(rows.wellFormed) << qPrintable(reply->ResultXml);
        EXPECT_EQ(rows.rows.size(), c.rows);
        EXPECT_EQ(ids(rows).value(0), c.first);
        // No row comes out with an empty ID.
        for (const QStringList &row : rows.rows)
            EXPECT_FALSE(row.value(0).isEmpty());
    }

    // Page size 0: every row, the paging numbers at their defaults.
    const auto all = send(query(sql));
    EXPECT_EQ(ReadRowsDocument(all->ResultXml).rows.size(), 25);
    EXPECT_EQ(all->Number4, 25);
    EXPECT_EQ(all->Number3, 0);
    // Without paging the page count stays 0 and the page shown -1.
    EXPECT_EQ(all->Number2, -1);

    // An empty result with paging shows page 0 of 0.
    const auto empty = send(query(QStringLiteral("select ID from goods where ID>100"), 10, 3));
    EXPECT_EQ(empty->Status, 1);
    EXPECT_EQ(empty->Number4, 0);
    EXPECT_EQ(empty->Number3, 0);
    // With no rows the page count and page shown are both 0, though page 3 was asked for.
    EXPECT_EQ(empty->Number2, 0);
    const RowsDocument none = ReadRowsDocument(empty->ResultXml);
    // The column list is written even when no row is.
    EXPECT_EQ(none.columns, QStringList{QStringLiteral("ID")});
    EXPECT_TRUE(none.rows.isEmpty());
}

TEST_P(QueryRequestTest, RowsDocumentTypesAndValues)
{
    const auto reply = send(query(QStringLiteral("select ID, Name, Price, Made from goods where ID=3")));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    const RowsDocument rows = ReadRowsDocument(reply->ResultXml);
    EXPECT_EQ(rows.root, QStringLiteral("DATA"));
    // Column names come upper-cased.
    EXPECT_EQ(rows.columns, QStringList({"ID", "NAME", "PRICE", "MADE"}));
    using namespace platform::db::ado;
    // One ADO type number per column; the date column reads as a timestamp on Postgres and as a
    // date elsewhere.
    EXPECT_EQ(rows.types, QList<int>({adInteger, adVarWChar, adDouble,
                                      onPostgres() ? adDBTimeStamp : adDate}));
    ASSERT_EQ(rows.rows.size(), 1);
    // Price 4.5 is written with six decimals, the date as year-month-day and hours, minutes,
    // seconds.
    EXPECT_EQ(rows.rows[0], QStringList({"3", "货3", "4.500000", "2013-03-04 08:00:00"}));
    // The layout of the document class: one element a line.
    EXPECT_TRUE(reply->ResultXml.startsWith(QStringLiteral("<DATA>\r\n<FIELD>\r\n<COL TYPE=\"3\">ID</COL>\r\n")))
        << qPrintable(reply->ResultXml);
}

TEST_P(QueryRequestTest, QueriesThatOpenNothingOrFail)
{
    // A parameter left unfilled: success without rows.
    auto reply = send(query(QStringLiteral("select * from goods where ID=?ID")));
    EXPECT_EQ(reply->Status, 1);
    EXPECT_TRUE(reply->ResultXml.isEmpty());
    EXPECT_EQ(reply->Number4, 0);

    // An empty statement also succeeds with no document.
    reply = send(query(QString()));
    EXPECT_EQ(reply->Status, 1);
    EXPECT_TRUE(reply->ResultXml.isEmpty());

    // A "?" inside a literal is a value's own (a search text): the query runs.
    exec(QStringLiteral("update goods set Name='谁?' where ID=1"));
    // The "?" stands inside a literal and after a comment marker; neither counts as a parameter,
    // so the query runs and finds ID 1.
    reply = send(query(QStringLiteral("select ID from goods where Name like '%谁?%' -- ?")));
    EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->Number4, 1);
    // So is one that no name follows, in the statement's code too: an operator.
    if (onPostgres()) {
        // The jsonb operator "?" is followed by a blank and a literal, not a name, so the
        // statement is left as written.
        reply = send(query(QStringLiteral("select ID from goods where '{\"a\":1}'::jsonb ? 'a' and ID=1")));
        EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_EQ(reply->Number4, 1);
    }

    // A statement without rows runs and answers only the status.
    reply = send(query(QStringLiteral("update goods set Qty=9 where ID=1")));
    EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_TRUE(reply->ResultXml.isEmpty());
    // The update's effect is checked by counting the rows it changed.
    EXPECT_EQ(send(query(QStringLiteral("select ID from goods where Qty=9")))->Number4, 1);
    // A comment inside it leaves it whole, wherever the comment stands.
    for (const char *sql : {"update goods set Qty=8 -- 只改第二行\r\nwhere ID=2",
                            "update goods set Qty=8\r\n-- 只改第二行\r\nwhere ID=2",
                            "update goods set Qty=8--只改第二行\r\nwhere ID=2"}) {
        // Qty is reset before each form, so the count of 1 below proves this form's update and not
        // an earlier one's.
        exec(QStringLiteral("update goods set Qty=0 where ID=2"));
        reply = send(query(QString::fromUtf8(sql)));
        EXPECT_EQ(reply->Status, 1) << sql << qPrintable(reply->Message);
        // Only ID 2 may have Qty 8: the where clause after the comment still applied.
        EXPECT_EQ(send(query(QStringLiteral("select ID from goods where Qty=8")))->Number4, 1) << sql;
    }

    reply = send(query(QStringLiteral("select * from nosuch")));
    EXPECT_EQ(reply->Status, 0);
    // A failure answers status 0 and a message quoting the statement after SQL=.
    EXPECT_TRUE(reply->Message.contains(QStringLiteral("SQL=select * from nosuch"))) << qPrintable(reply->Message);
}

TEST_P(QueryRequestTest, ColumnNamesLoseLeadingDigitsOnlyInQueryPages)
{
    // pick chooses the statement for the database; the two differ only in the text type.
    exec(pick("create table t1(\"1st_name\" Text(10))", "create table t1(\"1st_name\" varchar(10))"));
    exec(QStringLiteral("insert into t1 values('a')"));
    const auto reply = send(query(QStringLiteral("select * from t1")));
    // The query page drops the leading digit: 1st_name becomes ST_NAME.
    EXPECT_EQ(ReadRowsDocument(reply->ResultXml).columns, QStringList{QStringLiteral("ST_NAME")});
    EXPECT_EQ(ReadRowsDocument(reply->ResultXml).rows.value(0), QStringList{QStringLiteral("a")});
    // The column keeps its digit here; its values stand under an element name
    // that may begin with it.
    const QString written = QueryRowsToXml(service, QStringLiteral("select * from t1"));
    // QueryRowsToXml keeps the digit in the column list and escapes it in the element name, its
    // character code wrapped in _x and _.
    EXPECT_TRUE(written.contains(QStringLiteral(">1ST_NAME</COL>"))) << qPrintable(written);
    EXPECT_TRUE(written.contains(QStringLiteral("<ROW>\r\n<_x0031_ST_NAME>a</_x0031_ST_NAME>\r\n</ROW>")))
        << qPrintable(written);
    // No rows, or no statement, gives an empty string rather than a bare root.
    EXPECT_TRUE(QueryRowsToXml(service, QStringLiteral("select * from t1 where 1=2")).isEmpty());
    EXPECT_TRUE(QueryRowsToXml(service, QString()).isEmpty());
    // With true leading digits go, 2013Amount giving AMOUNT; upper-casing raises the ASCII letters
    // and leaves ä as it is.
    EXPECT_EQ(ColumnElementName(QStringLiteral("2013Amount"), true), QStringLiteral("AMOUNT"));
    EXPECT_EQ(ColumnElementName(QStringLiteral("ä_name"), false), QStringLiteral("ä_NAME"));
}

// Columns whose names are no element names (a blank, a leading digit, digits
// alone) reach their cells as a Chinese one does, in a query's page, in the row
// an insert sends back, and for each reader of rows.
TEST_P(QueryRequestTest, EveryColumnReachesItsCells)
{
    // The same table in each database's text type.
    exec(pick("create table 名单(ID int, \"a b\" Text(10), \"1 c\" Text(10), 名称 Text(10), \"2013\" Text(10))",
              "create table 名单(ID int, \"a b\" varchar(10), \"1 c\" varchar(10), 名称 varchar(10), \"2013\" varchar(10))"));
    exec(QStringLiteral("insert into 名单 values(1,'甲 乙','c1','名一','年')"));
    const auto page = send(query(QStringLiteral("select * from 名单")));
    ASSERT_EQ(page->Status, 1) << qPrintable(page->Message);
    // As read back: blanks stay, "1 c" loses its digit but keeps the blank, and a name of digits
    // alone stays whole.
    const QStringList columns{"ID", "A B", " C", "名称", "2013"};
    const QStringList values{"1", "甲 乙", "c1", "名一", "年"};
    QStringList read;
    // The column reader, the row reader by column name, the rows document and the first-column
    // reader must all reach the same cells.
    ASSERT_TRUE(ReadResultColumns(page->ResultXml, &read));
    EXPECT_EQ(read, columns);
    QList<ResultRow> rows;
    ASSERT_TRUE(ReadResultRows(page->ResultXml, &rows));
    ASSERT_EQ(rows.size(), 1) << qPrintable(page->ResultXml);
    for (int i = 0; i < columns.size(); ++i)
        EXPECT_EQ(rows[0].value(columns[i]), values[i]) << qPrintable(columns[i]);
    EXPECT_EQ(ReadRowsDocument(page->ResultXml).rows.value(0), values);
    QStringList first;
    ASSERT_TRUE(ReadFirstColumnValues(send(query(QStringLiteral("select \"a b\" from 名单")))->ResultXml, &first));
    EXPECT_EQ(first, QStringList{"甲 乙"});

    CSendData insert = request(RequestCommand::InsertRow);
    insert.TableName = QStringLiteral("名单");
    insert.KeyField = QStringLiteral("ID");
    // Each ITEM names its column as created, unconverted.
    insert.XmlData = QStringLiteral("<Contents><ITEM KEY=\"ID\">2</ITEM><ITEM KEY=\"a b\">丙 丁</ITEM>"
                                    "<ITEM KEY=\"1 c\">c2</ITEM><ITEM KEY=\"名称\">名二</ITEM>"
                                    "<ITEM KEY=\"2013\">月</ITEM></Contents>");
    const auto written = send(insert);
    ASSERT_EQ(written->Status, 1) << qPrintable(written->Message);
    ASSERT_TRUE(ReadResultRows(written->ResultXml, &rows));
    ASSERT_EQ(rows.size(), 1) << qPrintable(written->ResultXml);
    // The row the insert sends back keeps the digit, "1 c" reading "1 C", unlike the query page.
    const QList<QPair<QString, QString>> expected{
        {"ID", "2"}, {"A B", "丙 丁"}, {"1 C", "c2"}, {"名称", "名二"}, {"2013", "月"}};
    for (const auto &[column, value] : expected)
        EXPECT_EQ(rows[0].value(column), value) << qPrintable(column);
}

TEST_P(QueryRequestTest, BatchAnswersFirstColumnsByName)
{
    // Each ITEM holds a named query as escaped XML text: rows, an error, no rows, an empty
    // statement, a number and Filter() inside a literal.
    CSendData batch = request(RequestCommand::QueryBatch,
                              QStringLiteral("<Q><ITEM NAME=\"names\">select Name, ID from goods where ID&lt;=2 order by ID</ITEM>"
                                             "<ITEM NAME=\"bad\">select * from nosuch</ITEM>"
                                             "<ITEM NAME=\"none\">select ID from goods where ID&gt;100</ITEM>"
                                             "<ITEM NAME=\"empty\"></ITEM>"
                                             "<ITEM NAME=\"prices\">select Price from goods where ID=1</ITEM>"
                                             "<ITEM NAME=\"filtered\">select Name from goods where Filter() and "
                                             "Name&lt;&gt;'Filter()' and ID=2</ITEM></Q>"));
    const auto reply = send(batch);
    EXPECT_EQ(reply->Status, 1);
    const QList<QPair<QString, QString>> items = ReadItems(reply->ResultXml, QStringLiteral("NAME"));
    QStringList names;
    for (const auto &item : items)
        names << item.first;
    // Every query answers under its name in request order, the failed and empty ones included.
    EXPECT_EQ(names, QStringList({"names", "bad", "none", "empty", "prices", "filtered"}));
    // An answer lists its first column's values as plain ITEM elements; Name comes first here, so
    // names are listed, not IDs.
    EXPECT_TRUE(reply->ResultXml.contains(QStringLiteral("<ITEM NAME=\"names\">\r\n<ITEM>货1</ITEM>\r\n<ITEM>货2</ITEM>")))
        << qPrintable(reply->ResultXml);
    // The failed query answers with an empty element while the batch status stays 1.
    EXPECT_TRUE(reply->ResultXml.contains(QStringLiteral("<ITEM NAME=\"bad\"/>"))) << qPrintable(reply->ResultXml);
    EXPECT_TRUE(reply->ResultXml.contains(QStringLiteral("<ITEM NAME=\"prices\">\r\n<ITEM>1.500000</ITEM>")));
    // "Filter()" reads "(1=1)" outside literals, as in every query.
    EXPECT_TRUE(reply->ResultXml.contains(QStringLiteral("<ITEM NAME=\"filtered\">\r\n<ITEM>货2</ITEM>")))
        << qPrintable(reply->ResultXml);
    // The failure is not lost: the reply names the query that failed.
    EXPECT_TRUE(reply->Message.startsWith(QStringLiteral("bad: CADORecordset Error"))) << qPrintable(reply->Message);
    // The error appears once, for the one bad query.
    EXPECT_EQ(reply->Message.count(QStringLiteral("CADORecordset Error")), 1);

    // XML that does not parse fails the whole batch and gives no document.
    const auto malformed = send(request(RequestCommand::QueryBatch, QStringLiteral("<Q><ITEM>")));
    EXPECT_EQ(malformed->Status, 0);
    EXPECT_TRUE(malformed->ResultXml.isEmpty());
}

} // namespace

namespace {

using vesk::test::DataServiceTest;
using vesk::test::ReadRowsDocument;
using vesk::test::RowsDocument;

class RowsDocumentTest : public DataServiceTest {};
VESK_DATABASE_TEST_SUITE(RowsDocumentTest);

TEST_P(RowsDocumentTest, StoredFilesByTheLongBinaryWish)
{
    // The binary column type of each database.
    exec(pick("create table files(ID int, Doc LongBinary)", "create table files(ID int, Doc bytea)"));
    COleFile file;
    file.First = QStringLiteral("合同.docx");
    file.Second = QStringLiteral("20130305101010.docx");
    platform::db::Error error;
    // The serialised COleFile is bound as a byte parameter through the connection's own
    // placeholder mark.
    ASSERT_TRUE(db.GetConnection()->execute(QStringLiteral("insert into files values(1, %1)")
                                                .arg(db.GetConnection()->placeholder(1)),
                                            {platform::db::Value::fromBytes(ObjectToBytes(&file))}, nullptr, nullptr,
                                            nullptr, &error))
        << qPrintable(error.description);
    CSendData query = request(RequestCommand::Query, QStringLiteral("select ID, Doc from files"));
    // With WantLongBinary 1 the cell shows First alone; with 0, First and Second joined by a
    // colon.
    for (const int want : {0, 1}) {
        query.WantLongBinary = want;
        const auto reply = send(query);
        ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        const RowsDocument rows = ReadRowsDocument(reply->ResultXml);
        // The column type stays long binary either way.
        EXPECT_EQ(rows.types.value(1), platform::db::ado::adLongVarBinary);
        EXPECT_EQ(rows.rows.value(0).value(1),
                  want ? QStringLiteral("合同.docx") : QStringLiteral("合同.docx:20130305101010.docx"));
    }
}

TEST_P(RowsDocumentTest, RequestAndRecordsetEdges)
{
    CSendData r = request(RequestCommand::Query);
    // Page size 10 and page -2.
    r.Number3 = 10;
    r.Number4 = -2;
    // No recordset, or a closed one: the root alone.
    EXPECT_EQ(RecordsetToXml(r, nullptr), QStringLiteral("<DATA/>\r\n"));
    CADORecordset closed(db);
    EXPECT_EQ(RecordsetToXml(r, &closed), QStringLiteral("<DATA/>\r\n"));
    // A closed recordset gives no totals document.
    EXPECT_TRUE(BuildTotalsXml(r, &closed).isEmpty());

    CADORecordset rs(db);
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select UserName from UserList")));
    // The UserList query yields one row here, and the page -2 is written back into the request as
    // 0, the page shown.
    EXPECT_EQ(RecordsetToXml(r, &rs).count(QStringLiteral("<ROW>")), 1);
    EXPECT_EQ(r.Number4, 0);
    // Neither list: no totals document at all.
    EXPECT_TRUE(BuildTotalsXml(r, &rs).isEmpty());
    // A Text12 whose entries name no column gives the bare root, not an empty string.
    r.Text12 = QStringLiteral("nodash;-x");
    EXPECT_EQ(BuildTotalsXml(r, &rs), QStringLiteral("<DATA/>\r\n"));
}

// The document written straight from the engine's texts is, character for
// character, the one the fields' texts make: nulls, empty texts, texts to
// escape, Chinese and characters beyond the basic plane, numbers (a null one
// reads as zero), dates, and a row added in the recordset (held apart from the
// engine's rows).
TEST_P(RowsDocumentTest, EngineTextsWriteTheDocumentTheFieldTextsWrite)
{
    // Rows with characters to escape, empty and null values, a character beyond the basic plane
    // and a long text.
    createGoods();
    exec(QStringLiteral("insert into goods values(1,'货<1> & \"x\"',1.5,2,'2013-03-04 08:00:00')\r\ngo\r\n"
                        "insert into goods values(2,'',null,null,null)\r\ngo\r\n"
                        "insert into goods values(3,null,0.1,-7,'2013-12-31 23:59:59')\r\ngo\r\n"
                        "insert into goods values(4,'😀 名字 and a text longer than a word',2.675,0,"
                        "'1999-01-01 00:00:00')"));
    CADORecordset rs(db);
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select ID, Name, Price, Qty, Made from goods order by ID")));
    ASSERT_TRUE(rs.AddNew());
    ASSERT_TRUE(rs.SetFieldInt(QStringLiteral("ID"), 5));
    ASSERT_TRUE(rs.SetFieldString(QStringLiteral("Name"), QStringLiteral("加的 <行> 😀")));
    // The added row lives in the recordset apart from the engine's rows.
    ASSERT_TRUE(rs.Update()) << qPrintable(rs.GetLastErrorText());

    CSendData r = request(RequestCommand::Query);
    const QString written = RecordsetToXml(r, &rs);
    // The expected document is built from field texts: a FIELD element listing each COL with its
    // TYPE, then a ROW per record with one element per upper-cased field name.
    XmlStreamWriter expected(QStringLiteral("DATA"));
    expected.BeginElement(u"FIELD");
    for (int i = 0; i < rs.GetFieldCount(); ++i)
        expected.AddElement(u"COL", rs.GetFieldName(i).toUpper(), u"TYPE", QString::number(rs.GetFieldTypeAt(i)));
    expected.EndElement();
    for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext()) {
        expected.BeginElement(u"ROW");
        // The 6 matches the six decimals written for prices.
        for (int i = 0; i < rs.GetFieldCount(); ++i)
            expected.AddElement(rs.GetFieldName(i).toUpper(), rs.GetFieldTextAt(i, 6, 1));
        expected.EndElement();
    }
    // Finish returns the whole text, compared character for character.
    EXPECT_EQ(written, expected.Finish());
    // Spot checks: <, > and & escaped but not the quote, null and empty names as <NAME/>, a null
    // price as 0.000000.
    for (const char *part : {"<NAME>货&lt;1&gt; &amp; \"x\"</NAME>", "<ID>2</ID>\r\n<NAME/>\r\n<PRICE>0.000000</PRICE>",
                             "<ID>3</ID>\r\n<NAME/>\r\n<PRICE>0.100000</PRICE>\r\n<QTY>-7</QTY>",
                             "<MADE>2013-12-31 23:59:59</MADE>", "<NAME>😀 名字 and a text longer than a word</NAME>",
                             "<NAME>加的 &lt;行&gt; 😀</NAME>"})
        EXPECT_TRUE(written.contains(QString::fromUtf8(part))) << part << "\n" << qPrintable(written);
}

} // namespace
