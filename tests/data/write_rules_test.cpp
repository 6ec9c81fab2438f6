#include "core/request_environment.h"
#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/debug_message_sink.h"
#include "data/sms_outbox.h"
#include "data/trigger_sql.h"
#include "sms_fixture.h"
#include "write_fixture.h"

#include <QFile>
#include <QStringList>

namespace {

using vesk::test::WriteRequestTest;

class WriteRulesTest : public WriteRequestTest {
protected:
    void SetUp() override
    {
        WriteRequestTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("insert into model(ID,NodeName,FlowFlag) values(7,'orders','pending')\r\ngo\r\n"
             "insert into model(ID,NodeName) values(12,'check')\r\ngo\r\n"
             "insert into model(ID,NodeName) values(15,'pay')");
        sms = std::make_unique<vesk::test::SmsServerScope>();
    }
    void TearDown() override
    {
        sms.reset();
        WriteRequestTest::TearDown();
    }

    void addWorkflow(int moment, int engine, const QString &condition, const QString &flow)
    {
        exec(QStringLiteral("insert into WorkFlow(ID,CtrlName,STime,Engine,TouchCon,Flow) values(7,'orderForm',%1,%2,%3,%4)")
                 .arg(moment)
                 .arg(engine)
                 .arg(SqlQuoted(condition), SqlQuoted(flow)));
    }
    void addMessage(int moment, const QString &phoneField, const QString &content)
    {
        exec(QStringLiteral("insert into Msg(ID,CtrlName,STime,PhoneField,Content) values(7,'orderForm',%1,%2,%3)")
                 .arg(moment)
                 .arg(SqlQuoted(phoneField), SqlQuoted(content)));
    }
    QString flag(int node) { return scalar(QStringLiteral("select FlowFlag from model where ID=%1").arg(node)); }
    QStringList outbox() { return vesk::test::ReadOutbox(); }

    std::unique_ptr<vesk::test::SmsServerScope> sms;
};
VESK_DATABASE_TEST_SUITE(WriteRulesTest);

TEST_P(WriteRulesTest, AScriptConditionFlagsTheNodesOfItsBranch)
{
    const QString flow = "<FLOW><ITEM ConVal=\"-1\" SwitchNode=\"12;15;\">it's big</ITEM>"
                         "<ITEM ConVal=\"0\" SwitchNode=\"15\">small</ITEM></FLOW>";
    addWorkflow(5, 0, "?Amount > 1000 && '?Customer' != ''", flow);
    QStringList debug;
    SetDebugMessageSink([&debug](const QString &line) { debug << line; });
    SetDebugFlag(1);
    const auto reply = send(writeRequest(RequestCommand::InsertRow, "orders", {{"Amount", "1500"}, {"Customer", "O'Brien"}}));
    SetDebugFlag(0);
    SetDebugMessageSink(nullptr);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(flag(12), "it's big");
    EXPECT_EQ(flag(15), "it's big");
    // The writing node's own flag is cleared.
    EXPECT_EQ(count("model", "ID=7 and FlowFlag is null"), 1);
    // The condition is given the row as the request wrote it.
    EXPECT_TRUE(debug.contains("JavaScript语句:1500 > 1000 && 'O\\'Brien' != ''")) << qPrintable(debug.join('\n'));
    EXPECT_TRUE(debug.contains("JavaScript结果:-1"));

    // The other branch; a value that is no number for the number column is refused
    // with the write, before any rule sees it.
    exec("update model set FlowFlag=null");
    ASSERT_EQ(send(writeRequest(RequestCommand::InsertRow, "orders", {{"Amount", "5"}, {"Customer", "x"}}))->Status, 1);
    EXPECT_EQ(flag(12), "");
    EXPECT_EQ(flag(15), "small");
    exec("update model set FlowFlag=null");
    const auto refused = send(writeRequest(RequestCommand::InsertRow, "orders", {{"Amount", "2000 || true"}}));
    EXPECT_EQ(refused->Status, 0);
    EXPECT_TRUE(refused->Message.contains(QStringLiteral("Amount"))) << qPrintable(refused->Message);
    EXPECT_EQ(count("model", "FlowFlag is not null"), 0);
}

// A message, a workflow condition and an after text take a number typed in its
// plain form as the request wrote it ("1500", not the stored "1500.000000"); a
// statement takes a date as the row holds it, a message and a script condition
// as the row shows it (without a time it does not have); a field sent as read
// is not written, and takes what the table holds.
TEST_P(WriteRulesTest, RulesAfterAWriteTakeTheValuesAsWritten)
{
    for (const int moment : {5, 6})
        addMessage(moment, "Phone", "金额?Amount元,日期?Made");
    addWorkflow(5, 0, "'?Amount ?Made'",
                "<F><ITEM ConVal=\"1500 2013-03-05\" SwitchNode=\"12\">typed</ITEM></F>");
    addTrigger(7, "orderForm", TriggerMoment::AfterInsert, "insert into audit(Note) values('?Amount ?Made')");
    addTrigger(7, "orderForm", TriggerMoment::AfterUpdate, "insert into audit(Note) values('?Amount ?Made')");
    const auto inserted = send(writeRequest(RequestCommand::InsertRow, "orders",
                                            {{"No", "M-1"}, {"Amount", "1500"}, {"Made", "2013-03-05"},
                                             {"Phone", "13800000001"}}));
    ASSERT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);
    EXPECT_EQ(outbox(), QStringList{"13800000001: 金额1500元,日期2013-03-05"});
    EXPECT_EQ(flag(12), "typed");
    EXPECT_EQ(scalar("select Note from audit"), "1500 2013-03-05 00:00:00");

    // Another user changes the date; this update sends it as it read it, so the
    // rules take the stored date, and the amount as typed.
    const QString id = scalar("select ID from orders where No='M-1'");
    exec("update orders set Made='2013-04-01' where No='M-1'\r\ngo\r\ndelete from audit");
    CSendData update = writeRequest(RequestCommand::UpdateRow, "orders", {{"Amount", "2000.5"}}, id);
    CXmlDoc row;
    ASSERT_TRUE(row.SetDocText(update.XmlData) && row.FindElement());
    row.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("2013-03-05"));
    row.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("Made"));
    row.SetChildAttribute(QStringLiteral("OLD"), QStringLiteral("2013-03-05"));
    update.XmlData = row.GetDocText();
    const auto updated = send(update);
    ASSERT_EQ(updated->Status, 1) << qPrintable(updated->Message);
    const QStringList after = outbox();
    ASSERT_EQ(after.size(), 2) << qPrintable(after.join(u'\n'));
    EXPECT_EQ(after[1], "13800000001: 金额2000.5元,日期2013-04-01");
    EXPECT_EQ(scalar("select Note from audit"), "2000.5 2013-04-01 00:00:00");
}

// A field the request does not send (the new automatic key, a stamped or
// defaulted column, a field an update leaves alone) takes what the table holds
// once the row is stored: the rules after the write that name it run, and the
// write is kept.
TEST_P(WriteRulesTest, RulesAfterAWriteTakeTheNewKeyAndTheFieldsNotSent)
{
    addTrigger(7, "orderForm", TriggerMoment::AfterInsert, "update orders set Total=?ID*10 where ID=?ID");
    addTrigger(7, "orderForm", TriggerMoment::AfterSave, "insert into audit(Note) values('?ID/?Qty/?Customer')");
    addTrigger(7, "orderForm", TriggerMoment::AfterUpdate, "update orders set Phone='?No' where ID=?ID");
    addCalculation(7, "orderForm", 6, "select ?ID+1000 as N", "Amount=N", "orderForm");
    addMessage(5, "Phone", "单号?ID");
    addWorkflow(5, 1, "select count(*) from orders where ID=?ID",
                "<F><ITEM ConVal=\"1\" SwitchNode=\"12\">keyed</ITEM></F>");
    const auto inserted = send(writeRequest(RequestCommand::InsertRow, "orders",
                                            {{"No", "K-1"}, {"Phone", "13800000001"}, {"Qty", "3"}}));
    ASSERT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);
    const QString id = scalar("select ID from orders where No='K-1'");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(inserted->NewKey, id);
    EXPECT_EQ(scalar("select Total from orders where ID=" + id).toDouble(), id.toInt() * 10);
    EXPECT_EQ(scalar("select Amount from orders where ID=" + id).toDouble(), id.toInt() + 1000);
    EXPECT_EQ(scalar("select Note from audit"), id + "/3/");
    EXPECT_EQ(outbox(), QStringList{"13800000001: 单号" + id});
    EXPECT_EQ(flag(12), "keyed");

    // An update that sends the quantity only: the key and the number it names
    // are the stored row's.
    const auto updated = send(writeRequest(RequestCommand::UpdateRow, "orders", {{"Qty", "4"}}, id));
    ASSERT_EQ(updated->Status, 1) << qPrintable(updated->Message);
    EXPECT_EQ(scalar("select Phone from orders where ID=" + id), "K-1");
    EXPECT_EQ(scalar("select Qty from orders where ID=" + id), "4");
}

// The store does not write every item a request sends as sent: an empty key of
// a new record is left to the database, the automatic field is computed and
// "Level" is stamped. The rules after the write take those from the stored row,
// as they take the fields not sent.
TEST_P(WriteRulesTest, RulesAfterAnInsertTakeTheKeyTheAutomaticFieldAndTheLevelAsStored)
{
    addTrigger(7, "orderForm", TriggerMoment::AfterInsert, "update orders set Total=?ID*10 where ID=?ID");
    addTrigger(7, "orderForm", TriggerMoment::AfterSave, "insert into audit(Note) values('?ID/?No/?Level')");
    addMessage(5, "Phone", "单号?ID/?No/?Level");
    addWorkflow(5, 1, "select count(*) from orders where ID=?ID and No='?No'",
                "<F><ITEM ConVal=\"1\" SwitchNode=\"12\">numbered</ITEM></F>");
    CSendData r = writeRequest(RequestCommand::InsertRow, "orders",
                               {{"ID", ""}, {"No", ""}, {"Level", "99"}, {"Phone", "13800000001"}, {"Qty", "3"}});
    r.Text9 = QStringLiteral("No");
    r.Text10 = QStringLiteral("select 100 + count(*) from orders");
    r.Number5 = 1;
    const auto inserted = send(r);
    ASSERT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);
    const QString id = scalar("select ID from orders where Phone='13800000001'");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(scalar("select No from orders where ID=" + id), "100");
    EXPECT_EQ(scalar("select Level from orders where ID=" + id), "0101");
    EXPECT_EQ(scalar("select Total from orders where ID=" + id).toDouble(), id.toInt() * 10);
    EXPECT_EQ(scalar("select Note from audit"), id + "/100/0101");
    EXPECT_EQ(outbox(), QStringList{"13800000001: 单号" + id + "/100/0101"});
    EXPECT_EQ(flag(12), "numbered");
}

TEST_P(WriteRulesTest, AQueryConditionSeesTheWrittenAndTheStoredRow)
{
    const QString id = insertOrder("Q-1", "old");
    addWorkflow(6, 1, "select count(*) from orders where Customer='?Customer' and No='~No'",
                "<F><ITEM ConVal=\"1\" SwitchNode=\"12\">check ?</ITEM></F>");
    const auto reply = send(writeRequest(RequestCommand::UpdateRow, "orders", {{"Customer", "new"}}, id));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(flag(12), "check ?");
    EXPECT_EQ(count("model", "ID=7 and FlowFlag is null"), 1);
}

TEST_P(WriteRulesTest, DesignTablesRunNoRulesAndKeepTheirFlags)
{
    addWorkflow(5, 1, "select 1", "<F><ITEM ConVal=\"1\" SwitchNode=\"12\">x</ITEM></F>");
    addMessage(5, "NodeName", "node ?NodeName");
    for (const char *table : {"Model", "WORKFLOW"}) {
        CSendData r = writeRequest(RequestCommand::InsertRow, table, {{"ID", "90"}, {"NodeName", "13900000000"}});
        ASSERT_EQ(send(r)->Status, 1) << table;
    }
    EXPECT_EQ(flag(7), "pending");
    EXPECT_EQ(flag(12), "");
    EXPECT_TRUE(outbox().isEmpty());
}

TEST_P(WriteRulesTest, MessagesAreQueuedOnlyWhenTheWriteCommits)
{
    addMessage(5, "Phone", "Dear ?Customer, order ?No is in.");
    addMessage(5, "Phone", "?Unknown never goes out");
    addMessage(6, "Phone", "~Customer is now ?Customer");
    const auto reply = send(writeRequest(RequestCommand::InsertRow, "orders",
                                         {{"No", "S-1"}, {"Customer", "O'Brien"}, {"Phone", "13800000001，13800000002"}}));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(outbox(), QStringList({"13800000001: Dear O'Brien, order S-1 is in.",
                                     "13800000002: Dear O'Brien, order S-1 is in."}));
    EXPECT_EQ(sms->started(), QStringList({SmsServerPath()}));

    // A write that rolls back queues nothing.
    addTrigger(7, "orderForm", TriggerMoment::AfterInsert, "insert into no_such_table values(1)");
    EXPECT_EQ(send(writeRequest(RequestCommand::InsertRow, "orders", {{"No", "S-2"}, {"Phone", "13800000003"}}))->Status, 0);
    EXPECT_EQ(outbox().size(), 2);

    // An update takes the numbers of the stored row and its "~" values.
    const QString id = scalar("select ID from orders where No='S-1'");
    ASSERT_EQ(send(writeRequest(RequestCommand::UpdateRow, "orders", {{"Customer", "Ann"}, {"Phone", "13900000009"}}, id))
                  ->Status,
              1);
    const QStringList after = outbox();
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after[2], "13800000001: O'Brien is now Ann");
    EXPECT_EQ(after[3], "13800000002: O'Brien is now Ann");
}

// A "~" that no name follows is the message's own text: it goes out after an
// insert as after an update. A name may open with a Chinese bracket.
TEST_P(WriteRulesTest, AMessageGoesOutAlikeAfterAnInsertAndAnUpdate)
{
    // The same message after an insert (moment 5) and after an update (6).
    for (const int moment : {5, 6})
        addMessage(moment, "Phone", "订单?No请于3~5天内付款 ~ 谢谢~");
    addMessage(5, "Phone", "合同?《合同》编号，已签");
    auto insert = writeRequest(RequestCommand::InsertRow, "orders", {{"No", "T-1"}, {"Phone", "13800000001"}});
    CXmlDoc row;
    ASSERT_TRUE(row.SetDocText(insert.XmlData) && row.FindElement());
    row.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("HT-7"));
    row.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("《合同》编号"));
    insert.XmlData = row.GetDocText();
    const auto inserted = send(insert);
    ASSERT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);
    EXPECT_EQ(outbox(), QStringList({"13800000001: 订单T-1请于3~5天内付款 ~ 谢谢~", "13800000001: 合同HT-7，已签"}));

    const QString id = scalar("select ID from orders where No='T-1'");
    const auto updated = send(writeRequest(RequestCommand::UpdateRow, "orders", {{"No", "T-2"}}, id));
    ASSERT_EQ(updated->Status, 1) << qPrintable(updated->Message);
    const QStringList after = outbox();
    ASSERT_EQ(after.size(), 3) << qPrintable(after.join(u'\n'));
    EXPECT_EQ(after[2], "13800000001: 订单T-2请于3~5天内付款 ~ 谢谢~");
}

// The rules of a control are asked for by its name as one value: a name's own
// "%1" or "%5" is its text, not a place for the moment.
TEST_P(WriteRulesTest, RulesOfAControlNamedWithAPercentSignRun)
{
    const QString control = QStringLiteral("订单%1表%5");
    exec(QStringLiteral("insert into Msg(ID,CtrlName,STime,PhoneField,Content) values(7,%1,5,'Phone','单?No')")
             .arg(SqlQuoted(control)));
    addCalculation(7, control, 6, "select 9 as N", "Qty=N", control);
    CSendData r = writeRequest(RequestCommand::InsertRow, "orders", {{"No", "P-1"}, {"Phone", "13800000001"}});
    r.FileName = control;
    const auto reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(outbox(), QStringList{"13800000001: 单P-1"});
    EXPECT_EQ(scalar("select Qty from orders where No='P-1'"), "9");
}

TEST_P(WriteRulesTest, WithoutTheServerProgramOrItsOutboxNothingIsQueued)
{
    QFile::remove(SmsServerPath());
    EXPECT_FALSE(QueueSms(service, "13800000001", "x"));
    EXPECT_TRUE(sms->started().isEmpty());
    EXPECT_TRUE(outbox().isEmpty());

    // The program is there but its outbox is not: none is made where the
    // program would never read it, and the message is not taken as queued.
    sms.reset(); // one recorder of started programs at a time
    sms = std::make_unique<vesk::test::SmsServerScope>();
    ASSERT_TRUE(QFile::remove(SmsOutboxPath()));
    EXPECT_FALSE(QueueSms(service, "13800000001", "x"));
    EXPECT_FALSE(QFile::exists(SmsOutboxPath()));
    addMessage(5, "Phone", "order ?No");
    const auto reply = send(writeRequest(RequestCommand::InsertRow, "orders", {{"No", "S-9"}, {"Phone", "13800000001"}}));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_FALSE(QFile::exists(SmsOutboxPath()));
}

// The forms the writer accepts for a value, the value the row then holds in
// the engine's literal form ("" as the text a row gives of it where a null is
// stored), which a statement takes, and the form a person or a script reads of
// it (a date without a time it does not have, a time without its day, true as
// -1). Each case types one column so; the others hold plain values.
struct TypedForm {
    const char *column;
    const char *typed;
    const char *stored;
    const char *shown;
};
const TypedForm kTypedForms[] = {
    {"Qty", "", "0", "0"},
    {"Qty", "010", "10", "10"},
    {"Qty", "+5", "5", "5"},
    {"Qty", "-5", "-5", "-5"},
    {"Qty", "1e3", "1000", "1000"},
    {"Qty", " 7 ", "7", "7"},
    {"Cost", "", "0", "0"},
    {"Cost", "00.25", "0.25", "0.25"},
    {"Cost", "-2.5", "-2.5", "-2.5"},
    {"Cost", "1.5E2", "150", "150"},
    {"Price", "1,500.00", "1500", "1500"},
    {"Price", "-12,345.5", "-12345.5", "-12345.5"},
    {"Price", "99.5", "99.5", "99.5"},
    {"Done", "true", "1", "-1"},
    {"Done", "FALSE", "0", "0"},
    {"Done", "", "0", "0"},
    {"Made", "2013-03-05", "2013-03-05 00:00:00", "2013-03-05"},
    {"Made", "2013/3/5", "2013-03-05 00:00:00", "2013-03-05"},
    {"Made", "2013-03-05T10:30:00", "2013-03-05 10:30:00", "2013-03-05 10:30:00"},
    {"Made", "2013/03/05 10:30:00+08:00", "2013-03-05 10:30:00", "2013-03-05 10:30:00"},
    {"Made", "10:30:00", "1899-12-30 10:30:00", "10:30:00"},
    {"Made", "2013-03-05 10:30:00", "2013-03-05 10:30:00", "2013-03-05 10:30:00"},
    {"Code", " A-1 ", "A-1", "A-1"},
    {"Code", "A-1\t", "A-1", "A-1"},
    {"Code", "O'Brien", "O'Brien", "O'Brien"},
};

// The columns of the typed rows, with the plain value each takes and the value a
// rule takes of it.
const QStringList kTypedColumns{"Qty", "Price", "Cost", "Done", "Made", "Code"};
const QStringList kPlainValues{"1", "2", "3", "0", "2013-01-02 03:04:05", "B"};

// The rules after a write (after texts, workflow conditions of both engines,
// messages) on a row whose values were typed in every form the writer accepts
// take each value as the row holds it: a copy of the row holds what the row
// holds, a query condition judges the stored value, and a message and a script
// condition read it in the form the row shows.
TEST_P(WriteRulesTest, RulesAfterAWriteTakeEveryTypedFormAsTheRowHoldsIt)
{
    exec(pick("create table typed(ID INTEGER PRIMARY KEY AUTOINCREMENT, Qty int, Price Currency, Cost Double, Done bit, "
              "Made DateTime, Code Text(20), Phone Text(20))\r\ngo\r\n"
              "create table copied(ID int, Qty int, Price Double, Cost Double, Done int, Made DateTime, Code Text(20))",
              "create table typed(ID integer generated by default as identity primary key, Qty int, Price money, "
              "Cost double precision, Done boolean, Made timestamp, Code varchar(20), Phone varchar(20))\r\ngo\r\n"
              "create table copied(ID int, Qty int, Price double precision, Cost double precision, Done int, "
              "Made timestamp, Code varchar(20))"));
    addTrigger(7, "orderForm", TriggerMoment::AfterInsert,
               "insert into copied(ID,Qty,Price,Cost,Done,Made,Code) values(?ID,?Qty,?Price,?Cost,?Done+0,'?Made','?Code')");
    addTrigger(7, "orderForm", TriggerMoment::AfterUpdate,
               "update copied set Qty=?Qty,Price=?Price,Cost=?Cost,Done=?Done+0,Made='?Made',Code='?Code' where ID=?ID");
    for (const int moment : {5, 6}) {
        addMessage(moment, "Phone", "?Qty/?Price/?Cost/?Done/?Made/?Code");
        addWorkflow(moment, 1,
                    "select count(*) from typed where ID=?ID and Qty=?Qty and cast(Price as numeric)=?Price and Cost=?Cost "
                    "and (case when Done then 1 else 0 end)=?Done and Made='?Made' and Code='?Code'",
                    "<F><ITEM ConVal=\"1\" SwitchNode=\"12\">judged</ITEM></F>");
    }
    // The copy holds what the row holds, compared by the engine.
    const auto copiedAsStored = [this](const QString &id) {
        return count("typed t, copied c",
                     "t.ID=" + id + " and c.ID=t.ID and c.Qty=t.Qty and c.Price=cast(t.Price as numeric) "
                     "and c.Cost=t.Cost and c.Done=(case when t.Done then 1 else 0 end) and c.Made=t.Made and c.Code=t.Code");
    };
    int n = 0;
    for (const TypedForm &form : kTypedForms) {
        SCOPED_TRACE(QStringLiteral("%1=\"%2\"").arg(form.column, form.typed).toStdString());
        const QString phone = QStringLiteral("1380000%1").arg(++n, 4, 10, QChar(u'0'));
        Items plain{{"Phone", phone}};
        Items typed{{"Phone", phone}};
        QStringList expected;
        for (qsizetype i = 0; i < kTypedColumns.size(); ++i) {
            const bool thisOne = kTypedColumns[i] == QLatin1String(form.column);
            plain.append({kTypedColumns[i], kPlainValues[i]});
            typed.append({kTypedColumns[i], thisOne ? QString::fromUtf8(form.typed) : kPlainValues[i]});
            expected << (thisOne ? QString::fromUtf8(form.shown) : kPlainValues[i]);
        }
        const QString message = phone + ": " + expected.join(u'/');
        // The script condition gives back what it was given.
        exec("delete from WorkFlow where Engine=0");
        for (const int moment : {5, 6})
            addWorkflow(moment, 0, "[?Qty, ?Price, ?Cost, ?Done, '?Made', '?Code'].join('/')",
                        "<F><ITEM ConVal=\"" + expected.join(u'/').toHtmlEscaped() + "\" SwitchNode=\"15\">scripted</ITEM></F>");

        // Typed so on an insert.
        exec("update model set FlowFlag=null");
        qsizetype queued = outbox().size();
        const auto inserted = send(writeRequest(RequestCommand::InsertRow, "typed", typed));
        EXPECT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);
        const QString id = scalar("select ID from typed where Phone='" + phone + "'");
        EXPECT_EQ(copiedAsStored(id), 1);
        EXPECT_EQ(outbox().value(queued), message);
        EXPECT_EQ(flag(12), "judged");
        EXPECT_EQ(flag(15), "scripted");

        // And on an update of a row of plain values.
        exec("delete from typed\r\ngo\r\ndelete from copied");
        const auto plainInsert = send(writeRequest(RequestCommand::InsertRow, "typed", plain));
        ASSERT_EQ(plainInsert->Status, 1) << qPrintable(plainInsert->Message);
        const QString row = scalar("select ID from typed where Phone='" + phone + "'");
        exec("update model set FlowFlag=null");
        queued = outbox().size();
        const auto updated = send(writeRequest(RequestCommand::UpdateRow, "typed", typed, row));
        EXPECT_EQ(updated->Status, 1) << qPrintable(updated->Message);
        EXPECT_EQ(copiedAsStored(row), 1);
        EXPECT_EQ(outbox().value(queued), message);
        EXPECT_EQ(flag(12), "judged");
        EXPECT_EQ(flag(15), "scripted");
        exec("delete from typed\r\ngo\r\ndelete from copied");
    }
}

// A number left empty is stored as 0, and a condition on it judges that 0, in
// a script as in a query; the write goes through.
TEST_P(WriteRulesTest, AConditionOnAnEmptyNumberJudgesTheZeroStored)
{
    addWorkflow(5, 0, "?Qty < 1", "<F><ITEM ConVal=\"-1\" SwitchNode=\"12\">none</ITEM></F>");
    addWorkflow(5, 1, "select case when ?Qty < 1 then 1 else 0 end", "<F><ITEM ConVal=\"1\" SwitchNode=\"15\">none</ITEM></F>");
    addMessage(5, "Phone", "数量?Qty");
    const auto inserted =
        send(writeRequest(RequestCommand::InsertRow, "orders", {{"No", "E-1"}, {"Qty", ""}, {"Phone", "13800000001"}}));
    ASSERT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);
    EXPECT_EQ(scalar("select Qty from orders where No='E-1'"), "0");
    EXPECT_EQ(flag(12), "none");
    EXPECT_EQ(flag(15), "none");
    EXPECT_EQ(outbox(), QStringList{"13800000001: 数量0"});
}

// A calculation after a write takes the row's values with every decimal they
// have, never cut to the six a result row shows.
TEST_P(WriteRulesTest, ACalculationTakesTheStoredNumberWhole)
{
    addCalculation(7, "orderForm", 5, "select ?Amount * 10000000 as N", "Total=N", "orderForm");
    const auto inserted = send(writeRequest(RequestCommand::InsertRow, "orders", {{"No", "W-1"}, {"Amount", "0.1234567"}}));
    ASSERT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);
    EXPECT_NEAR(scalar("select Total from orders where No='W-1'").toDouble(), 1234567, 1e-6);
}


// The texts that run before the store, and the query that numbers a new
// record, take each item as the store will write it: a number left empty as its
// 0 (never an empty word that refuses the record), "010" as 10, a real in its
// plain form, a date or time as its timestamp, a text trimmed.
TEST_P(WriteRulesTest, TextsBeforeTheStoreTakeEachValueAsTheStoreWillWriteIt)
{
    for (const int moment : {int(TriggerMoment::BeforeInsert), int(TriggerMoment::BeforeUpdate)})
        addTrigger(7, "orderForm", moment,
                   "insert into audit(Note) select '?Customer/?Made/?Qty/?Amount' where ?Qty >= 0 and ?Amount <> 1");
    const struct {
        const char *qty, *amount, *made, *customer, *note, *numbered;
    } forms[] = {
        {"", "1.5E2", "2013/3/5", " c1 ", "c1/2013-03-05 00:00:00/0/150", "N0"},
        {"010", "-00.5", "10:30:00", "c2\t", "c2/1899-12-30 10:30:00/10/-0.5", "N10"},
        {" +7 ", "", "2013-03-05T10:30:00", "c3", "c3/2013-03-05 10:30:00/7/0", "N7"},
    };
    for (const auto &form : forms) {
        SCOPED_TRACE(form.note);
        const Items items{{"Qty", form.qty}, {"Amount", form.amount}, {"Made", form.made}, {"Customer", form.customer}};
        CSendData insert = writeRequest(RequestCommand::InsertRow, "orders", items);
        insert.Text9 = QStringLiteral("No");
        insert.Text10 = QStringLiteral("select 'N' || cast(?Qty as varchar(10))");
        const auto inserted = send(insert);
        ASSERT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);
        EXPECT_EQ(count("audit", "Note=" + SqlQuoted(QString::fromUtf8(form.note))), 1);
        EXPECT_EQ(count("orders", "No=" + SqlQuoted(QString::fromUtf8(form.numbered))), 1);

        const QString id = insertOrder("U-1");
        const auto updated = send(writeRequest(RequestCommand::UpdateRow, "orders", items, id));
        ASSERT_EQ(updated->Status, 1) << qPrintable(updated->Message);
        EXPECT_EQ(count("audit", "Note=" + SqlQuoted(QString::fromUtf8(form.note))), 2);
        exec("delete from orders\r\ngo\r\ndelete from audit");
    }
}

// A decimal column rounds a plain number to its scale and a fixed-width text
// column pads what it holds: the after texts, conditions and messages take the
// value the row holds, "1500.56" for a typed "1500.555", "AB" for " AB ".
TEST_P(WriteRulesTest, RulesAfterAWriteTakeWhatADecimalOrFixedWidthColumnHolds)
{
    exec(pick("create table fixed(ID INTEGER PRIMARY KEY AUTOINCREMENT, P Numeric(10,2), Code Char(5), Phone Text(20))",
              "create table fixed(ID serial primary key, P numeric(10,2), Code char(5), Phone varchar(20))"));
    for (const int moment : {int(TriggerMoment::AfterInsert), int(TriggerMoment::AfterUpdate)})
        addTrigger(7, "orderForm", moment,
                   "insert into audit(Note) select '[' || Code || ']' from fixed where ID=?ID and P=?P\r\ngo\r\n"
                   "insert into audit(Note) values('[?Code]')");
    for (const int moment : {5, 6}) {
        addWorkflow(moment, 1, "select count(*) from fixed where ID=?ID and P=?P",
                    "<F><ITEM ConVal=\"1\" SwitchNode=\"12\">held</ITEM></F>");
        addMessage(moment, "Phone", "?P/[?Code]");
    }
    const Items items{{"P", "1500.555"}, {"Code", " AB "}, {"Phone", "13800000001"}};
    const auto inserted = send(writeRequest(RequestCommand::InsertRow, "fixed", items));
    ASSERT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);
    EXPECT_EQ(count("audit", "Note='[AB]'"), 2);
    EXPECT_EQ(flag(12), "held");
    const QString id = scalar("select ID from fixed");
    const QString stored = QString::number(scalar("select P from fixed").toDouble(), 'g', 15);
    exec("delete from audit\r\ngo\r\nupdate model set FlowFlag=null\r\ngo\r\nupdate fixed set P=0");
    const auto updated = send(writeRequest(RequestCommand::UpdateRow, "fixed", items, id));
    ASSERT_EQ(updated->Status, 1) << qPrintable(updated->Message);
    EXPECT_EQ(count("audit", "Note='[AB]'"), 2);
    EXPECT_EQ(flag(12), "held");
    const QString message = "13800000001: " + stored + "/[AB]";
    EXPECT_EQ(outbox(), QStringList({message, message}));
}

// The "~" words take the stored row before the write as it held it: a truth
// value as 1 or 0 in a statement (the -1 a row shows refuses a boolean column
// on PostgreSQL and is stored as -1 on SQLite) and as the -1 the row shows in a
// message, a real with every decimal, a fixed-width text without its padding.
TEST_P(WriteRulesTest, TheRowBeforeAWriteReachesTheRulesAsItHeldIt)
{
    exec(pick("create table flags(ID INTEGER PRIMARY KEY AUTOINCREMENT, Done bit, Cost Double, Code Char(5), "
              "Phone Text(20))\r\ngo\r\ncreate table flagsCopy(Done bit, Cost Double, Code Text(5))\r\ngo\r\n"
              "insert into flags(Done,Cost,Code,Phone) values(1,0.1234567,'AB','13800000001')",
              "create table flags(ID serial primary key, Done boolean, Cost double precision, Code char(5), "
              "Phone varchar(20))\r\ngo\r\ncreate table flagsCopy(Done boolean, Cost double precision, Code varchar(5))"
              "\r\ngo\r\ninsert into flags(Done,Cost,Code,Phone) values(true,0.1234567,'AB','13800000001')"));
    addTrigger(7, "orderForm", TriggerMoment::AfterUpdate,
               "insert into flagsCopy(Done,Cost,Code) values('~Done',~Cost,'~Code')");
    addWorkflow(6, 1, "select count(*) from flags where Cost=~Cost",
                "<F><ITEM ConVal=\"1\" SwitchNode=\"12\">held</ITEM></F>");
    addMessage(6, "Phone", "~Done/~Cost/[~Code]");
    const QString id = scalar("select ID from flags");
    const auto updated = send(writeRequest(RequestCommand::UpdateRow, "flags", {{"Code", "CD"}}, id));
    ASSERT_EQ(updated->Status, 1) << qPrintable(updated->Message);
    EXPECT_EQ(count("flagsCopy", pick("Done=1 and Cost=0.1234567 and Code='AB'", "Done and Cost=0.1234567 and Code='AB'")), 1);
    EXPECT_EQ(flag(12), "held");
    // A message reads true as the row shows it.
    EXPECT_EQ(outbox(), QStringList{"13800000001: -1/0.1234567/[AB]"});
}

} // namespace
