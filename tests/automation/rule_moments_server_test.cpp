// Workflow and short-message rules stored for "保存后" (moment 4, as both rule
// editors store it) run after every insert and every update of the panel's
// record through the real application server, and not after a delete; the rules
// of the other moments keep theirs. Both engines.
#include "../server/server_fixture.h"
#include "../data/sms_fixture.h"

#include "automation/work_flow.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "core/sql_literal.h"

#include <QStringList>

namespace vesk::test {
namespace {

constexpr int kGoodsNode = 7;

class RuleMomentsServerTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("create table goods(ID int primary key, Name varchar(40), Phone varchar(20))\r\ngo\r\n"
                            "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(12,0,'check',1,1)"));
        startServer();
    }

    CSendData write(qint32 command, const QString &key, const QString &doc)
    {
        CSendData r = request(command);
        r.TableName = QStringLiteral("goods");
        r.KeyField = QStringLiteral("ID");
        r.KeyValue = key;
        r.Number1 = kGoodsNode;
        r.FileName = QStringLiteral("goodsForm");
        r.XmlData = doc;
        return r;
    }
    // The workflow flag of the node the rule flags.
    QString flag() { return scalar(QStringLiteral("select FlowFlag from model where ID=12")); }
    void clearFlag() { exec(QStringLiteral("update model set FlowFlag=NULL where ID=12")); }
};
VESK_SERVER_TEST_SUITE(RuleMomentsServerTest);

TEST_P(RuleMomentsServerTest, RulesStoredForAfterSaveRunAfterEveryInsertAndUpdate)
{
    // The moment as the editors store "保存后".
    ASSERT_EQ(WorkflowMomentCode(QStringLiteral("保存后")), QStringLiteral("4"));
    // The condition is the goods' name as written; each name flags the node its own way.
    const QString flow = QStringLiteral("<F><ITEM ConVal=\"茶\" SwitchNode=\"12\">saved 茶</ITEM>"
                                        "<ITEM ConVal=\"咖啡\" SwitchNode=\"12\">saved 咖啡</ITEM></F>");
    exec(QStringLiteral("insert into WorkFlow(ID,CtrlName,STime,Engine,TouchCon,Flow) values(%1,'goodsForm',4,0,"
                        "%2,%3)\r\ngo\r\n"
                        "insert into Msg(ID,CtrlName,STime,PhoneField,Content) values(%1,'goodsForm',4,'Phone',"
                        "'saved ?Name')\r\ngo\r\n"
                        "insert into Msg(ID,CtrlName,STime,PhoneField,Content) values(%1,'goodsForm',5,'Phone',"
                        "'new ?Name')")
             .arg(kGoodsNode)
             .arg(SqlQuoted(QStringLiteral("'?Name'")), SqlQuoted(flow)));
    SmsServerScope smsServer;
    ASSERT_NO_FATAL_FAILURE(logIn());

    const auto inserted = submit(write(RequestCommand::InsertRow, QString(),
                                       QStringLiteral("<Contents><ITEM KEY=\"ID\">5</ITEM><ITEM KEY=\"Name\">茶</ITEM>"
                                                      "<ITEM KEY=\"Phone\">13800000001</ITEM></Contents>")));
    ASSERT_TRUE(inserted);
    ASSERT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);
    EXPECT_EQ(flag(), QStringLiteral("saved 茶"));
    QStringList queued = ReadOutbox();
    queued.sort();
    EXPECT_EQ(queued, (QStringList{QStringLiteral("13800000001: new 茶"), QStringLiteral("13800000001: saved 茶")}));

    clearFlag();
    const auto updated = submit(write(RequestCommand::UpdateRow, QStringLiteral("5"),
                                      QStringLiteral("<Contents><ITEM KEY=\"Name\">咖啡</ITEM></Contents>")));
    ASSERT_TRUE(updated);
    ASSERT_EQ(updated->Status, 1) << qPrintable(updated->Message);
    EXPECT_EQ(flag(), QStringLiteral("saved 咖啡"));
    EXPECT_EQ(ReadOutbox().mid(2), QStringList{QStringLiteral("13800000001: saved 咖啡")});

    // A delete is no save.
    clearFlag();
    const auto deleted = submit(write(RequestCommand::DeleteRow, QStringLiteral("5"), QString()));
    ASSERT_TRUE(deleted);
    ASSERT_EQ(deleted->Status, 1) << qPrintable(deleted->Message);
    EXPECT_EQ(flag(), QString());
    EXPECT_EQ(ReadOutbox().size(), 3);
}

} // namespace
} // namespace vesk::test
