/*
 * Tests how CDataService::ExecuteLocalRequest dispatches requests, on both engines. It covers the
 * reply to commands that have no handler, the flow-flag list the service attaches as NoticeText
 * for the logged-in group, the rule that handlers leave the caller's request unchanged, and which
 * commands wait on m_Mutex. The flagged nodes and the group's rights come from rows inserted into
 * model and UserFuction, and logInAs sets only GroupLevel in the global login state.
 */
#include "core/login_state.h"
#include "core/request_command.h"
#include "data/ado_recordset.h"
#include "data_service_fixture.h"
#include "support/event_wait.h"

#include <QDate>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using vesk::test::DataServiceTest;
using vesk::test::ReadItems;

class DataServiceDispatchTest : public DataServiceTest {
protected:
    // Nodes 1 to 4 flagged; group 01 sees 1 and 2 editable, 3 read-only, 4 hidden;
    // node 5 is visible and editable but carries no flag; group 02 sees node 6.
    void addFlaggedNodes()
    {
        // One script whose statements are separated by "go" lines; each model row has a matching
        // rights row for its group.
        exec(QStringLiteral(
            "insert into model(ID,ParentID,NodeName,NodeType,ShowType,FlowFlag) values(1,0,'a',1,1,'待审核')\r\ngo\r\n"
            "insert into model(ID,ParentID,NodeName,NodeType,ShowType,FlowFlag) values(2,0,'b',1,1,'待批准')\r\ngo\r\n"
            "insert into model(ID,ParentID,NodeName,NodeType,ShowType,FlowFlag) values(3,0,'c',1,1,'x')\r\ngo\r\n"
            "insert into model(ID,ParentID,NodeName,NodeType,ShowType,FlowFlag) values(4,0,'d',1,1,'y')\r\ngo\r\n"
            "insert into model(ID,ParentID,NodeName,NodeType,ShowType,FlowFlag) values(5,0,'e',1,1,'')\r\ngo\r\n"
            "insert into model(ID,ParentID,NodeName,NodeType,ShowType,FlowFlag) values(6,0,'f',1,1,'z')\r\ngo\r\n"
            "insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly) values(1,'01',1,0)\r\ngo\r\n"
            "insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly) values(2,'01',1,0)\r\ngo\r\n"
            "insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly) values(3,'01',1,1)\r\ngo\r\n"
            "insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly) values(4,'01',0,0)\r\ngo\r\n"
            "insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly) values(5,'01',1,0)\r\ngo\r\n"
            "insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly) values(6,'02',1,0)"));
    }
    void logInAs(const QString &group)
    {
        LoginState state;
        state.GroupLevel = group;
        SetLoginState(state);
    }
};
// Runs every test in this suite once on SQLite and once on PostgreSQL.
VESK_DATABASE_TEST_SUITE(DataServiceDispatchTest);

// Each command here gets Status 0, no message and no result, but the reply still carries today's
// date and the flow-flag list.
TEST_P(DataServiceDispatchTest, CommandsWithoutHandlerAnswerStatusZeroWithDateAndList)
{
    addFlaggedNodes();
    logInAs(QStringLiteral("01"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Logout, keep-alive, the numbers the executor has no handler for (9, 12,
    // 30) and numbers that are no command.
    for (const qint32 command : std::initializer_list<qint32>{RequestCommand::Logout, RequestCommand::KeepAlive, 9,
                                                              12, 30, -1, 1000}) {
        SCOPED_TRACE(command);
        const auto reply = send(request(command, QStringLiteral("select * from model")));
        EXPECT_EQ(reply->Status, 0);
        EXPECT_TRUE(reply->Message.isEmpty());
        EXPECT_TRUE(reply->ResultXml.isEmpty());
        EXPECT_EQ(reply->ServerDate, today);
        // Group 01 gets two items, nodes 1 and 2: node 3 is read-only, node 4 is hidden, node 5
        // has no flag, and node 6 belongs to group 02.
        EXPECT_EQ(ReadItems(reply->NoticeText, QStringLiteral("ID")).size(), 2);
    }
}

TEST_P(DataServiceDispatchTest, FlowFlagListHoldsTheGroupsVisibleEditableFlaggedNodes)
{
    addFlaggedNodes();
    const QString list = BuildFlowFlagList(service, QStringLiteral("01"));
    const QList<QPair<QString, QString>> expected{{QStringLiteral("1"), QStringLiteral("待审核")},
                                                   {QStringLiteral("2"), QStringLiteral("待批准")}};
    EXPECT_EQ(ReadItems(list, QStringLiteral("ID")), expected) << qPrintable(list);
    EXPECT_TRUE(list.startsWith(QStringLiteral("<Contents>"))) << qPrintable(list);

    // Group 02 sees only node 6.
    EXPECT_EQ(ReadItems(BuildFlowFlagList(service, QStringLiteral("02")), QStringLiteral("ID")).size(), 1);
    // No such node, no document; before login the code is empty.
    EXPECT_TRUE(BuildFlowFlagList(service, QStringLiteral("03")).isEmpty());
    // The default login state has an empty group, so no list is attached.
    EXPECT_TRUE(send(request(RequestCommand::KeepAlive))->NoticeText.isEmpty());
    // A code is a value, whatever it holds.
    EXPECT_TRUE(BuildFlowFlagList(service, QStringLiteral("01' or '1'='1")).isEmpty());
}

// A model table without a FlowFlag column still lets the request succeed; the reply just carries
// no list.
TEST_P(DataServiceDispatchTest, DatabaseWithoutFlowFlagAnswersWithEmptyList)
{
    exec(QStringLiteral("drop table model\r\ngo\r\ncreate table model(AutoID int, ID int, ParentID int, NodeName "
                        "varchar(100), NodeType int, ShowType int)"));
    logInAs(QStringLiteral("01"));
    const auto reply = send(request(RequestCommand::UserList));
    EXPECT_EQ(reply->Status, 1);
    EXPECT_TRUE(reply->NoticeText.isEmpty());
}

// Calls ExecuteLocalRequest directly, without send's copy, so any change a handler makes would
// show in query.
TEST_P(DataServiceDispatchTest, HandlersWorkOnACopyOfTheRequest)
{
    CSendData query = request(RequestCommand::Query, QStringLiteral("select * from UserList where Filter()"));
    query.Number3 = 10;
    query.Number4 = -3;
    const auto reply = service.ExecuteLocalRequest(query);
    EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    // The SQL and Number4 are unchanged after the query succeeded.
    EXPECT_EQ(query.SqlText, QStringLiteral("select * from UserList where Filter()"));
    EXPECT_EQ(query.Number4, -3);
}

// While the test holds m_Mutex, a Query stays blocked and a QueryBatch completes; after the lock
// is released, the Query completes too.
TEST_P(DataServiceDispatchTest, QueryWaitsForTheMutexWhileOtherCommandsDoNot)
{
    CSendData query = request(RequestCommand::Query, QStringLiteral("select * from UserList"));
    // The test holds the service's mutex from here until the unlock below.
    std::unique_lock hold(service.m_Mutex);
    auto pending = std::async(std::launch::async, [&] { return send(query); });
    // Still unfinished after 200 ms, which shows the query is waiting on the lock.
    EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);

    // The batch takes no lock.
    CSendData batch = request(RequestCommand::QueryBatch,
                              QStringLiteral("<R><ITEM NAME=\"n\">select UserName from UserList</ITEM></R>"));
    auto other = std::async(std::launch::async, [&] { return send(batch); });
    // The batch finishes within the patience time even though the lock is still held.
    ASSERT_EQ(other.wait_for(std::chrono::milliseconds(vesk::test::kPatienceMs)), std::future_status::ready);
    EXPECT_EQ(other.get()->Status, 1);

    // Once released, the blocked query must run and succeed.
    hold.unlock();
    ASSERT_EQ(pending.wait_for(std::chrono::milliseconds(vesk::test::kPatienceMs)), std::future_status::ready);
    EXPECT_EQ(pending.get()->Status, 1);
}

} // namespace
