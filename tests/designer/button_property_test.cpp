// The button's property dialog and message editor on the customer panel's canvas:
// every property edited through "属性设置", saved, reopened equal and run by the
// running panel's hot key; the hot-key names both ways; the parameter panel found
// whole and kept when it is gone; lists stored empty and verifications with the button's moment; "退出"
// changing nothing; the message editor's Word parameters and its types. Both
// engines.
#include "designer_fixture.h"

#include "support/grab_png.h"

#include "designer/editors/button_message_edit.h"
#include "designer/editors/item_list_editor.h"
#include "designer/editors/out_word_par.h"
#include "designer/editors/sql_verify_dlg.h"
#include "designer/properties/button_property.h"

#include "controls/wb_button.h"
#include "runtime/control_command.h"

#include "core/xml_doc.h"
#include "platform/file_dialog.h"
#include "shell/shell_requests.h"
#include "shell/tree_ctr.h"
#include "support/event_wait.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace vesk::test {
namespace {

QList<QStringList> Rows(const ItemListEditor *list)
{
    QList<QStringList> rows;
    for (int row = 0; row < list->List()->RowCount(); ++row)
        rows.append(list->List()->Row(row));
    return rows;
}

// The record of a control in a stored design, by name.
const CDlgFile *ChildNamed(const CDlgFile &root, const QString &name)
{
    for (qsizetype i = 0; i < root.Children.GetSize(); ++i) {
        const auto *child = dynamic_cast<const CDlgFile *>(root.Children.GetAt(i));
        if (child && child->Name == name)
            return child;
    }
    return nullptr;
}

class ButtonPropertyTest : public CustomerCanvasTest {
protected:
    enum : int { kPickNode = 104 };

    void TearDown() override
    {
        platform::setFileDialogHandler(nullptr);
        CustomerCanvasTest::TearDown();
    }

    // A parameter panel under the customer node: one edit, 客户名称.
    void StorePickPanel(int nodeId, const QString &name)
    {
        auto design = PanelDesign(QSize(300, 120), name, QStringLiteral("选客户面板"), 3);
        AddControl(*design, CONTROL_EDIT, {10, 10, 200, 22}, QStringLiteral("客户名称"));
        StorePanel(db, ModelNodeRow{nodeId, kCustomerNode, name, 3, 1}, design.get());
    }

    // The dialog on a button of the canvas, shown but not run.
    std::unique_ptr<CButtonProperty> Opened(CDlgView &canvas, const QString &button)
    {
        auto dialog = std::make_unique<CButtonProperty>(&canvas);
        dialog->Button = dynamic_cast<CWBButton *>(Control(canvas, button));
        EXPECT_NE(dialog->Button, nullptr);
        dialog->Canvas = &canvas;
        dialog->show();
        return dialog;
    }

    // "属性设置" on a control picked on the canvas with the mouse.
    static void OpenProperties(CDlgView &canvas, const QString &name)
    {
        QWidget *control = Control(canvas, name);
        ASSERT_NE(control, nullptr) << qPrintable(name);
        // The press that picks the control tracks it, which marks the design
        // changed; what the dialog marks is looked at without it.
        const int modified = canvas.Modified;
        Click(canvas, canvas.CanvasRect(control).center());
        ASSERT_EQ(canvas.Selected.data(), control);
        canvas.Modified = modified;
        canvas.OnCommand(ID_CONTROL_PROPERTIES);
    }
};

TEST_P(ButtonPropertyTest, EveryPropertyIsEditedSavedReopenedAndRunByTheRunningButton)
{
    ASSERT_NO_FATAL_FAILURE(StorePickPanel(kPickNode, QStringLiteral("选客户")));
    QTemporaryDir folder;
    const QString iconPath = folder.filePath(QStringLiteral("提交.ico"));
    const QByteArray iconFile = IconBytes(QColor(0xC6, 0x28, 0x28));
    {
        QFile file(iconPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(iconFile);
    }
    QString filter;
    platform::setFileDialogHandler([&](const platform::FileDialogRequest &request) {
        filter = request.filter;
        return iconPath;
    });

    // The close button becomes a submit button: every field, two messages, one check.
    {
        WhenModal<CButtonProperty> user([&](CButtonProperty &dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Button属性设置"));
            EXPECT_EQ(dialog.NameEdit->text(), QStringLiteral("关闭"));
            EXPECT_EQ(dialog.HotKeys->currentText(), QStringLiteral("无"));
            EXPECT_EQ(Entries(dialog.ParameterPanels), (QStringList{QString(), QStringLiteral("选客户-104")}));
            EXPECT_EQ(dialog.ParameterPanels->currentIndex(), 0);
            dialog.NameEdit->setText(QStringLiteral("提交"));
            dialog.CaptionEdit->setText(QStringLiteral("提交客户"));
            dialog.CommandEdit->setPlainText(QStringLiteral("update 客户 set 备注='已提交' where 客户名称='?客户名称'"));
            dialog.SuccessTipEdit->setText(QStringLiteral("提交成功"));
            dialog.FailureTipEdit->setText(QStringLiteral("提交失败"));
            dialog.TooltipEdit->setText(QStringLiteral("按 5 提交"));
            Choose(dialog.IconPositions, QStringLiteral("图标在上"));
            Choose(dialog.ButtonTypes, QStringLiteral("平铺"));
            Choose(dialog.HotKeys, QStringLiteral("5"));
            Choose(dialog.ParameterPanels, QStringLiteral("选客户-104"));
            dialog.PickIcon->click();
            const struct {
                const char *receiver;
                int condition;
                const char *type;
                const char *parameter;
            } messages[] = {
                {"备注", 1, "给控件值", "已提交 ?客户名称"},
                {"电话", 0, "隐藏控件", ""},
            };
            for (const auto &message : messages) {
                WhenModal<CButtonMessageEdit> editor([&](CButtonMessageEdit &edit) {
                    Choose(edit.Receivers, QString::fromUtf8(message.receiver));
                    edit.SendConditions->setCurrentIndex(message.condition);
                    Choose(edit.Types, QString::fromUtf8(message.type));
                    edit.ParameterEdit->setPlainText(QString::fromUtf8(message.parameter));
                    edit.OnOK();
                });
                dialog.Messages->AddButton()->click();
                EXPECT_EQ(editor.Met(), 1);
            }
            WhenModal<CSqlVerifyDlg> verify([](CSqlVerifyDlg &edit) {
                EXPECT_EQ(edit.Moments->currentText(), QStringLiteral("按钮点击后"));
                edit.NameEdit->setText(QStringLiteral("禁止的客户"));
                edit.StatementEdit->setPlainText(QStringLiteral("'?客户名称'!='禁止'"));
                edit.TipTextEdit->setPlainText(QStringLiteral("不能提交禁止的客户"));
                edit.Engines->setCurrentIndex(0);
                edit.TipTypes->setCurrentIndex(1);
                edit.TipConditions->setCurrentIndex(0);
                edit.OnOK();
            });
            dialog.Verifications->AddButton()->click();
            EXPECT_EQ(verify.Met(), 1);
            grabToPng(&dialog, Png("button-property"));
            dialog.OkButton()->click();
        });
        ASSERT_NO_FATAL_FAILURE(OpenProperties(*view, QStringLiteral("关闭")));
        ASSERT_EQ(user.Met(), 1);
    }
    EXPECT_EQ(filter, QStringLiteral("icon Files (*.icon)|*.ico||"));
    EXPECT_EQ(view->Modified, 1);
    // Applied at once on the canvas, under its new name.
    auto *button = dynamic_cast<CWBButton *>(Control(*view, QStringLiteral("提交")));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("提交客户"));
    EXPECT_EQ(button->Flat, 1);
    EXPECT_EQ(button->Align, int(CIconButton::IconAbove));
    EXPECT_FALSE(button->Icon().isNull());
    EXPECT_EQ(Control(*view, QStringLiteral("关闭")), nullptr);

    ASSERT_TRUE(view->OnSaveDesign());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    boxes.clear();
    const auto stored = StoredDesign(kCustomerNode);
    ASSERT_NE(stored, nullptr);
    const CDlgFile *record = ChildNamed(*stored, QStringLiteral("提交"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Int6, 1);
    EXPECT_EQ(record->Int7, 1);
    EXPECT_EQ(record->Int8, 53);
    EXPECT_EQ(record->Caption, QStringLiteral("提交客户"));
    EXPECT_EQ(record->Str4, QStringLiteral("选客户-104"));
    EXPECT_EQ(record->Str6, QStringLiteral("提交成功"));
    EXPECT_EQ(record->Str7, QStringLiteral("提交失败"));
    EXPECT_EQ(record->Str9, QStringLiteral("按 5 提交"));
    EXPECT_EQ(record->Data1, iconFile);
    EXPECT_EQ(record->Str8, QStringLiteral("<Contents>\r\n<ITEM ACCEPT=\"备注\" SENDCON=\"1\" MESSAGETYPE=\"22\">已提交 "
                                           "?客户名称</ITEM>\r\n<ITEM ACCEPT=\"电话\" SENDCON=\"0\" MESSAGETYPE=\"11\"/>"
                                           "\r\n</Contents>\r\n"));
    CXmlDoc checks(record->Str5);
    ASSERT_TRUE(checks.FindElement(QStringLiteral("Contents")) && checks.FindChildElement(QStringLiteral("ITEM")));
    EXPECT_EQ(checks.GetChildAttribute(QStringLiteral("TIME")), QStringLiteral("9"));
    EXPECT_EQ(checks.GetChildAttribute(QStringLiteral("NAME")), QStringLiteral("禁止的客户"));

    // Reopened from the stored design, the dialog shows every value again;
    // "退出" changes nothing.
    CDlgView &reopened = *Open(kCustomerNode)->GetActiveView();
    {
        WhenModal<CButtonProperty> user([&](CButtonProperty &dialog) {
            EXPECT_EQ(dialog.NameEdit->text(), QStringLiteral("提交"));
            EXPECT_EQ(dialog.CaptionEdit->text(), QStringLiteral("提交客户"));
            EXPECT_EQ(dialog.CommandEdit->toPlainText(),
                      QStringLiteral("update 客户 set 备注='已提交' where 客户名称='?客户名称'"));
            EXPECT_EQ(dialog.SuccessTipEdit->text(), QStringLiteral("提交成功"));
            EXPECT_EQ(dialog.FailureTipEdit->text(), QStringLiteral("提交失败"));
            EXPECT_EQ(dialog.TooltipEdit->text(), QStringLiteral("按 5 提交"));
            EXPECT_EQ(dialog.IconPositions->currentText(), QStringLiteral("图标在上"));
            EXPECT_EQ(dialog.ButtonTypes->currentText(), QStringLiteral("平铺"));
            EXPECT_EQ(dialog.HotKeys->currentText(), QStringLiteral("5"));
            EXPECT_EQ(dialog.ParameterPanels->currentText(), QStringLiteral("选客户-104"));
            EXPECT_EQ(Rows(dialog.Messages), (QList<QStringList>{{"备注", "1", "22", "已提交 ?客户名称"},
                                                                 {"电话", "0", "11", ""}}));
            EXPECT_EQ(Rows(dialog.Verifications),
                      (QList<QStringList>{{"禁止的客户", "9", "'?客户名称'!='禁止'", "1", "0", "不能提交禁止的客户", "0"}}));
            dialog.CaptionEdit->setText(QStringLiteral("不会写入"));
            dialog.CancelButton()->click();
        });
        ASSERT_NO_FATAL_FAILURE(OpenProperties(reopened, QStringLiteral("提交")));
        ASSERT_EQ(user.Met(), 1);
    }
    EXPECT_EQ(reopened.Modified, 0);
    EXPECT_EQ(Control(reopened, QStringLiteral("提交"))->property("text").toString(), QStringLiteral("提交客户"));

    // The running panel: its hot key presses the button, which asks the parameter
    // panel, checks, runs its command, tells the tip and sends its messages.
    CMyLog panel;
    panel.SetNodeID(kCustomerNode);
    ASSERT_TRUE(panel.LoadPanel());
    panel.RequestData(true);
    panel.show();
    QApplication::setActiveWindow(&panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel, vesk::test::kPatienceMs));
    QString picked;
    ModalPanels pick([&](CMyLog &asked) {
        asked.SetControlValue(QStringLiteral("客户名称"), picked);
        ControlCommandRecord ok;
        ok.target = asked.Name;
        SendDataChange(&asked, CMD_OK, &ok);
    });
    const auto press = [&] {
        // The parameter panel took the activation away the last time.
        QApplication::setActiveWindow(&panel);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel, vesk::test::kPatienceMs));
        QTest::keyClick(&panel, Qt::Key_5);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    const auto remark = [] {
        QList<ResultRow> rows;
        EXPECT_TRUE(QueryRows(QStringLiteral("select 备注 from 客户 where ID=1"), &rows));
        return rows.isEmpty() ? QString() : rows[0].value(QStringLiteral("备注"));
    };

    picked = QStringLiteral("禁止");
    press();
    EXPECT_EQ(pick.nodes, QList<int>{kPickNode});
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("不能提交禁止的客户")});
    EXPECT_EQ(remark(), QStringLiteral("老客户"));
    EXPECT_EQ(panel.GetControlValue(QStringLiteral("备注")), QStringLiteral("老客户"));

    boxes.clear();
    picked = QStringLiteral("华北贸易");
    press();
    EXPECT_EQ(pick.nodes, (QList<int>{kPickNode, kPickNode}));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("提交成功")});
    EXPECT_EQ(remark(), QStringLiteral("已提交"));
    EXPECT_EQ(panel.GetControlValue(QStringLiteral("备注")), QStringLiteral("已提交 华北贸易"));
    QWidget *phone = nullptr;
    for (const KeyValueItem &item : panel.Controls)
        if (item.Name == QStringLiteral("电话"))
            phone = item.Value;
    ASSERT_NE(phone, nullptr);
    EXPECT_TRUE(phone->isHidden());
    grabToPng(&panel, Png("button-property-run"));
}

// "选择图标..." opens the program's file dialog in "Res" of the program folder,
// where the program's pictures are, its filter reading as the program words it.
// Before, it opened in the working folder.
TEST_P(ButtonPropertyTest, TheIconChoiceStartsInTheProgramsPictures)
{
    const QString pictures = folder.file(QStringLiteral("Res"));
    ASSERT_TRUE(QDir().mkpath(pictures));
    {
        QFile icon(pictures + QStringLiteral("/提交.ico"));
        ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
        icon.write(IconBytes(QColor(0xC6, 0x28, 0x28)));
    }
    auto dialog = Opened(*view, QStringLiteral("关闭"));
    QString startedIn, filter;
    WhenModal<QFileDialog> user([&](QFileDialog &files) {
        startedIn = files.directory().absolutePath();
        if (auto *types = files.findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
            filter = types->currentText();
        files.resize(720, 420);
        QTest::qWait(300); // the folder is read in the background
        grabToPng(&files, Png("button-property-icon-choice"));
        files.reject();
    });
    QTest::mouseClick(dialog->PickIcon, Qt::LeftButton);
    EXPECT_EQ(user.Met(), 1);
    EXPECT_EQ(startedIn, QDir(pictures).absolutePath());
    EXPECT_EQ(filter, QStringLiteral("icon Files (*.icon)"));
    EXPECT_TRUE(dialog->IconBytes.isEmpty());
}

TEST_P(ButtonPropertyTest, HotKeyNamesAndCodesBothWays)
{
    auto dialog = Opened(*view, QStringLiteral("关闭"));
    const QStringList names = Entries(dialog->HotKeys);
    ASSERT_EQ(names.size(), HotKeyNameTable().size());
    EXPECT_EQ(names.first(), QStringLiteral("无"));
    EXPECT_EQ(names.mid(1, 3), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(names.mid(names.size() - 2), (QStringList{QString(), QStringLiteral("Esc")}));

    // A code the list has no name for selects no entry, shows its key's name
    // and is kept; so is 190, which shows as ".".
    const struct {
        int code;
        const char *shown;
        const char *placeholder;
    } keys[] = {
        {53, "5", ""},      {65, "A", ""},     {90, "Z", ""},         {110, ".", ""},    {190, ".", ""},
        {187, "=", ""},     {107, "+", ""},    {109, "-", ""},        {13, "Enter", ""}, {8, "BackSpace", ""},
        {46, "Delete", ""}, {27, "Esc", ""},   {-1, "无", ""},         {0x71, "", "F2"},  {0x7B, "", "F12"},
        {999, "", "999"},
    };
    for (const auto &key : keys) {
        SCOPED_TRACE(key.code);
        dialog->SelectHotKeyName(key.code);
        EXPECT_EQ(dialog->HotKeys->currentText(), QString::fromUtf8(key.shown));
        EXPECT_EQ(dialog->HotKeys->placeholderText(), QString::fromUtf8(key.placeholder));
        EXPECT_EQ(dialog->GetHotKeyCode(), key.code);
    }
    // Until another entry is chosen: then its code.
    Choose(dialog->HotKeys, QStringLiteral("."));
    EXPECT_EQ(dialog->GetHotKeyCode(), 110);
    dialog->SelectHotKeyName(0x71);
    Choose(dialog->HotKeys, QStringLiteral("A"));
    EXPECT_EQ(dialog->GetHotKeyCode(), 65);
    // The empty entry before "Esc" saves no key.
    dialog->HotKeys->setCurrentIndex(int(names.size()) - 2);
    EXPECT_EQ(dialog->GetHotKeyCode(), -1);
}

TEST_P(ButtonPropertyTest, StoredListsAndTheParameterPanelOpenAndApplyAsTheButtonNeedsThem)
{
    // Node 5's name begins like node 8's entry: the stored panel is found whole.
    ASSERT_NO_FATAL_FAILURE(StorePickPanel(5, QStringLiteral("甲-8")));
    ASSERT_NO_FATAL_FAILURE(StorePickPanel(8, QStringLiteral("甲")));
    auto *button = dynamic_cast<CWBButton *>(Control(*view, QStringLiteral("保存")));
    ASSERT_NE(button, nullptr);
    button->ParWndID = QStringLiteral("甲-8");
    button->MessageQueue = QStringLiteral("<Contents><ITEM ACCEPT=\"备注\" SENDCON=\"2\" MESSAGETYPE=\"58\">x</ITEM>"
                                          "</Contents>");
    button->BeforeVerify = QStringLiteral("<Contents><ITEM NAME=\"旧\" TIME=\"1\" TIPTYPE=\"0\" TIPCONDITION=\"1\" "
                                          "TIPCONTENTS=\"问\" ENGINE=\"1\">select 1</ITEM></Contents>");
    // An icon place the list does not hold stays, as the hot key does.
    button->IconPosition = 7;
    {
        auto dialog = Opened(*view, QStringLiteral("保存"));
        EXPECT_EQ(Entries(dialog->ParameterPanels), (QStringList{"", "甲-8-5", "甲-8"}));
        EXPECT_EQ(dialog->ParameterPanels->currentText(), QStringLiteral("甲-8"));
        // F2 has no name in the list: it shows by its own and stays.
        EXPECT_EQ(dialog->HotKeys->currentIndex(), -1);
        EXPECT_EQ(dialog->HotKeys->placeholderText(), QStringLiteral("F2"));
        EXPECT_EQ(dialog->IconPositions->currentIndex(), -1);
        EXPECT_EQ(dialog->IconPositions->placeholderText(), QStringLiteral("7"));
        grabToPng(dialog.get(), Png("button-property-hot-key-kept"));
        // A type the button editor has no name for stays a number in the list.
        EXPECT_EQ(Rows(dialog->Messages), (QList<QStringList>{{"备注", "2", "58", "x"}}));
        EXPECT_EQ(Rows(dialog->Verifications), (QList<QStringList>{{"旧", "1", "select 1", "0", "1", "问", "1"}}));
        // Every message deleted: the empty text. The kept check is written with the
        // button's moment.
        dialog->Messages->List()->SetSelectionMark(0);
        dialog->Messages->DeleteButton()->click();
        dialog->OkButton()->click();
    }
    EXPECT_EQ(button->MessageQueue, QString());
    EXPECT_EQ(button->ParWndID, QStringLiteral("甲-8"));
    EXPECT_EQ(button->HotKey, 0x71);
    EXPECT_EQ(button->IconPosition, 7);
    CXmlDoc checks(button->BeforeVerify);
    ASSERT_TRUE(checks.FindElement() && checks.FindChildElement(QStringLiteral("ITEM")));
    EXPECT_EQ(checks.GetChildAttribute(QStringLiteral("TIME")), QStringLiteral("9"));
    EXPECT_EQ(checks.GetChildText(), QStringLiteral("select 1"));

    // A panel that is gone is not taken for another whose entry begins with it:
    // "应用" without a change keeps it, and it shows as the stored text.
    ASSERT_NO_FATAL_FAILURE(StorePickPanel(134, QStringLiteral("车辆参数")));
    button->ParWndID = QStringLiteral("车辆参数-13");
    {
        auto dialog = Opened(*view, QStringLiteral("保存"));
        EXPECT_TRUE(Entries(dialog->ParameterPanels).contains(QStringLiteral("车辆参数-134")));
        EXPECT_EQ(dialog->ParameterPanels->currentIndex(), -1);
        EXPECT_EQ(dialog->ParameterPanels->placeholderText(), QStringLiteral("车辆参数-13"));
        dialog->OkButton()->click();
    }
    EXPECT_EQ(button->ParWndID, QStringLiteral("车辆参数-13"));

    // A button without a parameter panel keeps none: the empty first entry.
    button->ParWndID.clear();
    {
        auto dialog = Opened(*view, QStringLiteral("保存"));
        EXPECT_EQ(dialog->ParameterPanels->currentIndex(), 0);
        // An icon file that holds no icon leaves the button's icon.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("坏.ico"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an icon");
        file.close();
        platform::setFileDialogHandler([&](const platform::FileDialogRequest &) { return path; });
        const QIcon before = button->Icon();
        dialog->PickIcon->click();
        dialog->OkButton()->click();
        EXPECT_FALSE(dialog->IconApplied);
        EXPECT_EQ(button->Icon().cacheKey(), before.cacheKey());
    }
    EXPECT_EQ(button->ParWndID, QString());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(ButtonPropertyTest, TheMessageEditorOffersWordParametersAndTheButtonsTypes)
{
    CButtonMessageEdit dialog;
    dialog.Canvas = view;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("按钮消息设置"));
    EXPECT_EQ(dialog.ConditionEdit, nullptr);
    EXPECT_FALSE(dialog.ParameterEditButton->isVisible());
    EXPECT_EQ(Entries(dialog.SendConditions),
              (QStringList{QStringLiteral("无条件发送"), QStringLiteral("执行成功发送"), QStringLiteral("执行失败发送")}));

    Choose(dialog.Receivers, QStringLiteral("客户面板"));
    EXPECT_TRUE(Entries(dialog.Types).contains(QStringLiteral("导出Word")));
    Choose(dialog.Types, QStringLiteral("导出Word"));
    EXPECT_TRUE(dialog.ParameterEditButton->isVisible());
    EXPECT_TRUE(dialog.ParameterEdit->isEnabled());
    grabToPng(&dialog, Png("button-message-edit"));
    // "参数编辑" opens the tree on the box's text and puts the result back.
    dialog.ParameterEdit->setPlainText(QStringLiteral("<Word><GRID CTRL=\"客户面板\"/></Word>"));
    {
        WhenModal<COutWordPar> editor([](COutWordPar &tree) {
            ASSERT_EQ(tree.Tree->topLevelItem(0)->childCount(), 1);
            tree.Tree->setCurrentItem(tree.Tree->topLevelItem(0));
            tree.OnAddChild();
            tree.OkButton()->click();
        });
        dialog.ParameterEditButton->click();
        EXPECT_EQ(editor.Met(), 1);
    }
    std::vector<WordExportTree> blocks;
    ASSERT_TRUE(ReadWordExportBlocks(dialog.ParameterEdit->toPlainText(), &blocks));
    EXPECT_EQ(blocks.size(), 2u);
    // Cancelled, the box keeps its text.
    const QString kept = dialog.ParameterEdit->toPlainText();
    {
        WhenModal<COutWordPar> editor([](COutWordPar &tree) { tree.CancelButton()->click(); });
        dialog.ParameterEditButton->click();
        EXPECT_EQ(editor.Met(), 1);
    }
    EXPECT_EQ(dialog.ParameterEdit->toPlainText(), kept);

    // Another type hides the button again; the advanced filter takes no parameter
    // here; the enciphered export leaves the box as it was.
    Choose(dialog.Types, QStringLiteral("主从保存"));
    EXPECT_FALSE(dialog.ParameterEditButton->isVisible());
    Choose(dialog.Receivers, QStringLiteral("联系人"));
    Choose(dialog.Types, QStringLiteral("高级筛选"));
    EXPECT_FALSE(dialog.ParameterEdit->isEnabled());
    Choose(dialog.Receivers, QStringLiteral("客户面板"));
    Choose(dialog.Types, QStringLiteral("打开窗口"));
    dialog.ParameterEdit->setPlainText(QStringLiteral("16@a=?客户名称"));
    Choose(dialog.Types, QStringLiteral("加密导出"));
    EXPECT_EQ(dialog.ParameterEdit->toPlainText(), QStringLiteral("16@a=?客户名称"));

    // No expression check: a conditional message needs no expression.
    dialog.SendConditions->setCurrentIndex(1);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(dialog.MessageType, 79);

    // A stored message of type 58 opens with no type chosen.
    CButtonMessageEdit stored;
    stored.Canvas = view;
    stored.Receiver = QStringLiteral("客户面板");
    stored.MessageType = 58;
    stored.SendCondition = 0;
    stored.Parameter = QStringLiteral("x");
    stored.show();
    EXPECT_EQ(stored.Types->currentIndex(), -1);
    EXPECT_EQ(stored.ParameterEdit->toPlainText(), QStringLiteral("x"));
    stored.OnOK();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择消息类型")});
}

} // namespace

VESK_DATABASE_TEST_SUITE(ButtonPropertyTest);

} // namespace vesk::test
