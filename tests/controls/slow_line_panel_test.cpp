// A panel of a network client on a slow line: every reply of the server comes a
// second late (SlowRelay). The user presses again while a reply is on its way (the
// press comes from the relay itself once the request has reached it, so it falls
// inside the wait for certain); what the database holds afterwards is what the
// same presses store on the own database, one after the other.
#include "control_test_support.h"
#include "server/server_fixture.h"
#include "support/event_wait.h"
#include "support/grab_png.h"
#include "support/panel_designs.h"
#include "support/reply_hold.h"
#include "support/slow_relay.h"

#include "controls/list_box_ch.h"
#include "controls/register_controls.h"
#include "runtime/control_type_code.h"
#include "runtime/my_log.h"
#include "runtime/panel_engine.h"

#include "core/request_wait.h"
#include "core/request_workers.h"
#include "data/ado_connection.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>

#include <functional>

namespace vesk::test {
namespace {

constexpr int kCustomerNode = 151;

class SlowLinePanelTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        RegisterPanelEngine();
        RegisterControls();
        exec(QStringLiteral("create table 客户(ID integer primary key,客户名称 varchar(50),省 varchar(20),"
                            "市 varchar(20),备注 varchar(200))"));
        exec(QStringLiteral("insert into 客户 values(1,'华北贸易','河北','保定','老客户')\r\ngo\r\n"
                            "insert into 客户 values(2,'华南商行','广东','珠海','新客户')"));
        exec(QStringLiteral("create table 城市(ID int primary key,省 varchar(20),名称 varchar(20))"));
        exec(QStringLiteral("insert into 城市 values(1,'河北','石家庄')\r\ngo\r\ninsert into 城市 values(2,'河北','保定')"
                            "\r\ngo\r\ninsert into 城市 values(3,'广东','广州')\r\ngo\r\ninsert into 城市 values(4,'广东','珠海')"));
        auto design = PanelDesign(QSize(600, 260), QStringLiteral("客户资料"), QStringLiteral("客户面板"), 2);
        design->Str3 = QStringLiteral("select * from 客户 order by ID");
        design->Str4 = QStringLiteral("客户");
        design->Str5 = QStringLiteral("ID");
        design->Ext2 = 0;
        for (const auto &[rect, name] : {std::pair{QRect(20, 20, 80, 22), QStringLiteral("ID")},
                                         std::pair{QRect(110, 20, 200, 22), QStringLiteral("客户名称")},
                                         std::pair{QRect(320, 20, 100, 22), QStringLiteral("省")},
                                         std::pair{QRect(20, 52, 490, 22), QStringLiteral("备注")}})
            SlotE(AddControl(*design, CONTROL_EDIT, rect, name), 1) = 1;
        // The cities of the record's province, a list-only drop-down whose first option is its default.
        CDlgFile &city = AddControl(*design, CONTROL_DROPDOWN, {430, 20, 120, 88}, QStringLiteral("市"),
                                    QStringLiteral("select 名称 from 城市 where 省='?省' order by ID"));
        SlotI(city, 5) = CListBoxCh::TypeListOnly;
        SlotS(city, 3) = QStringLiteral("@0");
        SlotE(city, 0) = 1;
        CDlgFile &names = AddControl(*design, CONTROL_DROPDOWN, {20, 84, 200, 88}, QStringLiteral("客户列表"));
        SlotS(names, 1) = QStringLiteral("select 客户名称 from 客户 order by ID");
        SlotE(names, 0) = 1;
        const QString self = QStringLiteral("客户面板");
        const auto to = [](const QString &target, int code, const QString &value = QString()) {
            return QStringLiteral("<ITEM ACCEPT=\"%1\" SENDCON=\"0\" MESSAGETYPE=\"%2\">%3</ITEM>")
                .arg(target)
                .arg(code)
                .arg(value.toHtmlEscaped());
        };
        int x = 20;
        const auto button = [&](const QString &caption, const QStringList &messages) {
            CDlgFile &made = AddControl(*design, CONTROL_BUTTON, {x, 200, 70, 26}, caption, caption);
            x += 74;
            SlotI(made, 4) = -1;
            SlotI(made, 7) = -1;
            SlotS(made, 7) = QStringLiteral("<Contents>") + messages.join(QString()) + QStringLiteral("</Contents>");
        };
        button(QStringLiteral("保存"), {to(self, CMD_SAVE)});
        button(QStringLiteral("新增"), {to(self, CMD_ADD)});
        button(QStringLiteral("刷新"), {to(self, CMD_RELOAD)});
        button(QStringLiteral("保存并新增"), {to(self, CMD_SAVE), to(self, CMD_ADD)});
        button(QStringLiteral("保存并刷列表"), {to(self, CMD_SAVE), to(QStringLiteral("客户列表"), CMD_REFRESH_OPTIONS)});
        for (const int id : {1, 2})
            button(QStringLiteral("查%1").arg(id),
                   {to(self, CMD_FUZZY_FILTER, QStringLiteral("ID=%1").arg(id)), to(QStringLiteral("市"), CMD_RELOAD)});
        CADOConnection db;
        ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kCustomerNode, 0, QStringLiteral("客户录入"), 2, 0}, design.get()));
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(logIn());
        relay = std::make_unique<SlowRelay>(serverPort, 1000);
        ASSERT_NE(relay->port(), 0);
        serverPort = relay->port();
        useNetwork();
        hold = std::make_unique<ReplyHold>(); // the status line's texts
        panel = std::make_unique<CMyLog>();
        panel->SetNodeID(kCustomerNode);
        panel->OnInitDialog();
        panel->show();
        ASSERT_TRUE(waitUntil([&] { return panel->CurrentKeyValue == QStringLiteral("1"); }));
        ASSERT_TRUE(answered());
    }
    void TearDown() override
    {
        panel.reset();
        waitUntil([] { return RequestWorkerCount() == 0; });
        hold.reset();
        relay.reset();
        SetMainWindow(0);
        ServerTest::TearDown();
    }

    QWidget *find(const QString &name) const
    {
        for (const KeyValueItem &item : panel->Controls)
            if (item.Name == name)
                return item.Value.data();
        return nullptr;
    }
    void click(const QString &caption)
    {
        auto *button = qobject_cast<QAbstractButton *>(find(caption));
        ASSERT_TRUE(button) << qPrintable(caption);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    // `first` pressed; `meanwhile` pressed while the reply of its first request travels.
    void pressDuring(const QString &first, const std::function<void()> &meanwhile)
    {
        bool ran = false;
        relay->OnNextRequest([&] {
            ran = true;
            meanwhile();
        });
        click(first);
        ASSERT_TRUE(waitUntil([&] { return ran; }));
        ASSERT_TRUE(answered());
    }
    static bool answered()
    {
        return waitUntil([] { return RequestWorkerCount() == 0; });
    }
    void typeNew(const QString &id, const QString &name)
    {
        ControlCommandRecord record;
        ASSERT_EQ(SendDataChange(panel->HostWindow(), CMD_ADD, &record), 1);
        panel->SetControlValue(QStringLiteral("ID"), id);
        panel->SetControlValue(QStringLiteral("客户名称"), name);
    }
    QString stored(const QString &column, int id)
    {
        return scalar(QStringLiteral("select %1 from 客户 where ID=%2").arg(column).arg(id));
    }
    QString count(int id) { return scalar(QStringLiteral("select count(*) from 客户 where ID=%1").arg(id)); }
    void grab(const QString &step)
    {
        const char *engine = GetParam() == platform::db::Engine::Postgres ? "pg" : "sqlite";
        grabToPng(panel.get(), QStringLiteral("slow-line-%1-%2").arg(QLatin1String(engine), step));
    }

    std::unique_ptr<SlowRelay> relay;
    std::unique_ptr<ReplyHold> hold;
    std::unique_ptr<CMyLog> panel;
};

const QString kSaved = QStringLiteral("保存成功");

// "保存并新增", then "保存" twice in a row: each record is stored once with what was
// typed, the second press of the double "保存" is not taken while the first travels,
// and the line says what the panel waits for.
TEST_P(SlowLinePanelTest, SavesPressedOnASlowLineStoreEachRecordOnce)
{
    ASSERT_NO_FATAL_FAILURE(typeNew(QStringLiteral("10"), QStringLiteral("甲")));
    click(QStringLiteral("保存并新增"));
    ASSERT_TRUE(answered());
    grab(QStringLiteral("1-save-and-add"));
    EXPECT_EQ(boxes.texts(), QStringList{kSaved});
    EXPECT_TRUE(panel->CurrentKeyValue.isEmpty());
    EXPECT_TRUE(panel->GetControlValue(QStringLiteral("客户名称")).isEmpty());
    EXPECT_EQ(stored(QStringLiteral("客户名称"), 10), QStringLiteral("甲"));
    EXPECT_TRUE(hold->OwnTexts().contains(RequestWait::LineText(QStringLiteral("保存数据"))));

    panel->SetControlValue(QStringLiteral("ID"), QStringLiteral("11"));
    panel->SetControlValue(QStringLiteral("客户名称"), QStringLiteral("乙"));
    ASSERT_NO_FATAL_FAILURE(pressDuring(QStringLiteral("保存"), [&] {
        click(QStringLiteral("保存"));
        grab(QStringLiteral("2-double-save-waiting"));
    }));
    grab(QStringLiteral("2-double-save-done"));
    EXPECT_EQ(boxes.texts(), (QStringList{kSaved, kSaved}));
    EXPECT_EQ(panel->CurrentKeyValue, QStringLiteral("11"));
    EXPECT_EQ(count(11), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("客户名称"), 11), QStringLiteral("乙"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from 客户")), QStringLiteral("4"));
}

// A look-up of record 2 with "保存" pressed before its answer, then a change to
// record 2 saved: record 1 keeps what it held, record 2 takes its change, and the
// city list follows each record with the record's own city, not its default.
TEST_P(SlowLinePanelTest, ALookUpThenASaveChangeTheRecordShown)
{
    auto *city = qobject_cast<QComboBox *>(find(QStringLiteral("市")));
    ASSERT_TRUE(city);
    panel->SetControlValue(QStringLiteral("备注"), QStringLiteral("改一"));
    ASSERT_NO_FATAL_FAILURE(pressDuring(QStringLiteral("查2"), [&] { click(QStringLiteral("保存")); }));
    grab(QStringLiteral("3-lookup-then-save"));
    EXPECT_EQ(panel->CurrentKeyValue, QStringLiteral("2"));
    EXPECT_EQ(panel->GetControlValue(QStringLiteral("客户名称")), QStringLiteral("华南商行"));
    EXPECT_EQ(panel->GetControlValue(QStringLiteral("市")), QStringLiteral("珠海"));
    EXPECT_EQ(stored(QStringLiteral("备注"), 1), QStringLiteral("老客户"));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));

    panel->SetControlValue(QStringLiteral("备注"), QStringLiteral("改二"));
    click(QStringLiteral("保存"));
    ASSERT_TRUE(answered());
    EXPECT_EQ(stored(QStringLiteral("备注"), 2), QStringLiteral("改二"));
    EXPECT_EQ(stored(QStringLiteral("市"), 2), QStringLiteral("珠海"));
    EXPECT_EQ(stored(QStringLiteral("备注"), 1), QStringLiteral("老客户"));

    // Through the records and back, with a look-up pressed while the last travels.
    ASSERT_NO_FATAL_FAILURE(pressDuring(QStringLiteral("查1"), [&] { click(QStringLiteral("查2")); }));
    EXPECT_EQ(panel->CurrentKeyValue, QStringLiteral("1"));
    EXPECT_EQ(panel->GetControlValue(QStringLiteral("市")), QStringLiteral("保定"));
    EXPECT_EQ(city->currentText(), QStringLiteral("保定"));
    click(QStringLiteral("查2"));
    ASSERT_TRUE(answered());
    grab(QStringLiteral("4-cascade-through-records"));
    EXPECT_EQ(panel->GetControlValue(QStringLiteral("市")), QStringLiteral("珠海"));
    EXPECT_EQ(city->currentText(), QStringLiteral("珠海"));
    click(QStringLiteral("保存"));
    ASSERT_TRUE(answered());
    EXPECT_EQ(stored(QStringLiteral("市"), 2), QStringLiteral("珠海"));
    EXPECT_EQ(stored(QStringLiteral("市"), 1), QStringLiteral("保定"));
}

// A new record saved with "刷新" pressed before the insert's answer (not taken),
// then "保存并刷列表": the record is stored once, the next save updates it, and the
// list refreshed after the save shows it.
TEST_P(SlowLinePanelTest, ASaveThenARefreshShowTheRecordStored)
{
    ASSERT_NO_FATAL_FAILURE(typeNew(QStringLiteral("20"), QStringLiteral("丁")));
    ASSERT_NO_FATAL_FAILURE(pressDuring(QStringLiteral("保存"), [&] { click(QStringLiteral("刷新")); }));
    EXPECT_EQ(boxes.texts(), QStringList{kSaved});
    EXPECT_EQ(panel->CurrentKeyValue, QStringLiteral("20"));
    grab(QStringLiteral("5-save-then-refresh"));
    panel->SetControlValue(QStringLiteral("备注"), QStringLiteral("再改"));
    auto *names = qobject_cast<QComboBox *>(find(QStringLiteral("客户列表")));
    ASSERT_TRUE(names);
    click(QStringLiteral("保存并刷列表"));
    ASSERT_TRUE(answered());
    grab(QStringLiteral("6-save-then-refresh-list"));
    EXPECT_EQ(boxes.texts(), (QStringList{kSaved, kSaved}));
    EXPECT_EQ(count(20), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("备注"), 20), QStringLiteral("再改"));
    EXPECT_NE(names->findText(QStringLiteral("丁")), -1);
    // "刷新" shows the panel's first row again; nothing more is stored.
    click(QStringLiteral("刷新"));
    ASSERT_TRUE(answered());
    EXPECT_EQ(panel->CurrentKeyValue, QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from 客户")), QStringLiteral("3"));
}

VESK_SERVER_TEST_SUITE(SlowLinePanelTest);

} // namespace
} // namespace vesk::test
