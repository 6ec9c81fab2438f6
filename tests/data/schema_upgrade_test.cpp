/*
 * Checks the SchemaUpgrade request on each engine of the suite. A database cut back to an older
 * layout must gain the WorkFlow and Msg tables, the FlowFlag column and version 7.0, and a second
 * run must change nothing more. An up-to-date database only gets the version written, and a
 * FlowFlag column in another letter case is kept as it is. Failed statements are reported in the
 * reply's Message while Status stays 1. The helpers read state back through the fixture's db and
 * lower every name, so the engines' letter case never affects a comparison.
 */
#include "core/request_command.h"
#include "data/ado_recordset.h"
#include "data_service_fixture.h"

#include <QStringList>

namespace {

using vesk::test::DataServiceTest;

class SchemaUpgradeTest : public DataServiceTest {
protected:
    QStringList tableNames()
    {
        CADORecordset schema;
        // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(db.OpenSchemaTables(schema)) << qPrintable(db.GetLastErrorText());
        QStringList names;
        for (schema.MoveFirst(); !schema.IsEof(); schema.MoveNext()) {
            QString name, type;
            schema.GetFieldString(QStringLiteral("TABLE_TYPE"), type);
            schema.GetFieldString(QStringLiteral("TABLE_NAME"), name);
            // Only base tables are counted, so views and the engine's own catalog entries never
            // enter the comparisons.
            if (type == QLatin1String("TABLE"))
                names << name.toLower();
        }
        return names;
    }
    QStringList modelColumns()
    {
        CADORecordset rs(db);
        // The condition 1=2 returns no rows but still describes the columns in table order, which
        // the tests compare exactly.
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select * from model where 1=2"))) << qPrintable(rs.GetLastErrorText());
        QStringList names;
        for (int i = 0; i < rs.GetFieldCount(); ++i)
            names << rs.GetFieldName(i).toLower();
        return names;
    }
    double version()
    {
        CADORecordset rs(db);
        // Starting at 0 means a read that leaves v untouched fails the 7.0 checks instead of
        // passing by chance.
        double v = 0;
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select DatabaseVersion from System")));
        rs.GetFieldDouble(0, v);
        return v;
    }
    // A design database of an older version: no WorkFlow, no Msg, no FlowFlag.
    void makeOldDatabase()
    {
        // A line holding only "go" separates the statements of one exec text, as in every
        // multi-statement text here.
        exec(QStringLiteral("drop table WorkFlow\r\ngo\r\ndrop table Msg\r\ngo\r\ndrop table model"));
        // The model table is recreated without FlowFlag and given one row, so the upgrade must add
        // the column to a table that holds data.
        exec(pick("create table model(AutoID INTEGER PRIMARY KEY AUTOINCREMENT, ID int, NodeName Text(100))",
                  "create table model(AutoID serial primary key, ID int, NodeName varchar(100))"));
        exec(QStringLiteral("insert into model(ID,NodeName) values(1,'a')"));
    }
};
VESK_DATABASE_TEST_SUITE(SchemaUpgradeTest);

TEST_P(SchemaUpgradeTest, BringsAnOldDatabaseUpAndRunsTwiceAlike)
{
    makeOldDatabase();
    ASSERT_FALSE(tableNames().contains(QStringLiteral("workflow")));
    // Two runs in a row: each count must stay exactly 1 and the column list unchanged, so a
    // repeated upgrade duplicates nothing.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const auto reply = send(request(RequestCommand::SchemaUpgrade));
        EXPECT_EQ(reply->Status, 1);
        EXPECT_TRUE(reply->Message.isEmpty()) << qPrintable(reply->Message);
        const QStringList tables = tableNames();
        EXPECT_EQ(tables.count(QStringLiteral("workflow")), 1);
        EXPECT_EQ(tables.count(QStringLiteral("msg")), 1);
        // FlowFlag must come last, after the three columns the old layout had.
        EXPECT_EQ(modelColumns(), QStringList({"autoid", "id", "nodename", "flowflag"}));
        EXPECT_DOUBLE_EQ(version(), 7.0);
    }
    // The new tables take rows as the rules write them.
    exec(QStringLiteral("insert into WorkFlow(ID,CtrlName,STime,Engine,TouchCon,Flow) values(1,'c',5,0,'t','f')\r\ngo\r\n"
                        "insert into Msg(ID,CtrlName,STime,PhoneField,Content) values(1,'c',5,'p','m')\r\ngo\r\n"
                        "update model set FlowFlag='待审核'"));
}

TEST_P(SchemaUpgradeTest, UpToDateDatabaseOnlyGetsTheVersion)
{
    // The fixture's database is already current, so the upgrade must leave the table list exactly
    // as it was.
    const QStringList before = tableNames();
    const auto reply = send(request(RequestCommand::SchemaUpgrade));
    EXPECT_EQ(reply->Status, 1);
    EXPECT_TRUE(reply->Message.isEmpty()) << qPrintable(reply->Message);
    EXPECT_EQ(tableNames(), before);
    EXPECT_EQ(modelColumns().count(QStringLiteral("flowflag")), 1);
    EXPECT_DOUBLE_EQ(version(), 7.0);
}

TEST_P(SchemaUpgradeTest, FlowFlagInAnotherLetterCaseIsNotAddedAgain)
{
    makeOldDatabase();
    // The column is added in upper case, so the upgrade must match existing column names without
    // regard to case.
    exec(pick("alter table model add column FLOWFLAG Text(255)", "alter table model add \"FLOWFLAG\" varchar(255)"));
    const auto reply = send(request(RequestCommand::SchemaUpgrade));
    EXPECT_EQ(reply->Status, 1);
    EXPECT_TRUE(reply->Message.isEmpty()) << qPrintable(reply->Message);
    QStringList columns = modelColumns();
    EXPECT_EQ(columns.count(QStringLiteral("flowflag")), 1) << qPrintable(columns.join(','));
}

TEST_P(SchemaUpgradeTest, FailedStatementsAreToldWhileTheStatusStaysOne)
{
    // Without model and System the column and the version cannot be written.
    exec(QStringLiteral("drop table model\r\ngo\r\ndrop table System"));
    const auto reply = send(request(RequestCommand::SchemaUpgrade));
    EXPECT_EQ(reply->Status, 1);
    // The failing statement's text appears after "SQL=" in the Message, showing the version update
    // was attempted and reported.
    EXPECT_TRUE(reply->Message.contains(QStringLiteral("SQL=Update System set DatabaseVersion=7.0")))
        << qPrintable(reply->Message);
}

} // namespace
