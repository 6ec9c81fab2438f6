// Tab and Enter in a running panel: the focused value control hands them to the
// host, which moves the focus to the control with the next tab index. The dialog
// does so for the panel types that enter records, Enter only after the key is
// through; the tab form always, at once. A drop-down whose inner edit has the
// focus is found as its parent.
#include "panel_engine_fixture.h"

#include "runtime/control_command.h"
#include "runtime/control_factory.h"
#include "runtime/my_log.h"
#include "runtime/panel_host.h"
#include "runtime/sheet_form_view.h"

#include "shell/sheet_tab_item.h"
#include "support/event_wait.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace vesk::test {
namespace {

constexpr int kKeysPanel = 901;

// A drop-down of its own class whose focus sits in an inner edit, answering Enter
// or Tab as the drop-down does: the host moves the focus on from its tab index.
class EditableDropDown : public QWidget, public platform::MessageTarget, public RuntimeClass {
public:
    explicit EditableDropDown(QWidget *parent) : QWidget(parent), platform::MessageTarget(this)
    {
        auto *inner = new QLineEdit(this);
        inner->setGeometry(0, 0, 150, 22);
        setFocusProxy(inner);
    }
    QString GetRuntimeClassName() const override { return QStringLiteral("CListBoxCh"); }
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        ControlCommandRecord *record = CommandRecordOf(lParam);
        if (msg != WM_DATACHANGE || wParam != CMD_ENTER_OR_TAB || !record)
            return 0;
        const int tabIndex = property(PanelHost::TabIndexProperty).toInt();
        ControlCommandRecord next;
        next.value = QString::number(tabIndex);
        SendDataChange(parentWidget(), CMD_ENTER_OR_TAB, &next);
        record->value = QStringLiteral("1");
        return 1;
    }
};

class PanelKeysTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        previous_ = FindControlKind(CONTROL_DROPDOWN);
        ASSERT_TRUE(RegisterControlKind(CONTROL_DROPDOWN, [](const CDlgFile &, const ControlSite &site) {
            auto *dropDown = new EditableDropDown(site.Parent);
            dropDown->setGeometry(site.Rect);
            return dropDown;
        }));
    }
    void TearDown() override
    {
        RegisterControlKind(CONTROL_DROPDOWN, previous_);
        LocalPanelTest::TearDown();
    }

    // Created in the order B, A, C, D, E, F with the tab indexes 0, 2, 1, none, 3
    // (a date field) and 4 (a drop-down), so that the tab order differs from the
    // order the window system would walk.
    void StoreKeysPanel(int panelType, int enterOk = 0, int node = kKeysPanel)
    {
        auto root = PanelDesign(QSize(400, 300), QStringLiteral("按键"), QStringLiteral("按键"), panelType);
        SetDesignE(*root, 4, enterOk);
        const struct {
            int kind;
            const char *name;
            int tabIndex;
        } controls[] = {{3, "B", 0}, {3, "A", 2}, {3, "C", 1}, {3, "D", -1}, {7, "E", 3}, {6, "F", 4}};
        int y = 0;
        for (const auto &c : controls)
            AddControl(*root, c.kind, {10, y += 30, 200, 22}, QString::fromUtf8(c.name)).Page = c.tabIndex;
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{node, 0, QStringLiteral("按键"), 2, 0}, root.get()));
    }

    static QWidget *Control(const PanelHost &host, const char *name)
    {
        for (const KeyValueItem &item : host.Controls)
            if (item.Name == QString::fromUtf8(name))
                return item.Value.data();
        return nullptr;
    }

    // The name of the control that has the focus (or holds it in an inner widget).
    static QString Focused(const PanelHost &host)
    {
        QWidget *focus = QApplication::focusWidget();
        for (const KeyValueItem &item : host.Controls)
            if (focus && (item.Value == focus || item.Value->isAncestorOf(focus)))
                return item.Name;
        return QStringLiteral("-");
    }

    // Presses the key where the focus is and lets posted work run; the control
    // focused afterwards.
    static QString Press(const PanelHost &host, Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
        return Focused(host);
    }

    template <class Host>
    static void Activate(Host &host)
    {
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host, vesk::test::kPatienceMs));
    }

    // The panel of `node` in a dialog in front, with the focus in control B.
    static void OpenInFront(CMyLog &dialog, int node)
    {
        dialog.SetNodeID(node);
        ASSERT_TRUE(dialog.LoadPanel());
        ASSERT_NO_FATAL_FAILURE(Activate(dialog));
        Control(dialog, "B")->setFocus();
        ASSERT_EQ(Focused(dialog), QStringLiteral("B"));
    }

private:
    ControlBuilder previous_;
};

TEST_P(PanelKeysTest, TabAndEnterWalkTheControlsByTabIndexInADialogThatEntersRecords)
{
    ASSERT_NO_FATAL_FAILURE(StoreKeysPanel(2));
    CMyLog dialog;
    ASSERT_NO_FATAL_FAILURE(OpenInFront(dialog, kKeysPanel));

    // Tab through the whole order and round again to index 0, then Enter the same
    // way; the focus in the drop-down sits in its inner edit.
    QStringList walked;
    for (int i = 0; i < 5; ++i) {
        walked << Press(dialog, Qt::Key_Tab);
        if (walked.last() == QLatin1String("F")) {
            EXPECT_NE(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
        }
    }
    EXPECT_EQ(walked, (QStringList{"C", "A", "E", "F", "B"}));
    walked.clear();
    for (int i = 0; i < 5; ++i)
        walked << Press(dialog, Qt::Key_Return);
    EXPECT_EQ(walked, (QStringList{"C", "A", "E", "F", "B"}));

    // A control without a place in the order lets the window system move on.
    Control(dialog, "D")->setFocus();
    EXPECT_EQ(Press(dialog, Qt::Key_Tab), QStringLiteral("E"));

    // Controls that rights hid or locked are passed over, index 0 as well when the
    // walk rounds.
    const auto send = [&](const char *name, int code) {
        ControlCommandRecord record;
        record.target = QString::fromUtf8(name);
        EXPECT_EQ(SendToWnd(&dialog, code, &record), 1) << name;
    };
    send("A", CMD_HIDE);
    send("E", CMD_DISABLE);
    Control(dialog, "B")->setFocus();
    walked.clear();
    for (int i = 0; i < 3; ++i)
        walked << Press(dialog, Qt::Key_Tab);
    EXPECT_EQ(walked, (QStringList{"C", "F", "B"}));
    send("B", CMD_HIDE);
    Control(dialog, "F")->setFocus();
    EXPECT_EQ(Press(dialog, Qt::Key_Return), QStringLiteral("C"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(PanelKeysTest, DialogsOfOtherPanelTypesAndEnterOkLeaveTheWalkAlone)
{
    // Panel type 0: Tab is the window system's, in creation order; Enter does nothing.
    ASSERT_NO_FATAL_FAILURE(StoreKeysPanel(0));
    {
        CMyLog dialog;
        ASSERT_NO_FATAL_FAILURE(OpenInFront(dialog, kKeysPanel));
        EXPECT_EQ(Press(dialog, Qt::Key_Tab), QStringLiteral("A"));
        EXPECT_EQ(Press(dialog, Qt::Key_Return), QStringLiteral("A"));
        EXPECT_TRUE(dialog.isVisible());
    }
    // EnterOk: Enter is the panel's OK, not a step to the next control; Tab still
    // walks, and the OK of panel type 2 closes the dialog.
    ASSERT_NO_FATAL_FAILURE(StoreKeysPanel(2, 1, kKeysPanel + 1));
    CMyLog dialog;
    ASSERT_NO_FATAL_FAILURE(OpenInFront(dialog, kKeysPanel + 1));
    ASSERT_EQ(dialog.EnterOk, 1);
    EXPECT_EQ(Press(dialog, Qt::Key_Tab), QStringLiteral("C"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

TEST_P(PanelKeysTest, TheTabFormWalksOnTabAndEnterForEveryPanel)
{
    ASSERT_NO_FATAL_FAILURE(StoreKeysPanel(0));
    CSheetFormView form(nullptr);
    form.resize(500, 400);
    SheetTabItem sheet{kKeysPanel, QStringLiteral("× 按键"), 0, 0, 0, {}};
    platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
    ASSERT_EQ(form.Controls.GetSize(), 6);
    ASSERT_NO_FATAL_FAILURE(Activate(form));
    Control(form, "B")->setFocus();
    QStringList walked;
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Tab})
        walked << Press(form, key);
    EXPECT_EQ(walked, (QStringList{"C", "A", "E", "F", "B"}));
    EXPECT_EQ(boxes.count(), 0);
}

VESK_DATABASE_TEST_SUITE(PanelKeysTest);

} // namespace
} // namespace vesk::test
