// The panel engine with the run-time controls themselves, on both engines and in
// both hosts: a clerk opens the customer panel for record 1 with the opener's
// parameter; the data request fills every control (the balance with the system's
// decimals), the clerk group's rights hide the phone and lock the remark, and
// Tab and Enter walk the controls that are left by their tab indexes.
#include "control_test_support.h"

#include "../runtime/panel_engine_fixture.h"
#include "support/grab_png.h"

#include "controls/date_time_ctrl_ch.h"
#include "controls/edit_ch.h"
#include "controls/register_controls.h"
#include "runtime/my_log.h"
#include "runtime/sheet_form_view.h"

#include "core/request_environment.h"
#include "shell/main_frame.h"
#include "shell/sheet_tab_item.h"
#include "support/event_wait.h"

#include <QTest>

namespace vesk::test {
namespace {

constexpr int kPanelNode = 311;

const QString kFirstCustomer = QStringLiteral("<Contents><ITEM KEY=\"客户编号\">1</ITEM></Contents>");

// Four edits and a date field, each with its place in the tab order.
std::unique_ptr<CDlgFile> CustomerPanel()
{
    auto root = PanelDesign(QSize(420, 260), QStringLiteral("客户"), QStringLiteral("客户面板"), 2);
    root->Str3 = QStringLiteral("select * from 客户 where ID=?客户编号");
    root->Str4 = QStringLiteral("客户");
    root->Str5 = QStringLiteral("ID");
    const struct {
        const char *name;
        int kind, tabIndex;
    } controls[] = {{"客户名称", 3, 0}, {"电话", 3, 1}, {"备注", 3, 2}, {"余额", 3, 3}, {"建档日期", 7, 4}};
    int top = 20;
    for (const auto &c : controls) {
        CDlgFile &control = AddControl(*root, c.kind, {110, top, 200, 22}, QString::fromUtf8(c.name));
        SlotI(control, 4) = c.tabIndex;
        if (c.kind == 3)
            SlotE(control, 0) = -1; // no input assist
        top += 32;
    }
    return root;
}

class PanelEngineControlsTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterControls();
        UseSoftPrecision(2);
        const auto design = CustomerPanel();
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kPanelNode, 0, QStringLiteral("客户"), 2, 0}, design.get()));
        // The clerk's group may see the panel; its rights hide one control and lock
        // another.
        MenuNodeItem node;
        node.ID = kPanelNode;
        node.NodeType = 2;
        node.NodeName = QStringLiteral("客户");
        node.NodeShow = 1;
        node.CtrlSet = QStringLiteral("<Data><CTRL Name=\"电话\" Hide=\"1\"/><CTRL Name=\"备注\" Disabled=\"1\"/></Data>");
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

    static QString Focused(const PanelHost &host)
    {
        QWidget *focus = QApplication::focusWidget();
        for (const KeyValueItem &item : host.Controls)
            if (focus && item.Value && (item.Value == focus || item.Value->isAncestorOf(focus)))
                return item.Name;
        return QStringLiteral("-");
    }

    // Everything the clerk sees of the opened panel, then the walk with the keys.
    void ExpectFilledLockedAndWalked(PanelHost &host, QWidget *window)
    {
        ASSERT_EQ(host.Controls.GetSize(), 5);
        EXPECT_EQ(host.CurrentKeyValue, QStringLiteral("1"));
        const QList<QPair<QString, QString>> shown = {
            {QStringLiteral("客户名称"), QStringLiteral("华北贸易")}, {QStringLiteral("电话"), QStringLiteral("010-65432100")},
            {QStringLiteral("备注"), QStringLiteral("老客户")},       {QStringLiteral("余额"), QStringLiteral("1234.57")},
            {QStringLiteral("建档日期"), QStringLiteral("2023-05-06")}};
        for (const auto &[name, value] : shown) {
            EXPECT_EQ(host.GetControlValue(name), value) << qPrintable(name);
            EXPECT_EQ(qobject_cast<QLineEdit *>(Control(host, name)) != nullptr, name != QStringLiteral("建档日期"));
        }
        EXPECT_TRUE(Control(host, QStringLiteral("电话"))->isHidden());
        EXPECT_FALSE(Control(host, QStringLiteral("备注"))->isEnabled());
        EXPECT_TRUE(Control(host, QStringLiteral("余额"))->isEnabled());
        EXPECT_FALSE(Control(host, QStringLiteral("客户名称"))->isHidden());

        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, vesk::test::kPatienceMs));
        Control(host, QStringLiteral("客户名称"))->setFocus();
        QStringList walked;
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Return}) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QCoreApplication::processEvents();
            walked << Focused(host);
        }
        // The hidden phone and the locked remark are passed over; the walk rounds.
        EXPECT_EQ(walked, (QStringList{QStringLiteral("余额"), QStringLiteral("建档日期"), QStringLiteral("客户名称"),
                                       QStringLiteral("余额")}));
        EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
        grabToPng(window, QStringLiteral("controls-engine-clerk-%1-%2")
                              .arg(host.IsDialog() ? "dialog" : "form", onPostgres() ? "pg" : "sqlite"));
    }

    CMainFrame mainFrame;
};

TEST_P(PanelEngineControlsTest, AClerkGetsRecordOneFilledWithHiddenAndLockedControlsAndWalksWithTheKeys)
{
    {
        CMyLog dialog;
        dialog.SetNodeID(kPanelNode);
        dialog.SetParameter(kFirstCustomer);
        dialog.OnInitDialog();
        ASSERT_NO_FATAL_FAILURE(ExpectFilledLockedAndWalked(dialog, &dialog));
    }
    CSheetFormView form(nullptr);
    form.resize(420, 235);
    SheetTabItem sheet{kPanelNode, QStringLiteral("× 客户"), 0, 0, 0, kFirstCustomer};
    platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
    ASSERT_NO_FATAL_FAILURE(ExpectFilledLockedAndWalked(form, &form));
}

VESK_DATABASE_TEST_SUITE(PanelEngineControlsTest);

} // namespace
} // namespace vesk::test
