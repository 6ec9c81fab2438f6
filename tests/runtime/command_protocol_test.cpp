// Commands between the controls of a panel and their host: delivery by name, the
// host's own codes in both windows, and button hot keys as shortcuts of the panel's
// window. A kind registered by a test stands for a control class of its own, as the
// control classes register themselves in the table.
#include "panel_engine_fixture.h"

#include "runtime/control_command.h"
#include "runtime/control_factory.h"
#include "runtime/design_slots.h"
#include "runtime/my_log.h"
#include "runtime/panel_steps.h"
#include "runtime/sheet_form_view.h"

#include "core/registered_messages.h"
#include "core/request_command.h"
#include "core/result_rows.h"
#include "platform/window_message.h"
#include "support/event_wait.h"

#include <QTest>
#include <QTimer>

namespace vesk::test {
namespace {

// A button of its own class that notes each command it gets.
class RecordingButton : public QWidget, public platform::MessageTarget, public RuntimeClass {
public:
    RecordingButton(const CDlgFile &record, QWidget *parent)
        : QWidget(parent)
        , platform::MessageTarget(this)
        , name(DesignS(record, 0))
    {
    }
    QString GetRuntimeClassName() const override { return QStringLiteral("CWBButton"); }
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM) override
    {
        if (msg != WM_DATACHANGE)
            return 0;
        codes.append(int(wParam));
        return wParam == CMD_PRESS ? 1 : 0;
    }
    QString name;
    QList<int> codes;
};

class CommandProtocolTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        previousButton_ = FindControlKind(CONTROL_BUTTON);
        ASSERT_TRUE(RegisterControlKind(CONTROL_BUTTON, [](const CDlgFile &record, const ControlSite &site) {
            auto *button = new RecordingButton(record, site.Parent);
            button->setGeometry(site.Rect);
            return button;
        }));
        // The panel keeps the default name "Dlg0", and so does one of its controls.
        auto root = PanelDesign(QSize(400, 300), QStringLiteral("命令"));
        AddControl(*root, 3, {10, 10, 100, 22}, QStringLiteral("Edit1"));
        AddControl(*root, 3, {10, 40, 100, 22}, QStringLiteral("Edit1"));
        AddControl(*root, 1, {10, 70, 100, 22}, QStringLiteral("Dlg0"), QStringLiteral("同名"));
        AddControl(*root, 12, {10, 100, 80, 30}, QStringLiteral("Btn"), QStringLiteral("按钮")).Int8 = 0x72;
        AddControl(*root, 12, {100, 100, 80, 30}, QStringLiteral("Btn2"), QStringLiteral("按钮2")).Int8 = 0x72;
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{601, 0, QStringLiteral("命令"), 2, 0}, root.get()));
    }

    void TearDown() override
    {
        RegisterControlKind(CONTROL_BUTTON, previousButton_);
        SetMainWindow(0);
        PanelEngineTest::TearDown();
    }

    std::unique_ptr<CMyLog> LoadedDialog()
    {
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(601);
        EXPECT_TRUE(dialog->LoadPanel());
        return dialog;
    }

    static PlaceholderControl *Edit(const PanelHost &host, int index)
    {
        return dynamic_cast<PlaceholderControl *>(host.Controls[index].Value.data());
    }
    static RecordingButton *Button(const PanelHost &host, int index)
    {
        return dynamic_cast<RecordingButton *>(host.Controls[index].Value.data());
    }

private:
    ControlBuilder previousButton_;
};

TEST_P(CommandProtocolTest, ACommandReachesTheFirstControlOfItsNameOnly)
{
    auto dialog = LoadedDialog();
    ASSERT_EQ(dialog->Controls.GetSize(), 5);
    ASSERT_NE(Button(*dialog, 3), nullptr); // the registered class, not the stand-in

    ControlCommandRecord set;
    set.target = QStringLiteral("Edit1");
    set.value = QStringLiteral("甲");
    EXPECT_EQ(SendToWnd(dialog.get(), CMD_SET_VALUE, &set), 1);
    EXPECT_EQ(set.delivered, 1);
    EXPECT_EQ(Edit(*dialog, 0)->Value(), QStringLiteral("甲"));
    EXPECT_TRUE(Edit(*dialog, 1)->Value().isEmpty());

    ControlCommandRecord get;
    get.target = QStringLiteral("Edit1");
    EXPECT_EQ(SendToWnd(dialog.get(), CMD_GET_VALUE, &get), 1);
    EXPECT_EQ(get.value, QStringLiteral("甲"));

    // A code the control does not answer: delivered, answered 0, nothing changed.
    ControlCommandRecord other;
    other.target = QStringLiteral("Edit1");
    other.value = QStringLiteral("乙");
    EXPECT_EQ(SendToWnd(dialog.get(), CMD_APPEND_TEXT, &other), 0);
    EXPECT_EQ(other.delivered, 1);
    EXPECT_EQ(Edit(*dialog, 0)->Value(), QStringLiteral("甲"));
}

TEST_P(CommandProtocolTest, TargetsSplitAtTheFirstColonAfterTheName)
{
    auto dialog = LoadedDialog();
    const struct {
        const char *target;
        LRESULT result;
        const char *target_after, *part_after;
    } cases[] = {
        {"Edit1:部分:二", 1, "Edit1", "部分:二"},
        {":Edit1", 0, ":Edit1", "原来"}, // a leading colon splits nothing: no such name
        {"Nobody", 0, "Nobody", "原来"},
        {"Nobody:x", 0, "Nobody", "x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        ControlCommandRecord record;
        record.target = QString::fromUtf8(c.target);
        record.part = QStringLiteral("原来");
        record.value = QStringLiteral("值");
        record.delivered = 7; // whatever the sender left is kept when nothing is found
        EXPECT_EQ(SendToWnd(dialog.get(), CMD_SET_VALUE, &record), c.result);
        EXPECT_EQ(record.target, QString::fromUtf8(c.target_after));
        EXPECT_EQ(record.part, QString::fromUtf8(c.part_after));
        EXPECT_EQ(record.delivered, c.result ? 1 : 7);
        EXPECT_EQ(record.value, QStringLiteral("值"));
    }
    EXPECT_EQ(Edit(*dialog, 0)->Part(), QStringLiteral("部分:二"));
    // No record, no delivery.
    EXPECT_EQ(platform::SendMessage(dialog.get(), WM_SENDTOWND, CMD_SET_VALUE, 0), 0);
}

TEST_P(CommandProtocolTest, AControlNamedLikeThePanelGetsTheCommandAfterTheHost)
{
    auto dialog = LoadedDialog();
    ASSERT_EQ(dialog->Name, QStringLiteral("Dlg0"));
    ControlCommandRecord record;
    record.target = QStringLiteral("Dlg0");
    // The host sets its read-only flag (1); then the control of that name, which does
    // not know the code, answers last (0).
    EXPECT_EQ(SendToWnd(dialog.get(), CMD_SET_READ_ONLY, &record), 0);
    EXPECT_EQ(dialog->ROnly, 1);
    EXPECT_EQ(record.delivered, 1);
    ControlCommandRecord value;
    value.target = QStringLiteral("Dlg0");
    value.value = QStringLiteral("同名值");
    EXPECT_EQ(SendToWnd(dialog.get(), CMD_SET_VALUE, &value), 1);
    EXPECT_EQ(Edit(*dialog, 2)->Value(), QStringLiteral("同名值"));
}

TEST_P(CommandProtocolTest, AControlThatIsGoneStopsTheSearchWithoutAnAnswer)
{
    auto dialog = LoadedDialog();
    delete Edit(*dialog, 0);
    ControlCommandRecord record;
    record.target = QStringLiteral("Edit1");
    record.value = QStringLiteral("丙");
    EXPECT_EQ(SendToWnd(dialog.get(), CMD_SET_VALUE, &record), 0);
    EXPECT_EQ(record.delivered, 0);
    EXPECT_TRUE(Edit(*dialog, 1)->Value().isEmpty()); // its namesake is never reached
}

TEST_P(CommandProtocolTest, DialogHostCodes)
{
    auto dialog = LoadedDialog();
    ControlCommandRecord record;
    EXPECT_EQ(SendDataChange(dialog.get(), CMD_SET_NO_ADD, &record), 1);
    EXPECT_EQ(SendDataChange(dialog.get(), CMD_SET_NO_DELETE, &record), 1);
    EXPECT_EQ(dialog->NoAdd, 1);
    EXPECT_EQ(dialog->NoDelete, 1);
    EXPECT_EQ(dialog->ROnly, 0);
    for (int unknown : {-1, 33, 99})
        EXPECT_EQ(SendDataChange(dialog.get(), unknown, &record), 0) << unknown;

    // The posted close, without a record, ends the dialog with 0.
    QTimer::singleShot(0, dialog.get(), [&] { platform::PostMessage(dialog.get(), WM_DATACHANGE, CMD_CLOSE, 0); });
    EXPECT_EQ(dialog->DoModal(), 0);
    // Cancel ends it as cancelled.
    auto second = LoadedDialog();
    QTimer::singleShot(0, second.get(), [&] { EXPECT_EQ(SendDataChange(second.get(), CMD_CANCEL, &record), 1); });
    EXPECT_EQ(second->DoModal(), platform::IDCANCEL);
}

TEST_P(CommandProtocolTest, DetailDeleteDataHasOneItemPerDetailListThatAnswers)
{
    auto dialog = LoadedDialog();
    EXPECT_TRUE(dialog->CollectDetailData().isEmpty()); // no detail lists
    // Lists the host cannot describe add nothing.
    dialog->ChildTable = QStringLiteral("明细;;Edit1");
    QList<QPair<QString, QString>> items;
    ASSERT_TRUE(ReadKeyedItems(dialog->CollectDetailData(), QStringLiteral("KEY"), &items));
    EXPECT_TRUE(items.isEmpty());
}

TEST_P(CommandProtocolTest, TabFormCodesCloseItsTabAndTakeTheRights)
{
    RecordingMainWindow main;
    SetMainWindow(main.hwnd());
    CSheetFormView form(nullptr);
    form.resize(500, 400);
    SheetTabItem sheet{601, QStringLiteral("× 命令"), 0, 0, 0, {}};
    platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
    ASSERT_EQ(form.Controls.GetSize(), 5);
    ControlCommandRecord record;
    // The group's rights on the panel itself hold in a tab as in a dialog.
    for (int code : {CMD_SET_READ_ONLY, CMD_SET_NO_ADD, CMD_SET_NO_DELETE})
        EXPECT_EQ(SendDataChange(&form, code, &record), 1) << code;
    EXPECT_EQ(form.ROnly + form.NoAdd + form.NoDelete, 3);
    for (int code : {CMD_OK, CMD_CANCEL})
        EXPECT_EQ(SendDataChange(&form, code, &record), 1) << code;
    EXPECT_EQ(platform::SendMessage(&form, WM_DATACHANGE, CMD_CLOSE, 0), 1);
    EXPECT_EQ(main.removed, 3);
}

// Code 70 sends "numbers&text" as a short message: the numbers before the first
// "&", the rest as the text; both must be there, and the dialog also refuses a
// parameter ("?" and a name) left in either. The answer is 0 whatever happened.
TEST_P(CommandProtocolTest, ShortMessagesGoAsNumbersAndTextAndOnlyTheDialogRefusesAParameterLeft)
{
    auto recorder = std::make_shared<RecordingExecutor>(service);
    SetLocalExecutor(recorder);
    auto dialog = LoadedDialog();
    CSheetFormView form(nullptr);
    form.resize(500, 400);
    SheetTabItem sheet{601, QStringLiteral("× 命令"), 0, 0, 0, {}};
    platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
    const auto sent = [&](PanelHost &host, const char *value) {
        recorder->requests.clear();
        ControlCommandRecord record;
        record.value = QString::fromUtf8(value);
        EXPECT_EQ(SendDataChange(host.HostWindow(), CMD_SEND_SMS, &record), 0) << value;
        QStringList messages;
        for (const auto &request : recorder->requests)
            if (request->Command == RequestCommand::QueueMessage)
                messages << request->FileName + u'|' + request->TableName;
        return messages;
    };
    const struct {
        const char *value;
        QStringList dialog, form; // "numbers|text" of each message request
    } cases[] = {
        {"13800000001,010-65432100&明天开会", {"13800000001,010-65432100|明天开会"}, {"13800000001,010-65432100|明天开会"}},
        {"13800000001&&b", {"13800000001|&b"}, {"13800000001|&b"}},
        {"&text", {}, {}},
        {"13800000001&", {}, {}},
        {"no ampersand", {}, {}},
        {"?电话&你好", {}, {"?电话|你好"}},
        {"13800000001&余额?x", {}, {"13800000001|余额?x"}},
        // A "?" that no name follows is the message's own.
        {"13800000001&明天能到吗? 请回复?", {"13800000001|明天能到吗? 请回复?"}, {"13800000001|明天能到吗? 请回复?"}},
    };
    qsizetype queued = 0;
    for (const auto &c : cases) {
        EXPECT_EQ(sent(*dialog, c.value), c.dialog) << c.value;
        EXPECT_EQ(sent(form, c.value), c.form) << c.value;
        queued += c.dialog.size() + c.form.size();
    }
    // Without the SMS server program each message sent is refused, and said so;
    // nothing else is told.
    EXPECT_EQ(boxes.count(), queued) << qPrintable(boxes.texts().join(u'|'));
    for (const QString &text : boxes.texts())
        EXPECT_TRUE(text.endsWith(QStringLiteral("短信没有加入发送队列"))) << qPrintable(text);

    // Numbers a configured message fills in stand whole: their own "&" does not move
    // where the text begins.
    ControlCommandRecord set;
    set.target = QStringLiteral("Edit1");
    set.value = QStringLiteral("13800000001&另一条内容");
    ASSERT_EQ(SendToWnd(dialog.get(), CMD_SET_VALUE, &set), 1);
    recorder->requests.clear();
    SendControlMessages(QStringLiteral("<Contents><ITEM ACCEPT=\"%1\" SENDCON=\"0\" MESSAGETYPE=\"70\" "
                                       "MESSAGEPAR=\"?Edit1&amp;已收费\"/></Contents>")
                            .arg(dialog->Name),
                        Edit(*dialog, 0));
    QStringList messages;
    for (const auto &request : recorder->requests)
        if (request->Command == RequestCommand::QueueMessage)
            messages << request->FileName + u'|' + request->TableName;
    EXPECT_EQ(messages, QStringList{QStringLiteral("13800000001&另一条内容|已收费")});
    SetLocalExecutor(service);
}

TEST_P(CommandProtocolTest, AHotKeyPressesTheFirstButtonListedInThePanelsOwnWindowOnly)
{
    auto first = LoadedDialog();
    auto second = LoadedDialog();
    ASSERT_EQ(first->HotKeys.size(), 2);
    for (CMyLog *dialog : {first.get(), second.get()}) {
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, vesk::test::kPatienceMs));
        QTest::keyClick(dialog, Qt::Key_F3);
    }
    // Each dialog's F3 pressed its own first button, once; never the second one.
    EXPECT_EQ(Button(*first, 3)->codes, QList<int>{CMD_PRESS});
    EXPECT_EQ(Button(*second, 3)->codes, QList<int>{CMD_PRESS});
    EXPECT_TRUE(Button(*first, 4)->codes.isEmpty());
    EXPECT_TRUE(Button(*second, 4)->codes.isEmpty());

    // A dialog that is gone frees its keys; the next one of the same panel has them.
    first.reset();
    second.reset();
    auto third = LoadedDialog();
    third->show();
    third->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(third.get(), vesk::test::kPatienceMs));
    QTest::keyClick(third.get(), Qt::Key_F3);
    EXPECT_EQ(Button(*third, 3)->codes, QList<int>{CMD_PRESS});
    EXPECT_EQ(third->OnHotKey(0x41), 1); // a key nobody has: nothing pressed, still 1
    EXPECT_EQ(Button(*third, 3)->codes.size(), 1);
}

TEST_P(CommandProtocolTest, CommandsFromInsideContainersReachTheirTargetThroughEachParent)
{
    // A tab page holding a group box with two edits, and an edit on the panel.
    auto root = PanelDesign(QSize(500, 400), QStringLiteral("容器"), QStringLiteral("容器面板"));
    CDlgFile &tabs = AddControl(*root, 13, {10, 10, 400, 300}, QStringLiteral("选项卡"));
    CDlgFile &page = AddControl(tabs, 14, {0, 0, 0, 0}, QStringLiteral("Page1"), QStringLiteral("基本"));
    CDlgFile &box = AddControl(page, 2, {5, 5, 300, 150}, QStringLiteral("分组"), QStringLiteral("分组"));
    AddControl(box, 3, {10, 20, 120, 22}, QStringLiteral("内一"));
    AddControl(box, 3, {10, 50, 120, 22}, QStringLiteral("内二"));
    AddControl(*root, 3, {10, 320, 100, 22}, QStringLiteral("外"));
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{602, 0, QStringLiteral("容器"), 2, 0}, root.get()));

    const auto check = [](PanelHost &host) {
        QWidget *inner = nullptr;
        QWidget *outer = nullptr;
        for (const KeyValueItem &item : host.Controls) {
            if (item.Name == QStringLiteral("内一"))
                inner = item.Value.data();
            if (item.Name == QStringLiteral("外"))
                outer = item.Value.data();
        }
        ASSERT_TRUE(inner && outer);
        // Each control asks its own parent window: the group box delivers among its
        // own controls, passes other names up through the page and the tab control
        // to the host, which also answers to its own name.
        const struct {
            QWidget *from;
            const char *target;
            int code;
            LRESULT result;
        } sends[] = {
            {inner, "内二", CMD_SET_VALUE, 1},
            {inner, "外", CMD_SET_VALUE, 1},
            {outer, "内一", CMD_SET_VALUE, 1},
            {inner, "容器面板", CMD_GET_VALUE, 1},
            {inner, "无人", CMD_SET_VALUE, 0},
        };
        for (const auto &send : sends) {
            SCOPED_TRACE(send.target);
            ControlCommandRecord record;
            record.target = QString::fromUtf8(send.target);
            record.value = QStringLiteral("值");
            EXPECT_EQ(SendToWnd(send.from->parentWidget(), send.code, &record), send.result);
            EXPECT_EQ(record.delivered, send.result);
        }
        EXPECT_EQ(host.GetControlValue(QStringLiteral("内二")), QStringLiteral("值"));
        EXPECT_EQ(host.GetControlValue(QStringLiteral("外")), QStringLiteral("值"));
        EXPECT_EQ(host.GetControlValue(QStringLiteral("内一")), QStringLiteral("值"));
    };
    auto dialog = std::make_unique<CMyLog>();
    dialog->SetNodeID(602);
    ASSERT_TRUE(dialog->LoadPanel());
    check(*dialog);
    // In the tab form the controls' parent is its canvas, which stands for the form.
    CSheetFormView form(nullptr);
    form.resize(600, 500);
    SheetTabItem sheet{602, QStringLiteral("× 容器"), 0, 0, 0, {}};
    platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
    ASSERT_EQ(form.Controls.GetSize(), 5); // 内一, 内二, 分组, 选项卡, 外
    check(form);
}

VESK_DATABASE_TEST_SUITE(CommandProtocolTest);

} // namespace
} // namespace vesk::test
