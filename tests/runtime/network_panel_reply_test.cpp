// A panel of a network client whose save, delete and look-up replies come later,
// while the user goes on: a reply is taken only by the record it was sent for, the
// latest look-up is the one shown, one press is one write, and a refused save is
// said even once the panel has closed. A reply that must come after another is
// held back in its worker (ReplyHold) until the other one is in.
#include "panel_engine_fixture.h"
#include "server/server_fixture.h"

#include "runtime/my_log.h"
#include "runtime/sheet_form_view.h"

#include "core/request_workers.h"
#include "shell/sheet_tab_item.h"
#include "support/event_wait.h"
#include "support/reply_hold.h"

namespace vesk::test {
namespace {

constexpr int kEntryNode = 141;
const QString kSaved = QStringLiteral("保存成功");

class NetworkPanelReplyTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // A rule of the database refuses one note, so that a save can be refused.
        exec(QStringLiteral("create table 客户(ID integer primary key,客户名称 varchar(50),电话 varchar(30),"
                            "客户类别 varchar(20),地区 varchar(20),建档日期 %1,备注 varchar(200) "
                            "check(备注 is null or 备注 <> '拒绝'),余额 numeric(12,4))")
                 .arg(GetParam() == platform::db::Engine::Postgres ? "timestamp" : "datetime"));
        exec(QStringLiteral("insert into 客户(ID,客户名称,备注) values(1,'华北贸易','老客户')"));
        exec(QStringLiteral("insert into 客户(ID,客户名称,备注) values(2,'华南商行','新客户')"));
        CADOConnection db;
        ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        auto design = CustomerPanel(QStringLiteral("select * from 客户 order by ID"));
        design->Ext2 = 0; // adding allowed
        AddControl(*design, 3, {20, 350, 80, 22}, QStringLiteral("ID"));
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kEntryNode, 0, QStringLiteral("客户录入"), 2, 0}, design.get()));
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(logIn());
    }

    void TearDown() override
    {
        SetMainWindow(0);
        ServerTest::TearDown();
    }

    std::unique_ptr<CMyLog> opened()
    {
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(kEntryNode);
        dialog->OnInitDialog();
        EXPECT_TRUE(waitUntil([&] { return dialog->CurrentKeyValue == QStringLiteral("1"); }));
        // Nothing else on its way: a hold armed next takes the request the test sends.
        EXPECT_TRUE(waitUntil([] { return RequestWorkerCount() == 0; }));
        return dialog;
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
    // The next box said, waiting for it.
    QString nextBox()
    {
        const qsizetype before = boxes.count();
        EXPECT_TRUE(waitUntil([&] { return boxes.count() > before; }));
        return boxes.count() > before ? boxes.texts().at(before) : QString();
    }
    QString stored(const QString &column, int id)
    {
        return scalar(QStringLiteral("select %1 from 客户 where ID=%2").arg(column).arg(id));
    }
};

// "保存" then "新增" at once (one button's messages): the save's reply comes when
// the next record is being typed, and leaves it a new record.
TEST_P(NetworkPanelReplyTest, SaveThenNewKeepsTheNextRecordNew)
{
    const auto dialog = opened();
    ASSERT_NO_FATAL_FAILURE(typeNew(*dialog, QStringLiteral("10"), QStringLiteral("甲")));
    ASSERT_EQ(dialog->SaveRecord(), 1);
    ASSERT_NO_FATAL_FAILURE(typeNew(*dialog, QStringLiteral("11"), QStringLiteral("乙")));
    EXPECT_EQ(nextBox(), kSaved);
    EXPECT_TRUE(dialog->CurrentKeyValue.isEmpty());
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("ID")), QStringLiteral("11"));
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("客户名称")), QStringLiteral("乙"));
    ASSERT_EQ(dialog->SaveRecord(), 1);
    EXPECT_EQ(nextBox(), kSaved);
    EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("11"));
    EXPECT_EQ(stored(QStringLiteral("客户名称"), 10), QStringLiteral("甲"));
    EXPECT_EQ(stored(QStringLiteral("客户名称"), 11), QStringLiteral("乙"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from 客户")), QStringLiteral("4"));
}

// Record 1 saved, record 2 looked up at once; the save's reply comes after record
// 2 is shown: record 2 stays, and its own change goes to record 2.
TEST_P(NetworkPanelReplyTest, ASaveAnsweredAfterALookUpOfAnotherRecordLeavesThatRecord)
{
    const auto dialog = opened();
    dialog->SetControlValue(QStringLiteral("备注"), QStringLiteral("改一"));
    ReplyHold hold;
    hold.Arm(ReplyHold::kRequestSent);
    ASSERT_EQ(dialog->SaveRecord(), 1);
    ASSERT_TRUE(hold.WaitHeld(kPatienceMs));
    ASSERT_EQ(command(*dialog, CMD_FUZZY_FILTER, QStringLiteral("ID=2")), 1);
    ASSERT_TRUE(waitUntil([&] { return dialog->CurrentKeyValue == QStringLiteral("2"); }));
    hold.Release();
    EXPECT_EQ(nextBox(), kSaved);
    EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("2"));
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("客户名称")), QStringLiteral("华南商行"));
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("备注")), QStringLiteral("新客户"));
    dialog->SetControlValue(QStringLiteral("备注"), QStringLiteral("改二"));
    ASSERT_EQ(dialog->SaveRecord(), 1);
    EXPECT_EQ(nextBox(), kSaved);
    EXPECT_EQ(stored(QStringLiteral("备注"), 1), QStringLiteral("改一"));
    EXPECT_EQ(stored(QStringLiteral("备注"), 2), QStringLiteral("改二"));
    EXPECT_EQ(stored(QStringLiteral("客户名称"), 1), QStringLiteral("华北贸易"));
}

// Two look-ups on their way, the older one answered last: the panel shows the
// record of the later one.
TEST_P(NetworkPanelReplyTest, OfTwoLookUpsTheLaterOneIsShown)
{
    const auto dialog = opened();
    ReplyHold hold;
    hold.Arm(ReplyHold::kRequestSent);
    ASSERT_EQ(command(*dialog, CMD_FUZZY_FILTER, QStringLiteral("ID=1")), 1);
    ASSERT_TRUE(hold.WaitHeld(kPatienceMs));
    ASSERT_EQ(command(*dialog, CMD_FUZZY_FILTER, QStringLiteral("ID=2")), 1);
    ASSERT_TRUE(waitUntil([&] { return dialog->CurrentKeyValue == QStringLiteral("2"); }));
    hold.Release();
    ASSERT_TRUE(waitUntil([] { return RequestWorkerCount() == 0; }));
    EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("2"));
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("客户名称")), QStringLiteral("华南商行"));
    // "新增" pressed while a look-up travels: its record does not come over the new one.
    ASSERT_EQ(command(*dialog, CMD_FUZZY_FILTER, QStringLiteral("ID=1")), 1);
    ASSERT_NO_FATAL_FAILURE(typeNew(*dialog, QStringLiteral("12"), QStringLiteral("丙")));
    ASSERT_TRUE(waitUntil([] { return RequestWorkerCount() == 0; }));
    EXPECT_TRUE(dialog->CurrentKeyValue.isEmpty());
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("客户名称")), QStringLiteral("丙"));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

// A second "保存" (or delete) before the first's answer is refused, saying why;
// after the answer the record saves again as an update of the key it was given.
TEST_P(NetworkPanelReplyTest, OnePressIsOneWrite)
{
    const auto dialog = opened();
    ASSERT_NO_FATAL_FAILURE(typeNew(*dialog, QStringLiteral("13"), QStringLiteral("丁")));
    ASSERT_EQ(dialog->SaveRecord(), 1);
    EXPECT_EQ(dialog->SaveRecord(), 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().at(0), QStringLiteral("数据保存失败\r\n本记录的保存尚未完成,请稍候"));
    EXPECT_EQ(nextBox(), kSaved);
    EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("13"));
    dialog->SetControlValue(QStringLiteral("电话"), QStringLiteral("020-1"));
    ASSERT_EQ(dialog->SaveRecord(), 1);
    EXPECT_EQ(nextBox(), kSaved);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from 客户 where 客户名称='丁'")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("电话"), 13), QStringLiteral("020-1"));

    boxes.clear();
    ASSERT_EQ(dialog->DeleteRecord(), 1);
    EXPECT_EQ(dialog->DeleteRecord(), 0);
    EXPECT_EQ(dialog->SaveRecord(), 0);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.texts().at(0), QStringLiteral("删除失败\r\n本记录的删除尚未完成,请稍候"));
    EXPECT_EQ(boxes.texts().at(1), QStringLiteral("数据保存失败\r\n本记录的删除尚未完成,请稍候"));
    EXPECT_EQ(nextBox(), QStringLiteral("删除成功"));
    ASSERT_TRUE(waitUntil([] { return RequestWorkerCount() == 0; }));
    EXPECT_EQ(boxes.count(), 3) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from 客户 where ID=13")), QStringLiteral("0"));
    EXPECT_TRUE(dialog->CurrentKeyValue.isEmpty());
}

// "保存并关闭": the panel ends before the save's answer; the database's refusal is
// still said. The same for a form whose window is gone.
TEST_P(NetworkPanelReplyTest, ARefusedSaveIsSaidAfterThePanelClosed)
{
    {
        const auto dialog = opened();
        dialog->SetControlValue(QStringLiteral("备注"), QStringLiteral("拒绝"));
        ASSERT_EQ(dialog->SaveRecord(), 1);
        ASSERT_EQ(command(*dialog, CMD_CLOSE), 1);
        const QString said = nextBox();
        EXPECT_TRUE(said.startsWith(QStringLiteral("数据保存失败"))) << qPrintable(said);
        EXPECT_TRUE(dialog->CurrentKeyValue == QStringLiteral("1"));
    }
    {
        auto form = std::make_unique<CSheetFormView>(nullptr);
        SheetTabItem sheet{kEntryNode, QStringLiteral("× 客户"), 0, 0, 0, QString()};
        platform::SendMessage(form.get(), WM_REFRESHVIEW, 0, LPARAM(&sheet));
        ASSERT_TRUE(waitUntil([&] { return form->CurrentKeyValue == QStringLiteral("1"); }));
        form->SetControlValue(QStringLiteral("备注"), QStringLiteral("拒绝"));
        ASSERT_EQ(form->SaveRecord(), 1);
        form.reset();
        const QString said = nextBox();
        EXPECT_TRUE(said.startsWith(QStringLiteral("数据保存失败"))) << qPrintable(said);
    }
    // A save that succeeds after its panel closed is stored and says nothing more.
    const qsizetype before = boxes.count();
    {
        const auto dialog = opened();
        dialog->SetControlValue(QStringLiteral("备注"), QStringLiteral("关后保存"));
        ASSERT_EQ(dialog->SaveRecord(), 1);
        ASSERT_EQ(command(*dialog, CMD_CLOSE), 1);
        ASSERT_TRUE(waitUntil([] { return RequestWorkerCount() == 0; }));
    }
    EXPECT_EQ(boxes.count(), before);
    EXPECT_EQ(stored(QStringLiteral("备注"), 1), QStringLiteral("关后保存"));
}

VESK_SERVER_TEST_SUITE(NetworkPanelReplyTest);

} // namespace
} // namespace vesk::test
