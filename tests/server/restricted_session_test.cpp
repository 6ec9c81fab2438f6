// A user without the design right ("clerk", group 01) against the server's
// last holes, over real sockets on both engines: names that the engines cut
// or compare at a control character, attachment files that belong to other
// rows or other logins, the engine's internals (SQLite's functions and
// tables, its value and memory limits; PostgreSQL's sequences, large objects
// and session state), downloads through a linked folder, and the digest a
// login statement carries. One worker, so every request meets the same
// database connection as the one before.
#include "core/md5_digest.h"
#include "core/object_encoding.h"
#include "core/ole_file.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/system_schema.h"
#include "server_fixture.h"
#include "support/event_wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using platform::db::Engine;
using vesk::test::ReadWholeFile;
using vesk::test::ClerkDigest;
using vesk::test::kClerk;
using vesk::test::ServerTest;
using vesk::test::WriteWholeFile;

class RestrictedSessionTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const bool pg = GetParam() == Engine::Postgres;
        exec(QStringLiteral("create table orders(ID int primary key, No varchar(20), Attach %1)\r\ngo\r\n"
                            "insert into orders(ID,No) values(1,'A-1')\r\ngo\r\n"
                            "insert into orders(ID,No) values(2,'A-2')")
                 .arg(pg ? QStringLiteral("bytea") : QStringLiteral("LongBinary")));
        addClerk();
        exec(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(7,0,'订单',2,0)"
                            "\r\ngo\r\ninsert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly,NoAdd,Nodelete) "
                            "values(7,'01',1,0,0,0)"));
        settings.Workers = 1;
        settings.StatementTimeoutMs = 5000;
    }

    std::unique_ptr<CGetData> query(const QString &sql) { return submit(request(RequestCommand::Query, sql)); }

    // A row of orders written through the panel of node 7.
    std::unique_ptr<CGetData> writeOrder(qint32 command, const QString &id, const QString &attach)
    {
        CSendData r = request(command);
        r.Number1 = 7;
        r.FileName = QStringLiteral("orderForm");
        r.TableName = QStringLiteral("orders");
        r.KeyField = QStringLiteral("ID");
        r.KeyValue = command == RequestCommand::InsertRow ? QString() : id;
        CXmlDoc doc;
        doc.AddSiblingElement(QStringLiteral("Contents"));
        if (command == RequestCommand::InsertRow) {
            doc.AddChildElement(QStringLiteral("ITEM"), id);
            doc.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("ID"));
        }
        doc.AddChildElement(QStringLiteral("ITEM"), attach);
        doc.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("Attach"));
        r.XmlData = doc.GetDocText();
        return submit(r);
    }

    // Uploads a file through the server; its stored name.
    QString upload(const QByteArray &bytes)
    {
        const QString source = folder.file(QStringLiteral("client/up.txt"));
        if (!WriteWholeFile(source, bytes))
            return QString();
        const auto reply = submit(fileRequest(RequestCommand::UploadFile, source, QStringLiteral("附件.txt")));
        return reply && reply->Status == 1 ? reply->NewKey : QString();
    }

    // The row's attachment column set to a stored file record by a query, as
    // any user may write business rows.
    std::unique_ptr<CGetData> plant(const QString &id, const QString &storedName)
    {
        COleFile file;
        file.First = QStringLiteral("x.txt");
        file.Second = storedName;
        const QString hex = QString::fromLatin1(ObjectToBytes(&file).toHex());
        const QString blob = GetParam() == Engine::Postgres ? QStringLiteral("'\\x%1'::bytea").arg(hex)
                                                            : QStringLiteral("X'%1'").arg(hex);
        return query(QStringLiteral("update orders set Attach=%1 where ID=%2").arg(blob, id));
    }

    void expectRefused(const std::unique_ptr<CGetData> &reply, const QString &what, const QString &reason = QString())
    {
        ASSERT_TRUE(reply) << qPrintable(what);
        EXPECT_EQ(reply->Status, 0) << qPrintable(what);
        EXPECT_TRUE(reply->Message.contains(reason)) << qPrintable(what) << ": " << qPrintable(reply->Message);
    }

    void expectDone(const std::unique_ptr<CGetData> &reply, const QString &what)
    {
        ASSERT_TRUE(reply) << qPrintable(what);
        EXPECT_EQ(reply->Status, 1) << qPrintable(what) << ": " << qPrintable(reply->Message);
    }

    // Runs statements on a file as SQLite itself, past everything of this
    // program (an older program's database, say).
    static bool rawSqlite(const QString &file, const char *sql)
    {
        sqlite3 *db = nullptr;
        bool ok = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                  && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }

    QString databaseFile() const { return folder.file(QStringLiteral("vesk.db")); }
};
VESK_SERVER_TEST_SUITE(RestrictedSessionTest);

TEST_P(RestrictedSessionTest, UserNamesWithControlCharactersAreNoUsers)
{
    limits.SessionsPerUser = 2;
    startServer();
    for (const QString &name : {QStringLiteral("clerk\x01"), QStringLiteral("clerk\n"), QStringLiteral("clerk\t"),
                                QStringLiteral("cl\x7f" "erk"), QStringLiteral("clerk") + QChar(0x85)}) {
        CSendData login = request(RequestCommand::Login);
        login.FileName = name;
        login.KeyValue = ClerkDigest();
        const auto reply = submit(login);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Status, 0) << qPrintable(name.toUtf8().toHex());
    }
    EXPECT_EQ(server->sessions().size(), 0u);
    // A NUL ends a name on the wire, as it ends the stored text: what follows
    // it makes no other user, and the logins count as clerk's.
    for (int i = 0; i < 3; ++i)
        logInAs(QStringLiteral("clerk") + QChar(0) + QString::number(i), ClerkDigest());
    EXPECT_EQ(server->sessions().size(), 2u);
}

TEST_P(RestrictedSessionTest, AttachmentFilesBelongToTheirRowAndUploadsToTheirLogin)
{
    startServer();
    logInAsClerk();
    const LoginState clerk = CurrentLogin();
    // Files the rows do not own: one another row stored, one nobody's.
    const QString owned = upload("row three's");
    ASSERT_FALSE(owned.isEmpty());
    expectDone(writeOrder(RequestCommand::InsertRow, QStringLiteral("3"), QStringLiteral("a.txt:") + owned), "row 3");
    ASSERT_TRUE(QFile::exists(folder.file(QStringLiteral("UserData/") + owned)));
    ASSERT_TRUE(WriteWholeFile(folder.file(QStringLiteral("UserData/报表打印.pdf")), QByteArray("printed")));

    // Their names written into row 2 by a query, then row 2 cleared or changed
    // through the panel: neither file goes.
    for (const QString &name : {owned, QStringLiteral("报表打印.pdf")}) {
        expectDone(plant(QStringLiteral("2"), name), QStringLiteral("planted ") + name);
        expectDone(writeOrder(RequestCommand::UpdateRow, QStringLiteral("2"), QString()), QStringLiteral("cleared ") + name);
        EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("UserData/") + name))) << qPrintable(name);
    }
    EXPECT_EQ(ReadWholeFile(folder.file(QStringLiteral("UserData/") + owned)), QByteArray("row three's"));

    // Another login's pending upload cannot be claimed; its own login claims it once.
    logIn();
    const QString others = upload("the administrator's");
    ASSERT_FALSE(others.isEmpty());
    const LoginState administrator = CurrentLogin();
    SetLoginState(clerk);
    expectRefused(writeOrder(RequestCommand::InsertRow, QStringLiteral("4"), QStringLiteral("b.txt:") + others),
                  QStringLiteral("another login's upload"), QStringLiteral("附件"));
    expectDone(plant(QStringLiteral("2"), others), QStringLiteral("another login's upload planted"));
    expectDone(writeOrder(RequestCommand::UpdateRow, QStringLiteral("2"), QStringLiteral("b.txt:") + others),
               QStringLiteral("the planted name saved again"));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Temporary/") + others)));
    SetLoginState(administrator);
    expectDone(writeOrder(RequestCommand::InsertRow, QStringLiteral("5"), QStringLiteral("b.txt:") + others),
               QStringLiteral("its own upload"));
    EXPECT_EQ(ReadWholeFile(folder.file(QStringLiteral("UserData/") + others)), QByteArray("the administrator's"));
    expectRefused(writeOrder(RequestCommand::InsertRow, QStringLiteral("6"), QStringLiteral("c.txt:") + others),
                  QStringLiteral("the same upload claimed twice"), QStringLiteral("附件"));

    // The row's own file goes with the row's change.
    SetLoginState(clerk);
    expectDone(writeOrder(RequestCommand::UpdateRow, QStringLiteral("3"), QString()), "row 3 cleared");
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("UserData/") + owned)));
    // Nobody but the executor writes whose file is whose.
    expectRefused(query(QStringLiteral("insert into AttachmentOwner(FileName,TableName,FieldName,RowKey) "
                                       "values('报表打印.pdf','orders','attach','2')")),
                  QStringLiteral("an owner written by a query"), QStringLiteral("权限"));
}

TEST_P(RestrictedSessionTest, TheEnginesInternalsAreOutOfReach)
{
    settings.SqliteValueBytes = 1 << 20;
    startServer();
    logInAsClerk();
    if (GetParam() == Engine::Sqlite) {
        expectRefused(query(QStringLiteral("select hex(zeroblob(3000000))")), QStringLiteral("a value past the longest"));
        expectRefused(query(QStringLiteral("select length(group_concat(hex(randomblob(200000)))) from "
                                           "(with recursive n(i) as (select 1 union all select i+1 from n where i<200) "
                                           "select i from n)")),
                      QStringLiteral("a value grown past the longest"));
        for (const char *sql : {"select fts3_tokenizer('simple')", "select sql from sqlite_stmt", "select * from dbstat",
                                "update sqlite_sequence set seq=1", "select json_patch('{\"a\":1}', '{\"b\":2}')"})
            expectRefused(query(QString::fromLatin1(sql)), QString::fromLatin1(sql), QStringLiteral("权限"));
        expectDone(query(QStringLiteral("select hex(zeroblob(300000)) as h")), QStringLiteral("a value within the longest"));
        logIn();
        expectDone(query(QStringLiteral("select json_patch('{\"a\":1}', '{\"b\":2}') as j")),
                   QStringLiteral("an administrator's json_patch"));
        return;
    }
    // PostgreSQL: the sequences that number the system tables, large objects.
    for (const QString &sql : {QStringLiteral("select setval(pg_get_serial_sequence('model','autoid'), 1)"),
                               QStringLiteral("select nextval(pg_get_serial_sequence('userlist','autoid'))"),
                               QStringLiteral("select lo_from_bytea(0, '\\x41'::bytea)"),
                               QStringLiteral("select pg_catalog.lo_create(0)")})
        expectRefused(query(sql), sql, QStringLiteral("权限"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pg_largeobject_metadata")), QStringLiteral("0"));
    // No restricted statement takes an advisory lock: the server's writers
    // wait for one of them.
    expectRefused(query(QStringLiteral("select pg_advisory_lock(4242)")), QStringLiteral("a clerk's advisory lock"),
                  QStringLiteral("pg_advisory_lock"));
    // Nothing of a request's session state reaches the next request on the
    // same connection: an advisory lock an administrator took, a setting.
    logIn();
    expectDone(query(QStringLiteral("select pg_advisory_lock(4242)")), QStringLiteral("an administrator's advisory lock"));
    EXPECT_EQ(scalar(QStringLiteral("select case when pg_try_advisory_lock(4242) then 1 else 0 end")), QStringLiteral("1"));
    expectDone(query(QStringLiteral("set application_name = 'changed'")), QStringLiteral("an administrator's SET"));
    const auto setting = query(QStringLiteral("select current_setting('application_name') as name"));
    expectDone(setting, QStringLiteral("the setting read"));
    EXPECT_TRUE(setting->ResultXml.contains(QStringLiteral(">vesk<"))) << qPrintable(setting->ResultXml);
    // Administrators still number model nodes.
    CSendData insertNode = request(RequestCommand::InsertModelNode);
    insertNode.Number1 = 0;
    insertNode.KeyValue = QStringLiteral("新节点");
    expectDone(submit(insertNode), QStringLiteral("a model node inserted"));
}

// A request's own transaction words are refused, so that no transaction it
// began outlives it: nothing of it is stored, and the connection's next user
// neither writes inside it nor waits for its lock.
TEST_P(RestrictedSessionTest, ATransactionARequestWouldLeaveOpenIsRefused)
{
    startServer();
    logIn();
    expectRefused(query(QStringLiteral("begin transaction\r\ngo\r\ninsert into orders(ID,No) values(3,'A-3')")),
                  QStringLiteral("a transaction begun and left open"), QStringLiteral("不能执行事务控制语句"));
    logInAsClerk();
    const auto start = Clock::now();
    expectDone(query(QStringLiteral("update orders set No='B-2' where ID=2")), QStringLiteral("the next user's write"));
    EXPECT_LT(vesk::test::ElapsedMs(start), 5000);
    EXPECT_EQ(scalar(QStringLiteral("select No from orders where ID=2")), QStringLiteral("B-2"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from orders where ID=3")), QStringLiteral("0"));
}

// SQLite's memory is bounded for the whole server: a statement that would
// take more fails, whoever sends it, and the server goes on.
class SqliteMemoryTest : public RestrictedSessionTest {};
INSTANTIATE_TEST_SUITE_P(Engines, SqliteMemoryTest, ::testing::Values(Engine::Sqlite),
                         [](const auto &info) { return ::vesk::test::EngineName(info).toStdString(); });

TEST_P(SqliteMemoryTest, WhatSqliteAllocatesIsBounded)
{
    settings.SqliteValueBytes = 512 << 20;
    settings.SqliteMemoryBytes = 64 << 20;
    startServer();
    logIn();
    expectRefused(query(QStringLiteral("select length(hex(zeroblob(60000000)))")), QStringLiteral("a value past the memory"));
    expectDone(query(QStringLiteral("select length(hex(zeroblob(1000000))) as n")), QStringLiteral("a query afterwards"));
}

TEST_P(RestrictedSessionTest, DownloadsDoNotFollowALinkedFolderOut)
{
    startServer();
    QTemporaryDir outside;
    ASSERT_TRUE(WriteWholeFile(outside.filePath(QStringLiteral("secret.txt")), QByteArray("outside")));
    ASSERT_TRUE(QFile::link(outside.path(), folder.file(QStringLiteral("UserData/linked"))));
    ASSERT_TRUE(WriteWholeFile(folder.file(QStringLiteral("UserData/inside/ok.txt")), QByteArray("inside")));
    const QString target = folder.file(QStringLiteral("client/got.txt"));
    QDir().mkpath(folder.file(QStringLiteral("client")));
    for (const bool administrator : {false, true}) {
        if (administrator)
            logIn();
        else
            logInAsClerk();
        for (const auto &[name, keyField] : {std::pair{"secret.txt", "UserData/linked"}, {"linked/secret.txt", "UserData"}}) {
            const auto reply = submit(fileRequest(RequestCommand::DownloadFile, QString::fromLatin1(name), target,
                                                  QString::fromLatin1(keyField)));
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->Status, 0) << keyField << "/" << name << (administrator ? " (administrator)" : "");
            EXPECT_FALSE(QFile::exists(target));
        }
        const auto inside = submit(fileRequest(RequestCommand::DownloadFile, QStringLiteral("ok.txt"), target,
                                               QStringLiteral("UserData/inside")));
        expectDone(inside, QStringLiteral("a folder below UserData"));
        QFile::remove(target);
    }
}

// No statement of a clerk reaches the password digests, in any form: not the
// column, not a join that compares it without naming it (USING, NATURAL, the
// guesses on either side), not the view of them nor (SQLite) the file that
// keeps them, which the clerk's session does not have. Every path that reads
// or writes a password still works: the login, a user's own change (request
// 62), the rights management's read of a digest and a new account. On SQLite
// a database from before, whose digests UserList still holds, has them moved
// out when the server opens it.
TEST_P(RestrictedSessionTest, TheDigestsAreOutOfAClerksReachInEveryForm)
{
    const bool sqlite = GetParam() == Engine::Sqlite;
    if (sqlite) {
        const QByteArray old = QStringLiteral("update UserList set TheOption='%1' where UserName='管理员'; "
                                              "update UserList set TheOption='%2' where UserName='clerk'")
                                   .arg(DefaultPasswordDigest(), ClerkDigest())
                                   .toUtf8();
        ASSERT_TRUE(rawSqlite(databaseFile(), old.constData()));
        ASSERT_TRUE(rawSqlite(databaseFile() + QStringLiteral(".keys"), "delete from vesk_digest"));
    }
    startServer();
    logInAsClerk();
    const QString guess = DefaultPasswordDigest();
    const QString reaches[] = {
        QStringLiteral("select UserName from UserList join (select '%1' as TheOption) v using (TheOption)"),
        QStringLiteral("select UserName from (select '%1' as TheOption) v join UserList using (TheOption)"),
        QStringLiteral("select UserName from UserList natural join (select '%1' as TheOption) v"),
        QStringLiteral("select UserName from UserList where TheOption = '%1'"),
        QStringLiteral("select UserName from UserList u join (values ('x'), ('%1')) v(d) on u.TheOption = v.d"),
        QStringLiteral("select UserID from UserDigest where TheOption = '%1'"),
        QStringLiteral("select UserID from keys.vesk_digest where TheOption = '%1'"),
        QStringLiteral("select * from UserList"),
    };
    for (const QString &sql : reaches) {
        const QString text = sql.contains(QLatin1String("%1")) ? sql.arg(guess) : sql;
        const auto reply = query(text);
        ASSERT_TRUE(reply) << qPrintable(text);
        EXPECT_TRUE(reply->Status == 0 || reply->Number4 == 0) << qPrintable(text) << ": " << qPrintable(reply->ResultXml);
        EXPECT_FALSE(reply->ResultXml.contains(guess)) << qPrintable(text);
    }
    // What a clerk reads of the users, and their own password changed.
    const auto names = query(QStringLiteral("select UserName, GroupLevel from UserList order by AutoID"));
    expectDone(names, QStringLiteral("the user names"));
    EXPECT_TRUE(names->ResultXml.contains(QStringLiteral("管理员"))) << qPrintable(names->ResultXml);
    const QString fresh = Md5HexOfString(QStringLiteral("fresh"));
    CSendData change = request(RequestCommand::ChangeOwnPassword);
    change.KeyValue = ClerkDigest();
    change.Text6 = fresh;
    expectDone(submit(change), QStringLiteral("the clerk's own password changed"));
    logInAs(kClerk, fresh);
    // The administrator logs in, reads a digest as the rights management
    // does, and adds an account that then logs in.
    logIn();
    const auto digest = query(QStringLiteral("select TheOption from UserDigest where UserID=1"));
    expectDone(digest, QStringLiteral("the administrator's digest read"));
    EXPECT_TRUE(digest->ResultXml.contains(guess)) << qPrintable(digest->ResultXml);
    CSendData add = request(RequestCommand::InsertRow);
    add.TableName = QStringLiteral("UserList");
    add.KeyField = QStringLiteral("AutoID");
    add.XmlData = QStringLiteral("<Contents><ITEM KEY=\"UserName\">新人</ITEM><ITEM KEY=\"GroupLevel\">01</ITEM>"
                                 "<ITEM KEY=\"TheOption\">%1</ITEM></Contents>")
                      .arg(Md5HexOfString(QStringLiteral("新人")));
    expectDone(submit(add), QStringLiteral("an account added"));
    logInAs(QStringLiteral("新人"), Md5HexOfString(QStringLiteral("新人")));
    if (sqlite) {
        // The database's own file holds no digest at all.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from main.UserList where TheOption is not null")),
                  QStringLiteral("0"));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from keys.vesk_digest")), QStringLiteral("3"));
    }
}

// On PostgreSQL a clerk's statements run on a session logged in as the
// restricted login, which is no member of any role: whatever a statement
// calls, in whatever spelling the statement screen once read otherwise
// (after "@", "@@" or ":", inside an array slice, through a cast, with a
// schema or in quotes), it can become no other role, take no lock the server's
// writers need, make no large object, move no system sequence, change no
// setting, read no file and run no SQL text of its own; and what such a call
// would have stored is not stored.
class PostgresRestrictedLoginTest : public RestrictedSessionTest {};
INSTANTIATE_TEST_SUITE_P(Engines, PostgresRestrictedLoginTest, ::testing::Values(Engine::Postgres),
                         [](const auto &info) { return ::vesk::test::EngineName(info).toStdString(); });

TEST_P(PostgresRestrictedLoginTest, AClerksStatementReachesNoMoreThanAClerksLogin)
{
    startServer();
    const QString modelNumbers = scalar(QStringLiteral("select pg_get_serial_sequence('model', 'autoid')"));
    ASSERT_FALSE(modelNumbers.isEmpty());
    const QString numberBefore = scalar(QStringLiteral("select last_value from ") + modelNumbers);
    logInAsClerk();
    const QString login = scalar(QStringLiteral("select name from vesk_private.restricted_login"));
    ASSERT_TRUE(login.startsWith(QStringLiteral("vesk_clerk_"))) << qPrintable(login);
    const auto who = query(QStringLiteral("select current_user as c, session_user as s, "
                                          "(select count(*) from pg_auth_members m join pg_roles r on r.oid = m.member "
                                          "where r.rolname = session_user) as memberships"));
    expectDone(who, QStringLiteral("who the clerk's statements run as"));
    EXPECT_EQ(who->ResultXml.count(login), 2) << qPrintable(who->ResultXml);
    const struct {
        const char *spelling;
        const char *sql;
        const char *reason;
    } escapes[] = {
        {"a role, inside an array slice", "select (array[1,2])[1:set_config('role', 'postgres', true)::regrole::oid::int] as l",
         "权限"},
        {"a role, quoted", "select \"set_config\"('role', 'postgres', false) as l", "权限"},
        {"a role, through pg_settings", "update pg_settings set setting = 'postgres' where name = 'role'", "权限"},
        {"a setting, after @@", "select to_tsvector('a') @@ set_config('statement_timeout', '0', false)::tsquery as l",
         "权限"},
        {"the writers' old lock, after @", "select @pg_try_advisory_xact_lock(1986359147, 1)::int as l", "权限"},
        {"an advisory lock, quoted", "select \"pg_advisory_lock\"(4242) as l", "权限"},
        {"an advisory lock, with a schema", "select pg_catalog.pg_try_advisory_lock_shared(1986359147, 1) as l", "权限"},
        {"the writers' lock table", "select pg_relation_size('vesk_private.writers') as l", "权限"},
        {"SQL text, through a cast",
         "select query_to_xml('select theoption from userlist', true, true, '')::text as x", "权限"},
        {"SQL text moving a sequence, with a schema",
         "select pg_catalog.query_to_xml('select setval(pg_get_serial_sequence(''model'', ''autoid''), 4242)', true, true, '') as x",
         "权限"},
        {"SQL text, after :",
         "select (array[1])[1:(select count(*) from ts_stat('select to_tsvector(theoption) from userlist'))::int] as x",
         "权限"},
        {"a system sequence", "select setval(pg_get_serial_sequence('model', 'autoid'), 4242) as l", "权限"},
        {"a large object, after :", "select (array[1,2])[1:lo_from_bytea(0, '\\x41'::bytea)::int] as l", "权限"},
        {"a large object, after @", "select @lo_creat(-1)::int as l", "权限"},
        {"a file of the server", "select pg_read_file('PG_VERSION') as f", "权限"},
        {"another session", "select pg_cancel_backend(pg_backend_pid()) as c", "权限"},
        {"a notification", "select pg_notify('vesk', 'x') as n", "权限"},
        {"a temporary table", "select 1 as a into temp t", "权限"},
        {"a call that answers no cancel, after @",
         "select @length(btrim(repeat('a', 300000), repeat('b', 8000) || 'a')) as n", "常量"},
        {"a call that answers no cancel, after :",
         "select (array[1,2])[1:length(pg_catalog.btrim(repeat('a', 300000), repeat('b', 8000) || 'a'))] as n", "常量"},
    };
    for (const auto &e : escapes) {
        const QString sql = QString::fromUtf8(e.sql);
        expectRefused(query(sql), QString::fromUtf8(e.spelling) + QStringLiteral(": ") + sql, QString::fromUtf8(e.reason));
    }
    // A queries-only batch stores nothing either.
    CSendData batch = request(RequestCommand::QueryBatch);
    batch.SqlText = QStringLiteral("<Contents><ITEM NAME=\"a\">select lo_from_bytea(0, '\\x42'::bytea) as l</ITEM></Contents>");
    const auto batched = submit(batch);
    ASSERT_TRUE(batched);
    EXPECT_FALSE(batched->Status == 1 && batched->ResultXml.contains(QStringLiteral("<l>"))) << qPrintable(batched->ResultXml);
    // Nothing of it stayed: no large object, the sequence where it was, the
    // session's settings as the server set them, and still the same login.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pg_largeobject_metadata")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select last_value from ") + modelNumbers), numberBefore);
    const auto after = query(QStringLiteral("select current_user as c, current_setting('statement_timeout') as t"));
    expectDone(after, QStringLiteral("the session afterwards"));
    EXPECT_TRUE(after->ResultXml.contains(login)) << qPrintable(after->ResultXml);
    EXPECT_TRUE(after->ResultXml.contains(QStringLiteral("5s"))) << qPrintable(after->ResultXml);
    // The clerk's business goes on, and an administrator's save with it.
    expectDone(writeOrder(RequestCommand::InsertRow, QStringLiteral("3"), QString()), QStringLiteral("the clerk's save"));
    logIn();
    expectDone(query(QStringLiteral("update orders set No='A-9' where ID=1")), QStringLiteral("the administrator's save"));
}

// What the engine keeps of a login statement never holds the digest: SQLite's
// statements of the connection (an administrator can list them), PostgreSQL's
// text of a statement, which it shows to others and writes to its log.
TEST_P(RestrictedSessionTest, TheLoginStatementCarriesNoDigest)
{
    startServer();
    const QString wrong = Md5HexOfString(QStringLiteral("a guess"));
    CSendData login = request(RequestCommand::Login);
    login.FileName = kClerk;
    login.KeyValue = wrong;
    const auto failed = submit(login);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->Status, 0);
    logInAsClerk();
    if (GetParam() == Engine::Sqlite) {
        logIn();
        const auto kept = query(QStringLiteral("select sql from sqlite_stmt"));
        expectDone(kept, QStringLiteral("the statements the connection keeps"));
        EXPECT_TRUE(kept->ResultXml.contains(QStringLiteral("UserList"))) << qPrintable(kept->ResultXml);
        EXPECT_FALSE(kept->ResultXml.contains(wrong)) << qPrintable(kept->ResultXml);
        EXPECT_FALSE(kept->ResultXml.contains(ClerkDigest())) << qPrintable(kept->ResultXml);
        return;
    }
    // The statement caught while it waits for a lock on UserList.
    CADOConnection locker;
    ASSERT_TRUE(locker.Open(database->connectionString()));
    ASSERT_TRUE(locker.BeginTrans());
    ASSERT_TRUE(locker.Execute(QStringLiteral("lock table UserList in access exclusive mode")));
    auto executor = std::make_shared<CDataService>();
    ASSERT_TRUE(executor->m_MainConnection.Open(database->connectionString()));
    std::thread loginThread([&] {
        CSendData attempt = request(RequestCommand::Login);
        attempt.FileName = kClerk;
        attempt.KeyValue = wrong;
        executor->ExecuteLocalRequest(attempt);
    });
    QString waiting;
    const auto end = Clock::now() + std::chrono::milliseconds(vesk::test::kPatienceMs);
    while (waiting.isEmpty() && Clock::now() < end) {
        waiting = scalar(QStringLiteral("select query from pg_stat_activity where wait_event_type='Lock' and "
                                        "query ilike '%UserList%'"));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    locker.RollbackTrans();
    loginThread.join();
    EXPECT_TRUE(waiting.contains(QStringLiteral("$2"))) << qPrintable(waiting);
    EXPECT_FALSE(waiting.contains(wrong)) << qPrintable(waiting);
}

} // namespace
