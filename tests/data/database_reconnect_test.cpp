// A client on its own database when the database goes away and comes back: the
// PostgreSQL server of a cluster of the test's own, stopped and started again,
// and an SQLite file moved away or replaced by another. The request that meets
// the break fails saying so (a login too, never as a wrong password), the
// requests while it lasts fail at once, and once the database is back the next
// request after a short pause finds it again; nothing is written half.
#include "core/get_data.h"
#include "core/login_state.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/new_database.h"
#include "data/system_schema.h"
#include "data/write_transaction.h"
#include "platform/db/connection.h"
#include "support/private_cluster.h"
#include "support/request_records.h"
#include "support/test_env.h"
#include "support/event_wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
using vesk::test::AdministratorLogin;
using vesk::test::RequestRecord;

const QString kBroken = QStringLiteral("与数据库的连接已断开");

std::unique_ptr<CGetData> Send(CDataService &service, const CSendData &request)
{
    CSendData copy;
    copy.CopyFrom(request);
    return service.ExecuteLocalRequest(copy);
}

CSendData Insert(const QString &name)
{
    CSendData r = RequestRecord(RequestCommand::InsertRow);
    r.TableName = QStringLiteral("goods");
    r.KeyField = QStringLiteral("ID");
    r.XmlData = QStringLiteral("<Contents><ITEM KEY=\"Name\">%1</ITEM></Contents>").arg(name);
    return r;
}

CSendData CountGoods()
{
    return RequestRecord(RequestCommand::Query, QStringLiteral("select Name from goods order by Name"));
}

// The rows a query reply holds (0 or less when none).
int Rows(const CGetData &reply)
{
    return reply.ResultXml.count(QStringLiteral("<ROW>"));
}

// Repeats the request until it succeeds; the reply that did, or the last one.
std::unique_ptr<CGetData> UntilAnswered(CDataService &service, const CSendData &request,
                                        std::chrono::milliseconds within)
{
    const auto end = std::chrono::steady_clock::now() + within;
    std::unique_ptr<CGetData> reply = Send(service, request);
    while (reply->Status != 1 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(50ms);
        reply = Send(service, request);
    }
    return reply;
}

// A new system database file with an empty goods table, opened by the service.
void OpenGoodsFile(CDataService &service, const QString &file)
{
    QString problem;
    ASSERT_TRUE(CreateSystemDatabaseFile(file, &problem)) << qPrintable(problem);
    SetLoginState(LoginState());
    ASSERT_TRUE(service.m_MainConnection.Open(FileConnectionString(file)));
    ASSERT_TRUE(service.m_MainConnection.Execute(
        QStringLiteral("create table goods(ID integer primary key autoincrement, Name varchar(20))")));
}

// The first field of the query's first row, read on a connection of its own to
// the file as it stands; the database's words on failure.
QString ScalarInFile(const QString &file, const QString &sql)
{
    CADOConnection check;
    if (!check.Open(FileConnectionString(file)))
        return check.GetLastErrorText();
    CADORecordset rs(check);
    if (!rs.OpenQuery(sql))
        return rs.GetLastErrorText();
    return rs.GetFieldTextAt(0, 6, 1);
}

// Longer than any pause between two attempts to open a broken connection.
const auto kRecovery =
    platform::db::Connection::kLongestRetryPause + std::chrono::milliseconds(vesk::test::kPatienceMs);

TEST(DatabaseReconnectTest, AClientOnItsOwnPostgresDatabaseIsBackWhenTheServerIs)
{
    VESK_REQUIRE_POSTGRES();
    vesk::test::PrivateCluster cluster;
    ASSERT_TRUE(cluster.error().isEmpty()) << qPrintable(cluster.error());
    {
        CADOConnection admin;
        ASSERT_TRUE(admin.Open(cluster.connectionString(QStringLiteral("postgres")))) << qPrintable(admin.GetLastErrorText());
        ASSERT_TRUE(admin.Execute(QStringLiteral("create database vesk_back")));
    }
    SetLoginState(LoginState());
    CDataService service;
    ASSERT_TRUE(service.m_MainConnection.Open(cluster.connectionString(QStringLiteral("vesk_back"))))
        << qPrintable(service.m_MainConnection.GetLastErrorText());
    ASSERT_TRUE(CreateSystemTables(service.m_MainConnection)) << qPrintable(service.m_MainConnection.GetLastErrorText());
    ASSERT_TRUE(service.m_MainConnection.Execute(QStringLiteral("create table goods(ID serial primary key, Name varchar(20))")));
    ASSERT_EQ(Send(service, AdministratorLogin())->Status, 1);
    ASSERT_EQ(Send(service, Insert(QStringLiteral("茶")))->Status, 1);

    ASSERT_TRUE(cluster.stop());
    // The request that meets the break, and those while it lasts, say what happened.
    const auto met = Send(service, CountGoods());
    EXPECT_EQ(met->Status, 0);
    EXPECT_TRUE(met->Message.contains(kBroken)) << qPrintable(met->Message);
    const auto write = Send(service, Insert(QStringLiteral("酒")));
    EXPECT_NE(write->Status, 1);
    // A login is refused with the database's words: no wrong password.
    const auto login = Send(service, AdministratorLogin());
    EXPECT_EQ(login->Status, 0);
    EXPECT_TRUE(login->Message.contains(kBroken)) << qPrintable(login->Message);

    ASSERT_TRUE(cluster.start());
    const auto back = UntilAnswered(service, CountGoods(), kRecovery);
    ASSERT_EQ(back->Status, 1) << qPrintable(back->Message);
    EXPECT_EQ(Rows(*back), 1); // the write made while it was down is not there, nor half there
    EXPECT_EQ(Send(service, AdministratorLogin())->Status, 1);
    EXPECT_EQ(Send(service, Insert(QStringLiteral("酒")))->Status, 1);
    EXPECT_EQ(Rows(*Send(service, CountGoods())), 2);

    // A write transaction that meets the break leaves nothing behind.
    ASSERT_TRUE(service.m_MainConnection.BeginTrans());
    ASSERT_TRUE(service.m_MainConnection.Execute(QStringLiteral("insert into goods(Name) values('米')")));
    ASSERT_TRUE(cluster.stop());
    EXPECT_FALSE(service.m_MainConnection.Execute(QStringLiteral("insert into goods(Name) values('面')")));
    EXPECT_FALSE(service.m_MainConnection.CommitTrans());
    service.m_MainConnection.RollbackTrans();
    EXPECT_TRUE(service.m_MainConnection.GetLastErrorText().contains(kBroken))
        << qPrintable(service.m_MainConnection.GetLastErrorText());
    ASSERT_TRUE(cluster.start());
    const auto after = UntilAnswered(service, CountGoods(), kRecovery);
    ASSERT_EQ(after->Status, 1) << qPrintable(after->Message);
    EXPECT_EQ(Rows(*after), 2);
    service.m_MainConnection.Close();
}

// The file of the database moved away and back, or replaced by another copy
// (a restore): a connection would go on reading the old file, or refuse every
// write for good. Here the next request reads the file at the path, in either
// journal mode.
TEST(DatabaseReconnectTest, AnSqliteFileThatWentAndCameBackOrWasReplacedIsReadAgain)
{
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "write-ahead log" : "rollback journal");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("vesk.db"));
        CDataService service;
        ASSERT_NO_FATAL_FAILURE(OpenGoodsFile(service, file));
        if (wal) {
            ASSERT_TRUE(service.m_MainConnection.Execute(QStringLiteral("pragma journal_mode=wal")));
        }
        ASSERT_EQ(Send(service, Insert(QStringLiteral("茶")))->Status, 1);

        // Moved away: not there to read; back: read again.
        const QString away = dir.filePath(QStringLiteral("away.db"));
        ASSERT_TRUE(QFile::rename(file, away));
        const auto gone = Send(service, Insert(QStringLiteral("酒")));
        EXPECT_NE(gone->Status, 1);
        EXPECT_NE(Send(service, CountGoods())->Status, 1);
        ASSERT_TRUE(QFile::rename(away, file));
        const auto back = UntilAnswered(service, CountGoods(), kRecovery);
        ASSERT_EQ(back->Status, 1) << qPrintable(back->Message);
        EXPECT_EQ(Rows(*back), 1);

        // Replaced by a copy that holds another row: the copy is what is read and
        // written. (A file in write-ahead logging keeps its log beside the path,
        // where the copy would take it for its own: such a file is replaced only
        // with every connection closed.)
        if (wal) {
            service.m_MainConnection.Close();
            continue;
        }
        {
            CADOConnection other;
            const QString copy = dir.filePath(QStringLiteral("copy.db"));
            ASSERT_TRUE(other.Open(FileConnectionString(file)));
            ASSERT_TRUE(other.Execute(QStringLiteral("vacuum into '%1'").arg(copy)));
            other.Close();
            ASSERT_TRUE(other.Open(FileConnectionString(copy)));
            ASSERT_TRUE(other.Execute(QStringLiteral("insert into goods(Name) values('米')")));
            other.Close();
            ASSERT_TRUE(QFile::remove(file));
            ASSERT_TRUE(QFile::rename(copy, file));
        }
        EXPECT_EQ(Send(service, Insert(QStringLiteral("面")))->Status, 1);
        const auto replaced = Send(service, CountGoods());
        ASSERT_EQ(replaced->Status, 1) << qPrintable(replaced->Message);
        EXPECT_EQ(Rows(*replaced), 3);
        EXPECT_EQ(ScalarInFile(file, QStringLiteral("select count(*) from goods where Name='面'")), QStringLiteral("1"));
        service.m_MainConnection.Close();
    }
}

TEST(DatabaseReconnectTest, AWriteWhoseFileIsReplacedBeforeItCommitsIsRefused)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vesk.db"));
    CDataService service;
    ASSERT_NO_FATAL_FAILURE(OpenGoodsFile(service, file));
    ASSERT_EQ(Send(service, Insert(QStringLiteral("茶")))->Status, 1);
    // A copy as a restore puts it in place: it holds the rows written so far.
    const QString copy = dir.filePath(QStringLiteral("copy.db"));
    {
        CADOConnection other;
        ASSERT_TRUE(other.Open(FileConnectionString(file)));
        ASSERT_TRUE(other.Execute(QStringLiteral("vacuum into '%1'").arg(copy)));
    }

    // A save of an order with its 1,500 lines, and the copy moved over the file
    // while the save's transaction is open: the save is refused, not committed
    // into the file that is gone.
    {
        WriteTransaction write(service);
        ASSERT_TRUE(write.Begun()) << qPrintable(write.FailureText());
        ASSERT_TRUE(service.m_MainConnection.Execute(
            QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<1500) "
                           "insert into goods(Name) select 'line' || i from n")));
        ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()), 0);
        EXPECT_FALSE(write.Finish(true));
        EXPECT_TRUE(write.FailureText().contains(kBroken)) << qPrintable(write.FailureText());
    }

    // The next request reads the file that is there now, and a save lands in it.
    const auto after = Send(service, CountGoods());
    ASSERT_EQ(after->Status, 1) << qPrintable(after->Message);
    EXPECT_EQ(Rows(*after), 1);
    ASSERT_EQ(Send(service, Insert(QStringLiteral("酒")))->Status, 1);
    EXPECT_EQ(ScalarInFile(file, QStringLiteral("select count(*) from goods")), QStringLiteral("2"));
    service.m_MainConnection.Close();
}

// A statement sent on its own, outside any transaction (a grid's, the command
// window's), that is under way while a copy is put over the file: it is not
// answered as done while its rows went into the file that is gone.
TEST(DatabaseReconnectTest, AStatementOutsideATransactionWhoseFileIsReplacedIsRefused)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vesk.db"));
    CDataService service;
    ASSERT_NO_FATAL_FAILURE(OpenGoodsFile(service, file));
    ASSERT_EQ(Send(service, Insert(QStringLiteral("茶")))->Status, 1);
    const QString copy = dir.filePath(QStringLiteral("copy.db"));
    {
        CADOConnection other;
        ASSERT_TRUE(other.Open(FileConnectionString(file)));
        ASSERT_TRUE(other.Execute(QStringLiteral("vacuum into '%1'").arg(copy)));
    }

    // The copy goes over the file once the statement has begun to write (its
    // journal is there).
    const CSendData lines = RequestRecord(
        RequestCommand::Query, QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<1000000) "
                                              "insert into goods(Name) select 'line' || i from n"));
    auto pending = std::async(std::launch::async, [&] { return Send(service, lines); });
    const QString journal = file + QStringLiteral("-journal");
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(vesk::test::kPatienceMs);
    while (!QFile::exists(journal) && pending.wait_for(0ms) != std::future_status::ready
           && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()), 0);
    const auto reply = pending.get();

    // Answered as done only when its rows are in the file at the path (on a
    // machine so fast that the statement ended before the copy was in place).
    const QString stored = ScalarInFile(file, QStringLiteral("select count(*) from goods where Name like 'line%'"));
    if (reply->Status == 1) {
        EXPECT_EQ(stored, QStringLiteral("1000000"));
    } else {
        EXPECT_TRUE(reply->Message.contains(kBroken)) << qPrintable(reply->Message);
        EXPECT_EQ(stored, QStringLiteral("0"));
    }
    // The next statement writes into the file that is there now.
    const auto after = UntilAnswered(
        service, RequestRecord(RequestCommand::Query, QStringLiteral("insert into goods(Name) values('酒')")), kRecovery);
    EXPECT_EQ(after->Status, 1) << qPrintable(after->Message);
    EXPECT_EQ(ScalarInFile(file, QStringLiteral("select count(*) from goods where Name='酒'")), QStringLiteral("1"));
    service.m_MainConnection.Close();
}

} // namespace
