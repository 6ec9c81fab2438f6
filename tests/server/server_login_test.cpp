// The application server on PostgreSQL with a login that is no superuser, set
// up as scripts/pg-setup sets it up: LOGIN and CREATEROLE only, the owner of
// its database, in which the cluster's superuser took from PUBLIC what
// restricted sessions may not call. The server makes and checks the
// restricted login itself and serves a clerk and an administrator. Without
// what the superuser took it does not start: it says what the restricted
// login could do that it may not.
#include "core/request_command.h"
#include "core/xml_doc.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "data/new_database.h"
#include "data/restricted_login.h"
#include "data/system_schema.h"
#include "server_fixture.h"

#include <QRandomGenerator>

namespace {

using platform::db::Engine;
using vesk::test::ClerkDigest;
using vesk::test::kClerk;
using vesk::test::ServerTest;

class ServerLoginTest : public ServerTest {
protected:
    void TearDown() override
    {
        ServerTest::TearDown();
        const QString master = platform::db::postgresInitString(vesk::test::postgresConnInfo(), QStringLiteral("postgres"));
        CADOConnection admin;
        if (!admin.Open(master))
            return;
        for (const QString &name : made) {
            // The restricted login the server made for that database goes with it.
            QString restricted;
            {
                CADOConnection db;
                CADORecordset rs(db);
                if (db.Open(platform::db::postgresInitString(vesk::test::postgresConnInfo(), name))
                    && rs.OpenQuery(QStringLiteral("select name from vesk_private.restricted_login")) && rs.IsOpen()
                    && rs.GetRecordCount() > 0)
                    restricted = rs.GetFieldTextAt(0, 6, 1);
            }
            admin.Execute(QStringLiteral("drop database if exists %1 with (force)").arg(name));
            if (!restricted.isEmpty())
                admin.Execute(QStringLiteral("drop role if exists \"%1\"").arg(restricted));
        }
        admin.Execute(QStringLiteral("drop role if exists %1").arg(login));
    }

    // The first field of the query's first row in the database, as the
    // server's login reads it.
    QString scalarAsLogin(const QString &sql)
    {
        CADOConnection db;
        CADORecordset rs(db);
        if (!db.Open(settings.ConnectionString) || !rs.OpenQuery(sql) || !rs.IsOpen() || rs.GetRecordCount() < 1)
            return db.GetLastErrorText();
        return rs.GetFieldTextAt(0, 6, 1);
    }

    // A database owned by the server's login, with the design tables, a table
    // of orders the clerk's group may write through node 7, and the clerk;
    // with `takenFromPublic`, what the superuser takes there from PUBLIC.
    // Its connection string, as the server's login.
    QString preparedDatabase(bool takenFromPublic)
    {
        const QString name =
            QStringLiteral("vesk_login_%1").arg(QRandomGenerator::global()->generate() % 100000000);
        made << name;
        CADOConnection admin;
        EXPECT_TRUE(admin.Open(platform::db::postgresInitString(vesk::test::postgresConnInfo(), QStringLiteral("postgres"))));
        EXPECT_TRUE(admin.Execute(QStringLiteral("create database %1 owner %2").arg(name, login)))
            << qPrintable(admin.GetLastErrorText());
        if (takenFromPublic) {
            CADOConnection superuser;
            QString why;
            EXPECT_TRUE(superuser.Open(platform::db::postgresInitString(vesk::test::postgresConnInfo(), name)));
            EXPECT_TRUE(TakeFromPublic(superuser, &why)) << qPrintable(why);
        }
        const QString asLogin = platform::db::postgresInitString(
            vesk::test::postgresConnInfo() + QStringLiteral(" user=%1 password=secret").arg(login), name);
        CADOConnection db;
        EXPECT_TRUE(db.Open(asLogin)) << qPrintable(db.GetLastErrorText());
        EXPECT_TRUE(CreateSystemTables(db)) << qPrintable(db.GetLastErrorText());
        EXPECT_TRUE(db.Execute(QStringLiteral(
            "create table orders(ID int primary key, No varchar(20))\r\ngo\r\n"
            "insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('职员组','01','0',0)\r\ngo\r\n"
            "insert into UserList(UserName,GroupLevel,TheOption) values('%1','01','%2')\r\ngo\r\n"
            "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(7,0,'订单',2,0)\r\ngo\r\n"
            "insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly,NoAdd,Nodelete) values(7,'01',1,0,0,0)")
                                  .arg(kClerk, ClerkDigest())))
            << qPrintable(db.GetLastErrorText());
        return asLogin;
    }

    const QString login = QStringLiteral("vesk_srv_%1").arg(QRandomGenerator::global()->generate() % 100000000);
    QStringList made;
};
INSTANTIATE_TEST_SUITE_P(Engines, ServerLoginTest, ::testing::Values(Engine::Postgres),
                         [](const auto &info) { return ::vesk::test::EngineName(info).toStdString(); });

TEST_P(ServerLoginTest, AServerWhoseLoginIsNoSuperuserServesWithTheEnginesBounds)
{
    CADOConnection admin;
    ASSERT_TRUE(admin.Open(platform::db::postgresInitString(vesk::test::postgresConnInfo(), QStringLiteral("postgres"))));
    ASSERT_TRUE(admin.Execute(QStringLiteral("create role %1 login createrole password 'secret'").arg(login)))
        << qPrintable(admin.GetLastErrorText());

    // Without what only a superuser takes from PUBLIC the server does not start.
    settings.ConnectionString = preparedDatabase(false);
    settings.ListenAddress = QStringLiteral("127.0.0.1");
    settings.Limits = limits;
    {
        ApplicationServer refused(settings);
        ASSERT_FALSE(refused.Start());
        EXPECT_TRUE(refused.errorText().contains(QStringLiteral("pg_advisory_lock"))) << qPrintable(refused.errorText());
        EXPECT_TRUE(refused.errorText().contains(QStringLiteral("scripts/pg-setup"))) << qPrintable(refused.errorText());
    }

    settings.ConnectionString = preparedDatabase(true);
    server = std::make_unique<ApplicationServer>(settings);
    ASSERT_TRUE(server->Start()) << qPrintable(server->errorText());
    serverPort = server->port();
    useNetwork();
    logInAsClerk();
    const auto who = submit(request(RequestCommand::Query, QStringLiteral("select session_user as s, current_user as c")));
    ASSERT_TRUE(who);
    ASSERT_EQ(who->Status, 1) << qPrintable(who->Message);
    EXPECT_EQ(who->ResultXml.count(QStringLiteral("vesk_clerk_")), 2) << qPrintable(who->ResultXml);
    for (const char *sql : {"select pg_advisory_lock(1) as l", "select set_config('role', current_user, false) as r",
                            "select query_to_xml('select 1', true, true, '') as x", "select lo_create(0) as o",
                            "select TheOption from UserList"}) {
        const auto refused = submit(request(RequestCommand::Query, QString::fromLatin1(sql)));
        ASSERT_TRUE(refused) << sql;
        EXPECT_EQ(refused->Status, 0) << sql;
        EXPECT_TRUE(refused->Message.contains(QStringLiteral("权限"))) << sql << ": " << qPrintable(refused->Message);
    }
    CSendData save = request(RequestCommand::InsertRow);
    save.Number1 = 7;
    save.TableName = QStringLiteral("orders");
    save.KeyField = QStringLiteral("ID");
    save.XmlData = QStringLiteral("<Contents><ITEM KEY=\"ID\">1</ITEM><ITEM KEY=\"No\">A-1</ITEM></Contents>");
    const auto saved = submit(save);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Status, 1) << qPrintable(saved->Message);
    // The administrator, as the server's own login, reaches what clerks do not.
    logIn();
    const auto own = submit(request(RequestCommand::Query, QStringLiteral("select pg_advisory_lock(1) as l")));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->Status, 1) << qPrintable(own->Message);
    EXPECT_EQ(scalarAsLogin(QStringLiteral("select No from orders where ID=1")), QStringLiteral("A-1"));
}

} // namespace
