// An update that carries, beside each new value, the value its client read
// ("ITEM" attribute "OLD") is written only while the stored row still holds
// those values; a client that sends none is served as before.
#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "data/trigger_sql.h"
#include "data/values_as_read.h"
#include "sms_fixture.h"
#include "support/event_wait.h"
#include "write_fixture.h"

#include <QStringList>

#include <chrono>
#include <future>
#include <thread>

namespace {

using vesk::test::WriteRequestTest;

const QString kRefusal = QStringLiteral("记录已被其他用户修改,请重新打开后再保存");

// One written column: its new value and, unless null, the value as read.
struct Written {
    const char *column;
    QString value;
    QString read;
};

QString writtenDocument(const QList<Written> &items, const QString &root = QStringLiteral("Contents"))
{
    CXmlDoc doc;
    doc.AddSiblingElement(root);
    for (const Written &item : items) {
        doc.AddChildElement(QStringLiteral("ITEM"), item.value);
        doc.SetChildAttribute(QStringLiteral("KEY"), QString::fromUtf8(item.column));
        if (!item.read.isNull())
            doc.SetChildAttribute(QString::fromUtf16(kValueAsReadAttribute), item.read);
    }
    return doc.GetDocText();
}

class ValuesAsReadTest : public WriteRequestTest {
protected:
    void SetUp() override
    {
        WriteRequestTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("insert into orders(ID,No,Customer,Phone,Amount,Qty,Made) "
                            "values(1,'A-1','华北贸易',null,0.1234567891,3,'2013-03-05 08:30:00')"));
    }

    // The value of a column of order 1 as a client reads it with the record.
    QString asRead(const char *column) { return scalar(QStringLiteral("select %1 from orders where ID=1").arg(column)); }

    std::unique_ptr<CGetData> update(const QList<Written> &items)
    {
        CSendData r = writeRequest(RequestCommand::UpdateRow, QStringLiteral("orders"), {}, QStringLiteral("1"));
        r.XmlData = writtenDocument(items);
        return send(r);
    }

    // Command 53 with order 1 as the stored master and one new line.
    std::unique_ptr<CGetData> saveMasterDetail(const QList<Written> &master)
    {
        CXmlDoc doc;
        doc.AddSiblingElement(QStringLiteral("CONTENTS"));
        doc.AddChildElement(QStringLiteral("MAST"));
        for (const auto &[name, value] : QList<QPair<const char *, const char *>>{
                 {"LIST", "orders"}, {"ID", "7"}, {"CTRLNAME", "orderForm"}, {"KEYFIELD", "ID"}, {"KEYVALUE", "1"}})
            doc.SetChildAttribute(QString::fromUtf8(name), QString::fromUtf8(value));
        CXmlDoc items(writtenDocument(master));
        items.FindElement();
        doc.EnterElement();
        while (items.FindChildElement(QStringLiteral("ITEM"))) {
            doc.AddChildElement(QStringLiteral("ITEM"), items.GetChildText());
            doc.SetChildAttribute(QStringLiteral("KEY"), items.GetChildAttribute(QStringLiteral("KEY")));
            const QString read = QString::fromUtf16(kValueAsReadAttribute);
            if (items.HasChildAttribute(read))
                doc.SetChildAttribute(read, items.GetChildAttribute(read));
        }
        doc.LeaveElement();
        doc.AddChildElement(QStringLiteral("SUB"));
        doc.EnterElement();
        doc.AddChildElement(QStringLiteral("ITEM"));
        for (const auto &[name, value] : QList<QPair<const char *, const char *>>{
                 {"LIST", "lines"}, {"ID", "8"}, {"CTRLNAME", "lineList"}, {"RELATION", "ID=OrderID"}})
            doc.SetChildAttribute(QString::fromUtf8(name), QString::fromUtf8(value));
        doc.EnterElement();
        doc.AddChildElement(QStringLiteral("ROW"));
        doc.SetChildAttribute(QStringLiteral("STATUS"), QStringLiteral("2"));
        doc.EnterElement();
        doc.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("螺丝"));
        doc.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("Goods"));
        doc.LeaveElement();
        doc.LeaveElement();
        doc.LeaveElement();
        CSendData r = request(RequestCommand::SaveMasterDetail);
        r.XmlData = doc.GetDocText();
        return send(r);
    }
};
VESK_DATABASE_TEST_SUITE(ValuesAsReadTest);

TEST_P(ValuesAsReadTest, AnUpdateIsWrittenWhileTheStoredRowHoldsWhatWasRead)
{
    // The texts a result row gave the client.
    auto reply = update({{"Customer", QStringLiteral("华北贸易公司"), asRead("Customer")},
                         {"Amount", QStringLiteral("12.5"), asRead("Amount")},
                         {"Made", QStringLiteral("2014-01-01 00:00:00"), asRead("Made")},
                         {"Phone", QStringLiteral("010-1"), QStringLiteral("")}});
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(asRead("Customer"), QStringLiteral("华北贸易公司"));
    EXPECT_EQ(asRead("Amount").toDouble(), 12.5);
    EXPECT_EQ(asRead("Made"), QStringLiteral("2014-01-01 00:00:00"));
    EXPECT_EQ(asRead("Phone"), QStringLiteral("010-1"));

    // The values a client saved itself, as it typed them: the same text but for
    // the blanks the store trims, number, date or truth in another form.
    reply = update({{"Customer", QStringLiteral("华北"), QStringLiteral(" 华北贸易公司 ")},
                    {"Amount", QStringLiteral("7"), QStringLiteral("12.50")},
                    {"Qty", QStringLiteral("4"), QStringLiteral("3.0")},
                    {"Made", QStringLiteral("2015-01-01"), QStringLiteral("2014-01-01")}});
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(asRead("Customer"), QStringLiteral("华北"));
    EXPECT_EQ(asRead("Amount").toDouble(), 7.0);
    EXPECT_EQ(asRead("Qty"), QStringLiteral("4"));
    EXPECT_EQ(asRead("Made"), QStringLiteral("2015-01-01 00:00:00"));
    EXPECT_EQ(asRead("No"), QStringLiteral("A-1"));
}

TEST_P(ValuesAsReadTest, AValueChangedSinceItWasReadRefusesTheWholeUpdate)
{
    const QString customer = asRead("Customer");
    const QString amount = asRead("Amount");
    // Another user changed the customer meanwhile, then a number far below the
    // decimals a row shows.
    exec(QStringLiteral("update orders set Customer='华南贸易' where ID=1"));
    auto reply = update({{"No", QStringLiteral("A-2"), asRead("No")}, {"Customer", QStringLiteral("华东"), customer}});
    EXPECT_EQ(reply->Status, 0);
    EXPECT_EQ(reply->Message, kRefusal + QStringLiteral(":Customer"));
    EXPECT_EQ(asRead("No"), QStringLiteral("A-1"));
    EXPECT_EQ(asRead("Customer"), QStringLiteral("华南贸易"));

    exec(QStringLiteral("update orders set Amount=0.12345 where ID=1"));
    reply = update({{"Amount", QStringLiteral("1"), amount}, {"Phone", QStringLiteral("x"), QStringLiteral("")}});
    EXPECT_EQ(reply->Status, 0);
    EXPECT_EQ(reply->Message, kRefusal + QStringLiteral(":Amount"));
    // A value read as empty that is no longer empty.
    exec(QStringLiteral("update orders set Phone='010' where ID=1"));
    reply = update({{"Phone", QStringLiteral("x"), QStringLiteral("")}});
    EXPECT_EQ(reply->Message, kRefusal + QStringLiteral(":Phone"));
    EXPECT_EQ(asRead("Phone"), QStringLiteral("010"));
}

// An empty number reads as 0 ("0.000000" in a result row, "0.00" in a grid):
// the user who read it so may fill it in; a value another user put there, or
// took out, since it was read still refuses the save.
TEST_P(ValuesAsReadTest, AnEmptyNumberReadAsZeroMayBeFilledIn)
{
    for (const QString &read : {QStringLiteral("0.000000"), QStringLiteral("0.00"), QStringLiteral("0"), QString()}) {
        SCOPED_TRACE(read.toStdString());
        exec(QStringLiteral("update orders set Amount=null,Qty=null where ID=1"));
        const auto reply = update({{"Amount", QStringLiteral("12.5"), read}, {"Qty", QStringLiteral("2"), read}});
        ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_EQ(asRead("Amount").toDouble(), 12.5);
        EXPECT_EQ(asRead("Qty"), QStringLiteral("2"));
    }
    // Another user filled it in meanwhile.
    exec(QStringLiteral("update orders set Amount=5 where ID=1"));
    auto reply = update({{"Amount", QStringLiteral("7"), QStringLiteral("0.00")}});
    EXPECT_EQ(reply->Status, 0);
    EXPECT_EQ(reply->Message, kRefusal + QStringLiteral(":Amount"));
    // Another user emptied what this one read as 5.
    exec(QStringLiteral("update orders set Amount=null where ID=1"));
    reply = update({{"Amount", QStringLiteral("7"), QStringLiteral("5.00")}});
    EXPECT_EQ(reply->Status, 0);
    EXPECT_EQ(reply->Message, kRefusal + QStringLiteral(":Amount"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from orders where Amount is null")), QStringLiteral("1"));
}

TEST_P(ValuesAsReadTest, AChangeCommittedWhileTheUpdateWaitsForTheRowIsSeen)
{
    // Another user's write of the note is under way when the update comes: the
    // update compares with what that write leaves, not with the row before it.
    const QString customer = asRead("Customer");
    CADOConnection other;
    ASSERT_TRUE(other.Open(connectionString())) << qPrintable(other.GetLastErrorText());
    ASSERT_TRUE(other.BeginTrans());
    ASSERT_TRUE(other.Execute(QStringLiteral("update orders set Customer='华南贸易' where ID=1")));
    auto pending = std::async(std::launch::async, [&] {
        return update({{"Customer", QStringLiteral("华东"), customer}});
    });
    if (onPostgres()) {
        // Committed once the update waits for the row the other write holds.
        CADOConnection watch;
        ASSERT_TRUE(watch.Open(connectionString()));
        const auto waiting = [&] {
            CADORecordset rs(watch);
            return rs.OpenQuery(QStringLiteral("select count(*) from pg_stat_activity where datname = "
                                               "current_database() and wait_event_type = 'Lock'"))
                   && rs.GetFieldTextAt(0, 6, 1) != QStringLiteral("0");
        };
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(vesk::test::kPatienceMs);
        while (!waiting() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(waiting());
    } else {
        // The update cannot begin while the file is held, whenever it tries.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(other.CommitTrans());
    const auto reply = pending.get();
    EXPECT_EQ(reply->Status, 0);
    EXPECT_EQ(reply->Message, kRefusal + QStringLiteral(":Customer"));
    EXPECT_EQ(asRead("Customer"), QStringLiteral("华南贸易"));
}

TEST_P(ValuesAsReadTest, AClientThatSendsNoValuesAsReadIsServedAsBefore)
{
    exec(QStringLiteral("update orders set Customer='华南贸易' where ID=1"));
    const auto reply = update({{"Customer", QStringLiteral("华东"), QString()}, {"Qty", QStringLiteral("5"), QString()}});
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(asRead("Customer"), QStringLiteral("华东"));
    EXPECT_EQ(asRead("Qty"), QStringLiteral("5"));
}

TEST_P(ValuesAsReadTest, TheStoredMasterOfAMasterDetailSaveIsComparedToo)
{
    const QString customer = asRead("Customer");
    exec(QStringLiteral("update orders set Customer='华南贸易' where ID=1"));
    auto reply = saveMasterDetail({{"Customer", QStringLiteral("华东"), customer}});
    EXPECT_EQ(reply->Status, 0);
    EXPECT_TRUE(reply->Message.contains(kRefusal + QStringLiteral(":Customer"))) << qPrintable(reply->Message);
    EXPECT_EQ(count(QStringLiteral("lines")), 0);
    EXPECT_EQ(asRead("Customer"), QStringLiteral("华南贸易"));

    reply = saveMasterDetail({{"Qty", QStringLiteral("9"), asRead("Qty")}});
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(asRead("Qty"), QStringLiteral("9"));
    EXPECT_EQ(asRead("Customer"), QStringLiteral("华南贸易"));
    EXPECT_EQ(count(QStringLiteral("lines"), QStringLiteral("OrderID=1")), 1);
}

// Rules of the order form that record what they are given: triggers around
// the store, a workflow condition and a message.
class RulesOfAWriteTest : public ValuesAsReadTest {
protected:
    void SetUp() override
    {
        ValuesAsReadTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sms = std::make_unique<vesk::test::SmsServerScope>();
        exec("update orders set Phone='13800000001' where ID=1\r\ngo\r\n"
             "insert into model(ID,NodeName) values(7,'orders')\r\ngo\r\n"
             "insert into model(ID,NodeName) values(12,'seen')");
        for (const auto &[moment, text] : QList<QPair<int, const char *>>{
                 {TriggerMoment::BeforeUpdate, "insert into audit(Note) values('before ?Customer')"},
                 {TriggerMoment::AfterUpdate, "insert into audit(Note) values('after ?Customer ?Qty')"},
                 {TriggerMoment::AfterSave, "insert into audit(Note) values('save ?Customer')"}})
            addTrigger(7, QStringLiteral("orderForm"), moment, QString::fromUtf8(text));
        // The condition's result is the customer it is given, which becomes the
        // flag of node 12.
        exec(QStringLiteral("insert into WorkFlow(ID,CtrlName,STime,Engine,TouchCon,Flow) "
                            "values(7,'orderForm',6,0,%1,%2)")
                 .arg(SqlQuoted(QStringLiteral("'?Customer'")),
                      SqlQuoted(QStringLiteral("<F><ITEM ConVal=\"华南贸易\" SwitchNode=\"12\">华南贸易</ITEM>"
                                               "<ITEM ConVal=\"forged\" SwitchNode=\"12\">forged</ITEM></F>"))));
        exec(QStringLiteral("insert into Msg(ID,CtrlName,STime,PhoneField,Content) "
                            "values(7,'orderForm',6,'Phone','?Customer')"));
    }
    void TearDown() override
    {
        sms.reset();
        ValuesAsReadTest::TearDown();
    }

    QStringList audit()
    {
        QStringList notes;
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select Note from audit order by ID")));
        for (; rs.IsOpen() && !rs.IsEof(); rs.MoveNext())
            notes << rs.GetFieldTextAt(0, 6, 1);
        exec(QStringLiteral("delete from audit"));
        return notes;
    }
    QString flag() { return scalar(QStringLiteral("select FlowFlag from model where ID=12")); }

    std::unique_ptr<vesk::test::SmsServerScope> sms;
};
VESK_DATABASE_TEST_SUITE(RulesOfAWriteTest);

TEST_P(RulesOfAWriteTest, RulesAfterAnUpdateTakeTheWrittenRowAndTheStoredRest)
{
    // This client read the customer; another user changes it; this client's
    // save leaves it alone and changes the quantity.
    const QString customer = asRead("Customer");
    exec(QStringLiteral("update orders set Customer='华南贸易' where ID=1"));
    auto reply = update({{"Customer", customer, customer}, {"Qty", QStringLiteral("4"), asRead("Qty")}});
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(asRead("Customer"), QStringLiteral("华南贸易"));
    EXPECT_EQ(audit(), QStringList({QStringLiteral("before 华南贸易"), QStringLiteral("after 华南贸易 4"),
                                    QStringLiteral("save 华南贸易")}));
    EXPECT_EQ(flag(), QStringLiteral("华南贸易"));
    EXPECT_EQ(vesk::test::ReadOutbox(), QStringList({QStringLiteral("13800000001: 华南贸易")}));

    // A field sent with a value equal to its value as read is not written, so
    // no rule sees it: not by a single-row update, nor by a master-detail save.
    exec(QStringLiteral("update model set FlowFlag=null"));
    reply = update({{"Customer", QStringLiteral("forged"), QStringLiteral("forged")},
                    {"Qty", QStringLiteral("5"), asRead("Qty")}});
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(audit(), QStringList({QStringLiteral("before 华南贸易"), QStringLiteral("after 华南贸易 5"),
                                    QStringLiteral("save 华南贸易")}));
    EXPECT_EQ(flag(), QStringLiteral("华南贸易"));
    reply = saveMasterDetail({{"Customer", QStringLiteral("forged"), QStringLiteral("forged")},
                              {"Qty", QStringLiteral("6"), asRead("Qty")}});
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(audit(), QStringList({QStringLiteral("before 华南贸易"), QStringLiteral("after 华南贸易 6"),
                                    QStringLiteral("save 华南贸易")}));
    EXPECT_FALSE(vesk::test::ReadOutbox().join(u'\n').contains(QStringLiteral("forged")));

    // A save that writes nothing shows the rules after it its fields as stored
    // now, the one it sent as read and the one it does not hold; a rule before
    // the store leaves the word of a field the request does not hold.
    exec(QStringLiteral("update orders set Customer='华南', Qty=7 where ID=1"));
    reply = update({{"Qty", QStringLiteral("6"), QStringLiteral("6")}});
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(audit(), QStringList({QStringLiteral("before ?Customer"), QStringLiteral("after 华南 7"),
                                    QStringLiteral("save 华南")}));
}

TEST_P(RulesOfAWriteTest, RulesAfterAnInsertTakeTheWrittenRowAndTheStoredRest)
{
    // A column the request does not hold (the new key, a default) is what the
    // after texts take of the stored row; a value the request says it read is
    // not stored on an insert, and no rule sees it.
    exec(QStringLiteral("delete from orders"));
    addTrigger(7, QStringLiteral("orderForm"), TriggerMoment::AfterInsert,
               QStringLiteral("insert into audit(Note) values('new ?ID ?Qty ?Customer')"));
    CSendData r = writeRequest(RequestCommand::InsertRow, QStringLiteral("orders"), {});
    r.XmlData = writtenDocument({{"No", QStringLiteral("A-2"), QString()},
                                 {"Customer", QStringLiteral("forged"), QStringLiteral("forged")}});
    const auto reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(audit(), QStringList({QStringLiteral("save "), QStringLiteral("new %1 0 ").arg(reply->NewKey)}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from orders where Customer is null and No='A-2'")),
              QStringLiteral("1"));
}

} // namespace
