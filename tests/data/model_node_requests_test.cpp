#include "core/control_renames.h"
#include "core/control_rights_document.h"
#include "core/login_state.h"
#include "core/request_command.h"
#include "core/sql_literal.h"
#include "data/ado_recordset.h"
#include "data_service_fixture.h"

#include <QSet>

#include <future>
#include <vector>

namespace {

using vesk::test::DataServiceTest;

class ModelNodeRequestsTest : public DataServiceTest {
protected:
    std::unique_ptr<CGetData> insertNode(CDataService &on, int parent, const QString &name)
    {
        CSendData r = request(RequestCommand::InsertModelNode);
        r.Number1 = parent;
        r.KeyValue = name;
        return on.ExecuteLocalRequest(r);
    }

    std::unique_ptr<CGetData> deleteNode(int id)
    {
        CSendData r = request(RequestCommand::DeleteModelNode);
        r.Number1 = id;
        return send(r);
    }

    // Integers of the first column, in order.
    QList<int> column(const QString &sql)
    {
        QList<int> out;
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(sql)) << qPrintable(rs.GetLastErrorText());
        if (!rs.IsOpen())
            return out;
        for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext())
            out << rs.GetFieldTextAt(0, 0, 0).toInt();
        return out;
    }
};

TEST_P(ModelNodeRequestsTest, InsertTakesTheNextIdAndStoresTheBoundName)
{
    exec("insert into model(ID,ParentID,NodeName,NodeType) values(7,0,'a',0)");
    // A quote in the name is stored as typed, never read as SQL.
    const auto reply = insertNode(service, 7, QStringLiteral("新'节点"));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->Number1, 8);
    EXPECT_EQ(reply->NewKey, QStringLiteral("8"));
    CADORecordset rs(db);
    ASSERT_TRUE(rs.OpenQuery("select ParentID,NodeName,NodeType,ModifyTime from model where ID=8"))
        << qPrintable(rs.GetLastErrorText());
    ASSERT_EQ(rs.GetRecordCount(), 1);
    EXPECT_EQ(rs.GetFieldTextAt(0, 0, 0), QStringLiteral("7"));
    EXPECT_EQ(rs.GetFieldTextAt(1, 0, 0), QStringLiteral("新'节点"));
    EXPECT_EQ(rs.GetFieldTextAt(2, 0, 0), QStringLiteral("0"));
    EXPECT_FALSE(rs.GetFieldTextAt(3, 0, 0).isEmpty());

    EXPECT_EQ(insertNode(service, -1, "x")->Status, 0);
}

// The administrator who adds a node may open and save it at once: the session's
// group gets the node's rights row in the same transaction, visible and without
// restrictions, as the rights initialisation gives one for every node.
TEST_P(ModelNodeRequestsTest, InsertGivesTheAdministratorsGroupItsRightsRow)
{
    SetLoginState(LoginState{3, QStringLiteral("管理员"), QStringLiteral("00"), QStringLiteral("0"), {}});
    const auto reply = insertNode(service, 0, QStringLiteral("新节点"));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->Number2, 1);
    CADORecordset rs(db);
    ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select GroupName,GroupLevel,ParentID,NodeName,NodeType,NodeShow,ReadOnly,"
                                            "NoAdd,Nodelete from UserFuction where ID=%1")
                                 .arg(reply->Number1)))
        << qPrintable(rs.GetLastErrorText());
    ASSERT_EQ(rs.GetRecordCount(), 1);
    QStringList row;
    for (int i = 0; i < 9; ++i)
        row << rs.GetFieldTextAt(i, 0, 0);
    EXPECT_EQ(row, QStringList({"管理员组", "00", "0", "新节点", "0", "1", "0", "0", "0"}));

    // A session whose group is not in UserOption adds the node alone.
    SetLoginState(LoginState{4, QStringLiteral("x"), QStringLiteral("0999"), QStringLiteral("09"), {}});
    const auto alone = insertNode(service, 0, QStringLiteral("n"));
    ASSERT_EQ(alone->Status, 1) << qPrintable(alone->Message);
    EXPECT_EQ(alone->Number2, 0);
    EXPECT_EQ(column(QStringLiteral("select count(*) from UserFuction where ID=%1").arg(alone->Number1)), QList<int>{0});
}

// Two designers, each with a connection of its own, insert at the same moment:
// every id is taken once.
TEST_P(ModelNodeRequestsTest, ConcurrentInsertsNeverShareAnId)
{
    constexpr int kPerDesigner = 25;
    CDataService other;
    VESK_DB_ASSERT(other.m_MainConnection, Open(connectionString()));
    std::promise<void> go;
    std::shared_future<void> start(go.get_future());
    const auto designer = [&](CDataService *on) {
        start.wait();
        QList<int> ids;
        for (int i = 0; i < kPerDesigner; ++i) {
            const auto reply = insertNode(*on, 0, QStringLiteral("n"));
            if (reply->Status != 1)
                return QList<int>{-1} << ids;
            ids << reply->Number1;
        }
        return ids;
    };
    auto first = std::async(std::launch::async, designer, &service);
    auto second = std::async(std::launch::async, designer, &other);
    go.set_value();
    const QList<int> a = first.get(), b = second.get();
    ASSERT_FALSE(a.contains(-1) || b.contains(-1)) << qPrintable(service.m_MainConnection.GetLastErrorText());
    QSet<int> all(a.begin(), a.end());
    all.unite(QSet<int>(b.begin(), b.end()));
    EXPECT_EQ(all.size(), 2 * kPerDesigner);
    const QList<int> stored = column("select ID from model order by ID");
    EXPECT_EQ(QSet<int>(stored.begin(), stored.end()).size(), stored.size());
    EXPECT_EQ(stored.size(), 2 * kPerDesigner);
    other.m_MainConnection.Close();
}

TEST_P(ModelNodeRequestsTest, DeleteTakesTheSubtreeWithEverythingThatHangsOffIt)
{
    // 1 ─ 2 ─ 3, and 4 beside 1; every rule table has a row for each node.
    exec("insert into model(ID,ParentID,NodeName,NodeType) values(1,0,'a',0)\r\ngo\r\n"
         "insert into model(ID,ParentID,NodeName,NodeType) values(2,1,'b',1)\r\ngo\r\n"
         "insert into model(ID,ParentID,NodeName,NodeType) values(3,2,'c',2)\r\ngo\r\n"
         "insert into model(ID,ParentID,NodeName,NodeType) values(4,0,'d',2)");
    const QStringList tables{"UserFuction", "SQLCal", "TheTrigger", "WorkFlow", "Msg"};
    for (const QString &table : tables)
        for (int id = 1; id <= 4; ++id)
            exec(QStringLiteral("insert into %1(ID) values(%2)").arg(table).arg(id));

    const auto reply = deleteNode(1);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->Number4, 3);
    EXPECT_EQ(column("select ID from model"), QList<int>{4});
    for (const QString &table : tables) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(column("select ID from " + table), QList<int>{4});
    }
    EXPECT_EQ(deleteNode(0)->Status, 0);
}

// A failure part-way leaves every row where it was.
TEST_P(ModelNodeRequestsTest, FailedDeleteRemovesNothing)
{
    exec("insert into model(ID,ParentID,NodeName,NodeType) values(1,0,'a',0)\r\ngo\r\n"
         "insert into TheTrigger(ID) values(1)\r\ngo\r\ndrop table Msg");
    const auto reply = deleteNode(1);
    EXPECT_EQ(reply->Status, 0);
    EXPECT_FALSE(reply->Message.isEmpty());
    EXPECT_EQ(column("select ID from model"), QList<int>{1});
    EXPECT_EQ(column("select ID from TheTrigger"), QList<int>{1});
    // The connection is usable again after the rollback.
    EXPECT_EQ(insertNode(service, 1, "x")->Status, 1);
}

// The designer's save of a panel carries what changed of its controls' names:
// in the same transaction the node's rule rows under a removed name go, those
// under moved names trade places at once, names are bound values (a quote is a
// character), and every group's CtrlSet of the node follows. Other nodes, other
// names and a CtrlSet that does not read are left as they are; a renames text
// that does not read stores nothing, the design neither.
TEST_P(ModelNodeRequestsTest, AModelSaveTakesItsControlsRulesAndRightsAlong)
{
    const QString quoted = QStringLiteral("明细' or ''='");
    exec("insert into model(ID,ParentID,NodeName,NodeType) values(5,0,'a',2)");
    for (const char *table : {"TheTrigger", "SQLCal", "WorkFlow", "Msg"}) {
        const QString t = QLatin1String(table);
        for (const QString &name : {quoted, QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("留")})
            exec(QStringLiteral("insert into %1(ID,CtrlName) values(5,%2)").arg(t, SqlQuoted(name)));
        exec(QStringLiteral("insert into %1(ID,CtrlName) values(6,%2)").arg(t, SqlQuoted(quoted)));
    }
    const QString rights = QStringLiteral("<Data><CTRL Name=\"甲\" ReadOnly=\"1\" NoAdd=\"0\" NoDelete=\"0\" Disabled=\"0\" "
                                          "Hide=\"0\"/><CTRL Name=\"%1\" Hide=\"1\"/><CTRL Name=\"乙\" Hide=\"1\"/></Data>")
                               .arg(QStringLiteral("明细&apos; or &apos;&apos;=&apos;"));
    exec(QStringLiteral("insert into UserFuction(ID,GroupLevel,CtrlSet) values(5,'01',%1)").arg(SqlQuoted(rights)));
    exec(QStringLiteral("insert into UserFuction(ID,GroupLevel,CtrlSet) values(5,'02','<Data><CTRL Name=\"甲\" Hide=\"1\"/>')"));
    exec(QStringLiteral("insert into UserFuction(ID,GroupLevel,CtrlSet) values(6,'01',%1)").arg(SqlQuoted(rights)));

    CSendData save = request(RequestCommand::UpdateRow);
    save.TableName = QStringLiteral("MODEL");
    save.KeyField = QStringLiteral("ID");
    save.KeyValue = QStringLiteral("5");
    save.XmlData = QStringLiteral("<Contents><ITEM KEY=\"NodeName\">b</ITEM></Contents>");
    ControlRenames renames;
    renames.Removed = {quoted};
    renames.Moved = {{QStringLiteral("甲"), QStringLiteral("乙")}, {QStringLiteral("乙"), QStringLiteral("甲")}};
    save.Text14 = renames.ToDocument();
    const auto reply = send(save);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);

    const auto names = [this](const QString &sql) {
        QStringList out;
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(sql)) << qPrintable(rs.GetLastErrorText());
        for (rs.MoveFirst(); rs.IsOpen() && !rs.IsEof(); rs.MoveNext())
            out << rs.GetFieldTextAt(0, 0, 0);
        return out;
    };
    for (const char *table : {"TheTrigger", "SQLCal", "WorkFlow", "Msg"}) {
        SCOPED_TRACE(table);
        // The rows keep their keys: 甲's first row now bears 乙, and the other way round.
        EXPECT_EQ(names(QStringLiteral("select CtrlName from %1 where ID=5 order by AutoID").arg(QLatin1String(table))),
                  (QStringList{QStringLiteral("乙"), QStringLiteral("甲"), QStringLiteral("留")}));
        EXPECT_EQ(names(QStringLiteral("select CtrlName from %1 where ID=6").arg(QLatin1String(table))), QStringList{quoted});
    }
    ControlRightsArray group;
    const QStringList sets = names(QStringLiteral("select CtrlSet from UserFuction order by AutoID"));
    ASSERT_EQ(sets.size(), 3);
    ASSERT_TRUE(ReadControlRights(sets[0], &group));
    ASSERT_EQ(group.GetSize(), 2);
    EXPECT_EQ(group[0].Name, QStringLiteral("乙"));
    EXPECT_EQ(group[0].ReadOnly, 1);
    EXPECT_EQ(group[1].Name, QStringLiteral("甲"));
    EXPECT_EQ(group[1].Hide, 1);
    EXPECT_EQ(sets[1], QStringLiteral("<Data><CTRL Name=\"甲\" Hide=\"1\"/>"));
    EXPECT_EQ(sets[2], rights);
    EXPECT_EQ(names("select NodeName from model where ID=5"), QStringList{QStringLiteral("b")});

    save.XmlData = QStringLiteral("<Contents><ITEM KEY=\"NodeName\">c</ITEM></Contents>");
    save.Text14 = QStringLiteral("<RENAMES>");
    EXPECT_EQ(send(save)->Status, 0);
    EXPECT_EQ(names("select NodeName from model where ID=5"), QStringList{QStringLiteral("b")});
}

// A calculation's receiving control (SQLCal.Result) is a control of the node:
// it follows a rename as its owner does, traded names included, and a
// calculation of another node keeps its own.
TEST_P(ModelNodeRequestsTest, ACalculationsReceivingControlFollowsTheRename)
{
    exec("insert into model(ID,ParentID,NodeName,NodeType) values(5,0,'a',2)");
    exec("insert into SQLCal(ID,CtrlName,Result) values(5,'甲','甲')\r\ngo\r\n"
         "insert into SQLCal(ID,CtrlName,Result) values(5,'乙','甲')\r\ngo\r\n"
         "insert into SQLCal(ID,CtrlName,Result) values(5,'留','乙')\r\ngo\r\n"
         "insert into SQLCal(ID,CtrlName,Result) values(6,'甲','甲')");
    CSendData save = request(RequestCommand::UpdateRow);
    save.TableName = QStringLiteral("MODEL");
    save.KeyField = QStringLiteral("ID");
    save.KeyValue = QStringLiteral("5");
    save.XmlData = QStringLiteral("<Contents><ITEM KEY=\"NodeName\">b</ITEM></Contents>");
    ControlRenames renames;
    renames.Moved = {{QStringLiteral("甲"), QStringLiteral("乙")}, {QStringLiteral("乙"), QStringLiteral("甲")}};
    save.Text14 = renames.ToDocument();
    const auto reply = send(save);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    QStringList rows;
    CADORecordset rs(db);
    ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select ID,CtrlName,Result from SQLCal order by AutoID")));
    for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext())
        rows << QStringLiteral("%1:%2>%3").arg(rs.GetFieldTextAt(0, 0, 0), rs.GetFieldTextAt(1, 0, 0),
                                              rs.GetFieldTextAt(2, 0, 0));
    EXPECT_EQ(rows, (QStringList{"5:乙>乙", "5:甲>乙", "5:留>甲", "6:甲>甲"}));
}

// A grid over table model sends its query's parameters in the field a design
// save sends its renames in: a document of another root is no renames, and the
// row is written. A document of the renames' root that does not read is refused.
TEST_P(ModelNodeRequestsTest, AGridsWriteOfTableModelIsNoDesignsRenames)
{
    exec("insert into model(ID,ParentID,NodeName,NodeType) values(5,0,'a',2)\r\ngo\r\n"
         "insert into TheTrigger(ID,CtrlName) values(5,'Grid0')");
    CSendData write = request(RequestCommand::UpdateRow);
    write.TableName = QStringLiteral("model");
    write.KeyField = QStringLiteral("ID");
    write.KeyValue = QStringLiteral("5");
    write.SqlText = QStringLiteral("select ID,NodeName from model where ParentID=?上级");
    write.XmlData = QStringLiteral("<Contents><ITEM KEY=\"NodeName\">b</ITEM></Contents>");
    write.Text14 = QStringLiteral("<Contents><ITEM KEY=\"上级\">0</ITEM></Contents>");
    const auto reply = send(write);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(column("select count(*) from TheTrigger where ID=5 and CtrlName='Grid0'"), QList<int>{1});
    CADORecordset rs(db);
    ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select NodeName from model where ID=5")));
    EXPECT_EQ(rs.GetFieldTextAt(0, 0, 0), QStringLiteral("b"));

    write.XmlData = QStringLiteral("<Contents><ITEM KEY=\"NodeName\">c</ITEM></Contents>");
    write.Text14 = QStringLiteral("<RENAMES STAMP=\"x\"><MOVE FROM=\"Grid0\"");
    DesignRenames read;
    EXPECT_FALSE(DesignRenames::FromDocument(write.Text14, &read));
    EXPECT_EQ(send(write)->Status, 0);
}

VESK_DATABASE_TEST_SUITE(ModelNodeRequestsTest);

} // namespace
