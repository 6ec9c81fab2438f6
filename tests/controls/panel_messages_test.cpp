// Real controls on a stored panel, on both engines: a check box's configured
// messages, run when the user clicks it, set two fields and save the record when
// their script condition holds; the saved record is updated by the key the database
// gave it, and a false verification tip stops the save with its text. A message
// to a receiver the panel does not have is said, once.
#include "control_test_support.h"

#include "../runtime/panel_engine_fixture.h"
#include "support/grab_png.h"

#include "controls/check_button.h"
#include "controls/wb_button.h"
#include "controls/register_controls.h"
#include "runtime/my_log.h"

#include "data/ado_recordset.h"
#include "support/event_wait.h"

#include <QApplication>
#include <QTest>

namespace vesk::test {
namespace {

// Node ids are kNode for the panel that Open stores and kNode + 1 for the panel of the second
// test.
constexpr int kNode = 451;

// Builds one message item for a control's message list. Parameter and condition are HTML-escaped
// because they land in an XML attribute and in the element text. For example, "?审核==1 && ?数量>10"
// goes in as "?审核==1 &amp;&amp; ?数量&gt;10". The two-argument arg fills %4 and %5 together.
QString Item(const char *accept, int sendCondition, int code, const char *parameter, const char *condition = "")
{
    return QStringLiteral("<ITEM ACCEPT=\"%1\" SENDCON=\"%2\" MESSAGETYPE=\"%3\" MESSAGEPAR=\"%4\">%5</ITEM>")
        .arg(QString::fromUtf8(accept))
        .arg(sendCondition)
        .arg(code)
        .arg(QString::fromUtf8(parameter).toHtmlEscaped(), QString::fromUtf8(condition).toHtmlEscaped());
}

class PanelMessagesTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterControls();
        // pick gives the SQLite statement first and the PostgreSQL one second. In both, 编号 is
        // assigned by the database, so the test reads the key back from CurrentKeyValue instead of
        // choosing one.
        exec(pick("create table 订单(编号 integer primary key autoincrement,名称 varchar(50),数量 integer,"
                  "备注 varchar(100))",
                  "create table 订单(编号 serial primary key,名称 varchar(50),数量 integer,备注 varchar(100))"));
    }

    // The tests call this once, to store and open a fresh panel. Between calls the panel's queries
    // and controls stay the same, but the rows in 订单 do not.
    std::unique_ptr<CMyLog> Open()
    {
        auto root = PanelDesign(QSize(380, 230), QStringLiteral("订单审核"), QStringLiteral("订单面板"), 2);
        // The where clause matches no row, so the panel opens on no record. The first save then
        // creates the row, and its key comes from the database.
        SlotS(*root, 2) = QStringLiteral("select * from 订单 where 1=2");
        SlotS(*root, 3) = QStringLiteral("订单");
        SlotS(*root, 4) = QStringLiteral("编号");
        // The verification tip: while '?名称'!='测试' is false, the save is refused, and a box shows
        // TIPCONTENTS with the caption 警告.
        SlotS(*root, 9) = QStringLiteral("<Contents><ITEM NAME=\"n\" TIME=\"1\" TIPCONDITION=\"0\" TIPTYPE=\"1\" "
                                         "TIPCONTENTS=\"名称不能是测试\" ENGINE=\"0\">'?名称'!='测试'</ITEM></Contents>");
        int top = 0;
        for (const char *name : {"编号", "名称", "数量", "备注"}) {
            // The top is advanced inside the call, so the label/edit rows sit at 32, 64, 96 and
            // 128, and the check box lands at 128 + 36 = 164.
            CDlgFile &label = AddControl(*root, 1, {16, top += 32, 60, 22}, QStringLiteral("lbl") + QString::fromUtf8(name),
                                         QString::fromUtf8(name));
            SlotI(label, 4) = 0;
            CDlgFile &edit = AddControl(*root, 3, {84, top, 260, 22}, QString::fromUtf8(name));
            SlotI(edit, 4) = -1;
            SlotE(edit, 0) = -1;
            SlotE(edit, 1) = 1; // may be empty
        }
        CDlgFile &check = AddControl(*root, 5, {84, top + 36, 200, 24}, QStringLiteral("审核"), QStringLiteral("审核并保存"));
        SlotI(check, 4) = -1;
        SlotI(check, 6) = 1;
        SlotS(check, 2) = QStringLiteral("1");
        SlotS(check, 3) = QStringLiteral("0");
        // The two set-value items come ahead of the save. The save's condition needs 数量 above 10,
        // and the only thing that puts 12 into the empty 数量 edit is the first item. The saved row
        // then shows 12. In "已审核 ?名称", ?名称 is replaced by the name edit's current value.
        SlotS(check, 4) = QStringLiteral("<Contents>") + Item("数量", 0, CMD_SET_VALUE, "12")
                          + Item("备注", 0, CMD_SET_VALUE, "已审核 ?名称")
                          + Item("订单面板", 1, CMD_SAVE, "", "?审核==1 && ?数量>10")
                          + QStringLiteral("</Contents>");
        // These are EXPECT forms, not ASSERT, because a gtest ASSERT can only be used in a
        // function returning void, and Open returns the host.
        EXPECT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kNode, 0, QStringLiteral("订单审核"), 2, 1}, root.get()));
        auto host = std::make_unique<CMyLog>();
        host->SetNodeID(kNode);
        EXPECT_TRUE(host->LoadPanel());
        host->RequestData(true);
        host->show();
        // The window has to be active before the mouse clicks that follow, so this waits for it.
        QApplication::setActiveWindow(host.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(host.get(), vesk::test::kPatienceMs));
        return host;
    }

    // Returns the first control registered under the name, or nullptr if the panel has no such
    // control.
    static QWidget *Control(CMyLog &host, const QString &name)
    {
        for (const KeyValueItem &item : host.Controls)
            if (item.Name == name)
                return item.Value.data();
        return nullptr;
    }

    // Each row is its four columns joined by '|'. Ordering by 编号 makes the list comparable across
    // calls.
    QStringList Rows()
    {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select 编号,名称,数量,备注 from 订单 order by 编号")));
        QStringList rows;
        for (; !rs.IsEof(); rs.MoveNext()) {
            QStringList row;
            for (const char *column : {"编号", "名称", "数量", "备注"})
                row << rs.GetFieldText(QString::fromUtf8(column), 0, 1);
            rows << row.join(u'|');
        }
        return rows;
    }
};

TEST_P(PanelMessagesTest, ClickingTheCheckBoxSetsTwoValuesAndSavesThenUpdates)
{
    auto host = Open();
    auto *check = dynamic_cast<CCheckButton *>(Control(*host, QStringLiteral("审核")));
    ASSERT_NE(check, nullptr);
    // The single quotes in the name have to reach both the saved 名称 column and the text
    // substituted into 备注 unchanged.
    host->SetControlValue(QStringLiteral("名称"), QStringLiteral("螺丝 'M4'"));

    // Each click toggles the box. The messages run on that click, so this one checks the box and
    // saves.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功")});
    const QStringList rows = Rows();
    ASSERT_EQ(rows.size(), 1);
    const QString key = host->CurrentKeyValue;
    ASSERT_FALSE(key.isEmpty());
    // The row carries the database key, the typed name, the 12 from the first message and the
    // filled remark.
    EXPECT_EQ(rows[0], key + QStringLiteral("|螺丝 'M4'|12|已审核 螺丝 'M4'"));
    EXPECT_EQ(host->GetControlValue(QStringLiteral("编号")), key);
    grabToPng(host.get(), QStringLiteral("panel_messages_saved_%1").arg(onPostgres() ? "pg" : "sqlite"));

    // Unchecked: the condition is false, nothing is saved.
    boxes.clear();
    // This unchecks the box, so ?审核==1 is false and the save item is not run.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.count(), 0);

    // Checked again with another name: the same row is updated by its key.
    host->SetControlValue(QStringLiteral("名称"), QStringLiteral("螺母"));
    // The second save updates the existing row by its key. Rows still returns exactly one line.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功")});
    EXPECT_EQ(Rows(), QStringList{key + QStringLiteral("|螺母|12|已审核 螺母")});

    // A false tip stops the save with its text.
    boxes.clear();
    // This first click only unchecks the box. Without it, the click after the name change would
    // uncheck instead of check, and no save would be tried.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    host->SetControlValue(QStringLiteral("名称"), QStringLiteral("测试"));
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    QCoreApplication::processEvents();
    // The refused save shows only the tip's text; no 保存成功 box appears, and the row keeps 螺母.
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("名称不能是测试")});
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    EXPECT_EQ(Rows(), QStringList{key + QStringLiteral("|螺母|12|已审核 螺母")});
    grabToPng(host.get(), QStringLiteral("panel_messages_refused_%1").arg(onPostgres() ? "pg" : "sqlite"));
}

// A button and a check box send messages to a receiver the panel does not have
// (a control renamed after the messages were given): the user is told once,
// naming the receiver, however often they press; the messages to the controls
// that are there arrive as before.
TEST_P(PanelMessagesTest, AMessageToAReceiverThePanelDoesNotHaveIsSaidOnceNamingIt)
{
    auto root = PanelDesign(QSize(380, 200), QStringLiteral("订单审核"), QStringLiteral("订单面板"), 2);
    AddControl(*root, 3, {16, 16, 200, 22}, QStringLiteral("名称"));
    AddControl(*root, 3, {16, 48, 200, 22}, QStringLiteral("备注"));
    CDlgFile &button = AddControl(*root, 12, {16, 90, 90, 30}, QStringLiteral("按钮"), QStringLiteral("送出"));
    // Message type 15 delivers the item's text as the value, so 名称 gets 已送达, while 审核人 names no
    // control on this panel.
    SlotS(button, 7) = QStringLiteral("<Contents><ITEM ACCEPT=\"名称\" SENDCON=\"0\" MESSAGETYPE=\"15\">已送达</ITEM>"
                                      "<ITEM ACCEPT=\"审核人\" SENDCON=\"0\" MESSAGETYPE=\"15\">张三</ITEM></Contents>");
    CDlgFile &check = AddControl(*root, 5, {16, 130, 200, 24}, QStringLiteral("审核"), QStringLiteral("审核"));
    SlotS(check, 2) = QStringLiteral("1");
    SlotS(check, 3) = QStringLiteral("0");
    // The receiver "审核人:姓名" refers to the same missing 审核人 that the warning names. Only the 备注
    // item can be delivered.
    SlotS(check, 4) = QStringLiteral("<Contents>") + Item("审核人:姓名", 0, CMD_UPDATE_TEXT, "李四")
                      + Item("备注", 0, CMD_UPDATE_TEXT, "也送达") + QStringLiteral("</Contents>");
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kNode + 1, 0, QStringLiteral("订单审核"), 2, 1}, root.get()));
    CMyLog host;
    host.SetNodeID(kNode + 1);
    ASSERT_TRUE(host.LoadPanel());
    host.show();
    auto *press = dynamic_cast<CWBButton *>(Control(host, QStringLiteral("按钮")));
    auto *tick = dynamic_cast<CCheckButton *>(Control(host, QStringLiteral("审核")));
    ASSERT_TRUE(press && tick);

    boxes.clear();
    // The reachable 名称 is filled even though the same list also holds an undeliverable item.
    QTest::mouseClick(press, Qt::LeftButton);
    EXPECT_EQ(host.GetControlValue(QStringLiteral("名称")), QStringLiteral("已送达"));
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("消息没有送达:本窗口中没有名为\"审核人\"的控件")});
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    // A second press and a click on the check box both hit the missing receiver again. The count
    // staying at 1 shows the warning is not repeated, while 备注 still gets its value.
    QTest::mouseClick(press, Qt::LeftButton);
    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(8, tick->height() / 2));
    EXPECT_EQ(host.GetControlValue(QStringLiteral("备注")), QStringLiteral("也送达"));
    EXPECT_EQ(boxes.count(), 1) << qPrintable(boxes.texts().join(u'|'));
}

VESK_DATABASE_TEST_SUITE(PanelMessagesTest);

} // namespace
} // namespace vesk::test
