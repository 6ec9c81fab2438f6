// When the server's database connections go away under it (PostgreSQL's
// backends terminated) or the rights cannot be read from the database, a save
// is refused with the database's words, never as a right the user lacks, the
// administrator's too; the next request finds the database again.
#include "core/request_command.h"
#include "core/send_data.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "platform/db/init_string.h"
#include "server_fixture.h"

namespace {

using platform::db::Engine;
using vesk::test::ServerTest;

const QString kNoRight = QStringLiteral("您的权限不允许修改数据");

class LostDatabaseTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("create table orders(ID int primary key, No varchar(20))\r\ngo\r\n"
                            "create table order_lines(ID int primary key, OrderID int, Qty int)\r\ngo\r\n"
                            "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(7,0,'订单',2,0)"));
        settings.Workers = 2;
        ASSERT_NO_FATAL_FAILURE(startServer());
    }

    // A master row and its detail line saved through the order panel's node.
    static CSendData Save(int id)
    {
        CSendData save = request(RequestCommand::SaveForm);
        save.Number1 = 7;
        save.XmlData = QStringLiteral("<D><ITEM LIST=\"orders\" ID=\"7\" CTRLNAME=\"orderForm\"><ROW STATUS=\"2\">"
                                      "<ITEM KEY=\"ID\">%1</ITEM><ITEM KEY=\"No\">A-%1</ITEM></ROW></ITEM>"
                                      "<ITEM LIST=\"order_lines\" ID=\"7\" CTRLNAME=\"lines\"><ROW STATUS=\"2\">"
                                      "<ITEM KEY=\"ID\">%1</ITEM><ITEM KEY=\"OrderID\">%1</ITEM><ITEM KEY=\"Qty\">3</ITEM>"
                                      "</ROW></ITEM></D>")
                           .arg(id);
        return save;
    }

    QString Count(const QString &table)
    {
        CADOConnection db;
        EXPECT_TRUE(db.Open(database->connectionString()));
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select count(*) from ") + table)) << qPrintable(rs.GetLastErrorText());
        return rs.IsEof() ? QString() : rs.GetFieldTextAt(0, 6, 1);
    }

    // Makes the database go away under the server's connections: PostgreSQL
    // ends their backends; SQLite loses the table the rights are read from.
    void TakeTheDatabaseAway()
    {
        if (GetParam() == Engine::Postgres) {
            CADOConnection admin;
            ASSERT_TRUE(admin.Open(database->connectionString()));
            CADORecordset rs(admin);
            ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity "
                                                    "where datname = current_database() and pid <> pg_backend_pid()")))
                << qPrintable(rs.GetLastErrorText());
            ASSERT_NE(rs.GetFieldTextAt(0, 6, 1), QStringLiteral("0"));
        } else {
            exec(QStringLiteral("alter table UserOption rename to UserOption_gone"));
        }
    }

    void BringItBack()
    {
        if (GetParam() == Engine::Sqlite)
            exec(QStringLiteral("alter table UserOption_gone rename to UserOption"));
    }
};

TEST_P(LostDatabaseTest, ASaveIsRefusedWithTheDatabasesWordsNotAsAMissingRight)
{
    logIn();
    const auto first = submit(Save(1));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->Status, 1) << qPrintable(first->Message);

    ASSERT_NO_FATAL_FAILURE(TakeTheDatabaseAway());
    // The first save meets the loss; the next ones meet it on the server's
    // other connections, or land on one opened again.
    for (int i = 0; i <= int(settings.Workers); ++i) {
        const auto reply = submit(Save(10 + i));
        ASSERT_TRUE(reply);
        if (i == 0) {
            EXPECT_EQ(reply->Status, 0);
        }
        if (reply->Status == 1)
            continue;
        EXPECT_FALSE(reply->Message.contains(kNoRight)) << qPrintable(reply->Message);
        EXPECT_TRUE(reply->Message.contains(GetParam() == Engine::Postgres ? QStringLiteral("与数据库的连接已断开")
                                                                           : QStringLiteral("UserOption")))
            << qPrintable(reply->Message);
    }
    BringItBack();
    // Back again: the save lands, master and detail.
    const auto again = submit(Save(2));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Status, 1) << qPrintable(again->Message);
    EXPECT_EQ(Count(QStringLiteral("orders where ID in (1,2)")), QStringLiteral("2"));
    EXPECT_EQ(Count(QStringLiteral("order_lines where OrderID in (1,2)")), QStringLiteral("2"));
}

VESK_SERVER_TEST_SUITE(LostDatabaseTest);

} // namespace
