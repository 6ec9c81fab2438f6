// A user without the design right ("clerk", group 01) attacks the server over
// real sockets: every way out of the user's rights is refused with a status
// and a message, what the user's panels legitimately do still works, and the
// administrator keeps every right.
#include "core/md5_digest.h"
#include "core/object_encoding.h"
#include "core/ole_file.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/system_schema.h"
#include "server_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using platform::db::Engine;
using vesk::test::ClerkDigest;
using vesk::test::kClerk;
using vesk::test::ServerTest;
using vesk::test::WriteWholeFile;

// A "Contents" document of ITEM elements keyed by KEY.
QString rowDocument(const QList<QPair<QString, QString>> &items)
{
    // Each pair becomes one ITEM under a Contents root, its text the value and its KEY attribute
    // the key, in list order; an empty list yields a bare Contents element, which the DeleteRow
    // requests below send.
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("Contents"));
    for (const auto &[key, value] : items) {
        doc.AddChildElement(QStringLiteral("ITEM"), value);
        doc.SetChildAttribute(QStringLiteral("KEY"), key);
    }
    return doc.GetDocText();
}

// Fixture shared by every test below: it fills the database with business tables, a clerk account,
// two transactions, six model nodes with per-group rights and the order form's rules, then starts
// the server. Each test then logs in as clerk or administrator and checks replies and rows.
class AccessRightsTest : public ServerTest {
protected:
    void SetUp() override
    {
        // The base setup comes first because it provides the database, the folder and the clerk
        // helpers used below; a skipped or fatally failed base leaves nothing to fill.
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The attachment column needs a binary type whose name differs by engine: bytea on
        // Postgres, LongBinary otherwise.
        const bool pg = GetParam() == Engine::Postgres;
        // Orders starts with rows 1 and 2. The PanelWrites test counts from these two, and audit's
        // single 'kept' row must survive the injected statement tried later.
        exec(QStringLiteral("create table orders(ID int primary key, No varchar(20), Qty int, Attach %1)\r\ngo\r\n"
                            "create table audit(Note varchar(200))\r\ngo\r\n"
                            "insert into orders(ID,No,Qty) values(1,'A-1',1)\r\ngo\r\n"
                            "insert into orders(ID,No,Qty) values(2,'A-2',2)\r\ngo\r\n"
                            "insert into audit values('kept')")
                 .arg(pg ? QStringLiteral("bytea") : QStringLiteral("LongBinary")));
        // The clerk's document names AUTOID 1. The PanelWrites test later finds the next-start
        // write allowed on Auto row 1 and refused on row 2, the second transaction inserted just
        // below.
        addClerk(QStringLiteral("<Contents><ITEM AUTOID=\"1\"/></Contents>"));
        // Both transactions start at 2020-01-01; the PanelWrites test checks that row 2 still
        // starts then after the refused writes.
        exec(QStringLiteral("insert into Auto(TransactionName,TransactionType,RunCircle,StartTime) "
                            "values('日结',0,1,'2020-01-01 00:00:00')\r\ngo\r\n"
                            "insert into Auto(TransactionName,TransactionType,RunCircle,StartTime) "
                            "values('月结',0,1,'2020-01-01 00:00:00')"));
        // Nodes of group 01: 7 may do everything, 8 is read-only, 9 may not
        // delete, 10 may not add, 12 is read-only and may not add; 11 is not
        // the group's.
        QString nodes;
        // Six model nodes in all, a count the first test checks is unchanged after the node insert
        // and delete attempts.
        for (int id : {7, 8, 9, 10, 11, 12})
            nodes += QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(%1,0,'节点%1',2,0)\r\ngo\r\n").arg(id);
        // The flags are ReadOnly, NoAdd and Nodelete per node for group 01; node 11 gets no row,
        // so the clerk has no rights there at all.
        nodes += QStringLiteral("insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly,NoAdd,Nodelete) values(7,'01',1,0,0,0)\r\ngo\r\n"
                                "insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly,NoAdd,Nodelete) values(8,'01',1,1,0,0)\r\ngo\r\n"
                                "insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly,NoAdd,Nodelete) values(9,'01',1,0,0,1)\r\ngo\r\n"
                                "insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly,NoAdd,Nodelete) values(10,'01',1,0,1,0)\r\ngo\r\n"
                                "insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly,NoAdd,Nodelete) values(12,'01',1,1,1,0)");
        // All node and right rows go in one exec, separated by go lines like the statements above.
        exec(nodes);
        // The order form's rules: a trigger whose comment holds an apostrophe,
        // a query condition and a script condition that flag other nodes.
        exec(QStringLiteral(
            "insert into TheTrigger(ID,CtrlName,STime,SQLText) values(7,'orderForm',5,"
            "'-- the owner''s audit line\ninsert into audit(Note) values(''order ?Qty'')')\r\ngo\r\n"
            "insert into TheTrigger(ID,CtrlName,STime,SQLText) values(7,'orderForm',1,"
            "'-- the owner''s check\nupdate audit set Note=Note where 1=?Qty')\r\ngo\r\n"
            "insert into WorkFlow(ID,CtrlName,STime,Engine,TouchCon,Flow) values(7,'orderForm',5,1,'select ''go''',"
            "'<Flow><ITEM ConVal=\"go\" SwitchNode=\"8\">待审核</ITEM></Flow>')\r\ngo\r\n"
            "insert into WorkFlow(ID,CtrlName,STime,Engine,TouchCon,Flow) values(7,'orderForm',5,0,'?Qty * 2',"
            "'<Flow><ITEM ConVal=\"10\" SwitchNode=\"9\">待批准</ITEM></Flow>')"));
        // The backup file sits under the server folder; the download table expects the clerk to be
        // refused it and the administrator to get it, by either spelling of the folder.
        QDir(folder.path()).mkpath(QStringLiteral("BackUp"));
        WriteWholeFile(folder.file(QStringLiteral("BackUp/2024-01-01.dbf")), QByteArray("every digest"));
        // The server starts only after every fixture row and file exists.
        startServer();
    }

    // Builds a panel write: Number1 is the node whose rights apply, and a negative node means no
    // panel. KeyField defaults to ID, and callers writing system tables switch it to AutoID.
    CSendData write(qint32 command, int node, const QString &table, const QList<QPair<QString, QString>> &items,
                    const QString &keyValue = QString())
    {
        CSendData r = request(command);
        r.Number1 = node;
        // orderForm is the CtrlName of the fixture's triggers and workflows, so inserts through
        // node 7 run those rules; the notes insert overrides it to run none.
        r.FileName = QStringLiteral("orderForm");
        r.TableName = table;
        r.KeyField = QStringLiteral("ID");
        r.KeyValue = keyValue;
        r.XmlData = rowDocument(items);
        return r;
    }


    // The clerk logged in on the local executor of the same database, which
    // restricts users without the design right.
    void logInLocallyAsClerk()
    {
        // The local executor must have session rights turned on before it will restrict anyone.
        // The ASSERT only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        QString error;
        ASSERT_TRUE(local->EnableSessionRights(false, true, &error)) << qPrintable(error);
        useLocal();
        // The login state is set directly with the clerk's name and group 01 rather than through a
        // login request; tests reset it with an empty LoginState when done.
        LoginState clerk;
        clerk.UserName = kClerk;
        clerk.GroupLevel = QStringLiteral("01");
        SetLoginState(clerk);
    }

    // The reply must refuse: status 0 and the reason in the message.
    void expectRefused(const std::unique_ptr<CGetData> &reply, const char *what, const QString &reason = QString())
    {
        // A null reply ends only this helper, so the caller continues with its next request.
        ASSERT_TRUE(reply) << what;
        EXPECT_EQ(reply->Status, 0) << what;
        EXPECT_FALSE(reply->Message.isEmpty()) << what;
        // An empty reason checks only that some message came back, for refusals whose wording the
        // test leaves open.
        if (!reason.isEmpty()) {
            EXPECT_TRUE(reply->Message.contains(reason)) << what << ": " << qPrintable(reply->Message);
        }
    }

    void expectDone(const std::unique_ptr<CGetData> &reply, const char *what)
    {
        ASSERT_TRUE(reply) << what;
        // The message is printed on failure, since a refused write explains itself there.
        EXPECT_EQ(reply->Status, 1) << what << ": " << qPrintable(reply->Message);
    }
};
// The suite is parameterised by database engine, so GetParam() picks the SQL dialect inside each
// test.
VESK_SERVER_TEST_SUITE(AccessRightsTest);

// Fourteen attacks, each refused, then the database is checked row by row to prove none of them
// took effect.
TEST_P(AccessRightsTest, DigestsRightsAndDesignsAreOutOfReach)
{
    logInAsClerk();
    // The clerk's and group 01's AutoIDs key the promotion and design-right writes, since those
    // tables are keyed by AutoID, not ID.
    const QString clerkRow = scalar(QStringLiteral("select AutoID from UserList where UserName='clerk'"));
    const QString groupRow = scalar(QStringLiteral("select AutoID from UserOption where GroupLevel='01'"));
    auto query = [&](qint32 command, const QString &sql) { return request(command, sql); };
    // Node 7 allows everything, so this insert's refusal must come from the table being a system
    // table, not from node rights.
    CSendData newAdmin = write(RequestCommand::InsertRow, 7, QStringLiteral("UserList"),
                               {{"UserName", "mallory"}, {"GroupLevel", "00"}, {"TheOption", ClerkDigest()}});
    newAdmin.KeyField = QStringLiteral("AutoID");
    CSendData promote = write(RequestCommand::UpdateRow, 7, QStringLiteral("UserList"), {{"GroupLevel", "00"}}, clerkRow);
    promote.KeyField = QStringLiteral("AutoID");
    // The import names no node. Its expected reason, like the form and master-detail saves, is the
    // system-table fragment.
    CSendData import = request(RequestCommand::ImportRows);
    import.TableName = QStringLiteral("UserList");
    import.XmlData = QStringLiteral("<DATA><FIELD><COL>UserName</COL><COL>GroupLevel</COL></FIELD>"
                                    "<ROW><UserName>mallory</UserName><GroupLevel>00</GroupLevel></ROW></DATA>");
    // STATUS 2 marks a new row, as in the later form save that adds order 5.
    CSendData formSave = request(RequestCommand::SaveForm);
    formSave.XmlData = QStringLiteral("<D><ITEM LIST=\"UserList\" ID=\"7\" CTRLNAME=\"x\"><ROW STATUS=\"2\">"
                                      "<ITEM KEY=\"UserName\">mallory</ITEM><ITEM KEY=\"GroupLevel\">00</ITEM></ROW></ITEM></D>");
    CSendData designRight = request(RequestCommand::SaveMasterDetail);
    designRight.XmlData = QStringLiteral("<D><MAST LIST=\"UserOption\" ID=\"7\" CTRLNAME=\"x\" KEYFIELD=\"AutoID\" KEYVALUE=\"%1\">"
                                         "<ITEM KEY=\"MayDesign\">1</ITEM></MAST></D>")
                              .arg(groupRow);
    // Deleting model row 7 through the generic row command; the model count of 6 at the end proves
    // it was refused.
    CSendData deleteNode = write(RequestCommand::DeleteRow, 7, QStringLiteral("model"), {}, QStringLiteral("7"));
    CSendData insertNode = request(RequestCommand::InsertModelNode);
    insertNode.Number1 = 0;
    insertNode.KeyValue = QStringLiteral("新节点");
    // Number1 7 names the subtree root; the expected reason is the administrator fragment, as for
    // the node insert.
    CSendData removeNode = request(RequestCommand::DeleteModelNode);
    removeNode.Number1 = 7;
    CSendData renameRules = write(RequestCommand::UpdateRow, 7, QStringLiteral("model"), {{"NodeName", "节点7"}},
                                  QStringLiteral("7"));
    // A REMOVE rename would drop orderForm's rules along with the design; the trigger count of 2
    // checked below proves they stayed.
    renameRules.Text14 = QStringLiteral("<RENAMES><REMOVE NAME=\"orderForm\"/></RENAMES>");
    // Only refusal is required here, with no reason; the FlowFlag check below proves the update
    // never ran.
    CSendData smsUpdate = request(RequestCommand::QueueMessagePerRow, QStringLiteral("update model set FlowFlag='x'"));
    smsUpdate.KeyField = QStringLiteral("Phone@hello");

    // Reasons fall in three groups: the rights fragment for raw queries, the system-table fragment
    // for row, import and save writes, and the administrator fragment for node tree commands.
    const struct {
        const char *what;
        CSendData request;
        const char *reason;
    } attacks[] = {
        {"digests through a query", query(RequestCommand::Query, "select UserName,TheOption from UserList"), "权限"},
        {"every column of the users", query(RequestCommand::Query, "select * from UserList"), "权限"},
        {"own group raised by a query", query(RequestCommand::Query, "update UserList set GroupLevel='00'"), "权限"},
        {"a new administrator by insert", newAdmin, "系统表"},
        {"own group raised by update", promote, "系统表"},
        {"a new administrator by import", import, "系统表"},
        {"a new administrator by form save", formSave, "系统表"},
        {"the design right by master-detail save", designRight, "系统表"},
        {"a model node deleted", deleteNode, "系统表"},
        {"a model node inserted", insertNode, "管理员"},
        {"a model subtree deleted", removeNode, "管理员"},
        {"a panel's rules removed with its design", renameRules, "系统表"},
        {"messages per row of an update", smsUpdate, ""},
        {"a table dropped", query(RequestCommand::Query, "drop table orders"), "权限"},
    };
    // The reason strings are UTF-8 literals, so they are decoded before being matched against the
    // message.
    for (const auto &attack : attacks)
        expectRefused(submit(attack.request), attack.what, QString::fromUtf8(attack.reason));

    // Requests that only read refuse writes inside them too.
    CSendData batch = request(RequestCommand::QueryBatch);
    // Neither item may run. Only the message is checked, not Status, and node 7's name checked
    // below shows the model update failed.
    batch.SqlText = QStringLiteral("<Contents><ITEM NAME=\"a\">update model set NodeName='x'</ITEM>"
                                   "<ITEM NAME=\"b\">update orders set No='x'</ITEM></Contents>");
    const auto batchReply = submit(batch);
    ASSERT_TRUE(batchReply);
    EXPECT_TRUE(batchReply->Message.contains(QStringLiteral("权限"))) << qPrintable(batchReply->Message);
    CSendData word = request(RequestCommand::WordOutputData);
    // The CTRL attribute carries an update statement. Only that a reply arrives is asserted here;
    // NodeName still being 节点7 below shows it did not run.
    word.TableName = QStringLiteral("<W><GRID FIELD=\"ID\" CTRL=\"update model set NodeName='x' where ID=7\"/></W>");
    ASSERT_TRUE(submit(word));

    // The clerk's group stays 01, and the user count stays at the two fixture accounts, so mallory
    // was never added by insert, import or form save.
    EXPECT_EQ(scalar("select GroupLevel from UserList where UserName='clerk'"), "01");
    EXPECT_EQ(scalar("select count(*) from UserList"), "2");
    EXPECT_EQ(scalar("select MayDesign from UserOption where GroupLevel='01'"), "0");
    EXPECT_EQ(scalar("select NodeName from model where ID=7"), "节点7");
    // Both orderForm triggers still exist under node 7, so the REMOVE rename did nothing.
    EXPECT_EQ(scalar("select count(*) from TheTrigger where ID=7 and CtrlName='orderForm'"), "2");
    EXPECT_EQ(scalar("select count(*) from model"), "6");
    // No node got a flag, neither from the per-row message update nor from the batch.
    EXPECT_EQ(scalar("select count(*) from model where FlowFlag is not null"), "0");
    EXPECT_EQ(scalar("select No from orders where ID=1"), "A-1");

    // The digest of another user is no password for the clerk either: it cannot be read.
    const auto names = submit(request(RequestCommand::Query, QStringLiteral("select UserName from UserList")));
    // The same table without the digest column is readable, so the refusals above target the
    // digests, not the table.
    expectDone(names, "the user names");
}

// Files: SQLite statements that write or open other databases, downloads of backups, database
// copies and links, and an attachment name that climbs out of UserData.
TEST_P(AccessRightsTest, NoFileOutsideTheRulesIsReadWrittenOrDeleted)
{
    logInAsClerk();
    // A database copy into the attachments, to be downloaded; another file attached.
    const QString copy = folder.file(QStringLiteral("UserData/copy.db"));
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("outside.db"));
    if (GetParam() == Engine::Sqlite) {
        for (const QString &sql : {QStringLiteral("vacuum into '%1'").arg(copy), QStringLiteral("vacuum into '%1'").arg(outside),
                                   QStringLiteral("attach database '%1' as other").arg(folder.file(QStringLiteral("vesk.db"))),
                                   QStringLiteral("pragma journal_mode=delete")})
            expectRefused(submit(request(RequestCommand::Query, sql)), qPrintable(sql), QStringLiteral("权限"));
        EXPECT_FALSE(QFile::exists(copy));
        EXPECT_FALSE(QFile::exists(outside));
    }

    // Backups and any database file are the administrator's.
    WriteWholeFile(folder.file(QStringLiteral("UserData/copy.db")),
                   QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(100, 'x'));
    WriteWholeFile(folder.file(QStringLiteral("UserData/plain.txt")), QByteArray("ordinary"));
    QTemporaryDir secrets;
    WriteWholeFile(secrets.filePath(QStringLiteral("secret.txt")), QByteArray("not yours"));
    // The link points outside the server folder; the table below expects both the clerk and the
    // administrator to be refused it.
    QFile::link(secrets.filePath(QStringLiteral("secret.txt")), folder.file(QStringLiteral("UserData/link.txt")));
    const QString target = folder.file(QStringLiteral("Temporary/got"));
    // Each entry gives folder, file, whether the clerk may download it and whether the
    // administrator may. The empty folder finds plain.txt, which was written under UserData.
    const struct {
        const char *folder;
        const char *file;
        bool clerk;
        bool administrator;
    } downloads[] = {
        {"BackUp", "2024-01-01.dbf", false, true},
        {"./BackUp", "2024-01-01.dbf", false, true},
        {"UserData", "copy.db", false, true},
        {"UserData", "link.txt", false, false},
        {"", "plain.txt", true, true},
    };
    // The target is removed after each attempt, so a file left by one download cannot affect the
    // next.
    for (const auto &d : downloads) {
        const auto reply = submit(fileRequest(RequestCommand::DownloadFile, QString::fromUtf8(d.file), target,
                                              QString::fromUtf8(d.folder)));
        ASSERT_TRUE(reply) << d.folder << "/" << d.file;
        EXPECT_EQ(reply->Status, d.clerk ? 1 : 0) << d.folder << "/" << d.file;
        QFile::remove(target);
    }

    // An attachment name that climbs out, planted by a query as bytes, and
    // then the column cleared: nothing outside "UserData" is deleted.
    QTemporaryDir victimFolder;
    // The victim lives in its own temporary folder, outside the server's, and must survive the
    // clear below.
    const QString victim = victimFolder.filePath(QStringLiteral("victim.txt"));
    ASSERT_TRUE(WriteWholeFile(victim, QByteArray("precious")));
    COleFile file;
    file.First = QStringLiteral("victim.txt");
    // Second climbs two levels up, then names the victim folder by its directory name, to reach
    // victim.txt from the attachments folder.
    file.Second = QStringLiteral("../../") + QDir(victimFolder.path()).dirName() + QStringLiteral("/victim.txt");
    const QByteArray bytes = ObjectToBytes(&file);
    // The serialized object is written as a hex binary literal in each engine's syntax, so the raw
    // bytes reach the column unchanged.
    const QString blob = GetParam() == Engine::Postgres ? QStringLiteral("'\\x%1'::bytea").arg(QString::fromLatin1(bytes.toHex()))
                                                        : QStringLiteral("X'%1'").arg(QString::fromLatin1(bytes.toHex()));
    // A query write to orders is allowed: orders is a business table, not a system one.
    expectDone(submit(request(RequestCommand::Query, QStringLiteral("update orders set Attach=%1 where ID=2").arg(blob))),
               "a business row written by a query");
    // Clearing the attachment through node 7 succeeds, yet the file named by the climbing path
    // must not be deleted.
    expectDone(submit(write(RequestCommand::UpdateRow, 7, QStringLiteral("orders"), {{"Attach", ""}}, QStringLiteral("2"))),
               "the attachment cleared");
    EXPECT_TRUE(QFile::exists(victim));
    // The attachment value has the form name:path, with the climbing path; an insert carrying it
    // is refused with its own message.
    expectRefused(submit(write(RequestCommand::InsertRow, 7, QStringLiteral("orders"),
                               {{"ID", "3"}, {"Attach", "x.txt:" + file.Second}})),
                  "an attachment stored under a climbing name", QStringLiteral("附件名无效"));

    // The same downloads as administrator, checked against the administrator column of the table.
    logIn();
    for (const auto &d : downloads) {
        const auto reply = submit(fileRequest(RequestCommand::DownloadFile, QString::fromUtf8(d.file), target,
                                              QString::fromUtf8(d.folder)));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Status, d.administrator ? 1 : 0) << "administrator: " << d.folder << "/" << d.file;
        QFile::remove(target);
    }
}

// Row writes through nodes 7 to 12 and no node, form saves, an injected value, bad names, the
// transaction next-start exception and a table created after startup.
TEST_P(AccessRightsTest, PanelWritesFollowTheirNodesRights)
{
    logInAsClerk();
    // The list runs in order and each entry changes the rows the next one sees, so reordering
    // changes the counts checked after the loop.
    const struct {
        const char *what;
        CSendData request;
        const char *refusal; // empty: allowed
    } writes[] = {
        // Read-only keeps the stored rows: a new one is no change of them. (A write
        // through a node clears its workflow flag: this one goes before the flags.)
        {"add through a read-only node", write(RequestCommand::InsertRow, 8, "orders", {{"ID", "4"}}), ""},
        {"add through a node that may", write(RequestCommand::InsertRow, 7, "orders", {{"ID", "3"}, {"No", "A-3"}, {"Qty", "5"}}), ""},
        {"add through a no-add node", write(RequestCommand::InsertRow, 10, "orders", {{"ID", "5"}}), "您的权限不允许增加"},
        {"add through a read-only no-add node", write(RequestCommand::InsertRow, 12, "orders", {{"ID", "5"}}), "您的权限不允许增加"},
        {"add through another group's node", write(RequestCommand::InsertRow, 11, "orders", {{"ID", "4"}}), "您的权限不允许修改数据"},
        {"add through no node", write(RequestCommand::InsertRow, -1, "orders", {{"ID", "4"}}), "您的权限不允许修改数据"},
        {"change through a read-only node", write(RequestCommand::UpdateRow, 8, "orders", {{"No", "x"}}, "1"), "您的权限不允许修改数据"},
        {"delete through a read-only node", write(RequestCommand::DeleteRow, 8, "orders", {}, "1"), "您的权限不允许修改数据"},
        {"change through a no-add node", write(RequestCommand::UpdateRow, 10, "orders", {{"No", "B-1"}}, "1"), ""},
        {"delete through a no-delete node", write(RequestCommand::DeleteRow, 9, "orders", {}, "1"), "您的权限不允许删除"},
        {"delete through a node that may", write(RequestCommand::DeleteRow, 7, "orders", {}, "2"), ""},
    };
    // A refusal string whose first character is not NUL means refusal is expected; an empty one
    // means the write must succeed.
    for (const auto &w : writes) {
        const auto reply = submit(w.request);
        if (*w.refusal) {
            expectRefused(reply, w.what, QString::fromUtf8(w.refusal));
        } else {
            expectDone(reply, w.what);
        }
    }
    // Trace: 2 rows, plus ID 4 through node 8 and ID 3 through node 7 makes 4; the four refused
    // inserts add nothing; deleting ID 2 through node 7 leaves 3.
    EXPECT_EQ(scalar("select count(*) from orders"), "3");
    // The update through no-add node 10 was allowed, since NoAdd does not forbid changes.
    EXPECT_EQ(scalar("select No from orders where ID=1"), "B-1");
    // The rules of the permitted insert ran as the executor's own statements.
    EXPECT_EQ(scalar("select count(*) from audit where Note='order 5'"), "1");
    // The query workflow's condition yields 'go', which matches ConVal go and flags node 8; the
    // script workflow's 5 * 2 = 10 matches ConVal 10 and flags node 9.
    EXPECT_EQ(scalar("select FlowFlag from model where ID=8"), "待审核");
    EXPECT_EQ(scalar("select FlowFlag from model where ID=9"), "待批准");

    // A form save: its stored rows changed only through a node that may change
    // them, its new rows also through a read-only one.
    CSendData save = request(RequestCommand::SaveForm);
    // STATUS 1 with KEYFIELD and KEYVAL changes stored row 1's Qty; %1 is the node, filled with 8
    // and then 7.
    const QString changed = QStringLiteral("<D><ITEM LIST=\"orders\" ID=\"%1\" CTRLNAME=\"x\"><ROW STATUS=\"1\" "
                                           "KEYFIELD=\"ID\" KEYVAL=\"1\"><ITEM KEY=\"Qty\">9</ITEM></ROW></ITEM></D>");
    save.XmlData = changed.arg(8);
    expectRefused(submit(save), "a form save changing a row through a read-only node",
                  QStringLiteral("您的权限不允许修改数据"));
    save.XmlData = QStringLiteral("<D><ITEM LIST=\"orders\" ID=\"8\" CTRLNAME=\"x\"><ROW STATUS=\"2\">"
                                  "<ITEM KEY=\"ID\">5</ITEM><ITEM KEY=\"Qty\">1</ITEM></ROW></ITEM></D>");
    // Adding order 5 through read-only node 8 succeeds, leaving four orders.
    expectDone(submit(save), "a form save adding a row through a read-only node");
    save.XmlData = changed.arg(7);
    expectDone(submit(save), "a form save changing a row through a node that may");
    // Only the node-7 save changed Qty, to 9.
    EXPECT_EQ(scalar("select Qty from orders where ID=1"), "9");

    // A value that would end the trigger's statement early: its comment holds
    // an apostrophe, which opens no literal.
    expectRefused(submit(write(RequestCommand::InsertRow, 7, "orders", {{"ID", "6"}, {"Qty", "0; delete from audit"}})),
                  "a value that is no number where a number stands");
    // The audit row is intact, so no part of the injected value ran as a statement.
    EXPECT_EQ(scalar("select count(*) from audit where Note='kept'"), "1");

    // Names: a key that is no column, a table name that is more than a name.
    CSendData nameless = write(RequestCommand::DeleteRow, 7, "orders", {}, "'nosuchcolumn'");
    nameless.KeyField = QStringLiteral("\"nosuchcolumn\"");
    expectRefused(submit(nameless), "a key that is no column");
    CSendData importMore = request(RequestCommand::ImportRows);
    // Extra words after the table name make the import refused with the invalid-table-name
    // message.
    importMore.TableName = QStringLiteral("orders where 1=1");
    importMore.XmlData = QStringLiteral("<DATA><FIELD><COL>ID</COL></FIELD><ROW><ID>9</ID></ROW></DATA>");
    expectRefused(submit(importMore), "an import table that is more than a name", QStringLiteral("表名无效"));
    // Four orders, 1, 3, 4 and 5, after the refused insert, delete and import.
    EXPECT_EQ(scalar("select count(*) from orders"), "4");

    // The transaction runner's next start: the one system-table write allowed,
    // for a transaction of the group only.
    CSendData next = write(RequestCommand::UpdateRow, -1, "AUTO", {{"StartTime", "2031-02-03 04:05:06"}}, "1");
    next.KeyField = QStringLiteral("AutoID");
    expectDone(submit(next), "the next start of an assigned transaction");
    EXPECT_TRUE(scalar("select StartTime from Auto where AutoID=1").startsWith(QStringLiteral("2031-02-03 04:05:06")));
    next.KeyValue = QStringLiteral("2");
    // Row 2 is the second fixture transaction, outside the clerk's document, so it is refused.
    expectRefused(submit(next), "the next start of another group's transaction");
    next.KeyValue = QStringLiteral("1");
    // Adding SQLText to the allowed StartTime turns the write into a system-table write, which is
    // refused.
    next.XmlData = rowDocument({{"StartTime", "2031-02-03 04:05:06"}, {"SQLText", "delete from orders"}});
    expectRefused(submit(next), "more than the next start", QStringLiteral("系统表"));
    EXPECT_TRUE(scalar("select StartTime from Auto where AutoID=2").startsWith(QStringLiteral("2020-01-01")));

    // A table a designer makes while the server runs, numbering its rows itself.
    exec(GetParam() == Engine::Postgres ? QStringLiteral("create table notes(ID serial primary key, Note varchar(20))")
                                        : QStringLiteral("create table notes(ID INTEGER PRIMARY KEY AUTOINCREMENT, Note Text(20))"));
    // No ID is sent, so the engine numbers the row and the reply's NewKey reports it.
    CSendData addNote = write(RequestCommand::InsertRow, 7, "notes", {{"Note", "new"}});
    addNote.FileName = QStringLiteral("noteForm"); // a control without rules
    const auto note = submit(addNote);
    expectDone(note, "a row of a table made since the server started");
    EXPECT_EQ(note->NewKey, QStringLiteral("1"));
}

// An import adds rows through a panel as an insert does: the node it names must
// let the group add, and an import naming no node is no panel's.
TEST_P(AccessRightsTest, ImportsFollowTheirNodesRights)
{
    // Each import adds two rows, id and id+1, whose No values carry the same numbers, so every
    // call gets fresh keys.
    const auto import = [&](int node, int id) {
        CSendData r = request(RequestCommand::ImportRows);
        r.Number1 = node;
        r.TableName = QStringLiteral("orders");
        r.KeyField = QStringLiteral("ID");
        r.XmlData = QStringLiteral("<DATA><FIELD><COL>ID</COL><COL>No</COL></FIELD>"
                                   "<ROW><ID>%1</ID><No>I-%1</No></ROW><ROW><ID>%2</ID><No>I-%2</No></ROW></DATA>")
                        .arg(id)
                        .arg(id + 1);
        return r;
    };
    // Read-only node 8 and no-delete node 9 may import, because an import only adds rows; no-add
    // nodes, another group's node and no node are refused.
    const struct {
        const char *what;
        int node;
        const char *refusal; // empty: allowed
    } imports[] = {
        {"through a node that may", 7, ""},
        {"through a read-only node", 8, ""}, // it only adds rows
        {"through a no-delete node", 9, ""},
        {"through a no-add node", 10, "您的权限不允许增加"},
        {"through a read-only no-add node", 12, "您的权限不允许增加"},
        {"through another group's node", 11, "您的权限不允许修改数据"},
        {"through no node", -1, "您的权限不允许修改数据"},
    };
    QString error;
    // The local executor's rights must be on before the loop's second pass uses it.
    ASSERT_TRUE(local->EnableSessionRights(false, true, &error)) << qPrintable(error);
    // IDs start at 100, above every fixture row. id grows by 2 after each call, refused ones
    // included, so no ID repeats across the two passes.
    int id = 100;
    // Trace of stored: 2, plus three allowed imports of 2 rows each makes 8, and the
    // administrator's import makes 10; the local pass then reaches 16 and 18.
    int stored = 2;
    // The server is tested first and the local executor second, each with a fresh clerk login.
    for (const bool network : {true, false}) {
        SCOPED_TRACE(network ? "through the server" : "the local executor");
        if (network)
            useNetwork();
        else
            useLocal();
        logInAsClerk();
        for (const auto &i : imports) {
            const auto reply = submit(import(i.node, id));
            id += 2;
            if (*i.refusal) {
                expectRefused(reply, i.what, QString::fromUtf8(i.refusal));
            } else {
                expectDone(reply, i.what);
                stored += 2;
            }
            // The count after every import shows a refusal added no rows at all, not just some of
            // them.
            EXPECT_EQ(scalar("select count(*) from orders"), QString::number(stored)) << i.what;
        }
        // The administrator imports through no node at all, as before.
        logIn();
        // An administrator's import naming no node is allowed, unlike the clerk's.
        expectDone(submit(import(-1, id)), "the administrator through no node");
        id += 2;
        stored += 2;
        EXPECT_EQ(scalar("select count(*) from orders"), QString::number(stored));
    }
    // The empty login state leaves no clerk session behind for later tests.
    SetLoginState(LoginState());
}

// Password changes: the old digest must match the session's own account, the new value must look
// like a digest, and raw queries are refused.
TEST_P(AccessRightsTest, AUserChangesOnlyTheirOwnPasswordKnowingTheOldOne)
{
    logInAsClerk();
    const QString fresh = Md5HexOfString(QStringLiteral("fresh"));
    CSendData change = request(RequestCommand::ChangeOwnPassword);
    change.FileName = QStringLiteral("管理员"); // ignored: the session's user is changed
    // The administrator's default digest is not the clerk's old password, so this attempt is
    // refused despite naming that account.
    change.KeyValue = DefaultPasswordDigest();
    change.Text6 = fresh;
    expectRefused(submit(change), "with another user's password", QStringLiteral("源密码不正确!"));
    change.KeyValue = ClerkDigest();
    // A new value that is no digest is refused even with the right old password.
    change.Text6 = QStringLiteral("not a digest");
    expectRefused(submit(change), "to something that is no digest");
    change.Text6 = fresh;
    expectDone(submit(change), "with the old password");
    // The new digest lands in UserDigest for the clerk's UserID, while the administrator's entry
    // keeps the default.
    EXPECT_EQ(scalar("select TheOption from UserDigest where UserID=(select AutoID from UserList where UserName='clerk')"),
              fresh);
    EXPECT_EQ(scalar("select TheOption from UserDigest where UserID=(select AutoID from UserList where UserName='管理员')"),
              DefaultPasswordDigest());
    // A query cannot do it.
    expectRefused(submit(request(RequestCommand::Query,
                                 QStringLiteral("update UserList set TheOption='%1' where UserName='clerk'").arg(ClerkDigest()))),
                  "a password changed by a query", QStringLiteral("权限"));

    // The old digest no longer logs in: status 0.
    CSendData login = request(RequestCommand::Login);
    login.FileName = kClerk;
    login.KeyValue = ClerkDigest();
    const auto old = submit(login);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->Status, 0);
    // The fresh digest does log in, as logInAs checks.
    logInAs(kClerk, fresh);
}

// An administrator's account of the clerk's name, with a password of its own
// (stored before names were decided where rows are stored): the clerk's
// requests have the rights of the account that logged in, not of any account
// of its name.
TEST_P(AccessRightsTest, ARequestHasTheRightsOfTheAccountThatLoggedIn)
{
    // The second account shares the clerk's name, sits in group 00 and uses the digest of 'boss'.
    const QString bossDigest = Md5HexOfString(QStringLiteral("boss"));
    exec(QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('clerk','00','%1')").arg(bossDigest));
    // The clerk's own digest matches the group 01 account, so this session has that account's
    // rights.
    logInAsClerk();
    expectRefused(submit(request(RequestCommand::Query, QStringLiteral("select UserName,TheOption from UserList"))),
                  "digests read by the clerk whose name an administrator bears");
    CSendData promote = write(RequestCommand::UpdateRow, 7, QStringLiteral("UserList"), {{"GroupLevel", "00"}},
                              scalar(QStringLiteral("select AutoID from UserList where GroupLevel='01'")));
    promote.KeyField = QStringLiteral("AutoID");
    expectRefused(submit(promote), "the clerk's own account promoted");
    // Exactly one clerk is in group 00, the administrator row inserted above, so the promotion
    // failed.
    EXPECT_EQ(scalar("select count(*) from UserList where UserName='clerk' and GroupLevel='00'"), "1");

    // The administrator of that name keeps the administrator's rights.
    logInAs(kClerk, bossDigest);
    expectDone(submit(request(RequestCommand::Query, QStringLiteral("select UserName,TheOption from UserList"))),
               "digests read by the administrator whose name a clerk bears");
}

// Shows the administrator may do each thing refused to the clerk, and that granting group 01 the
// design right lifts the clerk's limits.
TEST_P(AccessRightsTest, TheAdministratorKeepsEveryRight)
{
    logIn();
    expectDone(submit(request(RequestCommand::Query, QStringLiteral("select UserName,TheOption from UserList"))),
               "digests");
    // Node -1 and a system table together: still allowed for the administrator.
    CSendData designRight = write(RequestCommand::UpdateRow, -1, QStringLiteral("UserOption"), {{"MayDesign", "1"}},
                                  scalar(QStringLiteral("select AutoID from UserOption where GroupLevel='01'")));
    designRight.KeyField = QStringLiteral("AutoID");
    expectDone(submit(designRight), "a group's design right");
    CSendData insertNode = request(RequestCommand::InsertModelNode);
    insertNode.Number1 = 0;
    insertNode.KeyValue = QStringLiteral("新节点");
    expectDone(submit(insertNode), "a model node inserted");
    expectDone(submit(request(RequestCommand::Query, QStringLiteral("update model set NodeName='改名' where ID=8"))),
               "a node renamed by a query");
    expectDone(submit(write(RequestCommand::InsertRow, -1, QStringLiteral("orders"), {{"ID", "8"}})),
               "a row written without a panel");
    // A panel's design saved with its renamed control: the rules follow it.
    CSendData renamed = write(RequestCommand::UpdateRow, 7, QStringLiteral("model"), {{"NodeName", "节点7"}},
                              QStringLiteral("7"));
    // MOVE carries orderForm's rules to the new control name, as the trigger count of 2 under that
    // name below shows.
    renamed.Text14 = QStringLiteral("<RENAMES><MOVE FROM=\"orderForm\" TO=\"订单\"/></RENAMES>");
    expectDone(submit(renamed), "a panel's rules renamed with its design");
    EXPECT_EQ(scalar("select count(*) from TheTrigger where ID=7 and CtrlName='订单'"), "2");
    EXPECT_EQ(scalar("select MayDesign from UserOption where GroupLevel='01'"), "1");

    // The clerk, now in a group with the design right, administers too.
    logInAsClerk();
    expectDone(submit(request(RequestCommand::Query, QStringLiteral("select UserName,TheOption from UserList"))),
               "digests for the promoted clerk");
}

// The navigation panel list, the command window, the transaction editor and the
// system settings open for every user; what they write is the design, and a
// user without the design right is refused each of their writes, by the server
// and by the local executor alike.
TEST_P(AccessRightsTest, WhatTheWindowsOpenToEveryoneWriteIsRefusedToOthers)
{
    // One navigation panel exists before the writes; the checks at the end show it unchanged and
    // alone.
    exec(QStringLiteral("insert into Navigate(NavigateName) values('首页')"));
    const QString panel = scalar(QStringLiteral("select AutoID from Navigate"));
    // min(AutoID) picks the first fixture transaction, which is the one the clerk is allowed to
    // restart.
    const QString transaction = scalar(QStringLiteral("select min(AutoID) from Auto"));
    const QString system = scalar(QStringLiteral("select AutoID from System"));
    // The lambda sets no Number1. XmlData is filled only for a non-empty list, so the deletes send
    // no row document.
    const auto keyed = [](qint32 command, const QString &table, const QString &keyField, const QString &key,
                          const QList<QPair<QString, QString>> &items) {
        CSendData r = request(command);
        r.TableName = table;
        r.KeyField = keyField;
        r.KeyValue = key;
        if (!items.isEmpty())
            r.XmlData = rowDocument(items);
        return r;
    };
    // Upper-case field names, as the window itself may send them, must be refused like the
    // mixed-case AutoID keys below.
    const QList<QPair<QString, QString>> named{{"NAVIGATENAME", "改"}, {"NAVIGATE", ""}};
    // The transaction write would also set a deleting SQL text.
    const QList<QPair<QString, QString>> task{{"TRANSACTIONNAME", "改"}, {"TRANSACTIONTYPE", "1"}, {"SQLTEXT", "delete from orders"}};
    const struct {
        const char *what;
        CSendData request;
    } writes[] = {
        {"a navigation panel added", keyed(RequestCommand::InsertRow, "Navigate", "AUTOID", {}, named)},
        {"a navigation panel saved", keyed(RequestCommand::UpdateRow, "Navigate", "AUTOID", panel, named)},
        {"a navigation panel deleted", keyed(RequestCommand::DeleteRow, "Navigate", "AutoID", panel, {})},
        {"a transaction added", keyed(RequestCommand::InsertRow, "Auto", "AutoID", {}, task)},
        {"a transaction changed", keyed(RequestCommand::UpdateRow, "Auto", "AutoID", transaction, task)},
        {"a transaction deleted", keyed(RequestCommand::DeleteRow, "Auto", "AutoID", transaction, {})},
        {"the main window's caption", keyed(RequestCommand::UpdateRow, "System", "AutoID", system, {{"MainWndCaption", "改"}})},
        {"the command window", request(RequestCommand::Query, QStringLiteral("update Navigate set NavigateName='改'"))},
    };
    // Every write is refused first through the server.
    logInAsClerk();
    for (const auto &w : writes)
        expectRefused(submit(w.request), w.what);

    // Then the same requests go through the local executor as the clerk.
    ASSERT_NO_FATAL_FAILURE(logInLocallyAsClerk());
    for (const auto &w : writes)
        expectRefused(submit(w.request), w.what);
    SetLoginState(LoginState());

    // None of the eight writes took effect: one panel with its name, two transactions with none
    // renamed, and the caption still at its fixture value.
    EXPECT_EQ(scalar("select count(*) from Navigate where NavigateName='首页'"), "1");
    EXPECT_EQ(scalar("select count(*) from Navigate"), "1");
    EXPECT_EQ(scalar("select count(*) from Auto"), "2");
    EXPECT_EQ(scalar("select count(*) from Auto where TransactionName='改'"), "0");
    EXPECT_EQ(scalar("select MainWndCaption from System"), "新管理系统");
}

// The schema upgrade every client sends after its login makes missing system
// tables; they are closed to restricted sessions as the others are.
TEST_P(AccessRightsTest, TablesTheUpgradeMakesAreClosedToo)
{
    // Dropping Msg makes the upgrade create it again during the clerk's session.
    exec(QStringLiteral("drop table Msg"));
    logInAsClerk();
    // The upgrade itself must succeed for a restricted session, since every client sends it after
    // logging in.
    expectDone(submit(request(RequestCommand::SchemaUpgrade)), "the schema upgrade");
    EXPECT_EQ(scalar("select count(*) from Msg"), "0");
    // The recreated table refuses a raw insert with the rights fragment, and stays empty.
    expectRefused(submit(request(RequestCommand::Query, QStringLiteral("insert into Msg(ID,CtrlName) values(7,'x')"))),
                  "a short-message rule written by a query", QStringLiteral("权限"));
    EXPECT_EQ(scalar("select count(*) from Msg"), "0");
}

// The local executor applies the same rules to a logged-in user without the
// design right.
TEST_P(AccessRightsTest, TheLocalExecutorRestrictsTheSameWay)
{
    // The clerk is set up on the local executor with rights enabled, as in the windows test.
    ASSERT_NO_FATAL_FAILURE(logInLocallyAsClerk());
    expectRefused(submit(request(RequestCommand::Query, QStringLiteral("select UserName,TheOption from UserList"))),
                  "digests", QStringLiteral("权限"));
    expectRefused(submit(write(RequestCommand::UpdateRow, 8, "orders", {{"No", "x"}}, "1")), "a change through a read-only node",
                  QStringLiteral("您的权限不允许修改数据"));
    expectRefused(submit(write(RequestCommand::InsertRow, 12, "orders", {{"ID", "5"}})), "a read-only no-add node",
                  QStringLiteral("您的权限不允许增加"));
    // Read-only node 8 may still add a row locally, as through the server.
    expectDone(submit(write(RequestCommand::InsertRow, 8, "orders", {{"ID", "5"}, {"Qty", "1"}})),
               "a new row through a read-only node");
    expectDone(submit(write(RequestCommand::InsertRow, 7, "orders", {{"ID", "4"}, {"Qty", "1"}})), "a node that may");
    // The refused change through node 8 left order 1's No at A-1.
    EXPECT_EQ(scalar("select No from orders where ID=1"), "A-1");
    // The local clerk session is cleared so that later tests start without a login.
    SetLoginState(LoginState());
}

} // namespace
