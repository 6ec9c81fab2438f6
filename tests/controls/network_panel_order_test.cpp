// A panel of a network client whose replies come late, used by its buttons as a
// user does: each request takes effect before the next one starts, as on the own
// database, and while one is on its way the panel takes no input. The user's
// presses while a reply is held (ReplyRelay holds it on the wire, ReplyHold in its
// worker before it is sent) come from the hold itself, so the order is certain.
#include "control_test_support.h"
#include "server/server_fixture.h"
#include "support/event_wait.h"
#include "support/panel_designs.h"
#include "support/reply_hold.h"
#include "support/reply_relay.h"

#include "controls/register_controls.h"
#include "runtime/my_log.h"
#include "runtime/panel_engine.h"

#include "core/get_data.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/request_wait.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "core/request_workers.h"
#include "data/ado_connection.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCursor>
#include <QPointer>
#include <QTest>

namespace vesk::test {
namespace {

constexpr int kCustomerEntryNode = 141;
constexpr int kCustomerEmptyNode = 142; // a query that finds no row
const QString kSavedSaid = QStringLiteral("保存成功");

class NetworkPanelOrderTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        RegisterPanelEngine();
        RegisterControls();
        // A rule of the database refuses one note, so that a save can be refused.
        exec(QStringLiteral("create table 客户(ID integer primary key,客户名称 varchar(50),电话 varchar(30),"
                            "客户类别 varchar(20),地区 varchar(20),建档日期 %1,备注 varchar(200) "
                            "check(备注 is null or 备注 <> '拒绝'),余额 numeric(12,4))")
                 .arg(GetParam() == platform::db::Engine::Postgres ? "timestamp" : "datetime"));
        exec(QStringLiteral("insert into 客户(ID,客户名称,备注) values(1,'华北贸易','老客户')"));
        exec(QStringLiteral("insert into 客户(ID,客户名称,备注) values(2,'华南商行','新客户')"));
        CADOConnection db;
        ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        for (const auto &[node, sql] : {std::pair{kCustomerEntryNode, QStringLiteral("select * from 客户 order by ID")},
                                        std::pair{kCustomerEmptyNode, QStringLiteral("select * from 客户 where ID=0")}}) {
            auto design = PanelDesign(QSize(560, 260), QStringLiteral("客户资料"), QStringLiteral("客户面板"), 2);
            design->Str3 = sql;
            design->Str4 = QStringLiteral("客户");
            design->Str5 = QStringLiteral("ID");
            design->Ext2 = 0; // adding allowed
            // Edits that may stay empty.
            for (const auto &[rect, name] : {std::pair{QRect(20, 20, 80, 22), QStringLiteral("ID")},
                                             std::pair{QRect(110, 20, 200, 22), QStringLiteral("客户名称")},
                                             std::pair{QRect(320, 20, 200, 22), QStringLiteral("电话")},
                                             std::pair{QRect(20, 52, 490, 22), QStringLiteral("备注")}})
                SlotE(AddControl(*design, 3, rect, name), 1) = 1;
            CDlgFile &names = AddControl(*design, 6, {20, 84, 200, 88}, QStringLiteral("客户列表"));
            SlotS(names, 1) = QStringLiteral("select 客户名称 from 客户 order by ID");
            SlotE(names, 0) = 1; // may stay empty
            const QString self = QStringLiteral("客户面板");
            int x = 20;
            const auto button = [&](const QString &caption, const QStringList &messages) {
                CDlgFile &made = AddControl(*design, 12, {x, 200, 60, 26}, caption, caption);
                x += 64;
                SlotI(made, 4) = -1;
                SlotI(made, 7) = -1;
                SlotS(made, 7) = QStringLiteral("<Contents>") + messages.join(QString()) + QStringLiteral("</Contents>");
            };
            // A button's message carries its parameter as the item's text.
            const auto to = [](const QString &target, int code, const QString &value = QString()) {
                return QStringLiteral("<ITEM ACCEPT=\"%1\" SENDCON=\"0\" MESSAGETYPE=\"%2\">%3</ITEM>")
                    .arg(target)
                    .arg(code)
                    .arg(value.toHtmlEscaped());
            };
            button(QStringLiteral("存"), {to(self, CMD_SAVE)});
            button(QStringLiteral("删"), {to(self, CMD_DELETE)});
            button(QStringLiteral("查二"), {to(self, CMD_FUZZY_FILTER, QStringLiteral("ID=2"))});
            button(QStringLiteral("刷新"), {to(self, CMD_RELOAD)});
            button(QStringLiteral("存并新增"), {to(self, CMD_SAVE), to(self, CMD_ADD)});
            button(QStringLiteral("存并关闭"), {to(self, CMD_SAVE), to(self, CMD_CLOSE)});
            button(QStringLiteral("存并刷列表"), {to(self, CMD_SAVE), to(QStringLiteral("客户列表"), CMD_REFRESH_OPTIONS)});
            button(QStringLiteral("关"), {to(self, CMD_CLOSE)});
            button(QStringLiteral("短信"), {to(self, CMD_SEND_SMS, QStringLiteral("13800000001&货已发出"))});
            ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{node, 0, QStringLiteral("客户录入"), 2, 0}, design.get()));
        }
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(logIn());
    }

    void TearDown() override
    {
        if (relay)
            relay->Release();
        waitUntil([] { return RequestWorkerCount() == 0; });
        relay.reset();
        SetMainWindow(0);
        ServerTest::TearDown();
    }

    // From now on the client talks to the server through the relay.
    void UseRelay()
    {
        relay = std::make_unique<ReplyRelay>(serverPort);
        ASSERT_NE(relay->port(), 0);
        serverPort = relay->port();
        useNetwork();
    }

    std::unique_ptr<CMyLog> opened(int node = kCustomerEntryNode)
    {
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(node);
        dialog->OnInitDialog();
        dialog->show();
        if (node == kCustomerEntryNode) {
            EXPECT_TRUE(waitUntil([&] { return dialog->CurrentKeyValue == QStringLiteral("1"); }));
        }
        EXPECT_TRUE(waitUntil([] { return RequestWorkerCount() == 0; }));
        return dialog;
    }
    static QWidget *Find(const PanelHost &panel, const QString &name)
    {
        for (const KeyValueItem &item : panel.Controls)
            if (item.Name == name)
                return item.Value.data();
        return nullptr;
    }
    // The user clicks the button.
    static void click(const PanelHost &panel, const QString &name)
    {
        auto *button = qobject_cast<QAbstractButton *>(Find(panel, name));
        ASSERT_TRUE(button) << qPrintable(name);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    static LRESULT command(PanelHost &panel, int code, const QString &value = QString())
    {
        ControlCommandRecord record;
        record.value = value;
        return SendDataChange(panel.HostWindow(), code, &record);
    }
    // A new record begun and typed.
    static void typeNew(PanelHost &panel, const QString &id, const QString &name)
    {
        ASSERT_EQ(command(panel, CMD_ADD), 1);
        panel.SetControlValue(QStringLiteral("ID"), id);
        panel.SetControlValue(QStringLiteral("客户名称"), name);
    }
    static bool allAnswered()
    {
        return waitUntil([] { return RequestWorkerCount() == 0; });
    }
    QString stored(const QString &column, int id)
    {
        return scalar(QStringLiteral("select %1 from 客户 where ID=%2").arg(column).arg(id));
    }

    std::unique_ptr<ReplyRelay> relay;
};

// Record 1 on show, "查二" pressed and its answer held; meanwhile the user presses
// "存" (or "删"). Before, the press went out with record 1's key and values and its
// answer put key 1 over record 2: the next change to record 2 was written into
// record 1 (a delete cleared record 2 from the panel). Now the press is not taken
// while the look-up travels; record 2's own change goes to record 2.
TEST_P(NetworkPanelOrderTest, APressWhileALookUpTravelsIsNotTakenForTheRecordLeft)
{
    ASSERT_NO_FATAL_FAILURE(UseRelay());
    for (const QString &pressed : {QStringLiteral("存"), QStringLiteral("删")}) {
        SCOPED_TRACE(qPrintable(pressed));
        const auto dialog = opened();
        dialog->SetControlValue(QStringLiteral("备注"), QStringLiteral("改一"));
        // The look-up's reply is held; a write the press sends would be held next,
        // and goes on once the look-up is shown.
        relay->HoldNext();
        relay->HoldNext();
        bool pressedWhileHeld = false;
        const int first = relay->HeldCount() + 1;
        relay->WhileHeld([&](int held) {
            if (held != first)
                return;
            pressedWhileHeld = true;
            click(*dialog, pressed);
            relay->ReleaseOldest();
        });
        click(*dialog, QStringLiteral("查二"));
        ASSERT_TRUE(waitUntil([&] { return dialog->CurrentKeyValue == QStringLiteral("2") && pressedWhileHeld; }));
        relay->HoldNoMore();
        relay->Release();
        ASSERT_TRUE(allAnswered());
        relay->WhileHeld({});
        EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("2"));
        EXPECT_EQ(dialog->GetControlValue(QStringLiteral("客户名称")), QStringLiteral("华南商行"));
        EXPECT_EQ(stored(QStringLiteral("备注"), 1), QStringLiteral("老客户"));
        dialog->SetControlValue(QStringLiteral("备注"), QStringLiteral("改二"));
        click(*dialog, QStringLiteral("存"));
        ASSERT_TRUE(allAnswered());
        EXPECT_EQ(stored(QStringLiteral("备注"), 2), QStringLiteral("改二"));
        EXPECT_EQ(stored(QStringLiteral("备注"), 1), QStringLiteral("老客户"));
        EXPECT_EQ(stored(QStringLiteral("客户名称"), 1), QStringLiteral("华北贸易"));
        exec(QStringLiteral("update 客户 set 备注='新客户' where ID=2"));
        boxes.clear();
    }
}

// A new record saved and "刷新" pressed before the insert's answer, on a panel whose
// query finds no row. Before, the reload's empty answer took the record's place and
// the insert's key was never taken: the next "存" inserted again and was refused,
// the change lost. Now the reload is not taken while the insert travels, and the
// next save updates the record it stored.
TEST_P(NetworkPanelOrderTest, AnInsertTakesEffectBeforeAReloadPressedMeanwhile)
{
    ASSERT_NO_FATAL_FAILURE(UseRelay());
    const auto dialog = opened(kCustomerEmptyNode);
    ASSERT_NO_FATAL_FAILURE(typeNew(*dialog, QStringLiteral("20"), QStringLiteral("丁")));
    relay->HoldNext();
    bool pressedWhileHeld = false;
    relay->WhileHeld([&](int) {
        pressedWhileHeld = true;
        click(*dialog, QStringLiteral("刷新"));
        // What the press sent, if anything, is answered before the insert.
        EXPECT_TRUE(waitUntil([] { return RequestWorkerCount() == 1; }));
        relay->ReleaseOldest();
    });
    click(*dialog, QStringLiteral("存"));
    ASSERT_TRUE(waitUntil([&] { return pressedWhileHeld; }));
    ASSERT_TRUE(allAnswered());
    relay->WhileHeld({});
    EXPECT_EQ(boxes.texts(), QStringList{kSavedSaid});
    EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("20"));
    dialog->SetControlValue(QStringLiteral("电话"), QStringLiteral("020-9"));
    click(*dialog, QStringLiteral("存"));
    ASSERT_TRUE(allAnswered());
    EXPECT_EQ(boxes.texts(), (QStringList{kSavedSaid, kSavedSaid}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from 客户 where ID=20")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("电话"), 20), QStringLiteral("020-9"));
}

// "存并刷列表": a save, then the list of customers refreshed. Before, the list's
// query went out while the save was still on its way and showed the customers
// without the one just saved. Now the refresh reads what the save stored.
TEST_P(NetworkPanelOrderTest, WhatReadsTheRecordAfterItsSaveFindsItStored)
{
    const auto dialog = opened();
    ASSERT_NO_FATAL_FAILURE(typeNew(*dialog, QStringLiteral("30"), QStringLiteral("东方百货")));
    auto *names = qobject_cast<QComboBox *>(Find(*dialog, QStringLiteral("客户列表")));
    ASSERT_TRUE(names);
    ASSERT_EQ(names->findText(QStringLiteral("东方百货")), -1);
    ReplyHold hold;
    bool released = false;
    hold.Arm(ReplyHold::kRequestSent, [&] {
        // Whatever went out beside the save is answered before the save is sent.
        EXPECT_TRUE(waitUntil([] { return RequestWorkerCount() == 1; }));
        released = true;
        hold.Release();
    });
    click(*dialog, QStringLiteral("存并刷列表"));
    ASSERT_TRUE(waitUntil([&] { return released; }));
    ASSERT_TRUE(allAnswered());
    EXPECT_EQ(boxes.texts(), QStringList{kSavedSaid});
    EXPECT_EQ(stored(QStringLiteral("客户名称"), 30), QStringLiteral("东方百货"));
    EXPECT_NE(names->findText(QStringLiteral("东方百货")), -1);
}

// "存并新增" and "存并关闭" on a record the database refuses: the refusal is said
// and the list stops there, the record stays as typed and the panel open. Before,
// the save answered 1 once sent and the list went on to clear the record or close
// the panel. On the own database and through the server.
TEST_P(NetworkPanelOrderTest, ARefusedSaveEndsItsButtonsList)
{
    for (const bool network : {true, false}) {
        SCOPED_TRACE(network ? "network" : "own database");
        network ? useNetwork() : useLocal();
        boxes.clear();
        const auto dialog = opened();
        dialog->SetControlValue(QStringLiteral("备注"), QStringLiteral("拒绝"));
        for (const QString &button : {QStringLiteral("存并新增"), QStringLiteral("存并关闭")}) {
            SCOPED_TRACE(qPrintable(button));
            const qsizetype before = boxes.count();
            click(*dialog, button);
            ASSERT_TRUE(allAnswered());
            ASSERT_EQ(boxes.count(), before + 1) << qPrintable(boxes.texts().join(u'|'));
            EXPECT_TRUE(boxes.texts().last().startsWith(QStringLiteral("数据保存失败"))) << qPrintable(boxes.texts().last());
            EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("1"));
            EXPECT_EQ(dialog->GetControlValue(QStringLiteral("客户名称")), QStringLiteral("华北贸易"));
            EXPECT_EQ(dialog->GetControlValue(QStringLiteral("备注")), QStringLiteral("拒绝"));
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(dialog->TakesReplies());
        }
        // Stored, the same list goes on.
        dialog->SetControlValue(QStringLiteral("备注"), QStringLiteral("好客户"));
        click(*dialog, QStringLiteral("存并新增"));
        ASSERT_TRUE(allAnswered());
        EXPECT_EQ(boxes.texts().last(), kSavedSaid);
        EXPECT_TRUE(dialog->CurrentKeyValue.isEmpty());
        EXPECT_EQ(stored(QStringLiteral("备注"), 1), QStringLiteral("好客户"));
        exec(QStringLiteral("update 客户 set 备注='老客户' where ID=1"));
    }
}

// While a save travels the panel takes no input: a second "存" and a "关" pressed
// meanwhile are not taken, the cursor is busy and, after a moment, the status line
// says what the panel waits for. Before, the second press was refused with a box of
// its own and "关" closed the panel, whose refusal then went unsaid; now the one
// refusal is said in the panel still open.
TEST_P(NetworkPanelOrderTest, WhileASaveTravelsThePanelTakesNoInput)
{
    const auto dialog = opened();
    dialog->SetControlValue(QStringLiteral("备注"), QStringLiteral("拒绝"));
    ReplyHold hold;
    bool busy = false;
    hold.Arm(ReplyHold::kRequestSent, [&] {
        busy = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        click(*dialog, QStringLiteral("存"));
        click(*dialog, QStringLiteral("关"));
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        // The line comes after a moment; the bound is for a loaded machine.
        const QString line = RequestWait::LineText(QStringLiteral("保存数据"));
        EXPECT_TRUE(waitUntil([&] { return hold.OwnTexts().contains(line); }));
        hold.Release();
    });
    click(*dialog, QStringLiteral("存"));
    ASSERT_TRUE(allAnswered());
    ASSERT_EQ(boxes.count(), 1) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_TRUE(boxes.texts().at(0).startsWith(QStringLiteral("数据保存失败"))) << qPrintable(boxes.texts().at(0));
    EXPECT_TRUE(busy);
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->TakesReplies());
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("备注")), QStringLiteral("拒绝"));
    // Input is taken again once the answer is in.
    click(*dialog, QStringLiteral("关"));
    EXPECT_FALSE(dialog->TakesReplies());
}

// "保存" then "新增" by one button, and a look-up asked while another is on its way:
// each takes effect in turn, so the saved record keeps its key, the new one stays new
// and the later look-up is the record shown.
TEST_P(NetworkPanelOrderTest, RequestsTakeEffectInTheOrderTheyWereMade)
{
    const auto dialog = opened();
    ASSERT_NO_FATAL_FAILURE(typeNew(*dialog, QStringLiteral("10"), QStringLiteral("甲")));
    click(*dialog, QStringLiteral("存并新增"));
    EXPECT_EQ(boxes.texts(), QStringList{kSavedSaid});
    EXPECT_TRUE(dialog->CurrentKeyValue.isEmpty());
    dialog->SetControlValue(QStringLiteral("ID"), QStringLiteral("11"));
    dialog->SetControlValue(QStringLiteral("客户名称"), QStringLiteral("乙"));
    click(*dialog, QStringLiteral("存"));
    EXPECT_EQ(boxes.texts(), (QStringList{kSavedSaid, kSavedSaid}));
    EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("11"));
    EXPECT_EQ(stored(QStringLiteral("客户名称"), 10), QStringLiteral("甲"));
    EXPECT_EQ(stored(QStringLiteral("客户名称"), 11), QStringLiteral("乙"));

    // A look-up asked by the program while another travels waits for it.
    ReplyHold hold;
    hold.Arm(ReplyHold::kRequestSent, [&] {
        hold.Release();
        EXPECT_EQ(command(*dialog, CMD_FUZZY_FILTER, QStringLiteral("ID=2")), 1);
        EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("2"));
    });
    ASSERT_EQ(command(*dialog, CMD_FUZZY_FILTER, QStringLiteral("ID=1")), 1);
    ASSERT_TRUE(allAnswered());
    EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("2"));
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("客户名称")), QStringLiteral("华南商行"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from 客户")), QStringLiteral("4"));
}

// A short message the server refuses (no SMS server program) and "关" pressed
// before its reply, on a panel that is gone once closed. Before, the panel closed
// and the refusal went unsaid. Now "关" is not taken while the message travels,
// and the refusal is said in the panel still open.
TEST_P(NetworkPanelOrderTest, ARefusedShortMessageIsSaidThoughThePanelWasClosedMeanwhile)
{
    const QPointer<CMyLog> dialog(opened().release());
    QObject::connect(dialog.data(), &QDialog::finished, dialog.data(), &QObject::deleteLater);
    ReplyHold hold;
    bool pressed = false;
    hold.Arm(ReplyHold::kRequestSent, [&] {
        pressed = true;
        if (dialog)
            click(*dialog, QStringLiteral("关"));
        hold.Release();
    });
    click(*dialog, QStringLiteral("短信"));
    ASSERT_TRUE(waitUntil([&] { return pressed; }));
    ASSERT_TRUE(allAnswered());
    ASSERT_TRUE(waitUntil([&] { return boxes.count() > 0 || !dialog; }));
    runEventsFor(50);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("短信服务程序Assist\\SMS\\Sms_Server.exe不存在,短信没有加入发送队列")});
    EXPECT_TRUE(dialog && dialog->isVisible());
    delete dialog.data();
}

// A save that is stored while its rule's message could not be queued (no
// sender program here) is answered stored with words that say so. Before,
// the panel showed "保存成功" alone and the message was lost unsaid; now the
// words follow it, the record kept as stored. Through the server and on the
// own database.
TEST_P(NetworkPanelOrderTest, AStoredSaveWhoseMessageWasNotQueuedSaysSoAfterItsSuccess)
{
    exec(QStringLiteral("insert into Msg(ID,CtrlName,STime,PhoneField,Content) values(%1,'客户面板',5,'电话','欢迎?客户名称')")
             .arg(kCustomerEntryNode));
    int id = 40;
    for (const bool network : {true, false}) {
        SCOPED_TRACE(network ? "network" : "own database");
        network ? useNetwork() : useLocal();
        boxes.clear();
        const auto dialog = opened();
        ASSERT_NO_FATAL_FAILURE(typeNew(*dialog, QString::number(++id), QStringLiteral("东方百货")));
        dialog->SetControlValue(QStringLiteral("电话"), QStringLiteral("13800000001"));
        click(*dialog, QStringLiteral("存"));
        ASSERT_TRUE(allAnswered());
        ASSERT_TRUE(waitUntil([&] { return boxes.count() >= 2; })) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_EQ(boxes.texts().first(), kSavedSaid);
        EXPECT_TRUE(boxes.texts().last().startsWith(QStringLiteral("数据已保存;")))
            << qPrintable(boxes.texts().last());
        EXPECT_TRUE(boxes.texts().last().contains(QStringLiteral("短信没有加入发送队列")))
            << qPrintable(boxes.texts().last());
        EXPECT_EQ(stored(QStringLiteral("客户名称"), id), QStringLiteral("东方百货"));
        EXPECT_EQ(dialog->CurrentKeyValue, QString::number(id));
    }
    // A write whose caller waits for it in place (the grid's unsaved lines, a
    // master-detail save) hears the same words.
    useNetwork();
    boxes.clear();
    CXmlDoc row;
    row.AddSiblingElement(QStringLiteral("Contents"));
    for (const auto &[key, value] : {std::pair{QStringLiteral("ID"), QStringLiteral("50")},
                                     std::pair{QStringLiteral("客户名称"), QStringLiteral("西山商店")},
                                     std::pair{QStringLiteral("电话"), QStringLiteral("13800000002")}}) {
        row.AddChildElement(QStringLiteral("ITEM"), value);
        row.SetChildAttribute(QStringLiteral("KEY"), key);
    }
    CSendData insert;
    insert.Command = RequestCommand::InsertRow;
    insert.TableName = QStringLiteral("客户");
    insert.KeyField = QStringLiteral("ID");
    insert.FileName = QStringLiteral("客户面板");
    insert.Number1 = kCustomerEntryNode;
    insert.XmlData = row.GetDocText();
    CGetData reply;
    ASSERT_EQ(SubmitRequest(reply, insert), 1);
    EXPECT_EQ(reply.Status, 1) << qPrintable(reply.Message);
    ASSERT_EQ(boxes.count(), 1) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_TRUE(boxes.texts().first().contains(QStringLiteral("短信没有加入发送队列"))) << qPrintable(boxes.texts().first());
    EXPECT_EQ(stored(QStringLiteral("客户名称"), 50), QStringLiteral("西山商店"));
}

VESK_SERVER_TEST_SUITE(NetworkPanelOrderTest);

} // namespace
} // namespace vesk::test
