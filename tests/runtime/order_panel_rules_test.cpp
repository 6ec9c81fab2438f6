// An order panel of a network client, saved by its user through the real
// application server on both engines: the rules after the write get each field
// in its reader's form. The message and the script condition read what the
// panel shows (a date without a time, a time without a day, the price as
// typed, true as -1); the copying trigger's statement reads the engine's form,
// an empty date in quotes reaching it as NULL.
#include "../data/sms_fixture.h"
#include "panel_engine_fixture.h"
#include "server/server_fixture.h"

#include "core/sql_literal.h"
#include "data/ado_connection.h"
#include "runtime/my_log.h"

namespace vesk::test {
namespace {

constexpr int kOrderPanel = 141;
constexpr int kScriptedNode = 142;

class OrderPanelRulesTest : public ServerTest {
protected:
    void TearDown() override
    {
        SetMainWindow(0);
        ServerTest::TearDown();
    }
};
VESK_SERVER_TEST_SUITE(OrderPanelRulesTest);

TEST_P(OrderPanelRulesTest, EachRuleAfterASaveReadsTheFieldsInItsForm)
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const bool postgres = GetParam() == platform::db::Engine::Postgres;
    const QString columns = QStringLiteral("ID integer primary key, 下单日期 date, 送达时间 time, 单价 %1, "
                                           "交货日期 date, 代码 char(6), 完成 boolean, 电话 varchar(20)")
                                .arg(postgres ? "real" : "single");
    exec(QStringLiteral("create table 订单(%1)\r\ngo\r\ncreate table 订单副本(%1)\r\ngo\r\n"
                        "insert into 订单(ID,单价,代码,完成,电话) values(1,10,'ZZ',%2,'13800000001')\r\ngo\r\n"
                        "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(%3,0,'scripted',1,1)")
             .arg(columns, postgres ? "false" : "0")
             .arg(kScriptedNode));
    exec(QStringLiteral("insert into Msg(ID,CtrlName,STime,PhoneField,Content) values(%1,'订单面板',6,'电话',%2)")
             .arg(kOrderPanel)
             .arg(SqlQuoted(QStringLiteral("日期?下单日期 时间?送达时间 价?单价 交货?交货日期 码?代码 完?完成"))));
    exec(QStringLiteral("insert into WorkFlow(ID,CtrlName,STime,Engine,TouchCon,Flow) values(%1,'订单面板',6,0,"
                        "'?单价 >= 19.99 && ?完成 == -1','<F><ITEM ConVal=\"-1\" SwitchNode=\"%2\">scripted</ITEM></F>')")
             .arg(kOrderPanel)
             .arg(kScriptedNode));
    exec(QStringLiteral("insert into TheTrigger(ID,CtrlName,STime,SQLText) values(%1,'订单面板',6,%2)")
             .arg(kOrderPanel)
             .arg(SqlQuoted(QStringLiteral("insert into 订单副本 values(?ID,'?下单日期','?送达时间',?单价,"
                                           "'?交货日期','?代码','?完成','?电话')"))));

    auto panel = PanelDesign(QSize(720, 330), QStringLiteral("订单"), QStringLiteral("订单面板"), 2);
    panel->Str3 = QStringLiteral("select * from 订单 where ID=1");
    panel->Str4 = QStringLiteral("订单");
    panel->Str5 = QStringLiteral("ID");
    SetDesignI(AddControl(*panel, 7, {20, 20, 200, 22}, QStringLiteral("下单日期")), 5, 0);
    SetDesignI(AddControl(*panel, 7, {240, 20, 200, 22}, QStringLiteral("送达时间")), 5, 2);
    AddControl(*panel, 3, {460, 20, 200, 22}, QStringLiteral("单价"));
    CDlgFile &delivery = AddControl(*panel, 7, {20, 60, 200, 22}, QStringLiteral("交货日期"));
    SetDesignE(delivery, 0, 1); // may hold no date
    AddControl(*panel, 3, {240, 60, 200, 22}, QStringLiteral("代码"));
    CDlgFile &done = AddControl(*panel, 5, {460, 60, 200, 22}, QStringLiteral("完成"), QStringLiteral("完成"));
    SetDesignS(done, 2, QStringLiteral("-1"));
    SetDesignS(done, 3, QStringLiteral("0"));
    SetDesignI(done, 6, 1); // the box carries its column's value, as the designer places it
    AddControl(*panel, 3, {20, 100, 200, 22}, QStringLiteral("电话"));
    {
        CADOConnection db;
        ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kOrderPanel, 0, QStringLiteral("订单"), 2, 0}, panel.get()));
    }
    SmsServerScope sms;
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(logIn());

    CMyLog dialog;
    dialog.SetNodeID(kOrderPanel);
    dialog.OnInitDialog();
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return dialog.CurrentKeyValue == QStringLiteral("1"); }));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("代码")), QStringLiteral("ZZ"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("交货日期")), QString());
    dialog.SetControlValue(QStringLiteral("下单日期"), QStringLiteral("2013-03-05"));
    dialog.SetControlValue(QStringLiteral("送达时间"), QStringLiteral("10:30"));
    dialog.SetControlValue(QStringLiteral("单价"), QStringLiteral("19.99"));
    dialog.SetControlValue(QStringLiteral("代码"), QStringLiteral("AB"));
    dialog.SetControlValue(QStringLiteral("完成"), QStringLiteral("-1"));
    boxes.clear();
    EXPECT_EQ(dialog.SaveRecord(), 1);
    ASSERT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
    EXPECT_EQ(boxes.last().text, QStringLiteral("保存成功"));

    // The message names each field as the panel shows it.
    const QStringList queued = ReadOutbox();
    EXPECT_EQ(queued, QStringList{QStringLiteral("13800000001: 日期2013-03-05 时间10:30:00 价19.99 交货 码AB 完-1")})
        << qPrintable(queued.join(u'|'));
    // The script condition held.
    const QString flag = scalar(QStringLiteral("select FlowFlag from model where ID=%1").arg(kScriptedNode));
    EXPECT_EQ(flag, QStringLiteral("scripted")) << qPrintable(flag);
    // The copy holds what the row holds, compared by the engine; the empty date a NULL.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from 订单 o, 订单副本 c where c.ID=o.ID and "
                                    "c.下单日期=o.下单日期 and c.送达时间=o.送达时间 and c.单价=o.单价 and "
                                    "c.交货日期 is null and o.交货日期 is null and c.代码=o.代码 and "
                                    "c.完成=o.完成 and c.电话=o.电话")),
              QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from 订单副本 where 代码='AB' and 单价 >= 19.98 and 单价 < 19.991")),
              QStringLiteral("1"));
}

} // namespace
} // namespace vesk::test
