#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/trigger_sql.h"
#include "write_fixture.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

using vesk::test::ReadItems;
using vesk::test::ReadRowsDocument;
using vesk::test::WriteRequestTest;

class RowWriteTest : public WriteRequestTest {
protected:
    QStringList auditNotes()
    {
        QStringList notes;
        CADORecordset rs(db);
        if (!rs.OpenQuery(QStringLiteral("select Note from audit order by ID")) || !rs.IsOpen())
            return notes;
        for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext())
            notes << rs.GetFieldTextAt(0, 6, 1);
        return notes;
    }
    // A detail-list document naming the lines of one order.
    static QString detailLists(const QString &orderId)
    {
        CXmlDoc list;
        list.AddSiblingElement(QStringLiteral("LIST"));
        list.AddChildElement(QStringLiteral("ID"), QStringLiteral("8"));
        list.AddChildElement(QStringLiteral("CTRLNAME"), QStringLiteral("lineList"));
        list.AddChildElement(QStringLiteral("DATALIST"), QStringLiteral("lines"));
        list.AddChildElement(QStringLiteral("FIELDITEM"));
        list.EnterElement();
        list.AddChildElement(QStringLiteral("ITEM"), orderId);
        list.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("OrderID"));
        list.LeaveElement();
        CXmlDoc doc;
        doc.AddSiblingElement(QStringLiteral("LISTS"));
        doc.AddChildElement(QStringLiteral("ITEM"), list.GetDocText());
        return doc.GetDocText();
    }
    void addLines(const QString &orderId, int lines)
    {
        for (int i = 1; i <= lines; ++i)
            exec(QStringLiteral("insert into lines(OrderID,Goods,Qty,Price) values(%1,'g%2',%2,1.5)").arg(orderId).arg(i));
    }
};
VESK_DATABASE_TEST_SUITE(RowWriteTest);

TEST_P(RowWriteTest, InsertRunsItsTriggersAndCalculationsInTheTransaction)
{
    addTrigger(7, "orderForm", TriggerMoment::BeforeSave, "insert into audit(Note) values('before save ?No')");
    addTrigger(7, "orderForm", TriggerMoment::BeforeInsert, "insert into audit(Note) values('before insert ?Customer')");
    addTrigger(7, "orderForm", TriggerMoment::BeforeInsert, "insert into audit(Note) values('CurUser() ?Qty')");
    addTrigger(7, "orderForm", TriggerMoment::AfterSave, "insert into audit(Note) values('after save')");
    addTrigger(7, "orderForm", TriggerMoment::AfterInsert, "update audit set Note=Note || '!' where Note like 'before%'");
    // Moment 6 (after insert) and 5 (every insert and update) run; 7 does not.
    addCalculation(7, "orderForm", 6, "select sum(Qty) as S from orders where Customer='?Customer'", "Total=S",
                   "orderForm");
    addCalculation(7, "orderForm", 5, "select count(*) as N from orders", "Amount=N", "orderForm");
    addCalculation(7, "orderForm", 7, "select 99 as N", "Qty=N", "orderForm");
    insertOrder("A-0", "O'Brien");

    CSendData r = writeRequest(RequestCommand::InsertRow, "orders",
                               {{"No", "A-1"}, {"Customer", "O'Brien"}, {"Qty", " 4 "}, {"made", "2013-03-05 08:30:00"}});
    r.Number5 = 1;
    r.SqlText = QStringLiteral("select * from orders where Filter()");
    const auto reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);

    const QString id = scalar("select ID from orders where No='A-1'");
    EXPECT_EQ(reply->NewKey, id);
    const auto rows = ReadRowsDocument(reply->ResultXml);
    ASSERT_EQ(rows.rows.size(), 1) << qPrintable(reply->ResultXml);
    // The answered row is read before the calculations write into it: its total
    // is still the neutral value the insert gave the column it left out.
    ASSERT_TRUE(rows.columns.contains("TOTAL")) << qPrintable(rows.columns.join(u','));
    EXPECT_EQ(rows.rows[0][rows.columns.indexOf("TOTAL")], "0.000000") << qPrintable(reply->ResultXml);
    EXPECT_EQ(rows.rows[0][rows.columns.indexOf("NO")], "A-1");
    EXPECT_EQ(reply->Number4, 2);
    // A text before the store takes the number as the store writes it (" 4 " as 4).
    EXPECT_EQ(auditNotes(), QStringList({"before save A-1!", "before insert O'Brien!", "张三 4", "after save"}));
    // Written values: trimmed, the group code stamped, the defaults of what the row left out.
    EXPECT_EQ(scalar("select Customer from orders where ID=" + id), "O'Brien");
    EXPECT_EQ(scalar("select Level from orders where ID=" + id), "0101");
    EXPECT_EQ(scalar("select Made from orders where ID=" + id), "2013-03-05 08:30:00");
    EXPECT_EQ(scalar("select count(*) from orders where Phone is null and ID=" + id), "1");
    // The calculations wrote into the new row and answered what they wrote.
    EXPECT_EQ(scalar("select Total from orders where ID=" + id).toDouble(), 4.0);
    EXPECT_EQ(scalar("select Amount from orders where ID=" + id).toDouble(), 2.0);
    EXPECT_EQ(scalar("select Qty from orders where ID=" + id), "4");
    CXmlDoc result;
    ASSERT_TRUE(result.SetDocText(reply->Text4) && result.FindElement("DATA")) << qPrintable(reply->Text4);
    int calculations = 0;
    while (result.FindChildElement("ITEM")) {
        ++calculations;
        EXPECT_EQ(result.GetChildAttribute("DATACTRL"), "orderForm");
        EXPECT_EQ(result.GetChildAttribute("KEYVAL"), id);
    }
    EXPECT_EQ(calculations, 2);
}

// The login's words are filled with the row's values in one pass: a typed
// "CurUser()" is stored as typed, in the trigger's statement as in the
// calculation's query.
TEST_P(RowWriteTest, ATypedCurUserStaysAsTypedInTheRules)
{
    addTrigger(7, "orderForm", TriggerMoment::BeforeInsert, "insert into audit(Note) values('CurUser(): ?Customer')");
    addTrigger(7, "orderForm", TriggerMoment::AfterInsert, "insert into audit(Note) values('?No by CurUser()')");
    addCalculation(7, "orderForm", 6, "select 'CurLevel()/' || '?Customer' as P", "Phone=P", "orderForm");
    const auto reply =
        send(writeRequest(RequestCommand::InsertRow, "orders", {{"No", "CurUser()号"}, {"Customer", "CurUser()的客户"}}));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(auditNotes(), QStringList({"张三: CurUser()的客户", "CurUser()号 by 张三"}));
    EXPECT_EQ(scalar("select Phone from orders where No='CurUser()号'"), "0101/CurUser()的客户");
}

TEST_P(RowWriteTest, CalculationsSeeRulesTheWritesOwnTriggersChanged)
{
    // The rules are read ahead of the write; a trigger that rewrites them must
    // still be seen by the calculation that runs after it.
    addCalculation(7, "orderForm", 6, "select 1 as N", "Amount=N", "orderForm");
    addTrigger(7, "orderForm", TriggerMoment::BeforeInsert,
               "update SQLCal set Command='select 2 as N' where ID=7 and CtrlName='orderForm'");
    const auto reply = send(writeRequest(RequestCommand::InsertRow, "orders", {{"No", "R-1"}}));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(scalar("select Amount from orders where No='R-1'").toDouble(), 2.0);
}

// Writes on one connection go on when another session changed the rule, row
// and system tables between them: every rule still runs, against the tables
// as they are now.
TEST_P(RowWriteTest, WritesGoOnAfterTheirTablesChangedElsewhere)
{
    addTrigger(7, "orderForm", TriggerMoment::AfterInsert, "insert into audit(Note) values('?No')");
    addCalculation(7, "orderForm", 6, "select ?Qty*2 as N", "Amount=N", "orderForm");
    const auto insert = [&](const QString &no) {
        SCOPED_TRACE(qPrintable(no));
        const auto reply = send(writeRequest(RequestCommand::InsertRow, "orders", {{"No", no}, {"Qty", "3"}}));
        ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_EQ(scalar("select Amount from orders where No='" + no + "'").toDouble(), 6.0);
        EXPECT_EQ(count("audit", "Note='" + no + "'"), 1);
    };
    insert("C-1");
    insert("C-2");
    execElsewhere("alter table SQLCal add column Extra int");
    execElsewhere("alter table TheTrigger add column Extra int");
    execElsewhere("alter table orders add column Extra int");
    if (onPostgres()) {
        execElsewhere("alter table orders alter column Qty type bigint");
        execElsewhere("alter table model alter column FlowFlag type varchar(300)");
    }
    insert("C-3");
    insert("C-4");
    if (onPostgres()) {
        // The row write's own statement, prepared by now, meets a type changed under it.
        execElsewhere("alter table orders alter column Qty type int");
        insert("C-5");
    }
    EXPECT_EQ(count("orders"), onPostgres() ? 5 : 4);
}

// A connection may take a table's columns from its write before and read them
// again only inside the next write: when another session changed the written
// table alone, the very next insert writes and answers by the columns it has.
TEST_P(RowWriteTest, AnInsertTakesItsTablesColumnsAsTheyStandNow)
{
    addTrigger(7, "orderForm", TriggerMoment::AfterInsert, "insert into audit(Note) values('?No')");
    const auto insert = [&](const QString &no, QList<QPair<QString, QString>> items) {
        SCOPED_TRACE(qPrintable(no));
        items.prepend({"No", no});
        const auto reply = send(writeRequest(RequestCommand::InsertRow, "orders", items));
        EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_EQ(count("audit", "Note='" + no + "'"), 1);
        return ReadRowsDocument(reply->ResultXml).columns;
    };
    insert("D-1", {{"Qty", "3"}});
    EXPECT_FALSE(insert("D-2", {{"Qty", "3"}}).contains("REGION"));
    execElsewhere("alter table orders add column Region varchar(20)");
    EXPECT_TRUE(insert("D-3", {{"Region", "south"}}).contains("REGION"));
    EXPECT_EQ(scalar("select Region from orders where No='D-3'"), "south");
    EXPECT_TRUE(insert("D-4", {{"Region", "west"}}).contains("REGION"));
    EXPECT_EQ(scalar("select Region from orders where No='D-4'"), "west");
    execElsewhere("alter table orders drop column Region");
    EXPECT_FALSE(insert("D-5", {{"Qty", "1"}}).contains("REGION"));
    if (onPostgres()) {
        // A longer text than the column took before.
        const QString longer = QStringLiteral("D-6-") + QString(22, u'x');
        execElsewhere("alter table orders alter column No type varchar(40)");
        insert(longer, {{"Qty", "1"}});
        EXPECT_EQ(count("orders", "No='" + longer + "'"), 1);
    }
    EXPECT_EQ(count("orders"), onPostgres() ? 6 : 5);
}

// An insert whose rules stand from the write before is made once, whatever its
// first statement is: a trigger of two statements goes first on its own, and a
// number it takes from a sequence (never given back) is taken once per insert.
TEST_P(RowWriteTest, AnInsertWithKeptRulesIsMadeOnceWhateverGoesFirst)
{
    if (!onPostgres())
        GTEST_SKIP() << "a sequence's numbers are PostgreSQL's";
    exec("create sequence ord_seq");
    addTrigger(7, "orderForm", TriggerMoment::BeforeSave,
               "insert into audit(Note) values('n' || nextval('ord_seq')); insert into audit(Note) values('?No')");
    for (const QString no : {"S-1", "S-2", "S-3"}) {
        const auto reply = send(writeRequest(RequestCommand::InsertRow, "orders", {{"No", no}, {"Qty", "3"}}));
        ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    }
    EXPECT_EQ(auditNotes(), QStringList({"n1", "S-1", "n2", "S-2", "n3", "S-3"}));
    EXPECT_EQ(scalar("select last_value from ord_seq"), "3");
}

// The mark of rule changes dropped by hand while a connection keeps rules: its
// inserts go on, reading the rules as they stand.
TEST_P(RowWriteTest, InsertsGoOnWhenTheMarkOfRuleChangesIsGone)
{
    if (!onPostgres())
        GTEST_SKIP() << "SQLite keeps no rules";
    addTrigger(7, "orderForm", TriggerMoment::AfterInsert, "insert into audit(Note) values('?No')");
    const auto insert = [&](const QString &no) {
        SCOPED_TRACE(qPrintable(no));
        const auto reply = send(writeRequest(RequestCommand::InsertRow, "orders", {{"No", no}, {"Qty", "3"}}));
        ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_EQ(count("audit", "Note='" + no + "'"), 1);
    };
    insert("M-1");
    insert("M-2");
    execElsewhere("drop table vesk_private.rule_changes");
    insert("M-3");
    insert("M-4");
    EXPECT_EQ(count("orders"), 4);
}

// The rules a write reads may be kept from the write before; a change made to
// them by another session, however it is made, is obeyed by the very next write.
TEST_P(RowWriteTest, TheNextWriteObeysRulesChangedElsewhere)
{
    addTrigger(7, "orderForm", TriggerMoment::AfterInsert, "insert into audit(Note) values('a ?No')");
    addCalculation(7, "orderForm", 6, "select ?Qty*2 as N", "Amount=N", "orderForm");
    int made = 0;
    const auto insert = [&](const QString &note, double amount) {
        const QString no = QStringLiteral("K-%1").arg(++made);
        SCOPED_TRACE(qPrintable(no));
        const auto reply = send(writeRequest(RequestCommand::InsertRow, "orders", {{"No", no}, {"Qty", "3"}}));
        ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_EQ(scalar("select Amount from orders where No='" + no + "'").toDouble(), amount);
        EXPECT_EQ(scalar("select count(*) from audit where Note like '% " + no + "'").toInt(), note.isEmpty() ? 0 : 1);
        if (!note.isEmpty()) {
            EXPECT_EQ(count("audit", QStringLiteral("Note='%1 %2'").arg(note, no)), 1);
        }
    };
    insert("a", 6);
    insert("a", 6);
    const struct {
        const char *change; // on PostgreSQL; the SQLite text is the same without what it lacks
        const char *note;
        double amount;
    } changes[] = {
        {"update TheTrigger set SQLText='insert into audit(Note) values(''b ?No'')' where ID=7", "b", 6},
        {"update SQLCal set Command='select ?Qty*3 as N' where ID=7", "b", 9},
        {"insert into SQLCal(ID,CtrlName,STime,Command,Shift,Result) values(7,'orderForm',6,'select 1 as T','Total=T',"
         "'orderForm')",
         "b", 9},
        // A session that fires no ordinary trigger (as a replica's does).
        {"set session_replication_role = replica; update SQLCal set Command='select ?Qty*4 as N' where Command like "
         "'%*3%'",
         "b", 12},
        // Rows changed while the mark's trigger is switched off for a while.
        {"alter table TheTrigger disable trigger vesk_rule_changes; update TheTrigger set "
         "SQLText='insert into audit(Note) values(''c ?No'')' where ID=7; "
         "alter table TheTrigger enable always trigger vesk_rule_changes",
         "c", 12},
        // A table made again from a backup: its rows first, then its trigger.
        {"alter table TheTrigger rename to thetrigger_before; create table TheTrigger as select * from "
         "thetrigger_before; update TheTrigger set SQLText='insert into audit(Note) values(''d ?No'')' where ID=7; "
         "create trigger vesk_rule_changes after insert or update or delete or truncate on TheTrigger for each "
         "statement execute function vesk_private.rule_changes(); "
         "alter table TheTrigger enable always trigger vesk_rule_changes",
         "d", 12},
        {"truncate TheTrigger", "", 12},
        // Without the mark's trigger the rules are read as they stand.
        {"drop trigger if exists vesk_rule_changes on sqlcal; update SQLCal set Command='select ?Qty*5 as N' where "
         "Command like '%*4%'",
         "", 15},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.change);
        QString change = QString::fromUtf8(c.change);
        if (!onPostgres()) {
            change.replace(QLatin1String("truncate TheTrigger"), QLatin1String("delete from TheTrigger"));
            change.remove(QRegularExpression(QStringLiteral("^(set|drop trigger)[^;]*; ")));
            // Only the rows' change: SQLite has no such trigger to switch or make again.
            if (change.startsWith(QLatin1String("alter table"))) {
                const QStringList statements = change.split(QLatin1String("; "));
                change = *std::find_if(statements.begin(), statements.end(),
                                       [](const QString &s) { return s.startsWith(QLatin1String("update")); });
            }
        }
        execElsewhere(change);
        insert(QString::fromUtf8(c.note), c.amount);
        insert(QString::fromUtf8(c.note), c.amount);
    }
}

// While nothing changes the rules, a connection reads them once for its writes.
TEST_P(RowWriteTest, WritesReadRulesNothingChangedOnce)
{
    if (!onPostgres())
        GTEST_SKIP() << "SQLite's rules are read from the file at each write";
    addTrigger(7, "orderForm", TriggerMoment::AfterInsert, "insert into audit(Note) values('?No')");
    addCalculation(7, "orderForm", 6, "select ?Qty*2 as N", "Amount=N", "orderForm");
    // The sessions hand their counts to the statistics as each transaction ends.
    const auto reads = [&] {
        return scalar("select cast(sum(seq_scan + coalesce(idx_scan, 0)) as int) from pg_stat_user_tables "
                      "where relname in ('thetrigger', 'sqlcal', 'workflow', 'msg')")
            .toDouble();
    };
    const auto insert = [&](const QString &no) {
        const auto reply = send(writeRequest(RequestCommand::InsertRow, "orders", {{"No", no}, {"Qty", "3"}}));
        ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    };
    insert("F-1");
    const double before = reads();
    EXPECT_GT(before, 0);
    for (const char *no : {"F-2", "F-3", "F-4"})
        insert(no);
    EXPECT_EQ(reads(), before);
    EXPECT_EQ(count("audit"), 4);
    EXPECT_EQ(count("orders", "Amount=6"), 4);
}

TEST_P(RowWriteTest, AFailureAnywhereLeavesNothingOfTheInsert)
{
    const struct {
        const char *label;
        int moment;
        const char *trigger;
        QList<QPair<QString, QString>> items;
        // A calculation after the insert, its query and the control receiving it.
        const char *calculation = nullptr;
        const char *receiver = "orderForm";
        const char *told = nullptr; // what the message says
    } cases[] = {
        {"failing after-insert trigger", TriggerMoment::AfterInsert, "insert into no_such_table values(1)", {{"No", "B"}}},
        {"failing after-insert trigger before a calculation", TriggerMoment::AfterInsert,
         "insert into no_such_table values(2)", {{"No", "B"}}, "select 1 as N"},
        {"failing calculation query", -1, "", {{"No", "B"}}, "select N from no_such_table", "orderForm", "no_such_table"},
        {"calculation for a row the request does not name", -1, "", {{"No", "B"}}, "select 1 as N", "otherForm",
         "计算结果的接收行无效"},
        {"unreadable date", -1, "", {{"No", "B"}, {"Made", "2013-02-30"}}},
        {"date that is no date", -1, "", {{"No", "B"}, {"Made", "yesterday"}}},
        {"value that is no number outside quotes", TriggerMoment::BeforeInsert,
         "update audit set Note='x' where ID=?Qty", {{"No", "B"}, {"Qty", "1 or 1=1"}}},
        {"too large for its column", -1, "", {{"No", "0123456789012345678901234"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        exec("delete from TheTrigger\r\ngo\r\ndelete from SQLCal");
        addTrigger(7, "orderForm", TriggerMoment::BeforeSave, "insert into audit(Note) values('ran')");
        if (c.moment >= 0)
            addTrigger(7, "orderForm", c.moment, c.trigger);
        if (c.calculation)
            addCalculation(7, "orderForm", 6, c.calculation, "Amount=N", c.receiver);
        const auto reply = send(writeRequest(RequestCommand::InsertRow, "orders", c.items));
        EXPECT_EQ(reply->Status, 0);
        EXPECT_FALSE(reply->Message.isEmpty());
        // A failing statement is told in its own words, whenever it was sent.
        if (c.moment == TriggerMoment::AfterInsert) {
            EXPECT_TRUE(reply->Message.endsWith(QStringLiteral("SQL=") + QLatin1String(c.trigger)))
                << qPrintable(reply->Message);
        }
        if (c.told) {
            EXPECT_TRUE(reply->Message.contains(QString::fromUtf8(c.told))) << qPrintable(reply->Message);
        }
        EXPECT_TRUE(reply->NewKey.isEmpty());
        EXPECT_EQ(count("orders"), 0);
        EXPECT_EQ(count("audit"), 0);
    }
}

// The requester's own query runs again after a write for its counts and
// totals: a sort its rows cannot take is the display's matter, never the write's.
TEST_P(RowWriteTest, ASortTheRowsCannotTakeLeavesTheWriteStanding)
{
    insertOrder("A-0");
    for (const char *sort : {"NoSuchColumn", "Attach"}) {
        SCOPED_TRACE(sort);
        const auto refreshed = [&](CSendData r) {
            r.SqlText = QStringLiteral("select * from orders where Filter()");
            r.Text11 = QString::fromUtf8(sort);
            r.Text12 = QStringLiteral("Qty-Q");
            return send(r);
        };
        const int before = count("orders");
        auto reply = refreshed(writeRequest(RequestCommand::InsertRow, "orders", {{"No", "S-1"}, {"Qty", "2"}}));
        ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_EQ(count("orders"), before + 1);
        EXPECT_EQ(reply->Number4, before + 1);
        EXPECT_FALSE(reply->Text2.isEmpty());
        const QString id = reply->NewKey;
        EXPECT_EQ(id, scalar("select ID from orders where No='S-1'"));

        reply = refreshed(writeRequest(RequestCommand::UpdateRow, "orders", {{"No", "S-2"}}, id));
        ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_EQ(scalar(QStringLiteral("select No from orders where ID=%1").arg(id)), "S-2");

        reply = refreshed(writeRequest(RequestCommand::DeleteRow, "orders", {}, id));
        ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_EQ(count("orders"), before);
        EXPECT_EQ(reply->Number4, before);
    }
    // A read still refuses it: rows in another order than asked answer nothing.
    CSendData query = request(RequestCommand::Query, QStringLiteral("select * from orders"));
    query.Text11 = QStringLiteral("NoSuchColumn");
    EXPECT_EQ(send(query)->Status, 0);
}

// A filter the refresh after a write cannot take (a typed value no number, a
// free filter the rows refuse) is the display's matter too: the insert stands,
// as the update and the delete do.
TEST_P(RowWriteTest, AFilterTheRefreshCannotTakeLeavesTheWriteStanding)
{
    insertOrder("A-0");
    const struct {
        const char *label, *items, *free;
    } cases[] = {
        {"typed value no number", "<Contents><ITEM KEY=\"Qty\">abc</ITEM></Contents>", ""},
        {"free filter the rows refuse", "", "NoSuchColumn=1"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const auto refreshed = [&](CSendData r) {
            r.SqlText = QStringLiteral("select * from orders");
            r.Text17 = QString::fromUtf8(c.items);
            r.Text16 = QString::fromUtf8(c.free);
            return send(r);
        };
        const QString no = QStringLiteral("F-%1").arg(++n);
        const int before = count("orders");
        auto reply = refreshed(writeRequest(RequestCommand::InsertRow, "orders", {{"No", no}, {"Qty", "2"}}));
        ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_EQ(count("orders"), before + 1);
        EXPECT_EQ(reply->NewKey, scalar(QStringLiteral("select ID from orders where No='%1'").arg(no)));
        reply = refreshed(writeRequest(RequestCommand::UpdateRow, "orders", {{"Qty", "3"}}, reply->NewKey));
        EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    }
}

TEST_P(RowWriteTest, UpdateFillsTheStoredRowIntoItsTriggers)
{
    const QString id = insertOrder("U-1", "old name");
    addTrigger(7, "orderForm", TriggerMoment::BeforeUpdate, "insert into audit(Note) values('~Customer -> ?Customer')");
    addTrigger(7, "orderForm", TriggerMoment::AfterSave, "insert into audit(Note) values('saved')");
    addTrigger(7, "orderForm", TriggerMoment::AfterUpdate, "insert into audit(Note) values('updated ~No')");
    addTrigger(7, "orderForm", TriggerMoment::BeforeInsert, "insert into audit(Note) values('never')");
    addCalculation(7, "orderForm", 8, "select 1 as N", "Qty=N", "orderForm");

    const auto reply = send(writeRequest(RequestCommand::UpdateRow, "orders", {{"Customer", "it's new"}}, id));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->NewKey, id);
    EXPECT_EQ(scalar("select Customer from orders where ID=" + id), "it's new");
    EXPECT_EQ(scalar("select Qty from orders where ID=" + id), "0");
    EXPECT_EQ(auditNotes(), QStringList({"old name -> it's new", "updated U-1", "saved"}));
}

TEST_P(RowWriteTest, UpdateNeedsExactlyOneRowAndStampsDesignChanges)
{
    insertOrder("D-1");
    insertOrder("D-2");
    exec("update orders set No='same'");
    // Two rows under the key: nothing changes, no message.
    CSendData twice = writeRequest(RequestCommand::UpdateRow, "orders", {{"Customer", "x"}}, "'same'");
    twice.KeyField = "No";
    const auto reply = send(twice);
    EXPECT_EQ(reply->Status, 0);
    EXPECT_TRUE(reply->Message.isEmpty());
    EXPECT_EQ(count("orders", "Customer='x'"), 0);

    exec("insert into model(ID,NodeName) values(3,'n')");
    for (const char *table : {"model", "MODEL"}) {
        exec("update System set LastTime=null");
        CSendData design = writeRequest(RequestCommand::UpdateRow, table, {{"NodeName", table}}, "3");
        design.Number1 = -1;
        const auto r = send(design);
        ASSERT_EQ(r->Status, 1) << qPrintable(r->Message);
        EXPECT_EQ(scalar("select NodeName from model where ID=3"), table);
        EXPECT_EQ(count("System", "LastTime is not null"), 1) << table;
    }
    // The navigation designer names its table "Navigate".
    exec("insert into Navigate(AutoID,NavigateName) values(4,'p')");
    exec("update System set LastTime=null");
    CSendData panel = writeRequest(RequestCommand::UpdateRow, "Navigate", {{"NavigateName", "q"}}, "4");
    panel.KeyField = "AutoID";
    const auto saved = send(panel);
    ASSERT_EQ(saved->Status, 1) << qPrintable(saved->Message);
    EXPECT_EQ(count("System", "LastTime is not null"), 1);
}

// A design save whose stamp for the other clients cannot be stored is no save.
TEST_P(RowWriteTest, ADesignSaveFailsWithTheStampTellingClientsToReload)
{
    exec("insert into model(ID,NodeName) values(3,'n')");
    exec(pick("create trigger no_stamp before update on System begin select raise(abort, 'no stamp'); end",
              "create function no_stamp() returns trigger language plpgsql as $$begin raise exception 'no stamp'; "
              "end$$\r\ngo\r\ncreate trigger no_stamp before update on System for each row execute function no_stamp()"));
    const auto r = send(writeRequest(RequestCommand::UpdateRow, "model", {{"NodeName", "changed"}}, "3"));
    EXPECT_EQ(r->Status, 0);
    EXPECT_TRUE(r->Message.contains("no stamp")) << qPrintable(r->Message);
    EXPECT_EQ(scalar("select NodeName from model where ID=3"), "n");
}

TEST_P(RowWriteTest, RequestsThatNameNoPlainRowChangeNothing)
{
    const QString id = insertOrder("K-1");
    const struct {
        const char *table, *keyField, *keyValue;
    } cases[] = {
        {"orders", "ID", "1 or 1=1"},
        {"orders", "ID", "'x' or 'a'='a'"},
        {"orders where 1=1 --", "ID", "1"},
        {"orders", "ID=ID or ID", "1"},
    };
    for (const auto &c : cases) {
        for (qint32 command : {RequestCommand::UpdateRow, RequestCommand::DeleteRow}) {
            CSendData r = writeRequest(command, c.table, {{"Customer", "changed"}}, c.keyValue);
            r.KeyField = c.keyField;
            const auto reply = send(r);
            EXPECT_EQ(reply->Status, 0) << c.table << " " << c.keyValue;
        }
    }
    EXPECT_EQ(count("orders", "Customer='c'"), 1);
    EXPECT_EQ(scalar("select ID from orders"), id);
}

TEST_P(RowWriteTest, DesignTablesRunNoTriggersOnInsert)
{
    addTrigger(7, "orderForm", TriggerMoment::BeforeInsert, "insert into audit(Note) values('x')");
    const auto reply = send(writeRequest(RequestCommand::InsertRow, "Model", {{"ID", "40"}, {"NodeName", "n"}}));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(count("model", "ID=40"), 1);
    EXPECT_EQ(count("audit"), 0);
}

// A row keyed by text arrives by its quoted key; the replies name it by the key
// itself, as the panel and the grid hold it, and so does the calculations'
// result that names the row it wrote.
TEST_P(RowWriteTest, ARowKeyedByTextIsNamedInRepliesByItsKey)
{
    exec("create table units(Code varchar(10) primary key, Name varchar(20), Total int)");
    exec("insert into units values('0012','a',0)\r\ngo\r\ninsert into units values('12','b',0)");
    addCalculation(7, "orderForm", 7, "select 5 as N", "Total=N", "orderForm");
    CSendData r = writeRequest(RequestCommand::UpdateRow, "units", {{"Name", "c"}}, QStringLiteral("'0012'"));
    r.KeyField = QStringLiteral("Code");
    auto reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->NewKey, QStringLiteral("0012"));
    CXmlDoc result;
    ASSERT_TRUE(result.SetDocText(reply->Text4) && result.FindElement() && result.FindChildElement(QStringLiteral("ITEM")));
    EXPECT_EQ(result.GetChildAttribute(QStringLiteral("KEYVAL")), QStringLiteral("0012"));
    EXPECT_EQ(scalar("select Name || ':' || Total from units where Code='0012'"), QStringLiteral("c:5"));

    r = writeRequest(RequestCommand::DeleteRow, "units", {}, QStringLiteral("'0012'"));
    r.KeyField = QStringLiteral("Code");
    reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->NewKey, QStringLiteral("0012"));
    EXPECT_EQ(count("units"), 1);
    EXPECT_EQ(scalar("select Name || ':' || Total from units"), QStringLiteral("b:0"));
}

// A new row is stored under the key it was given; where none is given only
// the database may make one (an SQLite integer key, an identity, a default):
// otherwise the row is refused naming its key, never stored under a 0 or an
// empty key that no later write could reach.
TEST_P(RowWriteTest, ANewRowKeepsTheKeyItWasGivenAndIsNeverGivenAnInventedOne)
{
    exec("create table codes(ID integer primary key, Name varchar(20), Qty int)\r\ngo\r\n"
         "create table units(Code varchar(10) primary key, Name varchar(20))\r\ngo\r\n"
         "create table marks(Code varchar(10) default 'M', Name varchar(20))");
    const auto insert = [&](const char *table, const char *keyField, const Items &items) {
        CSendData r = writeRequest(RequestCommand::InsertRow, QString::fromUtf8(table), items);
        r.KeyField = QString::fromUtf8(keyField);
        return send(r);
    };
    auto reply = insert("codes", "ID", {{"ID", "2"}, {"Name", "two"}});
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->NewKey, "2");
    EXPECT_EQ(scalar("select Name || ':' || Qty from codes where ID=2"), "two:0");
    // No key, or an empty one: SQLite numbers an integer key; PostgreSQL has
    // nothing to number it with.
    for (const Items &items : {Items{{"Name", "none"}}, Items{{"ID", " "}, {"Name", "none"}}}) {
        reply = insert("codes", "ID", items);
        if (onPostgres()) {
            EXPECT_EQ(reply->Status, 0);
            EXPECT_EQ(reply->Message, QStringLiteral("新增记录缺少主键ID的值"));
            EXPECT_EQ(count("codes"), 1);
        } else {
            ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
            EXPECT_EQ(scalar("select Name from codes where ID=" + reply->NewKey), "none");
            EXPECT_NE(reply->NewKey, "0");
        }
    }
    EXPECT_EQ(count("codes", "ID=0"), 0);

    // A text key is typed or the row is refused, on both engines.
    reply = insert("units", "Code", {{"Code", "07"}, {"Name", "seven"}});
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->NewKey, "07");
    for (const Items &items : {Items{{"Name", "none"}}, Items{{"Code", ""}, {"Name", "none"}}}) {
        reply = insert("units", "Code", items);
        EXPECT_EQ(reply->Status, 0);
        EXPECT_EQ(reply->Message, QStringLiteral("新增记录缺少主键Code的值"));
    }
    EXPECT_EQ(count("units"), 1);

    // The key column a request names is a key too; its default is the database's.
    reply = insert("marks", "Code", {{"Name", "m"}});
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(scalar("select Code from marks where Name='m'"), "M");
    exec("create table tags(Code varchar(10), Name varchar(20))");
    reply = insert("tags", "Code", {{"Name", "t"}});
    EXPECT_EQ(reply->Status, 0);
    EXPECT_EQ(reply->Message, QStringLiteral("新增记录缺少主键Code的值"));
    EXPECT_EQ(count("tags"), 0);
}

// A user correcting a row's own key: the reply names the row by the key it has
// now, the row read back and the row's own calculations find it by that key,
// and the next write by the new key finds the row.
TEST_P(RowWriteTest, AnUpdateThatChangesTheRowsKeyAnswersTheNewKey)
{
    exec("create table units(Code varchar(10) primary key, Name varchar(20), Total int)");
    exec("insert into units values('07','seven',0)");
    addCalculation(7, "orderForm", 7, "select 5 as N", "Total=N", "orderForm");
    CSendData r = writeRequest(RequestCommand::UpdateRow, "units", {{"Code", "08"}, {"Name", "eight"}}, "'07'");
    r.KeyField = QStringLiteral("Code");
    auto reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->NewKey, "08");
    const auto written = ReadRowsDocument(reply->ResultXml);
    ASSERT_EQ(written.rows.size(), 1);
    EXPECT_EQ(written.columns, QStringList({"CODE", "NAME", "TOTAL"}));
    // Read before the calculations, which answer what they wrote in Text4.
    EXPECT_EQ(written.rows[0], QStringList({"08", "eight", "0"}));
    CXmlDoc result;
    ASSERT_TRUE(result.SetDocText(reply->Text4) && result.FindElement() && result.FindChildElement("ITEM"));
    EXPECT_EQ(result.GetChildAttribute("KEYVAL"), "08");
    EXPECT_EQ(scalar("select Name || ':' || Total from units where Code='08'"), "eight:5");
    EXPECT_EQ(count("units"), 1);

    // A write that leaves the key alone answers the key it was sent.
    r = writeRequest(RequestCommand::UpdateRow, "units", {{"Name", "again"}}, "'08'");
    r.KeyField = QStringLiteral("Code");
    reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->NewKey, "08");
    EXPECT_EQ(scalar("select Name from units where Code='08'"), "again");

    // A key emptied is no key: no row is left that no key reaches.
    r = writeRequest(RequestCommand::UpdateRow, "units", {{"Code", ""}}, "'08'");
    r.KeyField = QStringLiteral("Code");
    reply = send(r);
    EXPECT_EQ(reply->Status, 0);
    EXPECT_FALSE(reply->Message.isEmpty());
    EXPECT_EQ(scalar("select Name from units where Code='08'"), "again");
}

// A key that finds no row deletes nothing, and the reply says so.
TEST_P(RowWriteTest, ADeleteWhoseKeyFindsNoRowIsNoSuccess)
{
    const QString id = insertOrder("X-1");
    addTrigger(7, "orderForm", TriggerMoment::AfterDelete, "insert into audit(Note) values('deleted')");
    exec("delete from orders where ID=" + id);
    CSendData r = writeRequest(RequestCommand::DeleteRow, "orders", {}, id);
    const auto reply = send(r);
    EXPECT_EQ(reply->Status, 0);
    EXPECT_TRUE(reply->Message.startsWith(QStringLiteral("要删除的行不存在"))) << qPrintable(reply->Message);
    EXPECT_TRUE(reply->NewKey.isEmpty());
    EXPECT_EQ(count("audit"), 0);
}

TEST_P(RowWriteTest, DeleteTakesItsDetailRowsWithTheirTriggers)
{
    const QString first = insertOrder("M-1");
    const QString second = insertOrder("M-2");
    addLines(first, 3);
    addLines(second, 2);
    addTrigger(8, "lineList", TriggerMoment::BeforeDelete, "insert into audit(Note) values('line ?Goods of ?OrderID')");
    addTrigger(7, "orderForm", TriggerMoment::AfterDelete, "insert into audit(Note) values('order ~No')");

    CSendData r = writeRequest(RequestCommand::DeleteRow, "orders", {}, first);
    r.Number2 = 0;
    r.Text17 = detailLists(first);
    r.SqlText = QStringLiteral("select * from orders where Filter()");
    const auto reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->NewKey, first);
    EXPECT_EQ(reply->Number4, 1);
    EXPECT_EQ(count("orders"), 1);
    EXPECT_EQ(count("lines", "OrderID=" + first), 0);
    EXPECT_EQ(count("lines", "OrderID=" + second), 2);
    QStringList notes = auditNotes();
    EXPECT_EQ(notes.size(), 4);
    EXPECT_TRUE(notes.contains("order M-1"));
    EXPECT_TRUE(notes.contains(QString("line g2 of %1").arg(first)));

    // Number2 other than 0: the details stay.
    r = writeRequest(RequestCommand::DeleteRow, "orders", {}, second);
    r.Number2 = 1;
    r.Text17 = detailLists(second);
    ASSERT_EQ(send(r)->Status, 1);
    EXPECT_EQ(count("lines", "OrderID=" + second), 2);
}

TEST_P(RowWriteTest, AFailingDetailDeletionRollsTheWholeDeleteBack)
{
    const QString id = insertOrder("F-1");
    addLines(id, 3);
    // The third line's trigger fails.
    addTrigger(8, "lineList", TriggerMoment::BeforeDelete, "insert into audit(Note) values('line ?Goods')");
    if (onPostgres())
        exec("create function fail_on_third() returns trigger as $$ begin if new.Note = 'line g3' then raise "
             "exception 'third line refused'; end if; return new; end $$ language plpgsql\r\ngo\r\n"
             "create trigger refuse_third before insert on audit for each row execute function fail_on_third()");
    else
        exec("create trigger refuse_third before insert on audit when new.Note = 'line g3' "
             "begin select raise(abort, 'third line refused'); end");

    CSendData r = writeRequest(RequestCommand::DeleteRow, "orders", {}, id);
    r.Number2 = 0;
    r.Text17 = detailLists(id);
    const auto reply = send(r);
    EXPECT_EQ(reply->Status, 0);
    EXPECT_TRUE(reply->Message.contains("third line refused")) << qPrintable(reply->Message);
    EXPECT_TRUE(reply->NewKey.isEmpty());
    EXPECT_EQ(count("orders"), 1);
    EXPECT_EQ(count("lines"), 3);
    EXPECT_EQ(count("audit"), 0);

    // A list document that cannot be read fails the delete too.
    r.Text17 = QStringLiteral("<LISTS><ITEM>&lt;broken</ITEM></LISTS>");
    EXPECT_EQ(send(r)->Status, 0);
    EXPECT_EQ(count("orders"), 1);
}

// A text in a number column is refused by name, never stored as the 0, 1 or
// 2026 it would read as; what is a number is stored as that number.
TEST_P(RowWriteTest, ATextThatIsNoNumberIsRefusedInANumberColumn)
{
    const QString id = insertOrder("N-1");
    exec("update orders set Qty=5, Amount=2.5 where ID=" + id);
    const struct {
        const char *column;
        const char *value;
    } refused[] = {{"Qty", "abc"}, {"Qty", "1.2.3"}, {"Qty", "-"}, {"Qty", "2026-01-01"}, {"Qty", "2.5"},
                   {"Amount", "abc"}, {"Amount", "1.2.3"}, {"Amount", "12,5"}, {"Amount", "-"}};
    for (const auto &c : refused) {
        SCOPED_TRACE(std::string(c.column) + "=" + c.value);
        const auto inserted = send(writeRequest(RequestCommand::InsertRow, "orders",
                                                {{"No", "N-2"}, {c.column, c.value}}));
        EXPECT_EQ(inserted->Status, 0);
        EXPECT_TRUE(inserted->Message.contains(QStringLiteral("数据错误:%1的数据应为数值型").arg(c.column)))
            << qPrintable(inserted->Message);
        EXPECT_EQ(count("orders", "No='N-2'"), 0);
        const auto updated = send(writeRequest(RequestCommand::UpdateRow, "orders",
                                               {{"Customer", "changed"}, {c.column, c.value}}, id));
        EXPECT_EQ(updated->Status, 0);
        EXPECT_TRUE(updated->Message.contains(QString::fromUtf8(c.column))) << qPrintable(updated->Message);
        EXPECT_EQ(scalar("select Customer from orders where ID=" + id), "c");
    }
    EXPECT_EQ(scalar("select Qty from orders where ID=" + id), "5");
    EXPECT_EQ(scalar("select Amount from orders where ID=" + id).toDouble(), 2.5);

    const auto accepted = send(writeRequest(RequestCommand::UpdateRow, "orders",
                                            {{"Qty", " 1e3 "}, {"Amount", "-0.125"}}, id));
    ASSERT_EQ(accepted->Status, 1) << qPrintable(accepted->Message);
    EXPECT_EQ(scalar("select Qty from orders where ID=" + id), "1000");
    EXPECT_EQ(scalar("select Amount from orders where ID=" + id).toDouble(), -0.125);
}

// A currency column takes an amount as the user's locale writes it, grouping
// commas and all; a text that is no amount is refused by name, and the other
// number columns keep to plain numbers.
TEST_P(RowWriteTest, ACurrencyColumnTakesGroupedAmounts)
{
    exec(pick("create table prices(ID INTEGER PRIMARY KEY AUTOINCREMENT, Goods Text(40), Price Currency, Cost Double)",
              "create table prices(ID integer generated by default as identity primary key, Goods varchar(40), "
              "Price money, Cost double precision)"));
    const struct {
        const char *column;
        const char *value;
        double stored; // NAN: refused
    } cases[] = {
        {"Price", "1,234.50", 1234.5}, {"Price", " -12,345 ", -12345}, {"Price", "1,234,567.25", 1234567.25},
        {"Price", "99.5", 99.5},       {"Price", "12,5", NAN},         {"Price", "1,2345", NAN},
        {"Price", "1,234 元", NAN},    {"Price", "abc", NAN},          {"Cost", "1,234.50", NAN},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.column) + "=" + c.value);
        const QString goods = QStringLiteral("g%1").arg(++n);
        const auto reply =
            send(writeRequest(RequestCommand::InsertRow, "prices", {{"Goods", goods}, {c.column, c.value}}));
        if (std::isnan(c.stored)) {
            EXPECT_EQ(reply->Status, 0);
            EXPECT_TRUE(reply->Message.contains(QStringLiteral("数据错误:%1的数据应为数值型").arg(c.column)))
                << qPrintable(reply->Message);
            EXPECT_EQ(count("prices", "Goods='" + goods + "'"), 0);
            continue;
        }
        ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_EQ(scalar(QStringLiteral("select Price from prices where Goods='%1'").arg(goods)).toDouble(), c.stored);
    }
}

// The automatic field: a text column of the new row filled from its query,
// whose "?" words come from the row document, and the value handed back. A
// query without a row, one that fails, or a column that holds no text refuses
// the whole insert.
TEST_P(RowWriteTest, TheAutomaticFieldFillsItsTextColumnFromItsQuery)
{
    insertOrder("A-1", "O'Brien");
    insertOrder("A-2", "Li");
    CSendData r = writeRequest(RequestCommand::InsertRow, "orders", {{"Customer", "O'Brien"}, {"Qty", "40"}});
    r.Text9 = QStringLiteral("No");
    r.Text10 = QStringLiteral("select count(*) + ?Qty from orders where Customer='?Customer'");
    auto reply = send(r);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->Text6, QStringLiteral("41"));
    EXPECT_EQ(scalar("select No from orders where ID=" + reply->NewKey), QStringLiteral("41"));

    // Without a column or a query nothing is computed; the row is written.
    for (const auto &[column, query] : QList<QPair<QString, QString>>{{"", "select 'x'"}, {"No", ""}}) {
        r.Text9 = column;
        r.Text10 = query;
        reply = send(r);
        ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_TRUE(reply->Text6.isEmpty());
        EXPECT_EQ(scalar("select count(*) from orders where No is null and ID=" + reply->NewKey), "1");
    }

    const int before = count("orders");
    const QList<QPair<QString, QString>> refused{
        {"No", "select No from orders where 1=2"}, // no row
        {"No", "select Nothing from orders"},      // does not open
        {"Qty", "select 7"},                       // not a text column
        {"Nothing", "select 'x'"},                 // no such column
    };
    for (const auto &[column, query] : refused) {
        SCOPED_TRACE(qPrintable(column + " " + query));
        r.Text9 = column;
        r.Text10 = query;
        reply = send(r);
        EXPECT_EQ(reply->Status, 0);
        EXPECT_TRUE(reply->Text6.isEmpty());
        EXPECT_EQ(count("orders"), before);
    }
}

// After a delete only the calculations of moment 8 run, with the deleted row's
// values for their "?" words; moment 8 runs after no insert and no update. A
// calculation of the delete that fails takes the delete back with it.
TEST_P(RowWriteTest, OnlyTheDeleteMomentsCalculationsRunAfterADelete)
{
    const QString order = insertOrder("D-1");
    addLines(order, 3);
    addCalculation(8, "lineList", 5, "select 5 as N", "Amount=N", "orderForm");
    addCalculation(8, "lineList", 6, "select 6 as N", "Total=N", "orderForm");
    addCalculation(8, "lineList", 7, "select 7 as N", "Phone=N", "orderForm");
    addCalculation(8, "lineList", 8, "select count(*) as N, sum(Qty) as S from lines where OrderID=?OrderID",
                   "Qty=N;Total=S", "orderForm");
    const QString firstLine = scalar("select min(ID) from lines where OrderID=" + order);
    const QString orderRow = QStringLiteral("select Qty, Amount, Total, Phone from orders where ID=") + order;
    const auto orderValues = [&] {
        CADORecordset rs(db);
        if (!rs.OpenQuery(orderRow) || !rs.IsOpen() || rs.GetRecordCount() <= 0)
            return QStringList();
        rs.MoveFirst();
        QStringList values;
        for (int i = 0; i < 4; ++i)
            values << QString::number(rs.GetFieldTextAt(i, 6, 1).toDouble());
        return values;
    };
    const auto toOrder = [&](CSendData r) {
        r.Text6 = QStringLiteral("orders");
        r.Text7 = QStringLiteral("ID");
        r.Text8 = order;
        r.Number2 = 1;
        return r;
    };

    const struct {
        qint32 command;
        const char *goods;
        QStringList qtyAmountTotalPhone;
    } cases[] = {
        {RequestCommand::InsertRow, "g9", {"0", "5", "6", "0"}},
        {RequestCommand::UpdateRow, "changed", {"0", "5", "0", "7"}},
        // Left: g2, g3 and the inserted g9 (quantities 2, 3 and 9).
        {RequestCommand::DeleteRow, "", {"3", "0", "14", "0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        exec("update orders set Qty=0, Amount=0, Total=0, Phone=null where ID=" + order);
        const Items items = c.command == RequestCommand::DeleteRow
                                ? Items{}
                                : Items{{"OrderID", order}, {"Goods", QString::fromUtf8(c.goods)}, {"Qty", "9"}};
        const QString key = c.command == RequestCommand::InsertRow ? QString() : firstLine;
        const auto reply = send(toOrder(writeRequest(c.command, "lines", items, key)));
        ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_EQ(orderValues(), c.qtyAmountTotalPhone);
        if (c.command == RequestCommand::DeleteRow) {
            CXmlDoc result;
            ASSERT_TRUE(result.SetDocText(reply->Text4) && result.FindElement("DATA")) << qPrintable(reply->Text4);
            ASSERT_TRUE(result.FindChildElement("ITEM"));
            EXPECT_EQ(result.GetChildAttribute("DATACTRL"), "orderForm");
            EXPECT_EQ(result.GetChildAttribute("KEYVAL"), order);
            EXPECT_FALSE(result.FindChildElement("ITEM"));
            EXPECT_EQ(count("lines", "ID=" + firstLine), 0);
        }
    }

    // A delete calculation whose receiving row cannot be read: nothing is deleted.
    const QString secondLine = scalar("select min(ID) from lines where OrderID=" + order);
    CSendData r = toOrder(writeRequest(RequestCommand::DeleteRow, "lines", {}, secondLine));
    r.Text8.clear();
    const auto reply = send(r);
    EXPECT_EQ(reply->Status, 0);
    EXPECT_EQ(count("lines", "ID=" + secondLine), 1);
    EXPECT_EQ(count("lines", "OrderID=" + order), 3);
}

} // namespace
