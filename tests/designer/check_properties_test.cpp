// The check-list and check-box property dialogs on a panel's canvas: options stored
// exactly as typed, the check box's checks in their order with nothing written
// before all pass, its messages keeping their "EXPRESSIONPAR" through edits and the
// dialog's OK, and both run from "属性设置" and saved into the design. Both engines.
#include "designer_fixture.h"

#include "support/grab_png.h"

#include "designer/editors/item_list_editor.h"
#include "designer/editors/message_edit.h"
#include "designer/properties/check_properties.h"
#include "designer/properties/control_properties.h"
#include "runtime/control_type_code.h"

#include "controls/check_button.h"
#include "controls/check_list_box_ch.h"

#include "core/xml_doc.h"
#include "data/data_dialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vesk::test {
namespace {

class CheckPropertiesTest : public DesignerTest {
protected:
    // The node number under which SetUp stores the panel and opens it. StoredControl reads the
    // same node back after a save.
    enum : int { kNode = 120 };

    void SetUp() override
    {
        DesignerTest::SetUp();
        // If the base SetUp failed or skipped, there is no designer to build on, so no panel is
        // stored and no view is opened.
        if (HasFatalFailure() || IsSkipped())
            return;
        auto root = PanelDesign(QSize(500, 300), QStringLiteral("人员"), QStringLiteral("人员面板"), 2);
        // The check box is seeded so the dialog has values to show. Str3 is what the second test
        // reads as the selected text ("是"). Str5 holds two messages, each an ITEM with its own
        // EXPRESSIONPAR; the third test checks that the first one's "?已婚;?年龄" survives an edit and
        // a save.
        CDlgFile &married = AddControl(*root, CONTROL_CHECKBOX, {10, 10, 120, 22}, QStringLiteral("已婚"),
                                       QStringLiteral("已婚"));
        married.Str3 = QStringLiteral("是");
        married.Str4 = QStringLiteral("否");
        married.Int6 = 1;
        married.Str5 = QStringLiteral("<Contents><ITEM ACCEPT=\"配偶\" SENDCON=\"1\" MESSAGETYPE=\"10\" MESSAGEPAR=\"\" "
                                      "EXPRESSIONPAR=\"?已婚;?年龄\">'?已婚'=='是'</ITEM><ITEM ACCEPT=\"配偶\" "
                                      "SENDCON=\"2\" MESSAGETYPE=\"11\" MESSAGEPAR=\"\" EXPRESSIONPAR=\"x\">'?已婚'=='是'"
                                      "</ITEM></Contents>");
        // The edit "配偶" is the receiver named by ACCEPT in both messages, so the message editor
        // can offer it by name.
        AddControl(*root, CONTROL_EDIT, {150, 10, 120, 22}, QStringLiteral("配偶"));
        AddControl(*root, CONTROL_DROPDOWN, {300, 10, 120, 22}, QStringLiteral("学历"));
        CDlgFile &hobbies = AddControl(*root, CONTROL_CHECKLIST, {10, 50, 200, 120}, QStringLiteral("爱好"));
        // The check list's Caption holds its options separated by semicolons. The first test
        // replaces it and expects the typed text back unchanged.
        hobbies.Caption = QStringLiteral("读书;旅行");
        Store(kNode, *root);
        view = Open(kNode)->GetActiveView();
        ASSERT_NE(view, nullptr);
    }

    // Reads the design of kNode afresh and returns the top-level child with the given name, or
    // null. Only direct children are searched; controls nested in containers are not found.
    const CDlgFile *StoredControl(const QString &name)
    {
        stored = StoredDesign(kNode);
        // If no design was stored, the condition stops the loop at once and the function returns
        // null.
        for (qsizetype i = 0; stored && i < stored->Children.GetSize(); ++i)
            if (auto *child = dynamic_cast<CDlgFile *>(stored->Children.GetAt(i)); child && child->Name == name)
                return child;
        return nullptr;
    }

    CDlgView *view = nullptr;
    // Owns the last design read. Each StoredControl call replaces it, which frees the previous
    // one, so a pointer returned earlier is valid only until the next call.
    std::unique_ptr<CDlgFile> stored;
};

TEST_P(CheckPropertiesTest, CheckListOptionsAreStoredExactlyAsTyped)
{
    // The first text has leading spaces and empty items between semicolons; the second is a query
    // spread over two lines. Both must come back with no trimming, splitting or joining.
    const QString options[] = {
        QStringLiteral(" 读书; 旅行;;"),
        QStringLiteral("select 名称 from 爱好\nwhere 有效=1"),
    };
    // Tracks the control's current name. The first pass opens "爱好" and renames it "兴趣"; the second
    // pass opens "兴趣" and keeps that name.
    QString name = QStringLiteral("爱好");
    for (const QString &typed : options) {
        SCOPED_TRACE(qPrintable(typed));
        // Runs the lambda when a CCheckListBoxProperty is shown modally; Met counts how often that
        // happened, so 1 proves the dialog came up exactly once.
        WhenModal<CCheckListBoxProperty> user([&](CCheckListBoxProperty &dialog) {
            EXPECT_EQ(dialog.NameEdit->text(), name);
            // An empty name is refused under the program's title.
            dialog.NameEdit->clear();
            dialog.OptionsEdit->setPlainText(typed);
            dialog.OkButton()->click();
            EXPECT_EQ(boxes.last().text, QStringLiteral("控件名称不能为空"));
            EXPECT_EQ(boxes.last().caption, ApplicationTitle());
            dialog.NameEdit->setText(QStringLiteral("兴趣"));
            grabToPng(&dialog, Png("check-list-property"));
            dialog.OkButton()->click();
        });
        ASSERT_NO_FATAL_FAILURE(OpenProperties(*view, name));
        ASSERT_EQ(user.Met(), 1);
        // From here on the control answers only to its new name; Control looks it up under that
        // name.
        name = QStringLiteral("兴趣");
        auto *list = dynamic_cast<CCheckListBoxCh *>(Control(*view, name));
        ASSERT_NE(list, nullptr);
        // DataCommand on the live control must equal the typed text, character for character.
        EXPECT_EQ(list->DataCommand, typed);
        EXPECT_EQ(view->Modified, 1);
        boxes.clear();
        ASSERT_TRUE(view->OnSaveDesign());
        const CDlgFile *record = StoredControl(name);
        ASSERT_NE(record, nullptr);
        // The saved record's Caption carries the same text, so options survive the round trip to
        // the store.
        EXPECT_EQ(record->Caption, typed);
    }
}

TEST_P(CheckPropertiesTest, CheckBoxFieldsAreCheckedInOrderAndWrittenOnlyWhenAllPass)
{
    auto *check = dynamic_cast<CCheckButton *>(Control(*view, QStringLiteral("已婚")));
    ASSERT_NE(check, nullptr);
    // The dialog is driven directly rather than through 属性设置. Check and Canvas are set before
    // show, and the checks right after show prove it read the control's values when shown.
    CCheckProperty dialog;
    dialog.Check = check;
    dialog.Canvas = view;
    dialog.show();
    EXPECT_EQ(dialog.SelectedTextEdit->text(), QStringLiteral("是"));
    EXPECT_EQ(dialog.DefaultStates->currentText(), QStringLiteral("选中"));
    EXPECT_EQ(dialog.Roles->currentText(), QStringLiteral("数据"));

    // Each edit is paired with the message its emptiness raises, listed in the order the dialog
    // checks them.
    const struct {
        QLineEdit *edit;
        const char *message;
    } fields[] = {
        {dialog.NameEdit, "控件名称不能为空"},
        {dialog.CaptionEdit, "显示名称不能为空"},
        {dialog.SelectedTextEdit, "选定字符串不能为空"},
        {dialog.UnselectedTextEdit, "不选字符串不能为空"},
    };
    for (const auto &field : fields)
        field.edit->clear();
    // The role is changed before any OK. Because ShowType stays 0 on every failed OK, this shows
    // nothing is written while any check still fails.
    dialog.Roles->setCurrentIndex(1);
    // Each one filled in turn: the next empty one is named.
    for (const auto &field : fields) {
        SCOPED_TRACE(field.message);
        boxes.clear();
        dialog.OkButton()->click();
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(field.message)});
        EXPECT_EQ(check->ControlName(), QStringLiteral("已婚"));
        EXPECT_EQ(check->ShowType, 0); // not the role chosen: nothing written yet
        // Each edit is filled with "新" plus the first two characters of its message, so that
        // message no longer appears. For example, "控件名称不能为空" gives "新控件", which the final checks
        // read back as the control name.
        field.edit->setText(QStringLiteral("新") + QString::fromUtf8(field.message).left(2));
    }
    boxes.clear();
    // State index 0 is expected to give Checked 0, and role index 1 (set above) to give ShowType
    // 1.
    dialog.DefaultStates->setCurrentIndex(0);
    dialog.OkButton()->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(check->ControlName(), QStringLiteral("新控件"));
    EXPECT_EQ(check->Caption, QStringLiteral("新显示"));
    EXPECT_EQ(check->text(), QStringLiteral("新显示"));
    EXPECT_EQ(check->SelStr, QStringLiteral("新选定"));
    EXPECT_EQ(check->NoSelStr, QStringLiteral("新不选"));
    EXPECT_EQ(check->Checked, 0);
    EXPECT_EQ(check->ShowType, 1);
}

TEST_P(CheckPropertiesTest, CheckBoxMessagesKeepTheirExpressionParametersThroughEditsAndSaving)
{
    {
        WhenModal<CCheckProperty> user([&](CCheckProperty &dialog) {
            // The messages list shows one row per ITEM: receiver, SENDCON, MESSAGETYPE,
            // MESSAGEPAR, the item's text and EXPRESSIONPAR. The last column is hidden.
            CDesignerList *list = dialog.Messages->List();
            ASSERT_EQ(list->RowCount(), 2);
            EXPECT_EQ(list->Row(0), (QStringList{"配偶", "1", "10", "", "'?已婚'=='是'", "?已婚;?年龄"}));
            EXPECT_TRUE(list->isColumnHidden(5));
            EXPECT_EQ(dialog.Messages->AddButton()->text(), QStringLiteral("增加"));
            // The first edited: its hidden parameter list stays.
            list->SetSelectionMark(0);
            {
                // Choosing "控件失效" turns row 0's type from 10 into 13, and its hidden parameter
                // list stays as it was.
                WhenModal<CMessageEdit> edit([](CMessageEdit &message) {
                    Choose(message.Types, QStringLiteral("控件失效"));
                    message.OnOK();
                });
                dialog.Messages->EditButton()->click();
                EXPECT_EQ(edit.Met(), 1);
            }
            // The second deleted; a new one added without parameters.
            list->SetSelectionMark(1);
            // Deleting row 1 drops the message whose EXPRESSIONPAR is "x".
            dialog.Messages->DeleteButton()->click();
            {
                // A newly added message has an empty text and an empty EXPRESSIONPAR column.
                WhenModal<CMessageEdit> add([](CMessageEdit &message) {
                    Choose(message.Receivers, QStringLiteral("配偶"));
                    message.SendConditions->setCurrentIndex(0);
                    Choose(message.Types, QStringLiteral("给控件值"));
                    message.ParameterEdit->setPlainText(QStringLiteral("?已婚"));
                    message.OnOK();
                });
                dialog.Messages->AddButton()->click();
                EXPECT_EQ(add.Met(), 1);
            }
            EXPECT_EQ(list->Row(0), (QStringList{"配偶", "1", "13", "", "'?已婚'=='是'", "?已婚;?年龄"}));
            EXPECT_EQ(list->Row(1), (QStringList{"配偶", "0", "22", "?已婚", "", ""}));
            grabToPng(&dialog, Png("check-box-property"));
            dialog.OkButton()->click();
        });
        ASSERT_NO_FATAL_FAILURE(OpenProperties(*view, QStringLiteral("已婚")));
        ASSERT_EQ(user.Met(), 1);
    }
    boxes.clear();
    ASSERT_TRUE(view->OnSaveDesign());
    const CDlgFile *record = StoredControl(QStringLiteral("已婚"));
    ASSERT_NE(record, nullptr);
    // On save, items are separated by CRLF. A message with no text is written as an empty element,
    // and each one keeps its EXPRESSIONPAR.
    EXPECT_EQ(record->Str5,
              QStringLiteral("<Contents>\r\n<ITEM ACCEPT=\"配偶\" SENDCON=\"1\" MESSAGETYPE=\"13\" MESSAGEPAR=\"\" "
                             "EXPRESSIONPAR=\"?已婚;?年龄\">'?已婚'=='是'</ITEM>\r\n<ITEM ACCEPT=\"配偶\" SENDCON=\"0\" "
                             "MESSAGETYPE=\"22\" MESSAGEPAR=\"?已婚\" EXPRESSIONPAR=\"\"/>\r\n</Contents>\r\n"));
    // Int6 and Str3 pass through the dialog's OK with their seeded values.
    EXPECT_EQ(record->Int6, 1);
    EXPECT_EQ(record->Str3, QStringLiteral("是"));

    // Every message deleted: the empty text.
    WhenModal<CCheckProperty> clear([](CCheckProperty &dialog) {
        // Always deleting row 0 empties the list whatever its length.
        while (dialog.Messages->List()->RowCount() > 0) {
            dialog.Messages->List()->SetSelectionMark(0);
            dialog.Messages->DeleteButton()->click();
        }
        dialog.OkButton()->click();
    });
    ASSERT_NO_FATAL_FAILURE(OpenProperties(*view, QStringLiteral("已婚")));
    EXPECT_EQ(clear.Met(), 1);
    // With every message deleted, MessageQueue is an empty string, not an empty Contents element.
    EXPECT_EQ(dynamic_cast<CCheckButton *>(Control(*view, QStringLiteral("已婚")))->MessageQueue, QString());
}

// Walks every kind code from CONTROL_PANEL to CONTROL_HTML. Each kind that KindWithoutProperties
// does not exclude must have a dialog in the table.
TEST(ControlPropertiesTable, EveryKindWithPropertiesHasItsDialog)
{
    // A kind left out of the table would answer "属性设置" with "not available".
    for (int kind = CONTROL_PANEL; kind <= CONTROL_HTML; ++kind) {
        SCOPED_TRACE(kind);
        if (KindWithoutProperties(kind))
            continue;
        EXPECT_NE(FindPropertyDialog(kind), nullptr);
    }
}

} // namespace

VESK_DATABASE_TEST_SUITE(CheckPropertiesTest);

} // namespace vesk::test
