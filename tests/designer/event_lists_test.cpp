// The event lists of the customer panel edited on the canvas as a property dialog
// hosts them, stored, and run by the running panel: its initial messages (stored
// form compared with a golden file), a verification that stops a save, and a
// trigger that is in TheTrigger as soon as its editor is confirmed and runs on the
// panel's next save. Both engines.
#include "../runtime/configured_lists.h"
#include "designer_fixture.h"

#include "support/grab_png.h"

#include "designer/editors/item_list_editor.h"
#include "designer/editors/message_edit.h"
#include "designer/editors/sql_verify_dlg.h"
#include "designer/editors/trigger_dlg.h"

#include "runtime/control_command.h"

#include "core/xml_doc.h"
#include "shell/shell_requests.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vesk::test {
namespace {

QString Golden(const QString &name)
{
    QFile file(QStringLiteral(VESK_TESTDATA_DIR "/designer/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    return QString::fromUtf8(file.readAll());
}

class EventListsTest : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        recording = RecordRequests();
    }

    // The customer panel with initial messages already stored; open on the canvas.
    CDlgView &OpenCustomerPanel(const QString &initialMessages = QString())
    {
        auto design = CustomerPanel();
        design->Str13 = initialMessages;
        Store(kCustomerNode, *design);
        return *Open(kCustomerNode)->GetActiveView();
    }

    // The panel as it runs, with customer 1 requested.
    std::unique_ptr<CMyLog> RunningPanel()
    {
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(kCustomerNode);
        EXPECT_TRUE(dialog->LoadPanel());
        dialog->RequestData(true);
        return dialog;
    }

    static QWidget *RunningControl(const CMyLog &panel, const QString &name)
    {
        for (const KeyValueItem &item : panel.Controls)
            if (item.Name == name)
                return item.Value;
        return nullptr;
    }

    static LRESULT Save(CMyLog &panel)
    {
        ControlCommandRecord record;
        record.target = panel.Name;
        return SendToWnd(panel.HostWindow(), CMD_SAVE, &record);
    }

    QString Scalar(const QString &sql)
    {
        QList<ResultRow> rows;
        EXPECT_TRUE(QueryRows(sql, &rows)) << qPrintable(sql);
        return rows.isEmpty() ? QStringLiteral("<no row>") : rows.first().begin().value();
    }

    std::shared_ptr<RecordingExecutor> recording;
};

TEST_P(EventListsTest, InitialMessagesEditedInTheDesignerAreStoredAsTheGoldenTextAndRunByThePanel)
{
    CDlgView &view = OpenCustomerPanel(
        List(Message(QStringLiteral("建档日期"), 0, CMD_SHOW, QString()) + Message(QStringLiteral("关闭"), 0, CMD_DISABLE, QString())));
    std::unique_ptr<ItemListEditor> list(NewMessageList(&view));
    list->Load(view.Panel->InitMsgQueue);
    list->resize(520, 200);
    list->show();
    ASSERT_EQ(list->List()->RowCount(), 2);
    EXPECT_EQ(list->List()->Row(0), (QStringList{"建档日期", "0", "10", "", ""}));

    // Three new entries, as the user makes them in the editor.
    struct Entry {
        const char *receiver;
        int condition;
        const char *type;
        const char *parameter;
        const char *expression;
    };
    const Entry entries[] = {
        {"备注", 0, "给控件值", "?客户名称", ""},
        {"电话", 1, "隐藏控件", "", "'?客户类别'=='批发'"},
        {"地区", 2, "控件失效", "", "'?客户类别'=='批发'"},
    };
    for (const Entry &entry : entries) {
        WhenModal<CMessageEdit> user([&](CMessageEdit &dialog) {
            Choose(dialog.Receivers, QString::fromUtf8(entry.receiver));
            dialog.SendConditions->setCurrentIndex(entry.condition);
            Choose(dialog.Types, QString::fromUtf8(entry.type));
            dialog.ParameterEdit->setPlainText(QString::fromUtf8(entry.parameter));
            dialog.ConditionEdit->setPlainText(QString::fromUtf8(entry.expression));
            dialog.OnOK();
        });
        list->AddButton()->click();
        EXPECT_EQ(user.Met(), 1);
    }
    // Cancelled, nothing is added.
    {
        WhenModal<CMessageEdit> user([](CMessageEdit &dialog) { dialog.CancelButton()->click(); });
        list->AddButton()->click();
        EXPECT_EQ(user.Met(), 1);
    }
    ASSERT_EQ(list->List()->RowCount(), 5);

    // The first stored entry edited in place: its receiver and type come up, and it
    // becomes a disabling one.
    list->List()->SetSelectionMark(0);
    {
        WhenModal<CMessageEdit> user([](CMessageEdit &dialog) {
            EXPECT_EQ(dialog.Receivers->currentText(), QStringLiteral("建档日期"));
            EXPECT_EQ(dialog.Types->currentText(), QStringLiteral("显示控件"));
            Choose(dialog.Types, QStringLiteral("控件失效"));
            dialog.OnOK();
        });
        list->EditButton()->click();
        EXPECT_EQ(user.Met(), 1);
    }
    EXPECT_EQ(list->List()->Row(0), (QStringList{"建档日期", "0", "13", "", ""}));
    // The second stored entry deleted without a question.
    list->List()->SetSelectionMark(1);
    list->DeleteButton()->click();
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(list->List()->RowCount(), 4);
    grabToPng(list.get(), Png("message-list"));

    // The hosting dialog confirmed: the list becomes the panel's text, saved.
    view.Panel->InitMsgQueue = list->StoredText();
    ASSERT_TRUE(view.OnSaveDesign());
    boxes.clear();
    const auto stored = StoredDesign(kCustomerNode);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Str13, Golden(QStringLiteral("customer_initial_messages.xml")));

    // The running panel sends them after its data request: customer 1 is a
    // wholesaler.
    auto panel = RunningPanel();
    EXPECT_EQ(panel->GetControlValue(QStringLiteral("备注")), QStringLiteral("华北贸易"));
    ASSERT_NE(RunningControl(*panel, QStringLiteral("电话")), nullptr);
    EXPECT_TRUE(RunningControl(*panel, QStringLiteral("电话"))->isHidden());
    EXPECT_FALSE(RunningControl(*panel, QStringLiteral("建档日期"))->isEnabled());
    EXPECT_TRUE(RunningControl(*panel, QStringLiteral("地区"))->isEnabled());
    EXPECT_TRUE(RunningControl(*panel, QStringLiteral("关闭"))->isEnabled());
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join('\n'));

    // Every row deleted: the empty text.
    while (list->List()->RowCount() > 0) {
        list->List()->SetSelectionMark(0);
        list->DeleteButton()->click();
    }
    EXPECT_EQ(list->StoredText(), QString());
}

TEST_P(EventListsTest, AVerificationAddedInTheDesignerStopsTheRunningPanelsSave)
{
    CDlgView &view = OpenCustomerPanel();
    std::unique_ptr<ItemListEditor> list(NewVerificationList());
    list->Load(view.Panel->SqlVerify);
    EXPECT_EQ(list->List()->RowCount(), 0);
    list->show();

    WhenModal<CSqlVerifyDlg> user([&](CSqlVerifyDlg &dialog) {
        // The texts are checked before the choices.
        dialog.OnOK();
        EXPECT_EQ(boxes.last().text, QStringLiteral("验证名称不能为空"));
        dialog.NameEdit->setText(QStringLiteral("名称必填"));
        dialog.StatementEdit->setPlainText(QStringLiteral("'?客户名称'!=''"));
        dialog.TipTextEdit->setPlainText(QStringLiteral("客户名称不能为空"));
        dialog.OnOK();
        EXPECT_EQ(boxes.last().text, QStringLiteral("触发时刻没有选择"));
        EXPECT_TRUE(dialog.isVisible());
        dialog.Moments->setCurrentIndex(1);   // 保存前
        dialog.Engines->setCurrentIndex(0);   // JavaScript
        dialog.TipTypes->setCurrentIndex(1);  // 确定: a warning that stops
        dialog.TipConditions->setCurrentIndex(0); // when the result is false
        grabToPng(&dialog, Png("verification-edit"));
        dialog.OnOK();
    });
    list->AddButton()->click();
    ASSERT_EQ(user.Met(), 1);
    ASSERT_EQ(list->List()->RowCount(), 1);
    EXPECT_EQ(list->List()->Row(0),
              (QStringList{"名称必填", "1", "'?客户名称'!=''", "1", "0", "客户名称不能为空", "0"}));

    view.Panel->SqlVerify = list->StoredText();
    CXmlDoc stored(view.Panel->SqlVerify);
    ASSERT_TRUE(stored.FindElement(QStringLiteral("Contents")) && stored.FindChildElement(QStringLiteral("ITEM")));
    EXPECT_EQ(stored.GetChildAttribute(QStringLiteral("TIME")), QStringLiteral("1"));
    EXPECT_EQ(stored.GetChildText(), QStringLiteral("'?客户名称'!=''"));
    ASSERT_TRUE(view.OnSaveDesign());

    auto panel = RunningPanel();
    boxes.clear();
    panel->SetControlValue(QStringLiteral("客户名称"), QString());
    EXPECT_EQ(Save(*panel), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("客户名称不能为空")});
    EXPECT_EQ(Scalar(QStringLiteral("select 客户名称 from 客户 where ID=1")), QStringLiteral("华北贸易"));

    boxes.clear();
    panel->SetControlValue(QStringLiteral("客户名称"), QStringLiteral("华北贸易二部"));
    EXPECT_EQ(Save(*panel), 1) << qPrintable(boxes.texts().join('\n'));
    EXPECT_EQ(Scalar(QStringLiteral("select 客户名称 from 客户 where ID=1")), QStringLiteral("华北贸易二部"));
}

TEST_P(EventListsTest, ATriggerIsInItsTableAtOnceAndRunsOnTheRunningPanelsSave)
{
    CDlgView &view = OpenCustomerPanel();
    const QString node = QString::number(kCustomerNode);
    CTriggerList list(RulesOwner{node, view.Panel->Name, std::nullopt});
    list.Load();
    list.resize(480, 200);
    list.show();
    EXPECT_EQ(list.List()->RowCount(), 0);

    {
        WhenModal<CTriggerDlg> user([&](CTriggerDlg &dialog) {
            EXPECT_EQ(dialog.KeyEdit->text(), QStringLiteral("0")); // not stored yet
            // A missing name is told even when the moment is missing too.
            dialog.StatementEdit->setPlainText(QStringLiteral("update 客户 set 余额=0 where 客户名称='?客户名称'"));
            dialog.OnOK();
            EXPECT_EQ(boxes.last().text, QStringLiteral("触发器名称不能为空"));
            dialog.NameEdit->setText(QStringLiteral("余额清零"));
            dialog.OnOK();
            EXPECT_EQ(boxes.last().text, QStringLiteral("触发时刻未选"));
            dialog.Moments->setCurrentIndex(6); // 更新后
            grabToPng(&dialog, Png("trigger-edit"));
            dialog.OnOK();
        });
        list.AddButton()->click();
        ASSERT_EQ(user.Met(), 1);
    }
    ASSERT_EQ(list.List()->RowCount(), 1);
    const QString key = list.List()->Cell(0, 0);
    EXPECT_GT(key.toInt(), 0);
    EXPECT_EQ(list.List()->Row(0),
              (QStringList{key, "余额清零", "6", "update 客户 set 余额=0 where 客户名称='?客户名称'"}));
    // In the table already, tied to the node and the panel.
    EXPECT_EQ(Scalar(QStringLiteral("select Name from TheTrigger where AutoID=%1 and ID=%2 and CtrlName='客户面板'")
                         .arg(key, node)),
              QStringLiteral("余额清零"));
    grabToPng(&list, Png("trigger-list"));

    // Edited: rewritten in place under the same key.
    list.List()->SetSelectionMark(0);
    {
        WhenModal<CTriggerDlg> edit([&](CTriggerDlg &dialog) {
            EXPECT_EQ(dialog.KeyEdit->text(), key);
            EXPECT_EQ(dialog.Moments->currentIndex(), 6);
            dialog.NameEdit->setText(QStringLiteral("更新后余额清零"));
            dialog.OnOK();
        });
        list.EditButton()->click();
        ASSERT_EQ(edit.Met(), 1);
    }
    EXPECT_EQ(list.List()->Cell(0, 0), key);
    EXPECT_EQ(list.List()->Cell(0, 1), QStringLiteral("更新后余额清零"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from TheTrigger")), QStringLiteral("1"));
    EXPECT_EQ(Scalar(QStringLiteral("select Name from TheTrigger where AutoID=%1").arg(key)),
              QStringLiteral("更新后余额清零"));

    // The running panel's save updates customer 1 and the trigger runs after it.
    EXPECT_NE(Scalar(QStringLiteral("select 余额 from 客户 where ID=1")).toDouble(), 0.0);
    auto panel = RunningPanel();
    boxes.clear();
    EXPECT_EQ(Save(*panel), 1) << qPrintable(boxes.texts().join('\n'));
    EXPECT_EQ(Scalar(QStringLiteral("select 余额 from 客户 where ID=1")).toDouble(), 0.0);
    boxes.clear();

    // A trigger that cannot be stored adds no row; one whose update fails keeps its row.
    recording->failWhen = [](const CSendData &request) { return request.Command == 3 || request.Command == 4; };
    const auto fill = [](CTriggerDlg &dialog) {
        dialog.NameEdit->setText(QStringLiteral("另一个"));
        dialog.StatementEdit->setPlainText(QStringLiteral("select 1"));
        dialog.Moments->setCurrentIndex(0);
        dialog.OnOK();
    };
    {
        WhenModal<CTriggerDlg> add(fill);
        list.AddButton()->click();
        ASSERT_EQ(add.Met(), 1);
    }
    {
        WhenModal<CTriggerDlg> edit(fill);
        list.EditButton()->click();
        ASSERT_EQ(edit.Met(), 1);
    }
    EXPECT_EQ(list.List()->RowCount(), 1);
    EXPECT_EQ(list.List()->Cell(0, 1), QStringLiteral("更新后余额清零"));

    // A failed delete keeps the row; a delete that succeeds removes row and trigger.
    recording->failWhen = [](const CSendData &request) { return request.Command == 5; };
    list.DeleteButton()->click();
    EXPECT_EQ(list.List()->RowCount(), 1);
    recording->failWhen = nullptr;
    list.DeleteButton()->click();
    EXPECT_EQ(list.List()->RowCount(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from TheTrigger")), QStringLiteral("0"));
    const auto deletes = std::count_if(recording->requests.begin(), recording->requests.end(), [&](const auto &r) {
        return r->Command == 5 && r->TableName == QStringLiteral("TheTrigger") && r->KeyValue == key;
    });
    EXPECT_EQ(deletes, 2);
    EXPECT_EQ(boxes.count(), 0);
}

// The message, verification and calculation lists: the focus reaching a list
// makes its first row current but marks nothing, so "编辑" opens no editor and
// "删除" removes nothing; with a row marked, that row is the one removed.
TEST_P(EventListsTest, EditAndDeleteActOnTheMarkedRowOnly)
{
    CDlgView &view = OpenCustomerPanel();
    const struct {
        const char *label;
        std::function<ItemListEditor *()> make;
        const ItemListForm &form;
        QList<QStringList> rows;
    } cases[] = {
        {"messages", [&] { return NewMessageList(&view); }, MessageListForm(),
         {{"备注", "0", "10", "", ""}, {"电话", "0", "11", "", ""}}},
        {"verifications", [] { return NewVerificationList(); }, VerificationListForm(),
         {{"名称必填", "1", "'?客户名称'!=''", "1", "0", "客户名称不能为空", "0"},
          {"电话必填", "1", "'?电话'!=''", "1", "0", "电话不能为空", "0"}}},
        {"calculations", [&] { return NewCalculationList(&view); }, CalculationListForm(),
         {{"合计", "备注", "0", "1+1"}, {"差额", "电话", "0", "2-1"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<ItemListEditor> list(c.make());
        list->Load(c.form.Write(c.rows));
        list->resize(520, 200);
        list->show();
        list->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
        list->List()->setFocus(Qt::TabFocusReason); // tabbed into
        ASSERT_TRUE(list->List()->hasFocus());
        ASSERT_EQ(list->List()->currentItem(), list->List()->topLevelItem(0));
        ASSERT_TRUE(list->List()->selectedItems().isEmpty());

        WhenModal<QDialog> editor([](QDialog &dialog) { dialog.reject(); });
        list->EditButton()->click();
        list->DeleteButton()->click();
        EXPECT_EQ(editor.Met(), 0);
        EXPECT_EQ(list->List()->RowCount(), 2);
        EXPECT_EQ(list->StoredText(), c.form.Write(c.rows));

        list->List()->SetSelectionMark(1);
        list->DeleteButton()->click();
        ASSERT_EQ(list->List()->RowCount(), 1);
        EXPECT_EQ(list->List()->Row(0), c.rows[0]);
    }
}

} // namespace

VESK_DATABASE_TEST_SUITE(EventListsTest);

} // namespace vesk::test
