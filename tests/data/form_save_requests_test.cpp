#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/trigger_sql.h"
#include "write_fixture.h"

namespace {

using vesk::test::WriteRequestTest;

// Builds the documents of commands 52 and 53.
struct Row {
    int status;
    QString keyVal;
    QList<QPair<QString, QString>> items;
};

void addRows(CXmlDoc &doc, const QList<Row> &rows)
{
    doc.EnterElement();
    for (const Row &row : rows) {
        doc.AddChildElement("ROW");
        doc.SetChildAttributeInt("STATUS", row.status);
        doc.SetChildAttribute("KEYFIELD", "ID");
        doc.SetChildAttribute("KEYVAL", row.keyVal);
        doc.EnterElement();
        for (const auto &[key, value] : row.items) {
            doc.AddChildElement("ITEM", value);
            doc.SetChildAttribute("KEY", key);
        }
        doc.LeaveElement();
    }
    doc.LeaveElement();
}

void listAttributes(CXmlDoc &doc, const QString &table, int node, const QString &control)
{
    doc.SetChildAttribute("LIST", table);
    doc.SetChildAttributeInt("ID", node);
    doc.SetChildAttribute("CTRLNAME", control);
    doc.SetChildAttribute("SELFAUTOFIELD", "");
    doc.SetChildAttribute("AUTOFIELDREGULATION", "");
}

class FormSaveTest : public WriteRequestTest {
protected:
    // A master order (new when keyValue is empty) with lines related by ID=OrderID.
    QString masterDetail(bool withMaster, const QString &keyValue, const QList<QPair<QString, QString>> &master,
                         const QList<Row> &lines, const QString &relation = "ID=OrderID;NoSuchColumn=Goods")
    {
        CXmlDoc doc;
        doc.AddSiblingElement("SAVE");
        if (withMaster) {
            doc.AddChildElement("MAST");
            listAttributes(doc, "orders", 7, "orderForm");
            doc.SetChildAttribute("KEYFIELD", "ID");
            doc.SetChildAttribute("KEYVALUE", keyValue);
            doc.EnterElement();
            for (const auto &[key, value] : master) {
                doc.AddChildElement("ITEM", value);
                doc.SetChildAttribute("KEY", key);
            }
            doc.LeaveElement();
        }
        doc.AddChildElement("SUB");
        doc.EnterElement();
        doc.AddChildElement("ITEM");
        listAttributes(doc, "lines", 8, "lineList");
        doc.SetChildAttribute("RELATION", relation);
        addRows(doc, lines);
        doc.LeaveElement();
        return doc.GetDocText();
    }
};
VESK_DATABASE_TEST_SUITE(FormSaveTest);

TEST_P(FormSaveTest, DetailRowsReceiveTheNewMastersKey)
{
    addTrigger(8, "lineList", TriggerMoment::BeforeInsert, "insert into audit(Note) values('line of ?OrderID')");
    addTrigger(7, "orderForm", TriggerMoment::AfterInsert, "insert into audit(Note) values('order ?No')");
    CSendData r = request(RequestCommand::SaveMasterDetail);
    r.XmlData = masterDetail(true, "", {{"No", "MD-1"}},
                             {{2, "", {{"Goods", "a"}, {"Qty", "1"}}},
                              {0, "", {{"Goods", "skipped"}}},
                              {2, "", {{"Goods", "b"}, {"Qty", "2"}}}});
    const auto reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    const QString id = scalar("select ID from orders where No='MD-1'");
    EXPECT_EQ(reply->NewKey, id);
    EXPECT_EQ(count("lines", "OrderID=" + id), 2);
    EXPECT_EQ(count("lines", "Goods='skipped'"), 0);
    EXPECT_EQ(count("audit", QString("Note='line of %1'").arg(id)), 2);
    EXPECT_EQ(count("audit", "Note='order MD-1'"), 1);

    // A changed master keeps its key; changed and new lines.
    const QString line = scalar("select ID from lines where Goods='a'");
    r.XmlData = masterDetail(true, id, {{"Customer", "changed"}},
                             {{1, line, {{"Qty", "9"}}}, {2, "", {{"Goods", "c"}}}});
    const auto again = send(r);
    ASSERT_EQ(again->Status, 1) << qPrintable(again->Message);
    EXPECT_EQ(again->NewKey, id);
    EXPECT_EQ(scalar("select Customer from orders where ID=" + id), "changed");
    EXPECT_EQ(scalar("select Qty from lines where ID=" + line), "9");
    EXPECT_EQ(count("lines", "OrderID=" + id), 3);
}

// The after texts of a new master and of a new line take the keys the table
// gave them, which their rows do not send.
TEST_P(FormSaveTest, AfterTextsOfNewRowsTakeTheirNewKeys)
{
    addTrigger(7, "orderForm", TriggerMoment::AfterInsert, "update orders set Total=?ID where ID=?ID");
    addTrigger(8, "lineList", TriggerMoment::AfterInsert, "update lines set Price=?ID+?OrderID where ID=?ID");
    CSendData r = request(RequestCommand::SaveMasterDetail);
    // The second line sends its key column empty, as a grid sends every
    // column of a new row: the database makes the key, and the trigger gets it.
    r.XmlData = masterDetail(true, "", {{"No", "NK-1"}},
                             {{2, "", {{"Goods", "a"}}}, {2, "", {{"ID", ""}, {"Goods", "b"}}}});
    const auto reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    const QString id = scalar("select ID from orders where No='NK-1'");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(scalar("select Total from orders where ID=" + id).toDouble(), id.toInt());
    for (const char *goods : {"a", "b"}) {
        SCOPED_TRACE(goods);
        const QString line = scalar(QStringLiteral("select ID from lines where Goods='%1' and OrderID=%2").arg(goods, id));
        ASSERT_FALSE(line.isEmpty());
        EXPECT_EQ(scalar("select Price from lines where ID=" + line).toDouble(), line.toInt() + id.toInt());
    }
}

// The reply names the master by the key it holds after the save, a key its
// user changed too, and carries its row as the table holds it once the lines
// are stored: the panel's values as read for its next save.
TEST_P(FormSaveTest, TheMastersStoredRowAndKeyAreAnswered)
{
    addTrigger(8, "lineList", TriggerMoment::AfterInsert, "update orders set Total=?Qty*10 where ID=?OrderID");
    const QString id = insertOrder("MK-1");
    CSendData r = request(RequestCommand::SaveMasterDetail);
    r.XmlData = masterDetail(true, id, {{"ID", "77"}, {"Amount", "1.25"}}, {{2, "", {{"Goods", "a"}, {"Qty", "3"}}}});
    const auto reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->NewKey, "77");
    EXPECT_EQ(count("orders", "ID=" + id), 0);
    EXPECT_EQ(count("lines", "OrderID=77"), 1);
    const auto master = vesk::test::ReadRowsDocument(reply->ResultXml);
    ASSERT_EQ(master.rows.size(), 1);
    const auto value = [&](const char *column) { return master.rows[0].value(master.columns.indexOf(column)); };
    EXPECT_EQ(value("ID"), "77");
    EXPECT_EQ(value("NO"), "MK-1");
    EXPECT_EQ(value("AMOUNT"), "1.250000");
    EXPECT_EQ(value("TOTAL"), "30.000000");

    // A save that fails answers no row.
    r.XmlData = masterDetail(true, "77", {{"Amount", "x"}}, {});
    const auto refused = send(r);
    EXPECT_EQ(refused->Status, 0);
    EXPECT_TRUE(refused->ResultXml.isEmpty());
}

TEST_P(FormSaveTest, OneFailingRowTakesTheWholeSaveBack)
{
    const QString longName(60, QChar('x'));
    const struct {
        const char *label;
        QList<Row> lines;
    } cases[] = {
        {"second of three too long", {{2, "", {{"Goods", "a"}}}, {2, "", {{"Goods", longName}}}, {2, "", {{"Goods", "c"}}}}},
        {"changed row that is not there", {{2, "", {{"Goods", "a"}}}, {1, "424242", {{"Goods", "b"}}}}},
        {"key that is no literal", {{2, "", {{"Goods", "a"}}}, {1, "1 or 1=1", {{"Goods", "b"}}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        CSendData r = request(RequestCommand::SaveMasterDetail);
        r.XmlData = masterDetail(true, "", {{"No", "F"}}, c.lines);
        const auto reply = send(r);
        EXPECT_EQ(reply->Status, 0);
        EXPECT_FALSE(reply->Message.isEmpty());
        EXPECT_TRUE(reply->NewKey.isEmpty());
        EXPECT_EQ(count("orders"), 0);
        EXPECT_EQ(count("lines"), 0);
    }
}

TEST_P(FormSaveTest, FormSaveStoresTheChangedRowsOfEveryList)
{
    const QString order = insertOrder("FS-1");
    CXmlDoc doc;
    doc.AddSiblingElement("FORM");
    doc.AddChildElement("ITEM");
    listAttributes(doc, "orders", 7, "orderForm");
    addRows(doc, {{1, order, {{"Customer", "it's"}}}});
    doc.AddChildElement("ITEM");
    listAttributes(doc, "lines", 8, "lineList");
    addRows(doc, {{2, "", {{"OrderID", order}, {"Goods", "n"}}}, {3, "", {{"Goods", "ignored"}}}});
    CSendData r = request(RequestCommand::SaveForm);
    r.XmlData = doc.GetDocText();
    const auto reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(scalar("select Customer from orders where ID=" + order), "it's");
    EXPECT_EQ(count("lines", "OrderID=" + order), 1);

    // Nothing to store (no row, or only rows left alone): nothing failed, nothing
    // changed.
    for (const bool withRow : {false, true}) {
        CXmlDoc idle;
        idle.AddSiblingElement("FORM");
        idle.AddChildElement("ITEM");
        listAttributes(idle, "lines", 8, "lineList");
        if (withRow)
            addRows(idle, {{0, "", {{"Goods", "z"}}}});
        r.XmlData = idle.GetDocText();
        const auto idleReply = send(r);
        EXPECT_EQ(idleReply->Status, 1) << qPrintable(idleReply->Message);
        EXPECT_EQ(count("lines"), 1);
    }

    // Without a master only the detail rows are stored.
    r = request(RequestCommand::SaveMasterDetail);
    r.XmlData = masterDetail(false, "", {}, {{2, "", {{"OrderID", order}, {"Goods", "d"}}}});
    ASSERT_EQ(send(r)->Status, 1);
    EXPECT_EQ(count("lines", "OrderID=" + order), 2);
}

// A text that is no number, in the master or in one detail row, refuses the
// whole save, naming the column; nothing of it is stored.
TEST_P(FormSaveTest, ATextInANumberColumnRefusesTheWholeSave)
{
    const struct {
        const char *label;
        QList<QPair<QString, QString>> master;
        QList<Row> lines;
        const char *column;
    } cases[] = {
        {"master", {{"No", "M"}, {"Amount", "1.2.3"}}, {{2, "", {{"Goods", "a"}, {"Qty", "1"}}}}, "Amount"},
        // The same refusal twice in a row is named again, not taken for a silent one.
        {"master again", {{"No", "M"}, {"Amount", "x"}}, {{2, "", {{"Goods", "a"}, {"Qty", "1"}}}}, "Amount"},
        {"second line", {{"No", "M"}}, {{2, "", {{"Goods", "a"}, {"Qty", "1"}}}, {2, "", {{"Goods", "b"}, {"Qty", "-"}}}},
         "Qty"},
        {"price", {{"No", "M"}}, {{2, "", {{"Goods", "a"}, {"Price", "abc"}}}}, "Price"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        CSendData r = request(RequestCommand::SaveMasterDetail);
        r.XmlData = masterDetail(true, "", c.master, c.lines);
        const auto reply = send(r);
        EXPECT_EQ(reply->Status, 0);
        EXPECT_TRUE(reply->Message.contains(QStringLiteral("数据错误:%1的数据应为数值型").arg(c.column)))
            << qPrintable(reply->Message);
        EXPECT_EQ(count("orders"), 0);
        EXPECT_EQ(count("lines"), 0);
    }
    const QString order = insertOrder("FS-2");
    CXmlDoc doc;
    doc.AddSiblingElement("FORM");
    doc.AddChildElement("ITEM");
    listAttributes(doc, "lines", 8, "lineList");
    addRows(doc, {{2, "", {{"OrderID", order}, {"Goods", "n"}, {"Qty", "2026-01-01"}}}});
    CSendData r = request(RequestCommand::SaveForm);
    r.XmlData = doc.GetDocText();
    const auto reply = send(r);
    EXPECT_EQ(reply->Status, 0);
    EXPECT_TRUE(reply->Message.contains(QStringLiteral("Qty"))) << qPrintable(reply->Message);
    EXPECT_EQ(count("lines"), 0);
}

// PostgreSQL names a column by its first 63 bytes: a value whose key is the
// longer name (22 Chinese characters, 66 bytes) is stored in the column the
// engine made of it by every write, as SQLite stores it under the whole name;
// a new record's other columns still get their neutral values.
TEST_P(FormSaveTest, AValueForAColumnNameTheEngineCutsIsStored)
{
    const QString column = QStringLiteral("备注").repeated(11);
    ASSERT_GT(column.toUtf8().size(), 63);
    exec(pick("alter table orders add column %1 Text(40)", "alter table orders add column %1 varchar(40)").arg(column));
    const QString stored = QStringLiteral("select %1 from orders where No='%2'").arg(column);

    // Command 3, then 4.
    auto reply = send(writeRequest(RequestCommand::InsertRow, "orders", {{"No", "L3"}, {column, "三"}}));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(scalar(stored.arg("L3")), "三");
    EXPECT_EQ(scalar("select Qty from orders where No='L3'"), "0");
    const QString id = scalar("select ID from orders where No='L3'");
    reply = send(writeRequest(RequestCommand::UpdateRow, "orders", {{column, "四"}}, id));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(scalar(stored.arg("L3")), "四");

    // Command 52: a changed row and a new one.
    CXmlDoc form;
    form.AddSiblingElement("FORM");
    form.AddChildElement("ITEM");
    listAttributes(form, "orders", 7, "orderForm");
    addRows(form, {{1, id, {{column, "五二"}}}, {2, "", {{"No", "L52"}, {column, "新"}}}});
    CSendData r = request(RequestCommand::SaveForm);
    r.XmlData = form.GetDocText();
    reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(scalar(stored.arg("L3")), "五二");
    EXPECT_EQ(scalar(stored.arg("L52")), "新");

    // Command 53: a new master.
    r = request(RequestCommand::SaveMasterDetail);
    r.XmlData = masterDetail(true, "", {{"No", "L53"}, {column, "主"}}, {{2, "", {{"Goods", "a"}}}});
    reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(scalar(stored.arg("L53")), "主");
}

} // namespace

namespace {

// A rights row names its group by code and by name, and the rights are found
// by the name: a row stored under a name its sender read before another
// administrator renamed the group would be no group's. Whichever request
// stores a new row (an insert, an import, a form save), it takes the name the
// group bears as stored; a code no group has keeps the name it was sent with.
TEST_P(FormSaveTest, ANewRightsRowTakesTheNameItsGroupBearsAsStored)
{
    exec(QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('一部','001','00',0)"));
    const auto rightsRow = [](int node, const char *group) {
        return QList<QPair<QString, QString>>{{"ID", QString::number(node)}, {"ParentID", "0"},
                                              {"NodeName", "业务"},          {"NodeType", "2"},
                                              {"GroupName", group},          {"GroupLevel", "001"},
                                              {"NodeShow", "1"}};
    };
    // Command 3.
    CSendData insert = request(RequestCommand::InsertRow);
    insert.TableName = QStringLiteral("UserFuction");
    insert.KeyField = QStringLiteral("AutoID");
    insert.XmlData = rowDocument(rightsRow(1, "组001"));
    const auto inserted = send(insert);
    ASSERT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);
    // Command 11.
    CSendData import = request(RequestCommand::ImportRows);
    import.TableName = QStringLiteral("UserFuction");
    import.XmlData = QStringLiteral("<DATA><FIELD><COL>ID</COL><COL>GroupName</COL><COL>GroupLevel</COL></FIELD>"
                                    "<ROW><ID>2</ID><GroupName>组001</GroupName><GroupLevel>001</GroupLevel></ROW></DATA>");
    const auto imported = send(import);
    ASSERT_EQ(imported->Status, 1) << qPrintable(imported->Message);
    // Command 52.
    CXmlDoc doc;
    doc.AddSiblingElement("FORM");
    doc.AddChildElement("ITEM");
    listAttributes(doc, "UserFuction", 0, "rights");
    addRows(doc, {{2, "", rightsRow(3, "组001")}});
    CSendData form = request(RequestCommand::SaveForm);
    form.XmlData = doc.GetDocText();
    const auto saved = send(form);
    ASSERT_EQ(saved->Status, 1) << qPrintable(saved->Message);

    EXPECT_EQ(scalar("select count(*) from UserFuction where GroupLevel='001'"), "3");
    EXPECT_EQ(scalar("select count(*) from UserFuction where GroupLevel='001' and GroupName='一部'"), "3");

    // A code no group has: the row keeps the name it was sent with.
    insert.XmlData = rowDocument({{"ID", "4"}, {"GroupName", "无组"}, {"GroupLevel", "009"}, {"NodeShow", "1"}});
    const auto orphan = send(insert);
    ASSERT_EQ(orphan->Status, 1) << qPrintable(orphan->Message);
    EXPECT_EQ(scalar("select GroupName from UserFuction where GroupLevel='009'"), "无组");
}

// The after texts of a master and of each of its lines, new and changed, take
// every value the store converted as the row holds it: a number left empty as
// its 0, one typed "010", "+5" or "1e1" as its value, a date or time as the
// stored timestamp, a text trimmed. Each text finds its row by those values.
TEST_P(FormSaveTest, AfterTextsOfMastersAndLinesTakeEveryTypedFormAsTheRowHoldsIt)
{
    for (const int moment : {int(TriggerMoment::AfterInsert), int(TriggerMoment::AfterUpdate)}) {
        addTrigger(7, "orderForm", moment,
                   "insert into audit(Note) select No from orders where ID=?ID and Qty=?Qty and Amount=?Amount "
                   "and Made='?Made' and Customer='?Customer'");
        addTrigger(8, "lineList", moment, "update lines set Price=?Qty+0.5 where ID=?ID and Goods='?Goods'");
    }
    const struct {
        const char *qty, *amount, *made, *customer;
    } masters[] = {
        {"", "", "2013/3/5", " c1 "},
        {"010", "00.5", "10:30:00", "c2\t"},
        {"+5", "1.5E2", "2013-03-05T10:30:00", "c3"},
        {"-5", "-2.50", "2013-03-05", "c4"},
    };
    const QList<QPair<QString, QString>> lineForms{{" a ", ""}, {"b", "010"}, {"c\t", "+5"}, {"d", "1e1"}, {"e", "-3"}};
    int n = 0;
    for (const auto &m : masters) {
        const QString no = QStringLiteral("T-%1").arg(++n);
        SCOPED_TRACE(no.toStdString());
        const QList<QPair<QString, QString>> master{
            {"No", no}, {"Qty", m.qty}, {"Amount", m.amount}, {"Made", m.made}, {"Customer", m.customer}};
        QList<Row> lines;
        for (const auto &[goods, qty] : lineForms)
            lines.append({2, "", {{"Goods", goods}, {"Qty", qty}}});
        CSendData r = request(RequestCommand::SaveMasterDetail);
        r.XmlData = masterDetail(true, "", master, lines);
        const auto inserted = send(r);
        ASSERT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);
        const QString id = scalar("select ID from orders where No='" + no + "'");
        EXPECT_EQ(count("audit", "Note='" + no + "'"), 1);
        EXPECT_EQ(count("lines", "OrderID=" + id), lineForms.size());
        EXPECT_EQ(count("lines", "OrderID=" + id + " and Price=Qty+0.5"), lineForms.size());

        // The same forms saved again over the stored master and lines.
        exec("update lines set Price=0");
        QList<Row> changed;
        for (qsizetype i = 0; i < lineForms.size(); ++i) {
            const QString line = scalar(QStringLiteral("select ID from lines where OrderID=%1 and Goods='%2'")
                                            .arg(id, lineForms[i].first.trimmed()));
            changed.append({1, line, {{"Goods", lineForms[i].first}, {"Qty", lineForms[i].second}}});
        }
        r.XmlData = masterDetail(true, id, master, changed);
        const auto updated = send(r);
        ASSERT_EQ(updated->Status, 1) << qPrintable(updated->Message);
        EXPECT_EQ(count("audit", "Note='" + no + "'"), 2);
        EXPECT_EQ(count("lines", "OrderID=" + id + " and Price=Qty+0.5"), lineForms.size());
    }
}


// The lines take from their master the values its row holds: a real with every
// decimal, never the six a row shows, so that a line's link finds its master.
// Their texts before the store take an empty number as the 0 it is stored as.
TEST_P(FormSaveTest, LinesTakeTheMastersValuesAsItsRowHoldsThem)
{
    CSendData r = request(RequestCommand::SaveMasterDetail);
    const auto save = [&](const QString &no, const QString &emptyOrNot) {
        r.XmlData = masterDetail(true, "", {{"No", no}, {"Amount", "0.1234567"}},
                                 {{2, "", {{"Goods", " a "}, {"Qty", emptyOrNot}}}, {2, "", {{"Goods", "b"}, {"Qty", "2"}}}},
                                 "ID=OrderID;Amount=Price");
        return send(r);
    };
    const auto saved = save("R-1", "1");
    ASSERT_EQ(saved->Status, 1) << qPrintable(saved->Message);
    EXPECT_EQ(count("lines l, orders o", "l.OrderID=o.ID and l.Price=o.Amount and o.No='R-1'"), 2);

    addTrigger(8, "lineList", TriggerMoment::BeforeInsert,
               "insert into audit(Note) select 'line ?Goods' where ?Qty >= 0 and ?Price > 0");
    const auto again = save("R-2", "");
    ASSERT_EQ(again->Status, 1) << qPrintable(again->Message);
    EXPECT_EQ(count("lines l, orders o", "l.OrderID=o.ID and l.Price=o.Amount and o.No='R-2' and l.Qty=0"), 1);
    EXPECT_EQ(count("audit", "Note in ('line a','line b')"), 2);
}

} // namespace
