// The group's rights on single controls, on both engines and in both hosts: a
// clerk opens the customer panel whose every input control the rights make
// read-only ("内容只读"), and whose buttons they hide or disable. What the clerk
// types, clicks, chooses or ticks changes no value, so a save stores nothing of
// it; a hidden or disabled button runs by no hot key and no command 42, while a
// shown one does; the rights on the panel itself hold in a tab as in a dialog.
#include "control_test_support.h"

#include "../runtime/panel_engine_fixture.h"
#include "support/grab_png.h"

#include "controls/check_list_box_ch.h"
#include "controls/list_box_ch.h"
#include "controls/ole_container.h"
#include "controls/picture_ch.h"
#include "controls/self_list_ctrl.h"
#include "controls/register_controls.h"
#include "controls/wb_button.h"
#include "runtime/my_log.h"
#include "runtime/sheet_form_view.h"

#include "shell/main_frame.h"
#include "shell/sheet_tab_item.h"
#include "support/event_wait.h"

#include <QAbstractItemView>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextEdit>

namespace vesk::test {
namespace {

constexpr int kPanelNode = 312;

const QString kFirstCustomer = QStringLiteral("<Contents><ITEM KEY=\"客户编号\">1</ITEM></Contents>");

// A button whose press notes its name in the audit table; hot key `key`.
void AddAuditButton(CDlgFile &parent, const QRect &rect, const QString &name, int key)
{
    CDlgFile &button = AddControl(parent, 12, rect, name, name);
    SlotI(button, 4) = -1;
    SlotI(button, 7) = key;
    SlotS(button, 2) = QStringLiteral("insert into 审计(动作) values('%1')").arg(name);
}

// One control of each kind that takes input, bound to the customer's columns where
// it holds one; buttons the rights hide or disable, and two they leave alone.
std::unique_ptr<CDlgFile> CustomerPanel()
{
    auto root = PanelDesign(QSize(620, 420), QStringLiteral("客户"), QStringLiteral("客户面板"), 2);
    root->Str3 = QStringLiteral("select * from 客户 where ID=?客户编号");
    root->Str4 = QStringLiteral("客户");
    root->Str5 = QStringLiteral("ID");
    CDlgFile &name = AddControl(*root, 3, {110, 10, 200, 22}, QStringLiteral("客户名称"));
    SlotI(name, 4) = -1;
    SlotE(name, 0) = -1; // no input assist
    AddControl(*root, 4, {110, 40, 200, 44}, QStringLiteral("电话"));
    CDlgFile &kind = AddControl(*root, 6, {110, 92, 200, 22}, QStringLiteral("客户类别"), QStringLiteral("批发;零售"));
    SlotI(kind, 4) = -1;
    SlotI(kind, 5) = 0; // editable
    CDlgFile &area = AddControl(*root, 6, {110, 122, 200, 22}, QStringLiteral("地区"), QStringLiteral("北京;上海"));
    SlotI(area, 4) = -1;
    SlotI(area, 5) = 1; // list only
    CDlgFile &date = AddControl(*root, 7, {110, 152, 200, 22}, QStringLiteral("建档日期"));
    SlotI(date, 4) = -1;
    SlotI(date, 5) = 0; // a date
    CDlgFile &remark = AddControl(*root, 5, {110, 182, 200, 22}, QStringLiteral("备注"), QStringLiteral("老客户"));
    SlotI(remark, 4) = -1;
    SlotI(remark, 6) = 1; // saved with the record
    SlotS(remark, 2) = QStringLiteral("老客户");
    SlotS(remark, 3) = QStringLiteral("新客户");
    AddControl(*root, 20, {330, 10, 120, 80}, QStringLiteral("标签"), QStringLiteral("甲;乙;丙"));
    AddControl(*root, 11, {330, 100, 120, 22}, QStringLiteral("选项"), QStringLiteral("选项"));
    CDlgFile &group = AddControl(*root, 2, {330, 130, 160, 60}, QStringLiteral("分组"), QStringLiteral("分组"));
    AddControl(group, 11, {10, 20, 120, 22}, QStringLiteral("内选"), QStringLiteral("内选"));
    AddControl(*root, 9, {470, 10, 130, 100}, QStringLiteral("照片"));
    AddControl(*root, 10, {470, 120, 130, 40}, QStringLiteral("附件"));
    // 审核 (S) hidden, 作废 (D) disabled, 内部 (G) inside a hidden group box; 记录 (K)
    // and 备审 (S, listed after 审核) shown.
    AddAuditButton(*root, {20, 230, 90, 30}, QStringLiteral("审核"), 0x53);
    AddAuditButton(*root, {120, 230, 90, 30}, QStringLiteral("作废"), 0x44);
    CDlgFile &hiddenGroup = AddControl(*root, 2, {20, 270, 200, 60}, QStringLiteral("暗组"), QStringLiteral("暗组"));
    AddAuditButton(hiddenGroup, {10, 20, 90, 30}, QStringLiteral("内部"), 0x47);
    AddAuditButton(*root, {220, 230, 90, 30}, QStringLiteral("记录"), 0x4B);
    AddAuditButton(*root, {320, 230, 90, 30}, QStringLiteral("备审"), 0x53);
    // An editable list of contacts in a group the rights lock: a text, a tick and a
    // choice column.
    CDlgFile &contactGroup = AddControl(*root, 2, {230, 270, 380, 130}, QStringLiteral("联系组"), QStringLiteral("联系"));
    AddControl(contactGroup, 22, {10, 20, 360, 100}, QStringLiteral("联系人"),
               QStringLiteral("<Contents><COL FieldText=\"姓名\" FieldWidth=\"100\" ColType=\"1\" SelStr=\"\"/>"
                              "<COL FieldText=\"主要\" FieldWidth=\"60\" ColType=\"2\" SelStr=\"\"/>"
                              "<COL FieldText=\"职务\" FieldWidth=\"100\" ColType=\"3\" SelStr=\"经理#会计\"/>"
                              "</Contents>"));
    return root;
}

class ControlInputRightsTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterControls();
        exec(QStringLiteral("create table 审计(动作 varchar(20))"));
        exec(QStringLiteral("alter table 客户 add 联系人 varchar(200)"));
        exec(QStringLiteral("update 客户 set 联系人='张三 √ 经理' where ID=1"));
        const auto design = CustomerPanel();
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kPanelNode, 0, QStringLiteral("客户"), 2, 0}, design.get()));
        MenuNodeItem node;
        node.ID = kPanelNode;
        node.NodeType = 2;
        node.NodeName = QStringLiteral("客户");
        node.NodeShow = 1;
        QString ctrlSet = QStringLiteral("<Data>");
        for (const char *name : {"客户名称", "电话", "客户类别", "地区", "建档日期", "备注", "标签", "选项", "分组", "照片", "附件", "联系组"})
            ctrlSet += QStringLiteral("<CTRL Name=\"%1\" ReadOnly=\"1\"/>").arg(QString::fromUtf8(name));
        ctrlSet += QStringLiteral("<CTRL Name=\"审核\" Hide=\"1\"/><CTRL Name=\"作废\" Disabled=\"1\"/>"
                                  "<CTRL Name=\"暗组\" Hide=\"1\"/><CTRL Name=\"客户面板\" NoAdd=\"1\"/></Data>");
        node.CtrlSet = ctrlSet;
        mainFrame.NodeList = {node};
        SetMainWindow(mainFrame.hwnd());
        SetLoginState(LoginState{8, QStringLiteral("张三"), QStringLiteral("01"), QStringLiteral("00"), {}});
    }

    void TearDown() override
    {
        SetMainWindow(0);
        LocalPanelTest::TearDown();
    }

    static QWidget *Control(const PanelHost &host, const QString &name)
    {
        for (const KeyValueItem &item : host.Controls)
            if (item.Name == name)
                return item.Value.data();
        return nullptr;
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    QString Stored(const QString &column)
    {
        return ValueAsText(QStringLiteral("select %1 from 客户 where ID=1").arg(column));
    }

    QString ValueAsText(const QString &sql)
    {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(sql)) << qPrintable(rs.GetLastErrorText());
        return rs.IsEof() ? QStringLiteral("<none>") : rs.GetFieldTextAt(0, 2, 1);
    }

    QStringList Audit()
    {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select 动作 from 审计 order by 动作"))) << qPrintable(rs.GetLastErrorText());
        QStringList actions;
        for (; rs.IsOpen() && !rs.IsEof(); rs.MoveNext())
            actions << rs.GetFieldTextAt(0, 2, 1);
        return actions;
    }

    // The clerk works on the opened panel as a user would.
    void ExpectRightsHold(PanelHost &host, QWidget *window)
    {
        ASSERT_TRUE(waitUntil([&] { return host.CurrentKeyValue == QStringLiteral("1"); }));
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, vesk::test::kPatienceMs));
        const QStringList names = {QStringLiteral("客户名称"), QStringLiteral("电话"), QStringLiteral("客户类别"),
                                   QStringLiteral("地区"), QStringLiteral("建档日期"), QStringLiteral("备注"),
                                   QStringLiteral("标签"), QStringLiteral("选项"), QStringLiteral("内选"),
                                   QStringLiteral("联系人")};
        QStringList before;
        for (const QString &name : names)
            before << host.GetControlValue(name);
        EXPECT_EQ(before.mid(0, 6), (QStringList{QStringLiteral("华北贸易"), QStringLiteral("010-65432100"),
                                                 QStringLiteral("批发"), QStringLiteral("北京"),
                                                 QStringLiteral("2023-05-06"), QStringLiteral("老客户")}));
        EXPECT_EQ(before.last(), QStringLiteral("张三 √ 经理"));

        // Typing into the edit, the rich edit, the editable drop-down and the date.
        for (const char *name : {"客户名称", "电话", "客户类别", "建档日期"}) {
            QWidget *control = Control(host, QString::fromUtf8(name));
            ASSERT_NE(control, nullptr) << name;
            QWidget *typed = control;
            if (auto *combo = qobject_cast<QComboBox *>(control))
                typed = combo->lineEdit();
            typed->setFocus();
            QTest::keyClicks(typed, QStringLiteral("19"));
            QTest::keyClick(typed, Qt::Key_Backspace);
            QTest::keyClick(typed, Qt::Key_Up);
            QTest::keyClick(typed, Qt::Key_Down);
            // Nor does a list or a calendar open to choose from.
            QTest::keyClick(typed, Qt::Key_F4);
            QTest::keyClick(typed, Qt::Key_Down, Qt::AltModifier);
            Settle();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << name;
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        }
        // Choosing in the drop-downs by key, wheel and mouse; the list-only one opens no list.
        for (const char *name : {"客户类别", "地区"}) {
            auto *combo = qobject_cast<QComboBox *>(Control(host, QString::fromUtf8(name)));
            ASSERT_NE(combo, nullptr) << name;
            combo->setFocus();
            QTest::keyClick(combo, Qt::Key_Down);
            QTest::keyClick(combo, Qt::Key_End);
            QTest::keyClick(combo, Qt::Key_PageDown);
            QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(combo, &wheel);
            QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, QPoint(combo->width() - 5, combo->height() / 2));
            Settle();
            EXPECT_FALSE(combo->view()->isVisible()) << name;
            combo->hidePopup();
        }
        // Clicking the check box and the radio buttons; Space on the radio buttons.
        for (const char *name : {"备注", "选项", "内选"}) {
            QWidget *button = Control(host, QString::fromUtf8(name));
            ASSERT_NE(button, nullptr) << name;
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
        }
        for (const char *name : {"选项", "内选"}) {
            QWidget *button = Control(host, QString::fromUtf8(name));
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Space);
        }
        // Ticking an item of the check list.
        auto *list = dynamic_cast<CCheckListBoxCh *>(Control(host, QStringLiteral("标签")));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 3);
        list->setFocus();
        list->setCurrentRow(1);
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_FALSE(list->item(1)->flags() & Qt::ItemIsUserCheckable);
        Settle();
        // Double clicks on the contact's name, tick and post open no editor and turn
        // no tick.
        auto *contacts = dynamic_cast<CSelfListCtrl *>(Control(host, QStringLiteral("联系人")));
        ASSERT_NE(contacts, nullptr);
        ASSERT_TRUE(contacts->isVisibleTo(window));
        ASSERT_EQ(contacts->rowCount(), 1);
        for (int column = 0; column < 3; ++column) {
            const QRect cell = contacts->visualItemRect(contacts->item(0, column));
            QTest::mouseDClick(contacts->viewport(), Qt::LeftButton, {}, cell.center());
            Settle();
            EXPECT_FALSE(contacts->InPlaceEdit()->isVisible()) << column;
            EXPECT_FALSE(contacts->InPlaceCombo()->isVisible()) << column;
        }

        QStringList after;
        for (const QString &name : names)
            after << host.GetControlValue(name);
        EXPECT_EQ(after, before);

        // The picture and the attachment are only looked at, saved and downloaded.
        const auto enabled = [](QMenu &menu) {
            QList<bool> states;
            for (const QAction *action : menu.actions())
                states << action->isEnabled();
            return states;
        };
        auto *picture = dynamic_cast<CPictureCh *>(Control(host, QStringLiteral("照片")));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(enabled(*picture->PopupMenu()), (QList<bool>{false, false, true, true, true, false}));
        auto *attachment = dynamic_cast<COleContainer *>(Control(host, QStringLiteral("附件")));
        ASSERT_NE(attachment, nullptr);
        EXPECT_EQ(enabled(*attachment->PopupMenu()), (QList<bool>{false, false, true, false}));
        attachment->SetValue(QStringLiteral("合同.pdf:x1"));
        attachment->OnMenuCommand(COleContainer::ID_DELETE);
        EXPECT_EQ(attachment->GetValue(), QStringLiteral("合同.pdf:x1"));

        // The save stores nothing the clerk did.
        boxes.clear();
        ControlCommandRecord save;
        SendDataChange(window, CMD_SAVE, &save);
        waitUntil([&] { return boxes.count() > 0; });
        EXPECT_EQ(Stored(QStringLiteral("客户名称")), QStringLiteral("华北贸易"));
        EXPECT_EQ(Stored(QStringLiteral("电话")), QStringLiteral("010-65432100"));
        EXPECT_EQ(Stored(QStringLiteral("客户类别")), QStringLiteral("批发"));
        EXPECT_EQ(Stored(QStringLiteral("地区")), QStringLiteral("北京"));
        EXPECT_TRUE(Stored(QStringLiteral("建档日期")).startsWith(QStringLiteral("2023-05-06")));
        EXPECT_EQ(Stored(QStringLiteral("备注")), QStringLiteral("老客户"));
        EXPECT_EQ(Stored(QStringLiteral("联系人")), QStringLiteral("张三 √ 经理"));

        // The hot keys: the hidden, the disabled and the one in a hidden group box run
        // nothing; S presses the shown button listed after the hidden one.
        EXPECT_TRUE(Control(host, QStringLiteral("审核"))->isHidden());
        EXPECT_FALSE(Control(host, QStringLiteral("作废"))->isEnabled());
        Control(host, QStringLiteral("记录"))->setFocus();
        for (Qt::Key key : {Qt::Key_S, Qt::Key_D, Qt::Key_G, Qt::Key_K}) {
            QTest::keyClick(window, key);
            Settle();
        }
        EXPECT_EQ(Audit(), (QStringList{QStringLiteral("备审"), QStringLiteral("记录")}));
        // Command 42, as a configured message sends it, presses no hidden or disabled button.
        for (const char *name : {"审核", "作废", "内部"}) {
            ControlCommandRecord press;
            EXPECT_EQ(SendDataChange(Control(host, QString::fromUtf8(name)), CMD_PRESS, &press), 0) << name;
        }
        ControlCommandRecord press;
        EXPECT_EQ(SendDataChange(Control(host, QStringLiteral("记录")), CMD_PRESS, &press), 1);
        Settle();
        EXPECT_EQ(Audit(), (QStringList{QStringLiteral("备审"), QStringLiteral("记录"), QStringLiteral("记录")}));

        // The rights on the panel itself: no adding.
        boxes.clear();
        ControlCommandRecord add;
        EXPECT_EQ(SendDataChange(window, CMD_ADD, &add), 0);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您的权限不允许增加")});
        grabToPng(window, QStringLiteral("control-rights-%1-%2").arg(host.IsDialog() ? "dialog" : "form",
                                                                      onPostgres() ? "pg" : "sqlite"));
        exec(QStringLiteral("delete from 审计"));
    }

    CMainFrame mainFrame;
};

TEST_P(ControlInputRightsTest, ReadOnlyControlsTakeNoInputAndHiddenButtonsNoKeysInBothHosts)
{
    {
        CMyLog dialog;
        dialog.SetNodeID(kPanelNode);
        dialog.SetParameter(kFirstCustomer);
        dialog.OnInitDialog();
        ASSERT_NO_FATAL_FAILURE(ExpectRightsHold(dialog, &dialog));
    }
    CSheetFormView form(nullptr);
    form.resize(620, 400);
    SheetTabItem sheet{kPanelNode, QStringLiteral("× 客户"), 0, 0, 0, kFirstCustomer};
    platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
    ASSERT_NO_FATAL_FAILURE(ExpectRightsHold(form, &form));
}

VESK_DATABASE_TEST_SUITE(ControlInputRightsTest);

} // namespace
} // namespace vesk::test
