/*
 * Runs the same requests through the server in network mode and straight against the local
 * database, and compares the replies. It also checks what only the server does: it issues session
 * tokens at login and drops them on expiry and logout, describes a statement's columns without
 * running it, runs write rules and triggers where the write happens, refuses non-numbers, keeps
 * file commands inside its folders, and refuses files a full disk cannot take. useNetwork and
 * useLocal choose the path submit takes, and expectSameAnswers always leaves the test in network
 * mode. Each test starts from the goods table that SetUp creates before the server starts.
 */
#include "core/request_command.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/system_schema.h"
#include "server_fixture.h"
#include "support/full_folder.h"

#include <QDir>
#include <QFileInfo>

namespace {

using vesk::test::ReadWholeFile;
using vesk::test::ReplyDifference;
using vesk::test::ServerTest;
using vesk::test::WriteWholeFile;

class NetworkModeTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // goods has no primary key, and DescribedColumnsHaveTheTypesARunGivesThem relies on that
        // when it expects no key column marked.
        exec(QStringLiteral("create table goods(ID int, Name varchar(40), Price int)"));
        startServer();
    }

    // The same request in network mode, then in local mode on the same database;
    // the status both gave.
    qint32 expectSameAnswers(const char *what, const CSendData &sent)
    {
        // Network first, then local on the same database, then back to network, so callers
        // continue on the server path.
        useNetwork();
        const auto remote = submit(sent);
        useLocal();
        const auto here = submit(sent);
        useNetwork();
        EXPECT_TRUE(remote && here) << what;
        // -1 stands for a missing reply on either path; no status the server gives is negative
        // here.
        if (!remote || !here)
            return -1;
        // An empty difference means the two replies agree.
        EXPECT_EQ(ReplyDifference(*remote, *here), QString()) << what;
        return remote->Status;
    }

    CSendData importGoods(int from, int count)
    {
        CSendData r = request(RequestCommand::ImportRows);
        r.TableName = QStringLiteral("goods");
        // The Name of each row holds an escaped <'&'>, so XML escaping and a quote make the round
        // trip. Price is three times the ID: ID 5 gets 15.
        QString doc = QStringLiteral("<DATA><FIELD><COL>ID</COL><COL>Name</COL><COL>Price</COL></FIELD>");
        for (int i = from; i < from + count; ++i)
            doc += QStringLiteral("<ROW><ID>%1</ID><Name>货品 %1 &lt;'&amp;'&gt;</Name><Price>%2</Price></ROW>").arg(i).arg(i * 3);
        r.XmlData = doc + QStringLiteral("</DATA>");
        return r;
    }
};
VESK_SERVER_TEST_SUITE(NetworkModeTest);

TEST_P(NetworkModeTest, LoginIssuesAServerTokenAndWrongPasswordsGetNone)
{
    CSendData wrong = request(RequestCommand::Login);
    wrong.FileName = QStringLiteral("管理员");
    // A digest that is not the administrator's, so the login is refused.
    wrong.KeyValue = QStringLiteral("0123456789abcdef0123456789abcdef");
    const auto refused = submit(wrong);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Status, 0);
    // A refused login carries -1 here and opens no session.
    EXPECT_EQ(refused->Number1, -1);
    EXPECT_EQ(server->sessions().size(), 0u);

    // A user whose name holds a quote gets no session, whatever the digest.
    exec(QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('O''Brien','00','%1')")
             .arg(DefaultPasswordDigest()));
    CSendData quoted = request(RequestCommand::Login);
    quoted.FileName = QStringLiteral("O'Brien");
    // The stored digest is the default one and is sent correctly, so the quote in the name is the
    // only reason left for the refusal.
    quoted.KeyValue = DefaultPasswordDigest();
    const auto quotedReply = submit(quoted);
    ASSERT_TRUE(quotedReply);
    EXPECT_EQ(quotedReply->Status, 0);
    // No token text comes back for the refused user.
    EXPECT_TRUE(quotedReply->Text2.isEmpty());
    EXPECT_EQ(server->sessions().size(), 0u);

    logIn();
    const qint32 first = CurrentLogin().Token;
    EXPECT_GT(first, 0);
    EXPECT_EQ(CurrentLogin().GroupLevel, QStringLiteral("00"));
    // A second login by the same user gets a different token and does not replace the first
    // session: two sessions remain.
    logIn();
    EXPECT_NE(CurrentLogin().Token, first);
    EXPECT_EQ(server->sessions().size(), 2u);
}

// A designer's column list travels as a description of the statement: the
// server's engine prepares it and runs nothing, so a statement that writes
// changes nothing, and the columns are those command 2 would list.
TEST_P(NetworkModeTest, ColumnsOfAStatementAreDescribedNotRun)
{
    // One row with Price 3, so the check at the end of each case expects "1:3" (count 1, sum 3),
    // unchanged by the update and delete cases.
    exec(QStringLiteral("insert into goods values(1, '苹果', 3)"));
    logIn();
    const struct {
        const char *sql;
        QStringList columns;
    } cases[] = {
        {"select ID, Name as 名称, Price*2 as 双价 from goods where Name like '%'", {"ID", "名称", "双价"}},
        {"update goods set Price=0\r\ngo\r\nselect Name from goods where ID=0", {"NAME"}},
        {"update goods set Price=Price-1; select ID from goods", {"ID"}},
        {"delete from goods", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const CSendData sent = request(RequestCommand::DescribeQuery, QString::fromUtf8(c.sql));
        // Each case must also give the same reply through the server as locally.
        EXPECT_EQ(expectSameAnswers(c.sql, sent), 1);
        const auto reply = submit(sent);
        ASSERT_TRUE(reply);
        QStringList columns;
        CXmlDoc doc;
        // Reads the column names from the FIELD element's COL children; a reply with no FIELD
        // leaves the list empty.
        if (doc.SetDocText(reply->ResultXml) && doc.FindChildElement(QStringLiteral("FIELD"))) {
            doc.EnterElement();
            while (doc.FindChildElement(QStringLiteral("COL")))
                columns << doc.GetChildText();
        }
        EXPECT_EQ(columns, c.columns);
        // No ROW element in the reply shows that nothing was fetched.
        EXPECT_FALSE(reply->ResultXml.contains(QStringLiteral("<ROW")));
        // If any update or delete had run, the count or the sum would differ from "1:3".
        EXPECT_EQ(scalar(QStringLiteral("select count(*) || ':' || sum(Price) from goods")), QStringLiteral("1:3"));
    }
    // A statement that does not prepare says why.
    EXPECT_EQ(expectSameAnswers("no such table", request(RequestCommand::DescribeQuery, QStringLiteral("select x from nowhere"))),
              0);
}

// The columns a description gives are typed as a run of the statement types
// them: computed ones too (on SQLite they declare no type: the engine tells it
// by the first row), and a column of its table's primary key is marked.
TEST_P(NetworkModeTest, DescribedColumnsHaveTheTypesARunGivesThem)
{
    // A table with a primary key on ID and a numeric column, with names that are not ASCII.
    exec(QStringLiteral("create table 部门(ID int primary key, 上级 int, 名称 varchar(20), 预算 numeric(10,2))"));
    exec(QStringLiteral("insert into 部门 values(1, 0, '总部', 12.5)"));
    exec(QStringLiteral("insert into goods values(1, '苹果', 3)"));
    logIn();
    // The types of a reply's columns, and the columns marked as keys.
    const auto columnsOf = [](const QString &resultXml, QStringList *keys) {
        QList<QPair<QString, int>> columns;
        CXmlDoc doc;
        if (doc.SetDocText(resultXml) && doc.FindChildElement(QStringLiteral("FIELD"))) {
            doc.EnterElement();
            while (doc.FindChildElement(QStringLiteral("COL"))) {
                columns.append({doc.GetChildText(), doc.GetChildAttribute(QStringLiteral("TYPE")).toInt()});
                if (keys && doc.GetChildAttribute(QStringLiteral("KEY")) == QStringLiteral("1"))
                    keys->append(doc.GetChildText());
            }
        }
        return columns;
    };
    const char *statements[] = {
        "select ID, 名称 || '部' as 全称, 上级 + 1 as 层, 预算 * 2 as 双倍, upper(名称) as 大写 from 部门",
        "select Name || '' as 品名, Price * 2 as 双价, 'x' as 常量 from goods where ID=1",
    };
    for (const char *sql : statements) {
        SCOPED_TRACE(sql);
        // Both paths, since each must type its description as its own run does.
        for (const bool network : {true, false}) {
            network ? useNetwork() : useLocal();
            CSendData run = request(RequestCommand::Query, QString::fromUtf8(sql));
            run.Number3 = 1;
            const auto ran = submit(run);
            const auto described = submit(request(RequestCommand::DescribeQuery, QString::fromUtf8(sql)));
            ASSERT_TRUE(ran && described);
            ASSERT_EQ(described->Status, 1) << qPrintable(described->Message);
            // The described columns must match, name and TYPE, the columns of an actual run of the
            // same statement on the same path.
            EXPECT_EQ(columnsOf(described->ResultXml, nullptr), columnsOf(ran->ResultXml, nullptr))
                << (network ? "network" : "local");
        }
    }
    // The table's own key is marked; a computed column and another table's
    // plain column are not.
    useNetwork();
    QStringList keys;
    // Of 名称, ID and the computed ID + 0, only ID is 部门's primary key, so it alone must be marked.
    const auto described =
        submit(request(RequestCommand::DescribeQuery, QStringLiteral("select 名称, ID, ID + 0 as 号 from 部门")));
    ASSERT_TRUE(described);
    columnsOf(described->ResultXml, &keys);
    EXPECT_EQ(keys, QStringList{QStringLiteral("ID")});
    keys.clear();
    // goods was created without a primary key, so nothing is marked.
    columnsOf(submit(request(RequestCommand::DescribeQuery, QStringLiteral("select * from goods")))->ResultXml, &keys);
    EXPECT_EQ(keys, QStringList());
}

TEST_P(NetworkModeTest, AnswersAsTheLocalExecutorDoes)
{
    logIn();
    EXPECT_EQ(expectSameAnswers("user list", request(RequestCommand::UserList)), 1);
    // expectSameAnswers submits the import twice, so 40 rows go in through the server and 40
    // through the local path.
    EXPECT_EQ(expectSameAnswers("import", importGoods(1, 40)), 1);
    CSendData paged = request(RequestCommand::Query, QStringLiteral("select * from goods where Name like '%CurUser()%' or ID>0 order by ID"));
    paged.Number3 = 7;
    paged.Number4 = 2;
    paged.Text12 = QStringLiteral("Price");
    EXPECT_EQ(expectSameAnswers("paged query with totals", paged), 1);
    EXPECT_EQ(expectSameAnswers("all rows", request(RequestCommand::Query, QStringLiteral("select ID, Name from goods order by ID"))), 1);
    // A failing query gives status 0 on both paths.
    EXPECT_EQ(expectSameAnswers("failing query", request(RequestCommand::Query, QStringLiteral("select nothing from nowhere"))), 0);
    // A batch with a bad item still answers with status 1 overall, alike on both paths.
    CSendData batch = request(RequestCommand::QueryBatch,
                              QStringLiteral("<B><ITEM NAME=\"n\">select Name from goods where ID&lt;3 order by ID</ITEM>"
                                             "<ITEM NAME=\"bad\">select x from y</ITEM></B>"));
    EXPECT_EQ(expectSameAnswers("batch", batch), 1);
    // Keep-alive answers with status 0 on both paths.
    EXPECT_EQ(expectSameAnswers("keep-alive", request(RequestCommand::KeepAlive)), 0);
    EXPECT_EQ(expectSameAnswers("schema upgrade", request(RequestCommand::SchemaUpgrade)), 1);

    // Both imports went in: the network one exactly once.
    const auto count = submit(request(RequestCommand::Query, QStringLiteral("select count(*) as N from goods")));
    ASSERT_TRUE(count);
    // 80 rows: the 40 from the network import plus the 40 from the local one, showing the network
    // import was applied exactly once.
    EXPECT_TRUE(count->ResultXml.contains(QStringLiteral("<N>80</N>"))) << qPrintable(count->ResultXml);
}

TEST_P(NetworkModeTest, RequestsRunAsTheSessionThatSentThem)
{
    // Node 7 carries a flow flag, and group 00 is given the right to see it.
    exec(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType,FlowFlag) values(7,0,'a',1,1,'待审核')\r\ngo\r\n"
                        "insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly) values(7,'00',1,0)"));
    logIn();
    // The client's own state names another group; the server goes by the session.
    LoginState other = CurrentLogin();
    // The client's state now names group 99, yet the notice must still list node 7, which only
    // group 00 may see, so the server answers as the session's group.
    other.GroupLevel = QStringLiteral("99");
    SetLoginState(other);
    const auto reply = submit(request(RequestCommand::KeepAlive));
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->NoticeText.contains(QStringLiteral("待审核"))) << qPrintable(reply->NoticeText);
    EXPECT_TRUE(reply->NoticeText.contains(QStringLiteral("ID=\"7\""))) << qPrintable(reply->NoticeText);
}

TEST_P(NetworkModeTest, WritesThroughTheServerLand)
{
    logIn();
    // Inserts IDs 100 to 102 with Prices 300, 303 and 306. The update turns 101's 303 into 304,
    // and the local read checks that value and the 3 rows.
    const auto imported = submit(importGoods(100, 3));
    ASSERT_TRUE(imported);
    ASSERT_EQ(imported->Status, 1) << qPrintable(imported->Message);
    const auto updated = submit(request(RequestCommand::Query, QStringLiteral("update goods set Price=Price+1 where ID=101")));
    ASSERT_TRUE(updated);
    ASSERT_EQ(updated->Status, 1) << qPrintable(updated->Message);

    useLocal();
    const auto rows = submit(request(RequestCommand::Query, QStringLiteral("select Price from goods where ID>=100")));
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->ResultXml.contains(QStringLiteral("<PRICE>304</PRICE>"))) << qPrintable(rows->ResultXml);
    EXPECT_EQ(rows->Number4, 3);
}

TEST_P(NetworkModeTest, RowWritesWithTheirRulesRunOnTheServer)
{
    // An after-insert trigger of the writing control runs where the write runs;
    // an after-update one names the key and a field the update does not send,
    // which it takes of the stored row.
    exec(QStringLiteral("create table audit(Note varchar(80))\r\ngo\r\n"
                        "insert into TheTrigger(ID,CtrlName,STime,SQLText) "
                        "values(7,'goodsForm',5,'insert into audit(Note) values(''new ?Name'')')\r\ngo\r\n"
                        "insert into TheTrigger(ID,CtrlName,STime,SQLText) values(7,'goodsForm',6,"
                        "'insert into audit(Note) select ''kept '' || Name from goods where ID=?ID and Name=''?Name''')"));
    logIn();
    const auto write = [&](qint32 command, const QString &key, const QString &doc) {
        CSendData r = request(command);
        r.TableName = QStringLiteral("goods");
        r.KeyField = QStringLiteral("ID");
        r.KeyValue = key;
        r.Number1 = 7;
        r.FileName = QStringLiteral("goodsForm");
        r.XmlData = doc;
        return submit(r);
    };
    // The name holds a quote, so the values substituted into the trigger texts must survive
    // quoting.
    const auto inserted = write(RequestCommand::InsertRow, QString(),
                                QStringLiteral("<Contents><ITEM KEY=\"ID\">500</ITEM><ITEM KEY=\"Name\">O'Brien 茶</ITEM>"
                                               "<ITEM KEY=\"Price\">12</ITEM></Contents>"));
    ASSERT_TRUE(inserted);
    ASSERT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);
    // Sends only Price, so the after-update rule must find Name in the stored row to match its
    // where clause.
    const auto updated = write(RequestCommand::UpdateRow, QStringLiteral("500"),
                               QStringLiteral("<Contents><ITEM KEY=\"Price\">13</ITEM></Contents>"));
    ASSERT_TRUE(updated);
    ASSERT_EQ(updated->Status, 1) << qPrintable(updated->Message);

    useLocal();
    const auto rows = submit(request(RequestCommand::Query, QStringLiteral("select Name, Price from goods where ID=500")));
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->ResultXml.contains(QStringLiteral("<PRICE>13</PRICE>"))) << qPrintable(rows->ResultXml);
    EXPECT_TRUE(rows->ResultXml.contains(QStringLiteral("O'Brien 茶"))) << qPrintable(rows->ResultXml);
    const auto notes = submit(request(RequestCommand::Query, QStringLiteral("select Note from audit")));
    ASSERT_TRUE(notes);
    EXPECT_TRUE(notes->ResultXml.contains(QStringLiteral("new O'Brien 茶"))) << qPrintable(notes->ResultXml);
    EXPECT_TRUE(notes->ResultXml.contains(QStringLiteral("kept O'Brien 茶"))) << qPrintable(notes->ResultXml);

    useNetwork();
    // The delete goes through the server; its effect is checked on the local path.
    const auto deleted = write(RequestCommand::DeleteRow, QStringLiteral("500"), QString());
    ASSERT_TRUE(deleted);
    ASSERT_EQ(deleted->Status, 1) << qPrintable(deleted->Message);
    useLocal();
    const auto left = submit(request(RequestCommand::Query, QStringLiteral("select count(*) as N from goods where ID=500")));
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->ResultXml.contains(QStringLiteral("<N>0</N>"))) << qPrintable(left->ResultXml);
}

// Through the server the rules after a write take what the store wrote: a
// number left empty as its 0, one typed "010" or "+13" as its value, a text
// trimmed. The after texts find the row by those values and the script
// condition judges them.
TEST_P(NetworkModeTest, RulesAfterAWriteTakeTheValuesAsStoredThroughTheServer)
{
    // Both rules find the row by ID, Name and Price as stored. The flow condition ?ID * 100 +
    // ?Price must reach 50000 to write "priced" to node 12. At insert, "0500" is stored as 500 and
    // the empty Price as 0, giving 500 * 100 + 0 = 50000.
    exec(QStringLiteral("create table audit(Note varchar(80))\r\ngo\r\n"
                        "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(12,0,'check',1,1)\r\ngo\r\n"
                        "insert into TheTrigger(ID,CtrlName,STime,SQLText) values(7,'goodsForm',5,"
                        "'insert into audit(Note) select ''new '' || Name from goods where ID=?ID and Name=''?Name'' and Price=?Price')\r\ngo\r\n"
                        "insert into TheTrigger(ID,CtrlName,STime,SQLText) values(7,'goodsForm',6,"
                        "'insert into audit(Note) select ''kept '' || Name from goods where ID=?ID and Name=''?Name'' and Price=?Price')\r\ngo\r\n"
                        "insert into WorkFlow(ID,CtrlName,STime,Engine,TouchCon,Flow) values(7,'goodsForm',5,0,"
                        "'?ID * 100 + ?Price','<F><ITEM ConVal=\"50000\" SwitchNode=\"12\">priced</ITEM></F>')"));
    logIn();
    const auto write = [&](qint32 command, const QString &key, const QString &doc) {
        CSendData r = request(command);
        r.TableName = QStringLiteral("goods");
        r.KeyField = QStringLiteral("ID");
        r.KeyValue = key;
        r.Number1 = 7;
        r.FileName = QStringLiteral("goodsForm");
        r.XmlData = doc;
        return submit(r);
    };
    // A leading zero, a padded name and an empty Price: the rules only match if they see 500, the
    // trimmed name and 0.
    const auto inserted = write(RequestCommand::InsertRow, QString(),
                                QStringLiteral("<Contents><ITEM KEY=\"ID\">0500</ITEM><ITEM KEY=\"Name\"> O'Brien 茶 </ITEM>"
                                               "<ITEM KEY=\"Price\"></ITEM></Contents>"));
    ASSERT_TRUE(inserted);
    ASSERT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);
    // A trailing tab on the name and "+13": the after-update rule only finds the row if it sees
    // the trimmed name and 13.
    const auto updated = write(RequestCommand::UpdateRow, QStringLiteral("500"),
                               QStringLiteral("<Contents><ITEM KEY=\"Name\">O'Brien 茶\t</ITEM>"
                                              "<ITEM KEY=\"Price\">+13</ITEM></Contents>"));
    ASSERT_TRUE(updated);
    ASSERT_EQ(updated->Status, 1) << qPrintable(updated->Message);

    useLocal();
    const auto notes = submit(request(RequestCommand::Query, QStringLiteral("select Note from audit order by Note")));
    ASSERT_TRUE(notes);
    EXPECT_TRUE(notes->ResultXml.contains(QStringLiteral("kept O'Brien 茶"))) << qPrintable(notes->ResultXml);
    EXPECT_TRUE(notes->ResultXml.contains(QStringLiteral("new O'Brien 茶"))) << qPrintable(notes->ResultXml);
    const auto flag = submit(request(RequestCommand::Query, QStringLiteral("select FlowFlag from model where ID=12")));
    ASSERT_TRUE(flag);
    EXPECT_TRUE(flag->ResultXml.contains(QStringLiteral("priced"))) << qPrintable(flag->ResultXml);
}

// Through the server the texts before the store take each item as the store
// will write it: a number left empty as its 0 (never an empty word that refuses
// the record), a text trimmed.
TEST_P(NetworkModeTest, TextsBeforeTheStoreTakeTheValuesAsTheStoreWillWriteThemThroughTheServer)
{
    // STime 1 is a rule run before the store. Its where clause ?Price >= 0 only holds if the empty
    // Price arrives as 0 rather than as an empty word.
    exec(QStringLiteral("create table audit(Note varchar(80))\r\ngo\r\n"
                        "insert into TheTrigger(ID,CtrlName,STime,SQLText) values(7,'goodsForm',1,"
                        "'insert into audit(Note) select ''before ?Name'' where ?Price >= 0')"));
    logIn();
    CSendData r = request(RequestCommand::InsertRow);
    r.TableName = QStringLiteral("goods");
    r.KeyField = QStringLiteral("ID");
    r.Number1 = 7;
    r.FileName = QStringLiteral("goodsForm");
    // An empty Price and a name padded with spaces.
    r.XmlData = QStringLiteral("<Contents><ITEM KEY=\"ID\">600</ITEM><ITEM KEY=\"Name\"> 茶 </ITEM>"
                               "<ITEM KEY=\"Price\"></ITEM></Contents>");
    const auto inserted = submit(r);
    ASSERT_TRUE(inserted);
    ASSERT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);

    useLocal();
    const auto notes = submit(request(RequestCommand::Query, QStringLiteral("select Note from audit")));
    ASSERT_TRUE(notes);
    // The > and < around the note show that the name reached the rule trimmed.
    EXPECT_TRUE(notes->ResultXml.contains(QStringLiteral(">before 茶<"))) << qPrintable(notes->ResultXml);
    const auto price = submit(request(RequestCommand::Query, QStringLiteral("select Price from goods where ID=600")));
    ASSERT_TRUE(price);
    // The empty Price was stored as 0.
    EXPECT_TRUE(price->ResultXml.contains(QStringLiteral(">0<"))) << qPrintable(price->ResultXml);
}

// Through the server as on the own database: a text that is no number for a
// number column is refused by name in a row write, a form save and an import,
// and nothing of the request is stored.
TEST_P(NetworkModeTest, TextsThatAreNoNumbersAreRefusedThroughTheServer)
{
    logIn();
    CSendData insert = request(RequestCommand::InsertRow);
    insert.TableName = QStringLiteral("goods");
    insert.KeyField = QStringLiteral("ID");
    insert.XmlData = QStringLiteral("<Contents><ITEM KEY=\"ID\">1</ITEM><ITEM KEY=\"Price\">abc</ITEM></Contents>");
    CSendData form = request(RequestCommand::SaveForm);
    form.XmlData = QStringLiteral("<FORM><ITEM LIST=\"goods\" ID=\"7\" CTRLNAME=\"goodsForm\" SELFAUTOFIELD=\"\" "
                                  "AUTOFIELDREGULATION=\"\"><ROW STATUS=\"2\"><ITEM KEY=\"ID\">2</ITEM>"
                                  "<ITEM KEY=\"Price\">1.2.3</ITEM></ROW></ITEM></FORM>");
    // importGoods(3, 2) makes rows with ID 3 (Price 9) and ID 4 (Price 12). Replacing Price 12
    // spoils the second row, which is why the expected message names 第2行.
    CSendData import = importGoods(3, 2);
    import.XmlData.replace(QStringLiteral("<Price>12</Price>"), QStringLiteral("<Price>2026-01-01</Price>"));
    const struct {
        const char *what;
        // Held by reference to the local requests above, which outlive the loop.
        const CSendData &sent;
        const char *named;
    } refused[] = {{"row insert", insert, "数据错误:Price的数据应为数值型"},
                   {"form save", form, "数据错误:Price的数据应为数值型"},
                   {"import", import, "第2行Price: 数据错误:Price的数据应为数值型"}};
    for (const auto &r : refused) {
        SCOPED_TRACE(r.what);
        const auto reply = submit(r.sent);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Status, 0);
        EXPECT_TRUE(reply->Message.contains(QString::fromUtf8(r.named))) << qPrintable(reply->Message);
    }
    // Counted on the local path: none of the three refused requests stored a row.
    useLocal();
    const auto left = submit(request(RequestCommand::Query, QStringLiteral("select count(*) as N from goods")));
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->ResultXml.contains(QStringLiteral("<N>0</N>"))) << qPrintable(left->ResultXml);
}

TEST_P(NetworkModeTest, UnknownExpiredAndLoggedOutTokensGetStatusTwo)
{
    // Without a login nothing but the connection test and the login is answered.
    EXPECT_FALSE(submit(request(RequestCommand::Query, QStringLiteral("select * from UserList"))));
    EXPECT_TRUE(boxes.contains(QStringLiteral("登陆身份过期,请重新登陆!")));
    // The user list is answered without a login.
    const auto list = submit(request(RequestCommand::UserList));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Status, 1);

    logIn();
    const LoginState good = CurrentLogin();
    LoginState forged = good;
    // A neighbouring token, one with a high bit flipped, zero and -1: each must be refused with
    // exactly one box.
    for (const qint32 token : {good.Token + 1, good.Token ^ 0x40000000, 0, -1}) {
        forged.Token = token;
        SetLoginState(forged);
        boxes.clear();
        EXPECT_FALSE(submit(request(RequestCommand::KeepAlive))) << token;
        EXPECT_EQ(boxes.count(), 1) << token;
    }
    SetLoginState(good);
    ASSERT_TRUE(submit(request(RequestCommand::KeepAlive)));

    // Idle past the limit: gone.
    const auto later = std::chrono::steady_clock::now() + std::chrono::hours(1);
    // Moves the session clock one hour ahead so the session is past its idle limit, then restores
    // the real clock for the rest of the test.
    server->sessions().setClock([later] { return later; });
    EXPECT_FALSE(submit(request(RequestCommand::KeepAlive)));
    server->sessions().setClock([] { return std::chrono::steady_clock::now(); });

    // A fresh login, since the previous session has expired.
    logIn();
    const auto logout = submit(request(RequestCommand::Logout));
    ASSERT_TRUE(logout);
    EXPECT_EQ(logout->Status, 1);
    EXPECT_FALSE(submit(request(RequestCommand::KeepAlive)));
    // No session remains: neither the logged-out one nor the expired one.
    EXPECT_EQ(server->sessions().size(), 0u);
}

TEST_P(NetworkModeTest, TenMegabyteFileGoesUpAndComesBackWhole)
{
    logIn();
    // 10 MiB of random data, so the comparison below catches any lost or reordered chunk.
    const QByteArray content = vesk::test::RandomBytes(10 << 20);
    const QString source = folder.file(QStringLiteral("client/报告.tar.gz"));
    ASSERT_TRUE(WriteWholeFile(source, content));

    const CSendData upload = fileRequest(RequestCommand::UploadFile, source, QStringLiteral("报告.tar.gz"));
    const auto stored = submit(upload);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->Status, 1);
    // The stored name keeps the .tar.gz ending, the reply echoes the request's KeyValue, and Text2
    // carries the client's source path.
    EXPECT_TRUE(stored->NewKey.endsWith(QStringLiteral(".tar.gz"))) << qPrintable(stored->NewKey);
    EXPECT_EQ(stored->ResultXml, upload.KeyValue);
    EXPECT_EQ(stored->Text2, source);
    const QString onServer = folder.file(QStringLiteral("Temporary/") + stored->NewKey);
    EXPECT_TRUE(ReadWholeFile(onServer) == content);

    // A saved record moves it to UserData; from there it comes back.
    ASSERT_TRUE(QFile::rename(onServer, folder.file(QStringLiteral("UserData/") + stored->NewKey)));
    const CSendData download =
        fileRequest(RequestCommand::DownloadFile, stored->NewKey, folder.file(QStringLiteral("client/down/copy.bin")));
    const auto fetched = submit(download);
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched->Status, 1);
    // NewKey returns the local path the file was written to, and that file must match the upload
    // byte for byte.
    EXPECT_EQ(fetched->NewKey, download.KeyValue);
    EXPECT_TRUE(ReadWholeFile(download.KeyValue) == content);
}

TEST_P(NetworkModeTest, FileCommandsStayInsideTheServersFolders)
{
    logIn();
    ASSERT_TRUE(WriteWholeFile(folder.file(QStringLiteral("Data.dlk")), QByteArray("secret")));
    const QString target = folder.file(QStringLiteral("client/got.txt"));
    // Each name and key-folder pair points outside the server's folders, by ../, an absolute path,
    // "." or backslashes. Each must get status 0 and write nothing at the target.
    for (const auto &[name, keyField] : {std::pair{"../Data.dlk", ""}, {"Data.dlk", "."}, {"/etc/hostname", ""},
                                         {"hostname", "/etc"}, {"..\\..\\Data.dlk", "UserData"}}) {
        const auto reply = submit(fileRequest(RequestCommand::DownloadFile, QString::fromLatin1(name), target,
                                              QString::fromLatin1(keyField)));
        ASSERT_TRUE(reply) << name;
        EXPECT_EQ(reply->Status, 0) << name;
        EXPECT_FALSE(QFileInfo::exists(target)) << name;
    }

    const QString source = folder.file(QStringLiteral("client/a.txt"));
    ASSERT_TRUE(WriteWholeFile(source, QByteArray("abc")));
    // An upload name that climbs out with ../ is refused: nothing lands in Temporary or beside it.
    const auto reply = submit(fileRequest(RequestCommand::UploadFile, source, QStringLiteral("a./../../escaped")));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 0);
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("Temporary"))).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("escaped"))));
}

// A disk that cannot take a file whole: an upload the server's (or the own
// database's) "Temporary" cannot hold is refused in the system's words and leaves
// nothing there; a download the client's disk cannot hold is refused the same way,
// through the server as on the own database, and the file that stood at the
// target stays as it was. What fits goes on as ever.
TEST_P(NetworkModeTest, AFileTheDiskCannotTakeWholeIsRefusedAndLeavesNothing)
{
    // A 64 KiB folder stands in for the server's Temporary, too small for the 100 KiB file
    // uploaded below.
    vesk::test::FullFolder temporary(64 * 1024, folder.file(QStringLiteral("Temporary")));
    VESK_REQUIRE_FULL_FOLDER(temporary);
    ASSERT_TRUE(temporary.Fill(16 * 1024));
    vesk::test::FullFolder client;
    VESK_REQUIRE_FULL_FOLDER(client);
    const QString target = client.file(QStringLiteral("copy.bin"));
    // The target holds "kept" before the client folder is filled, so a failed download must leave
    // it as it was.
    ASSERT_TRUE(WriteWholeFile(target, QByteArray("kept")));
    ASSERT_TRUE(client.Fill(16 * 1024));
    logIn();
    const QByteArray large = vesk::test::RandomBytes(100 * 1024);
    const QString source = folder.file(QStringLiteral("client/large.bin"));
    ASSERT_TRUE(WriteWholeFile(source, large));
    // The large file and a small one are placed in UserData, where downloads read from.
    QDir().mkpath(folder.file(QStringLiteral("UserData")));
    ASSERT_TRUE(WriteWholeFile(folder.file(QStringLiteral("UserData/large.bin")), large));
    ASSERT_TRUE(WriteWholeFile(folder.file(QStringLiteral("UserData/small.bin")), QByteArray("small")));

    // The same refusals are expected through the server and on the own database.
    for (const bool network : {true, false}) {
        SCOPED_TRACE(network ? "network" : "own database");
        network ? useNetwork() : useLocal();
        const auto uploaded = submit(fileRequest(RequestCommand::UploadFile, source, QStringLiteral("large.bin")));
        ASSERT_TRUE(uploaded);
        EXPECT_EQ(uploaded->Status, 0);
        EXPECT_EQ(uploaded->Message, QStringLiteral("上传的文件未能完整写入(No space left on device)"))
            << qPrintable(uploaded->Message);
        // No partial file is left in Temporary.
        EXPECT_EQ(temporary.entries(), QStringList());

        const auto downloaded = submit(fileRequest(RequestCommand::DownloadFile, QStringLiteral("large.bin"), target));
        ASSERT_TRUE(downloaded);
        EXPECT_EQ(downloaded->Status, 0);
        EXPECT_EQ(downloaded->Message,
                  QStringLiteral("无法写入文件%1(No space left on device)").arg(QDir::toNativeSeparators(target)));
        EXPECT_EQ(ReadWholeFile(target), QByteArray("kept"));
        // Besides keeping its old content, the target folder holds no leftover partial file.
        EXPECT_EQ(client.entries(), QStringList{QStringLiteral("copy.bin")});

        // A file that fits still downloads and replaces the target.
        const auto small = submit(fileRequest(RequestCommand::DownloadFile, QStringLiteral("small.bin"), target));
        ASSERT_TRUE(small);
        EXPECT_EQ(small->Status, 1) << qPrintable(small->Message);
        EXPECT_EQ(ReadWholeFile(target), QByteArray("small"));
        // Restores "kept" so the next pass starts from the same target.
        ASSERT_TRUE(WriteWholeFile(target, QByteArray("kept")));
    }
}

} // namespace
