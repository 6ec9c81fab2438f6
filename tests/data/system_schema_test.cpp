/*
 * Checks the design tables that CreateSystemTables and CreateSystemDatabaseFile build. Before each
 * parameterised test, the SystemSchemaTest fixture creates the tables on the database that the
 * DatabaseTest base opens. The tests then query that database for the seeded administrator, the
 * columns the system's own statements use, the column types and the set of table names, and
 * confirm that a repeated creation fails without adding rows. The plain TEST cases need no
 * fixture: one pins the default password digest, and the other builds database files on disk in a
 * temporary folder and opens them through FileConnectionString.
 */
#include "data/ado_recordset.h"
#include "data/new_database.h"
#include "data/system_schema.h"
#include "database_fixture.h"
#include "platform/db/ado_types.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace {

using vesk::test::DatabaseTest;
using namespace platform::db::ado;

class SystemSchemaTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The base may have skipped the test or failed to open the database; creating tables then
        // would only add a second, misleading failure.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Runs before every test, so each test starts from freshly created tables with exactly one
        // seeded row per seeded table.
        ASSERT_TRUE(CreateSystemTables(db)) << qPrintable(db.GetLastErrorText());
    }
};
VESK_DATABASE_TEST_SUITE(SystemSchemaTest);

TEST(SystemSchema, DefaultPasswordDigestIsTheMd5OfTheDefaultPassword)
{
    // A fixed 32-hex-digit lowercase value, so any change to the default password or to how the
    // digest is formatted breaks the stored administrator login this test pins.
    EXPECT_EQ(DefaultPasswordDigest(), QStringLiteral("df00b1a0a1d2cbc44b1a3a9f78d573f5"));
}

TEST_P(SystemSchemaTest, NewDatabaseLetsTheAdministratorLogIn)
{
    // The login's own queries (user, group, system row) find the administrator.
    CADORecordset rs(db);
    // The inner select ties UserList.AutoID to UserDigest.UserID and matches the digest in
    // TheOption, so the row is found only if both tables were seeded consistently.
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select * from UserList where UserName='%1' and AutoID in "
                                                "(select UserID from UserDigest where TheOption='%2')")
                                     .arg(QStringLiteral("管理员"), DefaultPasswordDigest())));
    ASSERT_EQ(rs.GetRecordCount(), 1);
    QString level;
    EXPECT_TRUE(rs.GetFieldString(QStringLiteral("GroupLevel"), level));
    // Level "00" is the key that links this user to the group row queried next.
    EXPECT_EQ(level, QStringLiteral("00"));

    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select * from UserOption where GroupLevel='00'")));
    ASSERT_EQ(rs.GetRecordCount(), 1);
    QString group, parent;
    int mayDesign = 0;
    EXPECT_TRUE(rs.GetFieldString(QStringLiteral("GroupName"), group));
    EXPECT_TRUE(rs.GetFieldString(QStringLiteral("ParentLevel"), parent));
    EXPECT_TRUE(rs.GetFieldInt(QStringLiteral("MayDesign"), mayDesign));
    EXPECT_EQ(group, QStringLiteral("管理员组"));
    // ParentLevel "0" places the administrator group at the top of the level tree.
    EXPECT_EQ(parent, QStringLiteral("0"));
    EXPECT_EQ(mayDesign, 1);

    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select * from System")));
    ASSERT_EQ(rs.GetRecordCount(), 1);
    QString caption;
    EXPECT_TRUE(rs.GetFieldString(QStringLiteral("MainWndCaption"), caption));
    EXPECT_EQ(caption, QStringLiteral("新管理系统"));
}

TEST_P(SystemSchemaTest, HoldsEveryColumnThatTheSystemReadsAndWrites)
{
    // Statements the request handlers, the shell, the rights, report and
    // automation dialogs run against the design tables, as they run them.
    const char *const statements[] = {
        "select ShowObject from Model where ID=1",
        "select UserFuction.ID,UserFuction.GroupLevel,Model.FlowFlag from UserFuction,Model where UserFuction.ID=Model.ID and UserFuction.NodeShow<>0 and UserFuction.ReadOnly=0 and Model.FlowFlag is not null and Model.FlowFlag<>'' and UserFuction.GroupLevel='00'",
        "select STime,SQLText FROM TheTrigger where ID=1 and CtrlName='x'",
        "select AutoID,Name,STime,SQLText from TheTrigger where ID=1 and CtrlName='x'",
        "select * FROM SQLCal where ID=1 and CtrlName='x' and (STime=6 or STime=5)",
        "select AutoID,Name,Command,STime,Result,Shift from SQLCal",
        "select Engine,TouchCon,Flow from WorkFlow where ID=1 and CtrlName='x' and STime=5",
        "select PhoneField,Content from Msg where ID=1 and CtrlName='x' and STime=5",
        "select UserName from UserList",
        "select AutoID,UserName,GroupLevel,TheOption from UserList",
        "select AutoID,GroupName,GroupLevel,ParentLevel,MayDesign,AutoSet,NavigateName from UserOption where GroupLevel like '0%'",
        "select AutoID,ID,ParentID,NodeType,NodeName,GroupName,GroupLevel,NodeShow,ReadOnly,NoAdd,NoDelete,CtrlSet from UserFuction where GroupLevel='00'",
        "select UserFuction.ID,UserFuction.ParentID,UserFuction.NodeName,UserFuction.NodeType,UserFuction.NodeShow,UserFuction.ReadOnly,UserFuction.NoAdd,UserFuction.NoDelete,UserFuction.CtrlSet,Model.ShowType from UserFuction,Model where GroupName='g' and GroupLevel='00' and UserFuction.NodeShow<>0 and UserFuction.ID=Model.ID union all select ID,ParentID,NodeName,NodeType,1,1,1,1,NULL,1 from model where NodeType=5",
        "select AutoID,LastTime,MainWndCaption,IsLevel,DatabaseVersion from System",
        "select AutoID,ID,ParentID,NodeType,NodeName,ShowType,ModifyTime,FlowFlag from model",
        "select ID,NodeName,ShowObject from Model where ParentID=1 and NodeType=4",
        "select AutoID,NavigateName,Navigate,NavigateTip,ModifyTime from Navigate",
        "select Page,Contents from Report where Page=1",
        "select AutoID,TransactionName,TransactionType,TransactionTip,SQLText,Parameter,RunCircle,StartTime,RunCode from Auto",
        "select AutoID,ID,CtrlName,STime,Engine,TouchCon,Flow from workflow",
        "select AutoID,ID,CtrlName,STime,PhoneField,Content from Msg",
        "select AutoID from Log",
    };
    CADORecordset rs(db);
    // The same recordset is reused; each statement only has to open, so a missing table or column
    // fails here with the backend's message.
    for (const char *sql : statements)
        EXPECT_TRUE(rs.OpenQuery(QString::fromUtf8(sql))) << qPrintable(rs.GetLastErrorText());

    // The statements that change them, as written (the rights initialisation batch among them).
    const QString writes = QStringLiteral(
        "Update model set FlowFlag='f' where ID=1\r\ngo\r\nUpdate Model set FlowFlag=null where ID=1\r\ngo\r\n"
        "Update System set DatabaseVersion=7.0\r\ngo\r\nupdate system set MainWndCaption='c'\r\ngo\r\n"
        "Update UserList set TheOption='d' where UserName='u' and GroupLevel='00'\r\ngo\r\n"
        "delete from UserFuction\r\ngo\r\n"
        "insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,NodeShow,ReadOnly,NoAdd,NoDelete) "
        "select '管理员组','00',ID,ParentID,NodeName,NodeType,1,0,0,0 from model where NodeType<=2 or NodeType=5\r\ngo\r\n"
        "delete from Report");
    // The writes are one batch, with statements separated by lines holding only go, as the
    // system's batches are written.
    exec(writes);
}

TEST_P(SystemSchemaTest, ColumnsHaveTheirKinds)
{
    struct Expect {
        const char *table;
        const char *column;
        int type;
    };
    // Date columns report a different ADO type on PostgreSQL, so the expectation is chosen per
    // backend.
    const int date = onPostgres() ? adDBTimeStamp : adDate;
    const Expect expected[] = {
        {"model", "AutoID", adInteger},           {"model", "ShowObject", adLongVarBinary},
        {"model", "ModifyTime", date},            {"model", "NodeName", adVarWChar},
        {"model", "FlowFlag", adVarWChar},        {"Navigate", "Navigate", adLongVarBinary},
        {"SQLCal", "Command", adLongVarWChar},    {"System", "LastTime", date},
        {"System", "DatabaseVersion", adDouble},  {"Report", "Contents", adLongVarBinary},
        {"Auto", "StartTime", date},              {"Auto", "RunCircle", adInteger},
        {"UserFuction", "CtrlSet", adLongVarWChar}, {"Msg", "PhoneField", adVarWChar},
        {"WorkFlow", "TouchCon", adLongVarWChar},
    };
    CADORecordset rs(db);
    for (const Expect &e : expected) {
        // The condition 1=2 returns no rows but still gives the field descriptions that
        // GetFieldType reads.
        VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select * from %1 where 1=2").arg(QLatin1String(e.table))));
        // Table and column are streamed into the failure message, so a mismatch names its column.
        EXPECT_EQ(rs.GetFieldType(QString::fromLatin1(e.column)), e.type) << e.table << "." << e.column;
    }
}

TEST_P(SystemSchemaTest, IsCreatedWholeOrNotAtAll)
{
    CADORecordset tables;
    // Reads the schema rowset once and keeps only entries whose type is TABLE, lower-cased so that
    // backends that fold name case compare equal to the expected set.
    auto tableNames = [&] {
        QSet<QString> names;
        EXPECT_TRUE(db.OpenSchemaTables(tables));
        for (; !tables.IsEof(); tables.MoveNext()) {
            QString name, type;
            tables.GetFieldString(QStringLiteral("TABLE_NAME"), name);
            tables.GetFieldString(QStringLiteral("TABLE_TYPE"), type);
            if (type == QLatin1String("TABLE"))
                names.insert(name.toLower());
        }
        return names;
    };
    const QSet<QString> expected{"model", "navigate", "sqlcal", "thetrigger", "system", "log", "userfuction",
                                 "useroption", "report", "auto", "userlist", "workflow", "msg"};
    QSet<QString> names = tableNames();
    // SQLite adds this internal table for autoincrement columns; it is not part of the schema.
    names.remove(QStringLiteral("sqlite_sequence"));
    EXPECT_EQ(names, expected);

    // A second run fails on the first table and leaves nothing of itself.
    EXPECT_FALSE(CreateSystemTables(db));
    CADORecordset rs(db);
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select * from UserList")));
    EXPECT_EQ(rs.GetRecordCount(), 1);
}

TEST(SystemDatabaseFile, IsCreatedReplacedAndNeverLeftHalfMade)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("new.dvi"));
    {
        // A file of junk at the target path shows that creation replaces an existing file instead
        // of failing on it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("not a database");
    }
    QString error;
    ASSERT_TRUE(CreateSystemDatabaseFile(path, &error)) << qPrintable(error);
    CADOConnection c;
    VESK_DB_ASSERT(c, Open(FileConnectionString(path)));
    CADORecordset rs(c);
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select * from UserList")));
    EXPECT_EQ(rs.GetRecordCount(), 1);
    // Closed before the next creations so that the first file is no longer held open.
    c.Close();

    const QString nowhere = folder.filePath(QStringLiteral("missing/new.dvi"));
    // The parent folder does not exist, so creation must fail, give an error text and leave no
    // file.
    EXPECT_FALSE(CreateSystemDatabaseFile(nowhere, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(nowhere));

    // What cannot be replaced stays as it was, and no part of the new one is left.
    const QString taken = folder.filePath(QStringLiteral("taken.dvi"));
    // A non-empty folder occupies the name, so the existing entry cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(taken + QStringLiteral("/inside")));
    NewDatabaseFailure failure = NewDatabaseFailure::None;
    EXPECT_FALSE(CreateSystemDatabaseFile(taken, &error, &failure));
    // The failure kind tells callers that creating the file itself failed.
    EXPECT_EQ(failure, NewDatabaseFailure::CreateFile);
    EXPECT_TRUE(QFileInfo(taken + QStringLiteral("/inside")).isDir());
    // No sibling with the .part suffix may remain after the failed attempt.
    EXPECT_FALSE(QFile::exists(taken + QStringLiteral(".part")));

    // Paths with the separator of connection strings still work.
    const QString odd = folder.filePath(QStringLiteral("a;b.dvi"));
    // A semicolon in the path must survive FileConnectionString, since it separates connection
    // string fields.
    ASSERT_TRUE(CreateSystemDatabaseFile(odd, &error)) << qPrintable(error);
    VESK_DB_ASSERT(c, Open(FileConnectionString(odd)));
}

} // namespace
