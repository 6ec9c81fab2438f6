// Rows of tables without a primary key are found by the key their write names
// (the request's key field and value, a row's KEYFIELD and KEYVAL, a detail
// list's links, a calculation's receiving row), not by comparing every column
// with its value as read: that misses a row whose values the engine gives back
// in another form (SQLite: a date written without its time, -1 for true;
// PostgreSQL: a time with microseconds) or that a trigger of the write changed.
#include "core/xml_doc.h"
#include "data/trigger_sql.h"
#include "write_fixture.h"

#include <QStringList>

namespace {

using vesk::test::ReadRowsDocument;
using vesk::test::WriteRequestTest;

// Fixture whose two tables, slips and slipLines, have no primary key. Each engine gets the same
// seed: S1 with lines L1 and L2, S2 with line L3, and every Total at 0. On SQLite, Made is written
// as a bare date and Done as -1. On PostgreSQL, Made comes from clock_timestamp(). Either way, a
// row read back differs from what was written, which is the case the tests below need.
class KeylessRowsTest : public WriteRequestTest {
protected:
    void SetUp() override
    {
        WriteRequestTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // pick takes the SQLite text first and the PostgreSQL text second. Each text holds several
        // statements separated by a "go" line, which is the form these tests pass to exec.
        exec(pick("create table slips(Code varchar(10), Body varchar(50), Made DateTime, Done bit, Total int)"
                  "\r\ngo\r\ncreate table slipLines(Slip varchar(10), Line varchar(10), Goods varchar(20), Made DateTime)"
                  "\r\ngo\r\ninsert into slips values('S1','a','2025-01-02',-1,0),('S2','b','2025-01-03',0,0)"
                  "\r\ngo\r\ninsert into slipLines values('S1','L1','x','2025-01-02'),('S1','L2','y','2025-01-02'),"
                  "('S2','L3','z','2025-01-03')",
                  "create table slips(Code varchar(10), Body varchar(50), Made timestamp default clock_timestamp(), "
                  "Done boolean, Total int)\r\ngo\r\n"
                  "create table slipLines(Slip varchar(10), Line varchar(10), Goods varchar(20), "
                  "Made timestamp default clock_timestamp())\r\ngo\r\n"
                  "insert into slips(Code,Body,Done,Total) values('S1','a',true,0),('S2','b',false,0)\r\ngo\r\n"
                  "insert into slipLines(Slip,Line,Goods) values('S1','L1','x'),('S1','L2','y'),('S2','L3','z')"));
    }

    // Every write to slips names its row only through KeyField Code and the quoted key it is
    // given, for example "'S1'". There is no primary key to fall back on.
    CSendData slipRequest(qint32 command, const Items &items, const QString &key)
    {
        CSendData r = writeRequest(command, QStringLiteral("slips"), items, key);
        r.KeyField = QStringLiteral("Code");
        return r;
    }

    // Body and Total are joined into one string, so "a:0" for the seed row S1 shows both the
    // written column and any change a trigger or calculation made to Total.
    QString slip(const char *code) { return scalar(QStringLiteral("select Body || ':' || Total from slips where Code='%1'").arg(code)); }
    QString lines() { return scalar(QStringLiteral("select count(*) from slipLines")); }
    QString goods(const char *line) { return scalar(QStringLiteral("select Goods from slipLines where Line='%1'").arg(line)); }

    // A "ROW" of a save document: a changed row found by `keyField`=`keyValue`.
    static void addChangedRow(CXmlDoc &doc, const char *keyField, const char *keyValue, const Items &items)
    {
        // STATUS 1 marks the row as changed. KEYVAL carries the key as SQL text, quoted as in
        // "'L1'". EnterElement and LeaveElement put the ITEMs inside this ROW, then bring the
        // cursor back so the next row added becomes its sibling.
        doc.AddChildElement(QStringLiteral("ROW"));
        doc.SetChildAttribute(QStringLiteral("STATUS"), QStringLiteral("1"));
        doc.SetChildAttribute(QStringLiteral("KEYFIELD"), QString::fromUtf8(keyField));
        doc.SetChildAttribute(QStringLiteral("KEYVAL"), QString::fromUtf8(keyValue));
        doc.EnterElement();
        for (const auto &[key, value] : items) {
            doc.AddChildElement(QStringLiteral("ITEM"), value);
            doc.SetChildAttribute(QStringLiteral("KEY"), key);
        }
        doc.LeaveElement();
    }
    // The tests pass the same node id and control name here as to addTrigger and addCalculation (7
    // with orderForm, 8 with lineList).
    static void listAttributes(CXmlDoc &doc, const char *table, int node, const char *control)
    {
        doc.SetChildAttribute(QStringLiteral("LIST"), QString::fromUtf8(table));
        doc.SetChildAttributeInt(QStringLiteral("ID"), node);
        doc.SetChildAttribute(QStringLiteral("CTRLNAME"), QString::fromUtf8(control));
    }
};
VESK_DATABASE_TEST_SUITE(KeylessRowsTest);

// The before-update statement raises Total from 0 to 1 before the write's own update. A lookup
// that compared every column with the values read earlier would then miss the row. Found by Code,
// it gets both changes, "changed:1", and S2 stays "b:0".
TEST_P(KeylessRowsTest, ASingleRowUpdateFindsItsRowByItsKey)
{
    // The write's own before-update statement stamps the row first.
    addTrigger(7, QStringLiteral("orderForm"), TriggerMoment::BeforeUpdate,
               QStringLiteral("update slips set Total=Total+1 where Code='~Code'"));
    const auto reply = send(slipRequest(RequestCommand::UpdateRow, {{"Body", "changed"}}, QStringLiteral("'S1'")));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->NewKey, "S1");
    EXPECT_EQ(slip("S1"), "changed:1");
    EXPECT_EQ(slip("S2"), "b:0");
}

// The orders update runs calculation 7. Text6, Text7 and Text8 name the receiving table, key field
// and key value, so N = 5 from "select 5 as N" lands in S2's Total only.
TEST_P(KeylessRowsTest, ACalculationsReceivingRowIsFoundByItsKey)
{
    const QString order = insertOrder("K-1");
    addCalculation(7, QStringLiteral("orderForm"), 7, QStringLiteral("select 5 as N"), QStringLiteral("Total=N"),
                   QStringLiteral("slipForm"));
    CSendData r = writeRequest(RequestCommand::UpdateRow, QStringLiteral("orders"), {{"Customer", "c2"}}, order);
    r.Text6 = QStringLiteral("slips");
    r.Text7 = QStringLiteral("Code");
    r.Text8 = QStringLiteral("'S2'");
    const auto reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(slip("S2"), "b:5");
    EXPECT_EQ(slip("S1"), "a:0");
}

// A receiving row whose key names two rows gets no values: the write that
// ran the calculation is refused as a whole.
TEST_P(KeylessRowsTest, ACalculationWhoseReceivingKeyNamesTwoRowsIsRefused)
{
    // A second S2 row makes the receiving key name two rows. The whole write is refused: no Total
    // changes, and the order keeps its Customer "c".
    exec(QStringLiteral("insert into slips(Code,Body,Total) values('S2','c',0)"));
    const QString order = insertOrder("K-1");
    addCalculation(7, QStringLiteral("orderForm"), 7, QStringLiteral("select 5 as N"), QStringLiteral("Total=N"),
                   QStringLiteral("slipForm"));
    CSendData r = writeRequest(RequestCommand::UpdateRow, QStringLiteral("orders"), {{"Customer", "c2"}}, order);
    r.Text6 = QStringLiteral("slips");
    r.Text7 = QStringLiteral("Code");
    r.Text8 = QStringLiteral("'S2'");
    const auto reply = send(r);
    EXPECT_EQ(reply->Status, 0);
    EXPECT_EQ(reply->Message, QStringLiteral("计算结果的接收行不唯一:slips Code='S2' 有2行"));
    EXPECT_EQ(scalar(QStringLiteral("select sum(Total) from slips")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select Customer from orders where ID=%1").arg(order)), QStringLiteral("c"));
}

// The refusal names the key as the write gave it: a key's own "%1" is no place
// for the count.
TEST_P(KeylessRowsTest, ARefusalNamesAKeyHoldingAPercentSignAsGiven)
{
    // Both rows hold the key S%1. The message must show "S%1" literally and put 2 as the row
    // count; the key's own "%1" must not receive the count. Neither row is deleted.
    exec(QStringLiteral("insert into slips(Code,Body,Total) values('S%1','c',0),('S%1','d',0)"));
    const auto reply = send(slipRequest(RequestCommand::DeleteRow, {}, QStringLiteral("'S%1'")));
    EXPECT_EQ(reply->Status, 0);
    EXPECT_EQ(reply->Message, QStringLiteral("要删除的行不唯一:slips Code='S%1' 有2行"));
    EXPECT_EQ(count(QStringLiteral("slips"), QStringLiteral("Code='S%1'")), 2);
}

// Two saves in turn. First, a form save changes only L1's Goods, and L2 keeps "y". Then a
// master-and-detail save changes S2's Body and its line L3.
TEST_P(KeylessRowsTest, SavesOfManyRowsFindEachRowByItsKey)
{
    // A form save of one list's changed row.
    CXmlDoc form;
    form.AddSiblingElement(QStringLiteral("SAVE"));
    form.AddChildElement(QStringLiteral("ITEM"));
    listAttributes(form, "slipLines", 8, "lineList");
    form.EnterElement();
    addChangedRow(form, "Line", "'L1'", {{"Goods", "x2"}});
    form.LeaveElement();
    CSendData r = request(RequestCommand::SaveForm);
    r.XmlData = form.GetDocText();
    auto reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(goods("L1"), "x2");
    EXPECT_EQ(goods("L2"), "y");

    // A master and one of its lines, both changed.
    CXmlDoc save;
    save.AddSiblingElement(QStringLiteral("SAVE"));
    save.AddChildElement(QStringLiteral("MAST"));
    listAttributes(save, "slips", 7, "orderForm");
    save.SetChildAttribute(QStringLiteral("KEYFIELD"), QStringLiteral("Code"));
    save.SetChildAttribute(QStringLiteral("KEYVALUE"), QStringLiteral("'S2'"));
    save.EnterElement();
    save.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("b2"));
    save.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("Body"));
    save.LeaveElement();
    save.AddChildElement(QStringLiteral("SUB"));
    // The SUB element holds one list ITEM, which carries the slipLines attributes and the
    // Code=Slip relation. The changed row goes inside that ITEM, so two LeaveElement calls are
    // needed to close it.
    save.EnterElement();
    save.AddChildElement(QStringLiteral("ITEM"));
    listAttributes(save, "slipLines", 8, "lineList");
    save.SetChildAttribute(QStringLiteral("RELATION"), QStringLiteral("Code=Slip"));
    save.EnterElement();
    addChangedRow(save, "Line", "'L3'", {{"Goods", "z2"}});
    save.LeaveElement();
    save.LeaveElement();
    r = request(RequestCommand::SaveMasterDetail);
    r.XmlData = save.GetDocText();
    reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->NewKey, "S2");
    EXPECT_EQ(slip("S2"), "b2:0");
    EXPECT_EQ(goods("L3"), "z2");
    // Three lines remain, so both changes were updates to existing rows. Nothing was added or
    // removed.
    EXPECT_EQ(lines(), "3");
}

// A write whose key value another row holds too answers the one row it
// stored: an insert, an update that gave the row that key, and a master saved
// with its lines.
TEST_P(KeylessRowsTest, AWriteAnswersTheRowItStoredWhenItsKeyRepeats)
{
    // The reply's rows document names its columns in upper case, hence "BODY". If that column is
    // missing, indexOf gives -1 and value() yields an empty string for each row.
    const auto bodyOf = [](const CGetData &reply) {
        const auto doc = ReadRowsDocument(reply.ResultXml);
        const qsizetype body = doc.columns.indexOf(QStringLiteral("BODY"));
        QStringList bodies;
        for (const QStringList &row : doc.rows)
            bodies << row.value(body);
        return bodies;
    };
    // S1 already exists, so after this insert two rows share Code S1. The reply must hold only the
    // new row, "second", and not the seed row "a".
    auto reply = send(slipRequest(RequestCommand::InsertRow, {{"Code", "S1"}, {"Body", "second"}}, QString()));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->NewKey, "S1");
    EXPECT_EQ(bodyOf(*reply), QStringList({"second"}));
    EXPECT_EQ(count(QStringLiteral("slips"), QStringLiteral("Code='S1'")), 2);

    // The update moves S2 to Code S1, making three S1 rows. The reply still lists only the row it
    // changed.
    reply = send(slipRequest(RequestCommand::UpdateRow, {{"Code", "S1"}, {"Body", "moved"}}, QStringLiteral("'S2'")));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->NewKey, "S1");
    EXPECT_EQ(bodyOf(*reply), QStringList({"moved"}));

    // The master is saved with an empty KEYVALUE, so it is stored as a new row. That makes four S1
    // rows, and the reply again lists only "fourth".
    CXmlDoc save;
    save.AddSiblingElement(QStringLiteral("SAVE"));
    save.AddChildElement(QStringLiteral("MAST"));
    listAttributes(save, "slips", 7, "orderForm");
    save.SetChildAttribute(QStringLiteral("KEYFIELD"), QStringLiteral("Code"));
    save.SetChildAttribute(QStringLiteral("KEYVALUE"), QString());
    save.EnterElement();
    for (const auto &[key, value] : Items{{"Code", "S1"}, {"Body", "fourth"}}) {
        save.AddChildElement(QStringLiteral("ITEM"), value);
        save.SetChildAttribute(QStringLiteral("KEY"), key);
    }
    save.LeaveElement();
    CSendData r = request(RequestCommand::SaveMasterDetail);
    r.XmlData = save.GetDocText();
    reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(bodyOf(*reply), QStringList({"fourth"}));
    EXPECT_EQ(count(QStringLiteral("slips"), QStringLiteral("Code='S1'")), 4);
}

// The detail lines of a deleted master are found by their links; each line's
// delete statements still run, before and after.
TEST_P(KeylessRowsTest, AMastersDetailLinesAreDeletedByTheirLinks)
{
    // Both triggers belong to list 8, lineList, the same as the LIST document below. In each
    // statement, ?Line takes the Line of the row being deleted.
    addTrigger(8, QStringLiteral("lineList"), TriggerMoment::BeforeDelete,
               QStringLiteral("insert into audit(Note) values('before ?Line')"));
    addTrigger(8, QStringLiteral("lineList"), TriggerMoment::AfterDelete,
               QStringLiteral("insert into audit(Note) values('after ?Line')"));
    CXmlDoc list;
    list.AddSiblingElement(QStringLiteral("LIST"));
    list.AddChildElement(QStringLiteral("ID"), QStringLiteral("8"));
    list.AddChildElement(QStringLiteral("CTRLNAME"), QStringLiteral("lineList"));
    list.AddChildElement(QStringLiteral("DATALIST"), QStringLiteral("slipLines"));
    list.AddChildElement(QStringLiteral("FIELDITEM"));
    list.EnterElement();
    list.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("S1"));
    list.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("Slip"));
    list.LeaveElement();
    CXmlDoc lists;
    lists.AddSiblingElement(QStringLiteral("LISTS"));
    lists.AddChildElement(QStringLiteral("ITEM"), list.GetDocText());

    // Text17 carries the LISTS document. Its one detail list, slipLines, links its lines by
    // Slip=S1, so deleting S1 also deletes L1 and L2 but leaves L3.
    CSendData r = slipRequest(RequestCommand::DeleteRow, {}, QStringLiteral("'S1'"));
    r.Number2 = 0;
    r.Text17 = lists.GetDocText();
    const auto reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(count(QStringLiteral("slips")), 1);
    EXPECT_EQ(lines(), "1");
    EXPECT_EQ(goods("L3"), "z");
    QStringList notes;
    CADORecordset rs(db);
    ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select Note from audit order by ID")));
    for (; rs.IsOpen() && !rs.IsEof(); rs.MoveNext())
        notes << rs.GetFieldTextAt(0, 6, 1);
    // The order shows that every line's before statement runs ahead of any after statement:
    // "before L1", "before L2", then "after L1", "after L2".
    EXPECT_EQ(notes, QStringList({"before L1", "before L2", "after L1", "after L2"}));
}

} // namespace
