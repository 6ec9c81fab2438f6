// The panel's property dialog on the customer panel: the window types a node may
// take, the questions about a missing data source, key and table, the properties
// saved with the design; and the workflow and short-message rules edited from it,
// stored at once and run by the executor when the running panel saves. Both
// engines.
#include "../data/sms_fixture.h"
#include "designer_fixture.h"

#include "support/grab_png.h"

#include "automation/automation_registration.h"
#include "automation/msg_trigger.h"
#include "automation/work_flow.h"
#include "designer/editors/item_list_editor.h"
#include "designer/properties/panel_property.h"
#include "designer/rule_editors.h"

#include "runtime/control_command.h"
#include "runtime/my_log.h"

#include "core/get_data.h"
#include "shell/shell_requests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace vesk::test {
namespace {

constexpr int kReviewNode = 482;

class PanelRulesTest : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        // A base SetUp that failed or skipped leaves no database to work with, so nothing here
        // runs: no editors are registered and no panel is stored.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The workflow and short-message editors are registered before the designer opens; the
        // rules test reaches them through the panel dialog's buttons.
        RegisterWorkflowAndSmsEditors();
        // StoreCustomerPanel asserts on its own; wrapping it stops SetUp before Open when the
        // store fails.
        ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel());
        // Every test works on this view of the customer panel; a test that closes the designer
        // must open it again and replace the pointer.
        view = Open(kCustomerNode)->GetActiveView();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        // Registers null editors so the ones registered in SetUp do not outlive this suite's
        // tests; this happens before the base teardown.
        RegisterRuleEditors(nullptr, nullptr);
        DesignerTest::TearDown();
    }

    // "属性设置" on the bare panel.
    void OpenPanelProperties()
    {
        // The panel's rectangle on the canvas gives a point 8 pixels in from its bottom-left
        // corner, a spot where the customer panel has no control.
        const QRect panel = view->CanvasRect(view->Panel);
        Click(*view, QPoint(panel.left() + 8, panel.bottom() - 8));
        // The command acts on the selection, so the click must have selected the panel itself.
        // Callers wrap this in ASSERT_NO_FATAL_FAILURE because the assertion only leaves this
        // helper.
        ASSERT_EQ(view->Selected.data(), view->Panel.data());
        view->OnCommand(ID_CONTROL_PROPERTIES);
    }

    // Returns the value of the first entry of the first row. "<no row>" keeps a missing row apart
    // from an empty value in the failure message.
    QString Scalar(const QString &sql)
    {
        QList<ResultRow> rows;
        EXPECT_TRUE(QueryRows(sql, &rows)) << qPrintable(sql);
        return rows.isEmpty() ? QStringLiteral("<no row>") : rows.first().begin().value();
    }

    // Null until SetUp opens the customer panel. A test that deletes the window sets it again.
    CDlgView *view = nullptr;
};

TEST_P(PanelRulesTest, TheWindowTypesFollowTheNodesTypeAndItsParents)
{
    // The node's type, its parent's type, the types expected in the order offered, and the
    // preselected type or -1.
    struct Case {
        int node, parent;
        QList<int> types;
        int preselected;
    };
    // For example, node 0 under a data window is offered only the collection window, already
    // chosen. Under a collection window nothing is offered and -1 is chosen. A collection node
    // under 0 is offered collection and hidden with none chosen, and type 9 gets nothing.
    const QList<Case> cases = {
        {0, 0, {kDataWindow, kHiddenWindow}, kDataWindow},
        {1, 1, {kDataWindow, kHiddenWindow}, kDataWindow},
        {0, kDataWindow, {kCollectionWindow}, kCollectionWindow},
        {1, kHiddenWindow, {kCollectionWindow}, kCollectionWindow},
        {0, kCollectionWindow, {}, -1},
        {kDataWindow, 0, {kDataWindow, kHiddenWindow}, kDataWindow},
        {kCollectionWindow, 0, {kCollectionWindow, kHiddenWindow}, -1},
        {kHiddenWindow, 0, {kHiddenWindow, kDataWindow}, kHiddenWindow},
        {9, 0, {}, -1},
    };
    for (const Case &c : cases) {
        const OfferedWindowTypes offered = OfferWindowTypes(c.node, c.parent);
        // Both values are streamed so a failing row of the table can be told apart.
        EXPECT_EQ(offered.Types, c.types) << c.node << " under " << c.parent;
        EXPECT_EQ(offered.Preselected, c.preselected) << c.node << " under " << c.parent;
    }
}

TEST_P(PanelRulesTest, TheQuestionsComeInOrderAndTheAppliedPropertiesAreSaved)
{
    // The questions asked when the query and the key are both empty. A third question, about the
    // table, never comes up because the table is filled in again before the last OnOK.
    const QStringList firstTwo = {QStringLiteral("查询语句为空,这将不能提取数据。你确认吗"),
                                  QStringLiteral("主键字段为空,这将不能操作数据。你确认吗")};
    int met = 0;
    // Held in a unique_ptr so the reset below ends this watch before the reopened dialog shows.
    auto user = std::make_unique<WhenModal<CDlgProperty>>([&](CDlgProperty &dialog) {
        ++met;
        EXPECT_EQ(dialog.NameEdit->text(), QStringLiteral("客户面板"));
        EXPECT_EQ(dialog.TableEdit->text(), QStringLiteral("客户"));
        EXPECT_EQ(dialog.SelectedWindowType(), kDataWindow);
        grabToPng(&dialog, Png("panel-properties"));
        dialog.CommandEdit->clear();
        dialog.TableEdit->clear();
        // Index -1 leaves no key field chosen, which raises the second question.
        dialog.KeyFields->setCurrentIndex(-1);
        // A "No" keeps the dialog open and the panel unchanged.
        boxes.clear();
        boxes.answerWith(platform::IDNO);
        dialog.OnOK();
        // A No to the first question ends OnOK there, so only one box shows.
        EXPECT_EQ(boxes.texts(), firstTwo.mid(0, 1));
        EXPECT_TRUE(dialog.isVisible());
        // The panel still holds its stored table, proof that the refused OnOK wrote nothing.
        EXPECT_EQ(view->Panel->DataList, QStringLiteral("客户"));
        // Each question answered in turn.
        boxes.clear();
        // Yes to the first question and No to the second: both questions are asked, and the second
        // No stops OnOK.
        boxes.answerInTurn({platform::IDYES, platform::IDNO});
        dialog.OnOK();
        EXPECT_EQ(boxes.texts(), firstTwo);
        boxes.clear();
        boxes.answerWith(platform::IDYES);
        dialog.TitleEdit->setText(QStringLiteral("客户档案"));
        dialog.NameEdit->setText(QStringLiteral("客户卡片"));
        dialog.TableEdit->setText(QStringLiteral("客户表"));
        dialog.ReadOnly->setChecked(true);
        dialog.OnOK();
        // With the table filled in and every answer Yes, the same two questions come up and the
        // dialog is confirmed.
        EXPECT_EQ(boxes.texts(), firstTwo);
    });
    ASSERT_NO_FATAL_FAILURE(OpenPanelProperties());
    // The handler ran once, so all the expectations inside it were checked.
    ASSERT_EQ(met, 1);
    user.reset();
    EXPECT_EQ(view->Modified, 1);
    ASSERT_TRUE(view->OnSaveDesign());
    const auto stored = StoredDesign(kCustomerNode);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Name, QStringLiteral("客户卡片"));
    EXPECT_EQ(stored->Caption, QStringLiteral("客户档案"));
    // Str3, Str4 and Str5 hold the query, the table and the key. The cleared query and key come
    // back empty. Page holds the window type.
    EXPECT_EQ(stored->Str3, QString());
    EXPECT_EQ(stored->Str4, QStringLiteral("客户表"));
    EXPECT_EQ(stored->Str5, QString());
    EXPECT_EQ(stored->Page, kDataWindow);
    // Reopened, the dialog shows what was saved.
    delete view->window();
    view = Open(kCustomerNode)->GetActiveView();
    WhenModal<CDlgProperty> again([](CDlgProperty &dialog) {
        EXPECT_EQ(dialog.TitleEdit->text(), QStringLiteral("客户档案"));
        EXPECT_EQ(dialog.TableEdit->text(), QStringLiteral("客户表"));
        // ReadOnly is not among the stored fields checked above; the reopened dialog shows that it
        // was kept.
        EXPECT_TRUE(dialog.ReadOnly->isChecked());
        dialog.reject();
    });
    ASSERT_NO_FATAL_FAILURE(OpenPanelProperties());
    EXPECT_EQ(again.Met(), 1);
}

TEST_P(PanelRulesTest, ACollectionWindowKeepsNoDataOfItsOwn)
{
    // A node without a design under a data window can only become a collection window.
    constexpr int kNewNode = 483;
    // The model row has NodeType 0 and no design is stored for it.
    exec(QStringLiteral("insert into model(ID,NodeName,NodeType) values(%1,'采集',0)").arg(kNewNode));
    {
        // The extra arguments put the node under the customer panel as a data window, the case
        // that offers only the collection window.
        CDlgView &fresh = *Open(kNewNode, 0, kCustomerNode, kDataWindow)->GetActiveView();
        ASSERT_NE(fresh.Panel, nullptr);
        // The panel is selected directly; there is no click here.
        fresh.Selected = fresh.Panel.data();
        WhenModal<CDlgProperty> offered([](CDlgProperty &dialog) {
            EXPECT_EQ(Entries(dialog.WindowTypes), QStringList{QStringLiteral("数据采集窗口")});
            EXPECT_EQ(dialog.SelectedWindowType(), kCollectionWindow);
            // A collection window hides the query edit and shows the EnterOk box.
            EXPECT_FALSE(dialog.CommandEdit->isVisible());
            EXPECT_TRUE(dialog.EnterOk->isVisible());
            dialog.reject();
        });
        fresh.OnCommand(ID_CONTROL_PROPERTIES);
        ASSERT_EQ(offered.Met(), 1);
        // The designer is closed inside the scope, and the fresh reference is not used past it.
        delete fresh.window();
    }

    // The customer panel as a collection window: confirming empties its data parts.
    constexpr int kCollectionNode = 484;
    ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel(kCollectionNode, kCollectionWindow));
    CDlgView &collection = *Open(kCollectionNode, kCollectionWindow)->GetActiveView();
    ASSERT_NE(collection.Panel, nullptr);
    // ROnly is set first, so that its reset to 0 on confirming shows.
    collection.Panel->ROnly = 1;
    collection.Selected = collection.Panel.data();
    WhenModal<CDlgProperty> confirm([](CDlgProperty &dialog) {
        // The dialog offers collection and hidden, and the stored collection type stands chosen.
        EXPECT_EQ(Entries(dialog.WindowTypes),
                  (QStringList{QStringLiteral("数据采集窗口"), QStringLiteral("隐藏操作窗口")}));
        EXPECT_EQ(dialog.SelectedWindowType(), kCollectionWindow);
        dialog.EnterOk->setChecked(true);
        grabToPng(&dialog, QStringLiteral("panel-properties-collection"));
        dialog.OnOK();
    });
    collection.OnCommand(ID_CONTROL_PROPERTIES);
    ASSERT_EQ(confirm.Met(), 1);
    // Confirming a collection window empties the query, the table and the key, clears ROnly and
    // keeps the EnterOk that was ticked.
    EXPECT_TRUE(collection.Panel->SQLText.isEmpty());
    EXPECT_TRUE(collection.Panel->DataList.isEmpty());
    EXPECT_TRUE(collection.Panel->DataKeyField.isEmpty());
    EXPECT_EQ(collection.Panel->ROnly, 0);
    EXPECT_EQ(collection.Panel->EnterOk, 1);
    EXPECT_EQ(collection.Modified, 1);
}

TEST_P(PanelRulesTest, RulesEditedFromThePanelRunWhenTheRunningPanelSaves)
{
    // The review node the workflow branch points at; its FlowFlag receives the branch's tip.
    exec(QStringLiteral("insert into model(ID,NodeName) values(%1,'审核')").arg(kReviewNode));
    // Supplies the short-message server whose outbox ReadOutbox reads at the end.
    SmsServerScope sms;
    const QString flow = QStringLiteral("待审核");

    // Each editor is modal and opens from inside the handler of the one before it. The order is
    // panel dialog, workflow list, rule, branch; then message list, message rule. So every watch
    // is declared before the first dialog opens.
    WhenModal<CFlowSet> branch([&](CFlowSet &dialog) {
        dialog.ValueEdit->setText(QStringLiteral("-1"));
        // The node list ends with ';', the form of a SwitchNode list such as "11;23;46".
        dialog.NodesEdit->setText(QString::number(kReviewNode) + u';');
        dialog.TipEdit->setText(flow);
        dialog.OnOK();
    });
    WhenModal<CWorkFlowProperty> rule([&](CWorkFlowProperty &dialog) {
        Choose(dialog.Moments, QStringLiteral("更新后"));
        Choose(dialog.Engines, QStringLiteral("JavaScript"));
        // ?客户名称 stands for the panel's customer-name field. For customer 1 it is not empty, so the
        // condition holds at save time.
        dialog.ConditionEdit->setPlainText(QStringLiteral("'?客户名称' != ''"));
        dialog.Branches->AddButton()->click();
        ASSERT_EQ(dialog.Branches->List()->RowCount(), 1);
        grabToPng(&dialog, Png("workflow-rule"));
        dialog.OnOK();
    });
    WhenModal<CWorkFlow> workflows([&](CWorkFlow &dialog) {
        EXPECT_EQ(dialog.List()->RowCount(), 0);
        dialog.ListBox()->AddButton()->click();
        ASSERT_EQ(dialog.List()->RowCount(), 1);
        const QStringList row = dialog.List()->Row(0);
        EXPECT_GT(row.value(0).toInt(), 0);
        // After the key come the moment ("更新后" stored as 6), the engine (JavaScript stored as 0)
        // and the condition.
        EXPECT_EQ(row.mid(1, 3), (QStringList{"6", "0", "'?客户名称' != ''"}));
        grabToPng(&dialog, Png("workflow-list"));
        dialog.accept();
    });
    WhenModal<CMsgSet> message([&](CMsgSet &dialog) {
        // The phone field is chosen from the table's columns, and 电话 must be among them.
        EXPECT_TRUE(Entries(dialog.PhoneFields).contains(QStringLiteral("电话")));
        // A new rule starts with the first moment and the first text column.
        EXPECT_EQ(dialog.Moments->currentText(), QStringLiteral("新增后"));
        EXPECT_GE(dialog.PhoneFields->currentIndex(), 0);
        Choose(dialog.Moments, QStringLiteral("更新后"));
        Choose(dialog.PhoneFields, QStringLiteral("电话"));
        dialog.ContentEdit->setPlainText(QStringLiteral("客户 ?客户名称 资料已更新"));
        grabToPng(&dialog, Png("sms-rule"));
        dialog.OnOK();
    });
    WhenModal<CMsgTrigger> messages([&](CMsgTrigger &dialog) {
        EXPECT_EQ(dialog.TableName, QStringLiteral("客户"));
        dialog.ListBox()->AddButton()->click();
        ASSERT_EQ(dialog.List()->RowCount(), 1);
        // mid(1) skips the generated key column.
        EXPECT_EQ(dialog.List()->Row(0).mid(1), (QStringList{"6", "电话", "客户 ?客户名称 资料已更新"}));
        grabToPng(&dialog, Png("sms-list"));
        dialog.accept();
    });
    WhenModal<CDlgProperty> properties([&](CDlgProperty &dialog) {
        // Both rule lists write to the database as they are confirmed, so rejecting the panel
        // dialog afterwards still leaves the rules stored.
        dialog.WorkflowButton->click();
        dialog.SmsButton->click();
        dialog.reject();
    });
    ASSERT_NO_FATAL_FAILURE(OpenPanelProperties());
    ASSERT_EQ(properties.Met(), 1);
    ASSERT_EQ(workflows.Met(), 1);
    ASSERT_EQ(rule.Met(), 1);
    ASSERT_EQ(branch.Met(), 1);
    ASSERT_EQ(messages.Met(), 1);
    ASSERT_EQ(message.Met(), 1);
    // Rules are keyed by node ID and the panel's control name, which the two queries below match.
    const QString control = view->Panel->Name;
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from WorkFlow where ID=%1 and CtrlName='%2' and STime=6 and Engine=0")
                         .arg(kCustomerNode)
                         .arg(control)),
              QStringLiteral("1"));
    EXPECT_EQ(Scalar(QStringLiteral("select PhoneField from Msg where ID=%1 and CtrlName='%2' and STime=6")
                         .arg(kCustomerNode)
                         .arg(control)),
              QStringLiteral("电话"));

    // The running panel saves customer 1: the executor runs both rules.
    auto panel = std::make_unique<CMyLog>();
    panel->SetNodeID(kCustomerNode);
    ASSERT_TRUE(panel->LoadPanel());
    panel->RequestData(true);
    // The save command is addressed to the running panel by name. Any box texts are streamed to
    // explain a failed save.
    ControlCommandRecord record;
    record.target = panel->Name;
    boxes.clear();
    EXPECT_EQ(SendToWnd(panel->HostWindow(), CMD_SAVE, &record), 1) << qPrintable(boxes.texts().join('\n'));
    // FlowFlag holds the branch's tip, so the workflow's condition held and its branch ran.
    EXPECT_EQ(Scalar(QStringLiteral("select FlowFlag from model where ID=%1").arg(kReviewNode)), flow);
    // The outbox line is the phone number and the content, with ?客户名称 replaced by customer 1's
    // name.
    EXPECT_EQ(ReadOutbox(), QStringList{QStringLiteral("010-65432100: 客户 华北贸易 资料已更新")});
}

TEST_P(PanelRulesTest, AnEditedRulesReplyLandsOnItsOwnRow)
{
    // Two message rules at moments 5 and 7, with contents m5 and m7.
    for (int moment : {5, 7})
        exec(QStringLiteral("insert into Msg(ID,CtrlName,STime,PhoneField,Content) values(%1,'客户面板',%2,'电话','m%2')")
                 .arg(kCustomerNode)
                 .arg(moment));
    CMsgTrigger dialog;
    dialog.NodeId = kCustomerNode;
    dialog.ControlName = QStringLiteral("客户面板");
    dialog.TableName = QStringLiteral("客户");
    // OnInitDialog loads the rules of this node and control without showing the dialog. Column 0
    // holds each row's key.
    dialog.OnInitDialog();
    ASSERT_EQ(dialog.List()->RowCount(), 2);
    const QString first = dialog.List()->Cell(0, 0);
    const QString second = dialog.List()->Cell(1, 0);

    // The first rule edited; by the time its reply comes the second row is selected.
    dialog.List()->SetSelectionMark(1);
    CGetData reply;
    reply.Status = 1;
    reply.NewKey = first;
    // The update reply carries the row's new values as XML under its AUTOID.
    reply.ResultXml = QStringLiteral("<ROOT><ROW><AUTOID>%1</AUTOID><STIME>6</STIME><PHONEFIELD>电话</PHONEFIELD>"
                                     "<CONTENT>changed</CONTENT></ROW></ROOT>")
                          .arg(first);
    dialog.OnSocketReturn(RuleListDialog::ReplyUpdate, &reply);
    EXPECT_EQ(dialog.List()->Row(0), (QStringList{first, "6", "电话", "changed"}));
    EXPECT_EQ(dialog.List()->Row(1), (QStringList{second, "7", "电话", "m7"}));

    // A delete's reply takes the row of its key, not the selected one.
    reply.ResultXml.clear();
    dialog.OnSocketReturn(RuleListDialog::ReplyDelete, &reply);
    ASSERT_EQ(dialog.List()->RowCount(), 1);
    EXPECT_EQ(dialog.List()->Cell(0, 0), second);

    // Before, a write the database refused changed nothing and said nothing.
    exec(QStringLiteral("drop table Msg"));
    boxes.clear();
    dialog.List()->SetSelectionMark(0);
    // The delete button is found by its caption.
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("删除"))
            button->click();
    EXPECT_EQ(dialog.List()->RowCount(), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().first().startsWith(QStringLiteral("删除失败"))) << qPrintable(boxes.texts().first());
}

TEST_P(PanelRulesTest, AnSmsRulesPhoneFieldIsAColumnChosenNeverTextTypedOverIt)
{
    // Shows the dialog without a modal loop, with the moment given by name and the stored phone
    // field.
    const auto opened = [](const QString &phoneField) {
        auto dialog = std::make_unique<CMsgSet>();
        dialog->TableName = QStringLiteral("客户");
        dialog->Moment = QStringLiteral("更新后");
        dialog->PhoneField = phoneField;
        dialog->show();
        return dialog;
    };
    // Selecting the line edit's text and typing over it changes the shown text without choosing an
    // entry.
    const auto typeOver = [](CMsgSet &dialog, const QString &text) {
        QLineEdit *edit = dialog.PhoneFields->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        EXPECT_EQ(dialog.PhoneFields->currentText(), text);
    };
    // Typed over the column shown: no column is taken, nor the one shown before.
    {
        auto dialog = opened(QStringLiteral("地区"));
        EXPECT_EQ(dialog->PhoneFields->currentText(), QStringLiteral("地区"));
        typeOver(*dialog, QStringLiteral("Mobile"));
        dialog->OkButton()->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // Typed text names no column, so no phone field is taken. The moment is stored by its
        // number, 6 for "更新后".
        EXPECT_EQ(dialog->PhoneField, QString());
        EXPECT_EQ(dialog->Moment, QStringLiteral("6"));
    }
    // A column chosen after the typing counts.
    {
        auto dialog = opened(QStringLiteral("地区"));
        typeOver(*dialog, QStringLiteral("Mobile"));
        // Choosing an entry after typing makes that column the rule's phone field.
        ChooseEntry(dialog->PhoneFields, QStringLiteral("电话"));
        dialog->OkButton()->click();
        EXPECT_EQ(dialog->PhoneField, QStringLiteral("电话"));
    }
    // A column the table no longer has, one that only begins another, or none
    // stays the rule's.
    for (const char *stored : {"手机", "电", ""}) {
        SCOPED_TRACE(stored);
        auto dialog = opened(QString::fromUtf8(stored));
        EXPECT_EQ(dialog->PhoneFields->currentIndex(), -1);
        EXPECT_EQ(dialog->PhoneFields->currentText(), QString::fromUtf8(stored));
        dialog->OkButton()->click();
        EXPECT_EQ(dialog->PhoneField, QString::fromUtf8(stored));
    }
}

TEST_P(PanelRulesTest, AStoredMomentThatNamesNoneIsStoredAsNone)
{
    // Moment 2 names no entry in the list. Engine 1 shows as SQL, and the flow holds one branch
    // with three nodes.
    exec(QStringLiteral("insert into WorkFlow(ID,CtrlName,STime,Engine,TouchCon,Flow) values(%1,'客户面板',2,1,'select 1',"
                        "'<Contents><ITEM ConVal=\"1\" SwitchNode=\"11;23;46\">tip</ITEM></Contents>')")
             .arg(kCustomerNode));
    exec(QStringLiteral("insert into Msg(ID,CtrlName,STime,PhoneField,Content) values(%1,'客户面板',2,'电话','m')")
             .arg(kCustomerNode));

    // Workflow: no moment shown; confirmed as it is, stored with -1 and no branch.
    CWorkFlow workflows;
    workflows.NodeId = kCustomerNode;
    workflows.ControlName = QStringLiteral("客户面板");
    workflows.OnInitDialog();
    ASSERT_EQ(workflows.List()->RowCount(), 1);
    workflows.List()->SetSelectionMark(0);
    {
        WhenModal<CWorkFlowProperty> edit([](CWorkFlowProperty &dialog) {
            EXPECT_EQ(dialog.Moments->currentIndex(), -1);
            EXPECT_EQ(dialog.Engines->currentText(), QStringLiteral("SQL"));
            ASSERT_EQ(dialog.Branches->List()->RowCount(), 1);
            EXPECT_EQ(dialog.Branches->List()->Cell(0, 1), QStringLiteral("11;23;46"));
            dialog.Branches->List()->SetSelectionMark(0);
            // The only branch is deleted, so the rule is stored with an empty flow.
            dialog.Branches->DeleteButton()->click();
            dialog.OnOK();
        });
        workflows.ListBox()->EditButton()->click();
        ASSERT_EQ(edit.Met(), 1);
    }
    // After the key come moment -1, engine 1, the condition and the empty flow.
    EXPECT_EQ(workflows.List()->Row(0).mid(1), (QStringList{"-1", "1", "select 1", ""}));
    EXPECT_EQ(Scalar(QStringLiteral("select STime from WorkFlow where ID=%1").arg(kCustomerNode)), QStringLiteral("-1"));

    // Short message: no moment shown; "确定" without one stores an empty moment.
    CMsgTrigger messages;
    messages.NodeId = kCustomerNode;
    messages.ControlName = QStringLiteral("客户面板");
    messages.TableName = QStringLiteral("客户");
    messages.OnInitDialog();
    ASSERT_EQ(messages.List()->RowCount(), 1);
    messages.List()->SetSelectionMark(0);
    {
        WhenModal<CMsgSet> edit([this](CMsgSet &dialog) {
            EXPECT_EQ(dialog.Moments->currentIndex(), -1);
            EXPECT_EQ(dialog.PhoneFields->currentText(), QStringLiteral("电话"));
            boxes.clear();
            // OnOK with no moment shown raises no box and accepts the dialog; the reject below
            // only runs if it is still open.
            dialog.OnOK();
            EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'\n'));
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(dialog.Moment.isEmpty());
            if (dialog.isVisible())
                dialog.reject();
        });
        messages.ListBox()->EditButton()->click();
        ASSERT_EQ(edit.Met(), 1);
    }
    // The integer column takes the empty text as 0, a moment no write reads.
    EXPECT_EQ(Scalar(QStringLiteral("select STime from Msg where ID=%1").arg(kCustomerNode)), QStringLiteral("0"));
    EXPECT_EQ(messages.List()->Row(0).mid(1), (QStringList{"0", "电话", "m"}));

    // Without a node the workflow list asks nothing.
    const auto recording = RecordRequests();
    CWorkFlow unbound;
    unbound.OnInitDialog();
    EXPECT_EQ(unbound.List()->RowCount(), 0);
    EXPECT_TRUE(recording->requests.isEmpty());
}

VESK_DATABASE_TEST_SUITE(PanelRulesTest);

} // namespace
} // namespace vesk::test
