// Two clients writing through the application server at the same moment, on
// both engines: their write transactions queue (what one reads and stores in
// its transaction, the other reads only once it has committed), the names
// that identify an account, a panel or a group are decided where the row is
// stored, a background transaction's due start is claimed by one client, and
// a write by a key changes exactly the row the key names or nothing.
#include "core/request_command.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/system_schema.h"
#include "server_fixture.h"

#include <QSet>

#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace {

using platform::db::Engine;
using vesk::test::ClerkDigest;
using vesk::test::kClerk;
using vesk::test::ServerTest;

using WriteItems = QList<QPair<QString, QString>>;

QString writeDocument(const WriteItems &items)
{
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("Contents"));
    for (const auto &[key, value] : items) {
        doc.AddChildElement(QStringLiteral("ITEM"), value);
        doc.SetChildAttribute(QStringLiteral("KEY"), key);
    }
    return doc.GetDocText();
}

class ConcurrentWritesTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        startServer();
        if (HasFatalFailure())
            return;
        for (int c = 0; c < 2; ++c) {
            tokens[c] = logInFrom(kAddresses[c], QStringLiteral("管理员"), DefaultPasswordDigest());
            ASSERT_NE(tokens[c], 0) << c;
        }
    }

    bool onPostgres() const { return GetParam() == Engine::Postgres; }

    // Each client sends its requests in turn, the two clients side by side,
    // starting together; the replies of client c in replies[c].
    std::vector<std::unique_ptr<CGetData>> replies[2];
    void together(const std::function<std::vector<CSendData>(int client)> &requests, const qint32 *from = nullptr)
    {
        std::promise<void> go;
        std::shared_future<void> start = go.get_future().share();
        std::future<void> runs[2];
        for (int c = 0; c < 2; ++c) {
            replies[c].clear();
            runs[c] = std::async(std::launch::async, [&, c] {
                const std::vector<CSendData> sent = requests(c);
                start.wait();
                for (const CSendData &r : sent)
                    replies[c].push_back(sendFrom(r, from ? from[c] : tokens[c], kAddresses[c], 60000));
            });
        }
        go.set_value();
        for (std::future<void> &run : runs)
            run.get();
    }

    // The replies of both clients with status 1, and the refusals' messages.
    int succeeded(QStringList *refusals = nullptr) const
    {
        int n = 0;
        for (const auto &list : replies) {
            for (const auto &reply : list) {
                if (!reply) {
                    ADD_FAILURE() << "no reply";
                    continue;
                }
                if (reply->Status == 1)
                    ++n;
                else if (refusals)
                    *refusals << reply->Message;
            }
        }
        return n;
    }

    static CSendData write(qint32 command, const QString &table, const QString &keyField, const QString &keyValue,
                           const WriteItems &items)
    {
        CSendData r = request(command);
        r.TableName = table;
        r.KeyField = keyField;
        r.KeyValue = keyValue;
        r.XmlData = writeDocument(items);
        return r;
    }

    static constexpr const char *kAddresses[2] = {"127.0.0.1", "127.0.0.2"};
    qint32 tokens[2] = {0, 0};
};
VESK_SERVER_TEST_SUITE(ConcurrentWritesTest);

// Each insert numbers its order from the orders stored when its automatic
// number is read (on PostgreSQL slowly, so that the other client's insert
// comes in the middle): no number is given twice.
TEST_P(ConcurrentWritesTest, WritesOfTwoClientsNeverInterleave)
{
    exec(onPostgres() ? QStringLiteral("create table orders(ID serial primary key, No varchar(20), Amount int)")
                      : QStringLiteral("create table orders(ID INTEGER PRIMARY KEY AUTOINCREMENT, No varchar(20), "
                                       "Amount int)"));
    const QString number = onPostgres() ? QStringLiteral("select cast(count(*)+1 as varchar(10)) from orders, "
                                                         "(select pg_sleep(0.05)) as pause")
                                        : QStringLiteral("select cast(count(*)+1 as text) from orders");
    constexpr int kEach = 6;
    together([&](int client) {
        std::vector<CSendData> inserts;
        for (int i = 0; i < kEach; ++i) {
            CSendData r = write(RequestCommand::InsertRow, QStringLiteral("orders"), QStringLiteral("ID"), QString(),
                                {{QStringLiteral("Amount"), QString::number(client * 100 + i)}});
            r.Text9 = QStringLiteral("No");
            r.Text10 = number;
            inserts.push_back(r);
        }
        return inserts;
    });
    QStringList refusals;
    EXPECT_EQ(succeeded(&refusals), 2 * kEach) << qPrintable(refusals.join(u'\n'));
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct No) from orders")), QString::number(2 * kEach))
        << "an automatic number was given twice";
    EXPECT_EQ(scalar(QStringLiteral("select max(cast(No as int)) from orders")), QString::number(2 * kEach));
}

// Two administrators add an account, a navigation panel, a group of one code
// at the same moment, or a group's rights on one node: one of each is stored,
// the other refused. Groups added under one parent by the group command each
// get a code of their own.
TEST_P(ConcurrentWritesTest, NamesAreDecidedWhereTheRowIsStored)
{
    const struct {
        const char *table, *key;
        WriteItems items;
        const char *count, *refusal;
    } named[] = {
        {"UserList", "AutoID",
         {{"UserName", "王五"}, {"GroupLevel", "00"}, {"TheOption", "x"}},
         "select count(*) from UserList where UserName='王五'",
         "已有同名用户,请为新用户更改一个名称!"},
        {"Navigate", "AutoID",
         {{"NavigateName", "主面板"}},
         "select count(*) from Navigate where NavigateName='主面板'",
         "已有同名面板,请为新面板更改一个名称!"},
        {"UserOption", "AutoID",
         {{"GroupName", "新用户组1"}, {"GroupLevel", "000"}, {"ParentLevel", "00"}, {"MayDesign", "0"}},
         "select count(*) from UserOption where GroupLevel='000'",
         "已有编码为000的用户组"},
        // A group's rights on a node: the rights look takes one row of them.
        {"UserFuction", "AutoID",
         {{"GroupName", "管理员组"}, {"GroupLevel", "00"}, {"ID", "9107"}, {"ParentID", "0"}, {"NodeName", "订单"},
          {"NodeShow", "1"}, {"ReadOnly", "0"}},
         "select count(*) from UserFuction where GroupLevel='00' and ID=9107",
         "编码为00的用户组已有节点9107的权限"},
    };
    for (const auto &n : named) {
        SCOPED_TRACE(n.table);
        together([&](int) {
            return std::vector<CSendData>{write(RequestCommand::InsertRow, QString::fromUtf8(n.table),
                                                QString::fromUtf8(n.key), QString(), n.items)};
        });
        QStringList refusals;
        EXPECT_EQ(succeeded(&refusals), 1);
        EXPECT_EQ(refusals, QStringList{QString::fromUtf8(n.refusal)});
        EXPECT_EQ(scalar(QString::fromUtf8(n.count)), QStringLiteral("1"));
    }
    // A rename onto a name another account has is refused too.
    exec(QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('赵六','00','x')"));
    const QString zhao = scalar(QStringLiteral("select AutoID from UserList where UserName='赵六'"));
    const auto renamed = sendFrom(write(RequestCommand::UpdateRow, QStringLiteral("UserList"), QStringLiteral("AutoID"),
                                        zhao, {{QStringLiteral("UserName"), QStringLiteral("王五")}}),
                                  tokens[0], kAddresses[0], 30000);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->Status, 0);
    EXPECT_EQ(renamed->Message, QStringLiteral("已有同名用户,请为新用户更改一个名称!"));
    EXPECT_EQ(scalar(QStringLiteral("select UserName from UserList where AutoID=%1").arg(zhao)), QStringLiteral("赵六"));
    // So is a rights row moved onto the node another row of its group has.
    exec(QStringLiteral("insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeShow,ReadOnly) "
                        "values('管理员组','00',9108,0,'库存',1,1)"));
    const QString stock = scalar(QStringLiteral("select AutoID from UserFuction where ID=9108"));
    const auto moved = sendFrom(write(RequestCommand::UpdateRow, QStringLiteral("UserFuction"), QStringLiteral("AutoID"),
                                      stock, {{QStringLiteral("ID"), QStringLiteral("9107")}}),
                                tokens[1], kAddresses[1], 30000);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->Status, 0);
    EXPECT_EQ(moved->Message, QStringLiteral("编码为00的用户组已有节点9107的权限"));
    EXPECT_EQ(scalar(QStringLiteral("select ID from UserFuction where AutoID=%1").arg(stock)), QStringLiteral("9108"));
    // A new rights row takes the name its group bears as stored, not the one its
    // sender read before another administrator renamed the group.
    exec(QStringLiteral("update UserOption set GroupName='总部' where GroupLevel='00'"));
    const auto stale = sendFrom(write(RequestCommand::InsertRow, QStringLiteral("UserFuction"), QStringLiteral("AutoID"),
                                      QString(),
                                      {{QStringLiteral("GroupName"), QStringLiteral("管理员组")},
                                       {QStringLiteral("GroupLevel"), QStringLiteral("00")},
                                       {QStringLiteral("ID"), QStringLiteral("9109")},
                                       {QStringLiteral("NodeShow"), QStringLiteral("1")}}),
                                tokens[0], kAddresses[0], 30000);
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->Status, 1) << qPrintable(stale->Message);
    EXPECT_EQ(scalar(QStringLiteral("select GroupName from UserFuction where ID=9109")), QStringLiteral("总部"));
    // A twin stored earlier (before names were decided here) does not stop a
    // change of a row that keeps its name.
    exec(QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('赵六','00','y')"));
    const auto kept = sendFrom(write(RequestCommand::UpdateRow, QStringLiteral("UserList"), QStringLiteral("AutoID"),
                                     zhao, {{QStringLiteral("TheOption"), QStringLiteral("z")}}),
                               tokens[0], kAddresses[0], 30000);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Status, 1) << qPrintable(kept->Message);

    // Sub-groups of the administrators' group, four from each client at once.
    together([](int client) {
        std::vector<CSendData> adds;
        for (int i = 0; i < 4; ++i) {
            CSendData r = request(RequestCommand::AddGroup);
            r.KeyValue = QStringLiteral("00");
            r.Text6 = QStringLiteral("组%1-%2").arg(client).arg(i);
            adds.push_back(r);
        }
        return adds;
    });
    QStringList refusals;
    EXPECT_EQ(succeeded(&refusals), 8) << qPrintable(refusals.join(u'\n'));
    QSet<QString> codes;
    for (const auto &list : replies) {
        for (const auto &reply : list) {
            if (!reply || reply->Status != 1)
                continue;
            codes.insert(reply->Text6);
            EXPECT_EQ(scalar(QStringLiteral("select GroupLevel from UserOption where AutoID=%1").arg(reply->NewKey)),
                      reply->Text6);
        }
    }
    EXPECT_EQ(codes.size(), 8);
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct GroupLevel) from UserOption where ParentLevel='00'")),
              QStringLiteral("9")) << "000 and the eight new codes";
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserOption where ParentLevel='00'")), QStringLiteral("9"));
    // A group under a parent that is gone is not made.
    CSendData orphan = request(RequestCommand::AddGroup);
    orphan.KeyValue = QStringLiteral("0九");
    orphan.Text6 = QStringLiteral("孤儿");
    const auto refused = sendFrom(orphan, tokens[0], kAddresses[0], 30000);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Status, 0);
    EXPECT_EQ(refused->Message, QStringLiteral("上级用户组已不存在"));

    // Two accounts of one name and password stored before: the login takes neither.
    exec(QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('孙七','00','%1')\r\ngo\r\n"
                        "insert into UserList(UserName,GroupLevel,TheOption) values('孙七','01','%1')")
             .arg(DefaultPasswordDigest()));
    CSendData login = request(RequestCommand::Login);
    login.FileName = QStringLiteral("孙七");
    login.KeyValue = DefaultPasswordDigest();
    const auto ambiguous = sendFrom(login, 0, kAddresses[1], 30000);
    ASSERT_TRUE(ambiguous);
    EXPECT_EQ(ambiguous->Status, 0);
    EXPECT_EQ(ambiguous->Message, QStringLiteral("有2个帐户使用这个用户名和密码,不能确定是哪一个,请管理员更改用户名"));
    EXPECT_EQ(ambiguous->Number1, -1) << "no token";
}

// Two administrators rename one group at once, each from the name their list
// shows: whichever comes second renames the group from the name the first gave
// it, and the group's rights rows end under the name the group bears.
TEST_P(ConcurrentWritesTest, AGroupRenamedTwiceAtOnceKeepsItsRightsRows)
{
    exec(QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('销售','001','00',0)"
                        "\r\ngo\r\n"
                        "insert into UserFuction(ID,ParentID,NodeName,NodeType,GroupName,GroupLevel,NodeShow,ReadOnly,"
                        "NoAdd,Nodelete) values(1,0,'业务',0,'销售','001',1,0,0,0)"));
    const int autoId = scalar(QStringLiteral("select AutoID from UserOption where GroupLevel='001'")).toInt();
    together([autoId](int client) {
        CSendData r = request(RequestCommand::RenameGroup);
        r.Number1 = autoId;
        r.KeyValue = QStringLiteral("001");
        r.FileName = QStringLiteral("销售");
        r.Text6 = QStringLiteral("销售%1部").arg(client + 1);
        return std::vector<CSendData>{r};
    });
    QStringList refusals;
    EXPECT_EQ(succeeded(&refusals), 2) << qPrintable(refusals.join(u'\n'));
    const QString name = scalar(QStringLiteral("select GroupName from UserOption where GroupLevel='001'"));
    EXPECT_TRUE(name == QStringLiteral("销售1部") || name == QStringLiteral("销售2部")) << qPrintable(name);
    EXPECT_EQ(scalar(QStringLiteral("select GroupName from UserFuction where GroupLevel='001'")), name);
}

// A background transaction due at one start, claimed by two clerks' clients
// at once with the start they read: one of them moves it on (and runs it).
TEST_P(ConcurrentWritesTest, ADueStartIsClaimedOnce)
{
    addClerk();
    exec(QStringLiteral("insert into Auto(AutoID,TransactionName,TransactionType,RunCircle,StartTime) "
                        "values(5,'加息',1,10,'2030-05-01 09:00:00')"));
    qint32 clerks[2] = {0, 0};
    for (int c = 0; c < 2; ++c) {
        clerks[c] = logInFrom(kAddresses[c], kClerk, ClerkDigest());
        ASSERT_NE(clerks[c], 0) << c;
    }
    CXmlDoc claim;
    claim.AddSiblingElement(QStringLiteral("Contents"));
    claim.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("2030-05-01 09:10:00"));
    claim.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("StartTime"));
    claim.SetChildAttribute(QStringLiteral("OLD"), QStringLiteral("2030-05-01 09:00:00"));
    CSendData r = request(RequestCommand::UpdateRow);
    r.TableName = QStringLiteral("AUTO");
    r.KeyField = QStringLiteral("AutoID");
    r.KeyValue = QStringLiteral("5");
    r.XmlData = claim.GetDocText();
    together([&](int) { return std::vector<CSendData>{r}; }, clerks);
    QStringList refusals;
    EXPECT_EQ(succeeded(&refusals), 1);
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals[0].startsWith(QStringLiteral("记录已被其他用户修改"))) << qPrintable(refusals[0]);
    EXPECT_EQ(scalar(QStringLiteral("select StartTime from Auto where AutoID=5")).left(16),
              QStringLiteral("2030-05-01 09:10"));
}

// Each client stores a slip of code S1 into a table without a key: the code
// names two rows now. Neither a delete nor a save by it changes any row.
TEST_P(ConcurrentWritesTest, AWriteByAKeyChangesExactlyTheRowItNames)
{
    exec(QStringLiteral("create table slips(Code varchar(10), Body varchar(50))\r\ngo\r\n"
                        "create table slipLines(Slip varchar(10), Line varchar(10))"));
    together([&](int client) {
        return std::vector<CSendData>{write(RequestCommand::InsertRow, QStringLiteral("slips"), QString(), QString(),
                                            {{QStringLiteral("Code"), QStringLiteral("S1")},
                                             {QStringLiteral("Body"), QStringLiteral("第%1位").arg(client)}})};
    });
    ASSERT_EQ(succeeded(), 2);
    const QString rows = QStringLiteral("select count(*) from slips where Code='S1'");
    ASSERT_EQ(scalar(rows), QStringLiteral("2"));
    const QString body = QStringLiteral("select count(*) from slips where Body like '第%'");

    const auto answer = [&](const CSendData &sent) {
        auto reply = sendFrom(sent, tokens[0], kAddresses[0], 30000);
        EXPECT_TRUE(reply);
        return reply ? *reply : CGetData();
    };
    // A delete.
    CGetData reply = answer(write(RequestCommand::DeleteRow, QStringLiteral("slips"), QStringLiteral("Code"),
                                  QStringLiteral("'S1'"), {}));
    EXPECT_EQ(reply.Status, 0);
    EXPECT_EQ(reply.Message, QStringLiteral("要删除的行不唯一:slips Code='S1' 有2行"));
    EXPECT_EQ(scalar(rows), QStringLiteral("2"));
    // An update, as before.
    reply = answer(write(RequestCommand::UpdateRow, QStringLiteral("slips"), QStringLiteral("Code"),
                         QStringLiteral("'S1'"), {{QStringLiteral("Body"), QStringLiteral("改")}}));
    EXPECT_EQ(reply.Status, 0);
    // A form save of a changed row.
    CXmlDoc form;
    form.AddSiblingElement(QStringLiteral("SAVE"));
    form.AddChildElement(QStringLiteral("ITEM"));
    form.SetChildAttribute(QStringLiteral("LIST"), QStringLiteral("slips"));
    form.EnterElement();
    form.AddChildElement(QStringLiteral("ROW"));
    form.SetChildAttribute(QStringLiteral("STATUS"), QStringLiteral("1"));
    form.SetChildAttribute(QStringLiteral("KEYFIELD"), QStringLiteral("Code"));
    form.SetChildAttribute(QStringLiteral("KEYVAL"), QStringLiteral("'S1'"));
    form.EnterElement();
    form.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("改"));
    form.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("Body"));
    form.LeaveElement();
    form.LeaveElement();
    CSendData save = request(RequestCommand::SaveForm);
    save.XmlData = form.GetDocText();
    reply = answer(save);
    EXPECT_EQ(reply.Status, 0);
    EXPECT_EQ(reply.Message, QStringLiteral("要保存的行不唯一:slips Code='S1' 有2行"));
    // A master-detail save of the changed master with a new line.
    CXmlDoc md;
    md.AddSiblingElement(QStringLiteral("SAVE"));
    md.AddChildElement(QStringLiteral("MAST"));
    md.SetChildAttribute(QStringLiteral("LIST"), QStringLiteral("slips"));
    md.SetChildAttribute(QStringLiteral("KEYFIELD"), QStringLiteral("Code"));
    md.SetChildAttribute(QStringLiteral("KEYVALUE"), QStringLiteral("'S1'"));
    md.EnterElement();
    md.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("改"));
    md.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("Body"));
    md.LeaveElement();
    md.AddChildElement(QStringLiteral("SUB"));
    md.EnterElement();
    md.AddChildElement(QStringLiteral("ITEM"));
    md.SetChildAttribute(QStringLiteral("LIST"), QStringLiteral("slipLines"));
    md.SetChildAttribute(QStringLiteral("RELATION"), QStringLiteral("Code=Slip"));
    md.EnterElement();
    md.AddChildElement(QStringLiteral("ROW"));
    md.SetChildAttribute(QStringLiteral("STATUS"), QStringLiteral("2"));
    md.EnterElement();
    md.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("L1"));
    md.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("Line"));
    md.LeaveElement();
    md.LeaveElement();
    md.LeaveElement();
    save.Command = RequestCommand::SaveMasterDetail;
    save.XmlData = md.GetDocText();
    reply = answer(save);
    EXPECT_EQ(reply.Status, 0);
    EXPECT_EQ(reply.Message, QStringLiteral("要保存的行不唯一:slips Code='S1' 有2行"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from slipLines")), QStringLiteral("0"));
    EXPECT_EQ(scalar(body), QStringLiteral("2")) << "no row changed";

    // The one row a key names is written as before.
    exec(QStringLiteral("update slips set Code='S2' where Body='第1位'"));
    reply = answer(write(RequestCommand::DeleteRow, QStringLiteral("slips"), QStringLiteral("Code"),
                         QStringLiteral("'S2'"), {}));
    EXPECT_EQ(reply.Status, 1) << qPrintable(reply.Message);
    EXPECT_EQ(scalar(QStringLiteral("select Body from slips")), QStringLiteral("第0位"));
}

} // namespace
