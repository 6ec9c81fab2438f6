/*
 * Exercises the user-list and login requests on each database engine the suite runs over. Each
 * test seeds tables with exec, often in one batch whose statements are split by "go" lines, then
 * sends a request through the fixture and checks the reply's Status, Message, Text2 and ResultXml.
 * Text2 is read as ordered key/value session items and ResultXml as a rows document of upper-cased
 * columns. The cases cover a full session with its rights rows, a missing System row, silent
 * refusals including quoted and NUL-bearing names, and a rights query that fails after the session
 * is built.
 */
#include "core/request_command.h"
#include "data/ado_recordset.h"
#include "data/system_schema.h"
#include "data_service_fixture.h"

namespace {

using vesk::test::DataServiceTest;
using vesk::test::ReadItems;
using vesk::test::ReadRowsDocument;
using vesk::test::RowsDocument;

class LoginRequestTest : public DataServiceTest {
protected:
    // Builds a Login request that carries the user name in FileName and the password digest in
    // KeyValue.
    CSendData login(const QString &user, const QString &digest)
    {
        CSendData r = request(RequestCommand::Login);
        r.FileName = user;
        r.KeyValue = digest;
        return r;
    }
    // The built-in account's name; the tests expect it in the seeded database, logging in with
    // DefaultPasswordDigest under group level 00.
    QString admin() const { return QStringLiteral("管理员"); }
};
// Registers the fixture as a parameterised suite, so every test runs once per engine; onPostgres
// and pick tell the engines apart inside a test.
VESK_DATABASE_TEST_SUITE(LoginRequestTest);

TEST_P(LoginRequestTest, UserListAnswersTheNames)
{
    // The second user makes the list two rows long, and the expected order puts the administrator
    // first.
    exec(QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('张三','01','x')"));
    const auto reply = send(request(RequestCommand::UserList));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    const RowsDocument rows = ReadRowsDocument(reply->ResultXml);
    EXPECT_EQ(rows.columns, QStringList{QStringLiteral("USERNAME")});
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.rows[0], QStringList{admin()});
    EXPECT_EQ(rows.rows[1], QStringList{QStringLiteral("张三")});

    // Renaming the table makes the query fail: the reply turns to Status 0 and its message quotes
    // the statement that failed.
    exec(QStringLiteral("alter table UserList rename to UserListGone"));
    const auto failed = send(request(RequestCommand::UserList));
    EXPECT_EQ(failed->Status, 0);
    EXPECT_TRUE(failed->Message.contains(QStringLiteral("SQL=select UserName from UserList"))) << qPrintable(failed->Message);
}

TEST_P(LoginRequestTest, LoginAnswersSessionAndRights)
{
    // Seeds the options and System level, three model nodes (a visible one with ShowType 2, a
    // hidden one, and a NodeType 5 folder), and rights rows under level 00 for the first two, the
    // second with NodeShow 0.
    exec(QStringLiteral(
        "update UserOption set AutoSet='1;2', NavigateName='主导航'\r\ngo\r\n"
        "update System set IsLevel=1\r\ngo\r\n"
        "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(10,0,'客户',1,2)\r\ngo\r\n"
        "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(11,0,'隐藏',1,1)\r\ngo\r\n"
        "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(12,0,'文件夹',5,0)\r\ngo\r\n"
        "insert into UserFuction(ID,ParentID,NodeName,NodeType,GroupName,GroupLevel,NodeShow,ReadOnly,NoAdd,Nodelete,"
        "CtrlSet) values(10,0,'客户',1,'管理员组','00',1,0,1,0,'c')\r\ngo\r\n"
        "insert into UserFuction(ID,ParentID,NodeName,NodeType,GroupName,GroupLevel,NodeShow,ReadOnly,NoAdd,Nodelete) "
        "values(11,0,'隐藏',1,'管理员组','00',0,0,0,0)"));
    const auto reply = send(login(admin(), DefaultPasswordDigest()));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);

    // The session items are ordered, so both the key list and each value are checked by position.
    const QList<QPair<QString, QString>> session = ReadItems(reply->Text2);
    QStringList keys;
    for (const auto &item : session)
        keys << item.first;
    EXPECT_EQ(keys, QStringList({"MAYDESIGN", "GROUPLEVEL", "PARENTLEVEL", "AUTOSET", "NAVIGATENAME", "LASTTIME",
                                 "MAINWNDCAPTION", "ISLEVEL", "SQLVERSION", "USERID"}));
    ASSERT_EQ(session.size(), 10);
    EXPECT_EQ(session[0].second, QStringLiteral("1"));
    EXPECT_EQ(session[1].second, QStringLiteral("00"));
    EXPECT_EQ(session[2].second, QStringLiteral("0"));
    EXPECT_EQ(session[3].second, QStringLiteral("1;2"));
    EXPECT_EQ(session[4].second, QStringLiteral("主导航"));
    EXPECT_EQ(session[5].second, QString()); // a null date
    EXPECT_EQ(session[6].second, QStringLiteral("新管理系统"));
    EXPECT_EQ(session[7].second, QStringLiteral("1"));
    // SQLVERSION is the one value that depends on the engine: 1 on PostgreSQL, 0 otherwise.
    EXPECT_EQ(session[8].second, onPostgres() ? QStringLiteral("1") : QStringLiteral("0"));
    // The account's key, which a rename leaves as it was.
    CADORecordset account(db);
    ASSERT_TRUE(account.OpenQuery(QStringLiteral("select AutoID from UserList where UserName='管理员'")));
    EXPECT_EQ(session[9].second, account.GetFieldTextAt(0, 6, 1));

    const RowsDocument rights = ReadRowsDocument(reply->ResultXml);
    EXPECT_EQ(rights.columns, QStringList({"ID", "PARENTID", "NODENAME", "NODETYPE", "NODESHOW", "READONLY", "NOADD",
                                           "NODELETE", "CTRLSET", "SHOWTYPE"}));
    // Node 11, seeded hidden, is absent, so only node 10 and the folder come back.
    ASSERT_EQ(rights.rows.size(), 2) << qPrintable(reply->ResultXml);
    // NodeShow, ReadOnly, NoAdd, Nodelete and CtrlSet come from the UserFuction row; the last
    // column, 2, is the model row's ShowType.
    EXPECT_EQ(rights.rows[0], QStringList({"10", "0", "客户", "1", "1", "0", "1", "0", "c", "2"}));
    // Folders come with every right, whatever the group.
    EXPECT_EQ(rights.rows[1], QStringList({"12", "0", "文件夹", "5", "1", "1", "1", "1", "", "1"}));
}

TEST_P(LoginRequestTest, LoginWithoutSystemRowOrVisibleNodes)
{
    // Without a System row the session drops LASTTIME, MAINWNDCAPTION and ISLEVEL. With no visible
    // nodes the rights document still has its ten columns, but no rows.
    exec(QStringLiteral("delete from System"));
    const auto reply = send(login(admin(), DefaultPasswordDigest()));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    QStringList keys;
    for (const auto &item : ReadItems(reply->Text2))
        keys << item.first;
    EXPECT_EQ(keys,
              QStringList({"MAYDESIGN", "GROUPLEVEL", "PARENTLEVEL", "AUTOSET", "NAVIGATENAME", "SQLVERSION", "USERID"}));
    const RowsDocument rights = ReadRowsDocument(reply->ResultXml);
    EXPECT_EQ(rights.columns.size(), 10);
    EXPECT_TRUE(rights.rows.isEmpty());
}

TEST_P(LoginRequestTest, RefusedLoginsLeaveTheReplyEmpty)
{
    // Adds a user under level 77, which has no UserOption row, and one whose stored name holds a
    // quote, doubled inside the SQL literal.
    exec(QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('无组','77','d')\r\ngo\r\n"
                        "insert into UserList(UserName,GroupLevel,TheOption) values('o''brien','00','d')"));
    const QString digest = DefaultPasswordDigest();
    const struct {
        const char *user;
        QString digest;
    } cases[] = {
        {"nobody", digest},
        {"管理员", QStringLiteral("0123456789abcdef0123456789abcdef")},
        {"无组", QStringLiteral("d")}, // a user whose group has no UserOption row
        // Quotes in the name or digest never turn into SQL.
        {"管理员'--", digest},
        {"' or '1'='1", QStringLiteral("' or '1'='1")},
        {"管理员", QStringLiteral("x' or UserName='管理员")},
        {"o'brien", QStringLiteral("x")},
    };
    for (const auto &c : cases) {
        // Labels any failure inside the loop with the case's user name.
        SCOPED_TRACE(c.user);
        const auto reply = send(login(QString::fromUtf8(c.user), c.digest));
        // Every refusal is silent: Status 0, with no message, no session and no rights document.
        EXPECT_EQ(reply->Status, 0);
        EXPECT_TRUE(reply->Message.isEmpty()) << qPrintable(reply->Message);
        EXPECT_TRUE(reply->Text2.isEmpty());
        EXPECT_TRUE(reply->ResultXml.isEmpty());
    }
    // A user whose name holds a quote is refused even with the right digest, as the
    // login window refuses the name; the quote never reaches the statement.
    const auto quoted = send(login(QStringLiteral("o'brien"), QStringLiteral("d")));
    EXPECT_EQ(quoted->Status, 0);
    EXPECT_TRUE(quoted->Text2.isEmpty());
    EXPECT_TRUE(quoted->ResultXml.isEmpty());
}

// Only a quote, and a NUL (where PostgreSQL would end the name), keep a name
// from being a user's: a stored name with another control character, or an
// empty one, logs in.
TEST_P(LoginRequestTest, ANameIsRefusedOnlyForAQuoteOrANul)
{
    // pick gives each engine its own spelling of character code 9, a tab, inside the stored name;
    // a second user has an empty name and digest e.
    exec(QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values(%1,'00','d')\r\ngo\r\n"
                        "insert into UserList(UserName,GroupLevel,TheOption) values('','00','e')")
             .arg(pick("'张' || char(9) || '三'", "'张' || chr(9) || '三'")));
    // A null QString logs in as the empty-named user, so an empty name is not refused.
    for (const auto &[name, digest] : QList<QPair<QString, QString>>{{QStringLiteral("张\t三"), QStringLiteral("d")},
                                                                    {QString(), QStringLiteral("e")}}) {
        const auto reply = send(login(name, digest));
        EXPECT_EQ(reply->Status, 1) << qPrintable(name) << qPrintable(reply->Message);
        EXPECT_FALSE(reply->Text2.isEmpty());
    }
    // The part before the NUL is the administrator's name and the digest is right, yet the login
    // is still refused.
    const auto cut = send(login(admin() + QChar(0) + QStringLiteral("x"), DefaultPasswordDigest()));
    EXPECT_EQ(cut->Status, 0);
    EXPECT_TRUE(cut->Text2.isEmpty());
}

TEST_P(LoginRequestTest, FailingRightsQueryReportsTheDatabaseError)
{
    // Dropping the rights table makes only the rights query fail. The session items are already
    // filled, so Text2 is non-empty while ResultXml stays empty and Message carries the recordset
    // error.
    exec(QStringLiteral("drop table UserFuction"));
    const auto reply = send(login(admin(), DefaultPasswordDigest()));
    EXPECT_EQ(reply->Status, 0);
    EXPECT_TRUE(reply->Message.contains(QStringLiteral("CADORecordset Error"))) << qPrintable(reply->Message);
    EXPECT_FALSE(reply->Text2.isEmpty());
    EXPECT_TRUE(reply->ResultXml.isEmpty());
}

} // namespace
