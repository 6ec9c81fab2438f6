// The edit's property dialog on the customer panel's canvas: the controls whose
// value an input assist may set, the assist lists read from a tested statement,
// the stored forms written on "应用" (the column formats as a golden text), the
// identity-card mode, stored names taken whole, "执行测试" kept after "退出", and
// the design saved, reopened and read by the running panel. Both engines.
#include "designer_fixture.h"

#include "support/grab_png.h"
#include "support/qt_printers.h"

#include "designer/grid/column_format_list.h"
#include "designer/properties/edit_property.h"

#include "controls/edit_ch.h"
#include "controls/edit_list_ctrl.h"

#include "runtime/my_log.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace vesk::test {
namespace {

// Fixture over the customer panel's canvas, using the fixture's canvas view and its record of
// message boxes. The static helpers read and set cells in the dialog's list controls and tick
// boxes by item text, so the tests never depend on fixed row numbers.
class EditPropertyTest : public CustomerCanvasTest {
protected:
    // Gathers one column's text from every row, top to bottom. An empty list gives an empty
    // QStringList. For example, column 0 of Shifts yields the six target control names.
    static QStringList Column(const CEditListCtrl *list, int column)
    {
        QStringList cells;
        for (int row = 0; row < list->GetItemCount(); ++row)
            cells.append(list->GetItemText(row, column));
        return cells;
    }

    // Returns the checked item texts in list order, not in the order they were ticked. So the
    // expectation "客户名称", "电话" follows the rows.
    static QStringList Ticked(const QListWidget *list)
    {
        QStringList names;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->checkState() == Qt::Checked)
                names.append(list->item(row)->text());
        return names;
    }

    // Writes source into column 1 of every row whose column 0 equals target. With no match nothing
    // changes; duplicate targets would all be set.
    static void SetSource(CEditListCtrl *list, const QString &target, const QString &source)
    {
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (list->GetItemText(row, 0) == target)
                list->SetItemText(row, 1, source);
    }

    // Only ever checks items, never unchecks them, so successive calls add to the ticks already
    // present.
    static void Tick(QListWidget *list, const QString &name)
    {
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text() == name)
                list->item(row)->setCheckState(Qt::Checked);
    }

    // "属性设置" on the edit with the user's part.
    int RunDialog(const QString &name, const std::function<void(CEditProperty &)> &act)
    {
        // The callback runs when the dialog is shown modal. If act leaves it open (no OK or
        // Cancel, or an OK that was refused), it is rejected so the modal loop ends and
        // OpenProperties returns. Met() counts the runs, and the tests expect exactly 1.
        WhenModal<CEditProperty> user([&](CEditProperty &dialog) {
            act(dialog);
            if (dialog.isVisible())
                dialog.reject();
        });
        OpenProperties(*view, name);
        return user.Met();
    }

    // The caller owns the reloaded design through stored, so the returned child pointer is valid
    // only while stored lives. Returns nullptr when nothing was stored or no child has that name;
    // with duplicate names the first child wins.
    const CDlgFile *StoredRecord(const QString &name, std::unique_ptr<CDlgFile> &stored)
    {
        stored = StoredDesign(kCustomerNode);
        if (!stored)
            return nullptr;
        for (qsizetype i = 0; i < stored->Children.GetSize(); ++i)
            if (auto *child = dynamic_cast<CDlgFile *>(stored->Children.GetAt(i)); child && child->Name == name)
                return child;
        return nullptr;
    }
};

// Selects three columns, which is why testing it gives three format rows and three show-field
// items.
constexpr auto kAssistSql = "select ID,客户名称,电话 from 客户 where 地区='?地区'";

TEST_P(EditPropertyTest, AssistListsAreStoredSavedReopenedAndRead)
{
    auto *edit = dynamic_cast<CEditCh *>(Control(*view, QStringLiteral("备注")));
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(RunDialog(QStringLiteral("备注"), [&](CEditProperty &dialog) {
        // Value controls of the panel only: no labels, grid or buttons.
        EXPECT_EQ(Column(dialog.Shifts, 0),
                  (QStringList{"客户名称", "电话", "客户类别", "地区", "建档日期", "备注"}));
        // An empty name is refused.
        dialog.NameEdit->clear();
        // Cleared so the expectation below sees only the message raised by this OK.
        boxes.clear();
        dialog.OkButton()->click();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("控件名称不能为空")});
        // A refused OK keeps the dialog open, so the same run can go on to fill the assist.
        EXPECT_TRUE(dialog.isVisible());
        dialog.NameEdit->setText(QStringLiteral("备注"));

        dialog.AssistSqlEdit->setPlainText(QString::fromUtf8(kAssistSql));
        // Testing the statement builds Formats and ShowFields from its result columns, in select
        // order.
        dialog.OnTestAssist();
        EXPECT_EQ(dialog.Formats->ColumnNames(), (QStringList{"ID", "客户名称", "电话"}));
        EXPECT_EQ(dialog.ShowFields->count(), 3);
        Tick(dialog.ShowFields, QStringLiteral("客户名称"));
        Tick(dialog.ShowFields, QStringLiteral("电话"));
        // Column 1 is the width and column 3 the date format. Row 0 (ID) gets WIDTH 40, and row 1
        // (客户名称) gets WIDTH 120 and DATEFORMAT 日期. Row 2 (电话) is untouched, so all three of its
        // attributes are stored empty, as the golden text shows.
        dialog.Formats->SetItemText(0, 1, QStringLiteral("40"));
        dialog.Formats->SetItemText(1, 1, QStringLiteral("120"));
        dialog.Formats->SetItemText(1, 3, QStringLiteral("日期"));
        // Set here as 电话 first, yet ShiftField stores 客户名称 first. The pairs follow the Shifts row
        // order, not the order of these calls.
        SetSource(dialog.Shifts, QStringLiteral("电话"), QStringLiteral("电话"));
        SetSource(dialog.Shifts, QStringLiteral("客户名称"), QStringLiteral("客户名称"));
        // With start state preset 2, EditMode is stored as 2, and the running edit is expected to
        // be read-only.
        SelectPreset(dialog.StartStates, 2);
        dialog.AllowNullCheck->setChecked(false);
        grabToPng(&dialog, Png("edit-property"));
        // "显示格式" and "字段替换" show every column whole, without scrolling.
        for (CEditListCtrl *list : {static_cast<CEditListCtrl *>(dialog.Formats), dialog.Shifts})
            EXPECT_GE(list->viewport()->width(), list->horizontalHeader()->length());
        dialog.OkButton()->click();
    }), 1);

    // Every format row is an item, the empty one with three empty attributes.
    const QString formats = QStringLiteral("<ITEM>\r\n<ITEM WIDTH=\"40\" PRECISION=\"\" DATEFORMAT=\"\">ID</ITEM>\r\n"
                                           "<ITEM WIDTH=\"120\" PRECISION=\"\" DATEFORMAT=\"日期\">客户名称</ITEM>\r\n"
                                           "<ITEM WIDTH=\"\" PRECISION=\"\" DATEFORMAT=\"\">电话</ITEM>\r\n</ITEM>\r\n");
    EXPECT_EQ(edit->FieldTypeXml.toStdString(), formats.toStdString());
    EXPECT_EQ(edit->AssistSql, QString::fromUtf8(kAssistSql));
    EXPECT_EQ(edit->ShowField, QStringLiteral("客户名称;电话"));
    EXPECT_EQ(edit->ShiftField, QStringLiteral("客户名称=客户名称;电话=电话"));
    EXPECT_EQ(edit->EditMode, 2);
    EXPECT_EQ(edit->AllowNull, 0);
    // Applying the dialog marks the design modified before it is saved.
    EXPECT_EQ(view->Modified, 1);
    ASSERT_TRUE(view->OnSaveDesign());
    std::unique_ptr<CDlgFile> stored;
    const CDlgFile *record = StoredRecord(QStringLiteral("备注"), stored);
    ASSERT_NE(record, nullptr);
    // The saved record keeps the formats text unchanged in string slot 9 and the shift pairs in
    // slot 8.
    EXPECT_EQ(const_cast<CDlgFile *>(record)->String(9), formats);
    EXPECT_EQ(const_cast<CDlgFile *>(record)->String(8), edit->ShiftField);
    EXPECT_EQ(const_cast<CDlgFile *>(record)->Trailing(2), 0);

    // Reopened: the lists come back from the statement with what was stored.
    view = Open(kCustomerNode)->GetActiveView();
    // On reopening, the dialog runs the stored statement again and lays the stored ticks, widths
    // and sources over the rebuilt lists.
    ASSERT_EQ(RunDialog(QStringLiteral("备注"), [&](CEditProperty &dialog) {
        EXPECT_EQ(dialog.AssistSqlEdit->toPlainText(), QString::fromUtf8(kAssistSql));
        EXPECT_EQ(Ticked(dialog.ShowFields), (QStringList{"客户名称", "电话"}));
        EXPECT_EQ(dialog.Formats->StoredText(), formats);
        // Two sources sit on their rows; the other four value controls have none, giving six
        // entries.
        EXPECT_EQ(Column(dialog.Shifts, 1), (QStringList{"客户名称", "电话", "", "", "", ""}));
        EXPECT_EQ(dialog.StartStates->currentIndex(), 2);
        dialog.CancelButton()->click();
    }), 1);

    // The running panel's edit holds the assist as designed.
    CMyLog panel;
    // The running panel loads the design saved above for the same node.
    panel.SetNodeID(kCustomerNode);
    ASSERT_TRUE(panel.LoadPanel());
    CEditCh *running = nullptr;
    // If more than one control had this name, the last match would be kept.
    for (const KeyValueItem &item : panel.Controls)
        if (item.Name == QStringLiteral("备注"))
            running = dynamic_cast<CEditCh *>(item.Value.data());
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->FieldTypeXml, formats);
    EXPECT_EQ(running->ShowField, QStringLiteral("客户名称;电话"));
    EXPECT_EQ(running->ShiftField, QStringLiteral("客户名称=客户名称;电话=电话"));
    EXPECT_TRUE(running->isReadOnly());
}

// The stored assist values are set before the dialog opens. This proves the mode switch discards
// them rather than the dialog never having loaded them.
TEST_P(EditPropertyTest, IdentityCardModeKeepsOnlyThePairs)
{
    auto *edit = dynamic_cast<CEditCh *>(Control(*view, QStringLiteral("电话")));
    ASSERT_NE(edit, nullptr);
    edit->AssistSql = QString::fromUtf8(kAssistSql);
    edit->ShowField = QStringLiteral("客户名称");
    edit->FieldTypeXml = QStringLiteral("<ITEM><ITEM WIDTH=\"5\" PRECISION=\"\" DATEFORMAT=\"\">ID</ITEM></ITEM>");
    edit->ShiftField = QStringLiteral("备注=电话");
    ASSERT_EQ(RunDialog(QStringLiteral("电话"), [&](CEditProperty &dialog) {
        // Width 5 shows the preset formats were read in before the mode changes.
        EXPECT_EQ(dialog.Formats->GetItemText(0, 1), QStringLiteral("5"));
        dialog.Modes->setCurrentIndex(CEditProperty::AssistIdCard);
        // Called after the index change so the dialog applies the new mode to its lists.
        dialog.OnModeChange();
        EXPECT_TRUE(dialog.AssistSqlEdit->toPlainText().isEmpty());
        EXPECT_EQ(dialog.ShowFields->count(), 0);
        EXPECT_EQ(dialog.Formats->GetItemCount(), 0);
        // The stored pair 备注=电话 shows as source 电话 on the 备注 row, the last of the six.
        EXPECT_EQ(Column(dialog.Shifts, 1), (QStringList{"", "", "", "", "", "电话"}));
        // Emptying a source drops that pair. The two new pairs are stored in row order.
        SetSource(dialog.Shifts, QStringLiteral("备注"), QString());
        SetSource(dialog.Shifts, QStringLiteral("客户名称"), QStringLiteral("姓名"));
        SetSource(dialog.Shifts, QStringLiteral("建档日期"), QStringLiteral("出生年月"));
        dialog.OkButton()->click();
    }), 1);
    EXPECT_EQ(edit->RecordOnlyShift, 2);
    EXPECT_EQ(edit->ShiftField, QStringLiteral("客户名称=姓名;建档日期=出生年月"));
    // All three assist values end up empty.
    EXPECT_EQ((QStringList{edit->AssistSql, edit->ShowField, edit->FieldTypeXml}), (QStringList{"", "", ""}));
}

TEST_P(EditPropertyTest, StoredNamesAreNotTakenForColumnsThatBeginWithThem)
{
    // "客户" begins the column "客户名称" and is none; the formats offer no empty
    // precision.
    auto *edit = dynamic_cast<CEditCh *>(Control(*view, QStringLiteral("电话")));
    ASSERT_NE(edit, nullptr);
    edit->AssistSql = QString::fromUtf8(kAssistSql);
    edit->ShowField = QStringLiteral("客户;电话");
    edit->FieldTypeXml = QStringLiteral("<ITEM><ITEM WIDTH=\"5\" PRECISION=\"\" DATEFORMAT=\"\">ID</ITEM></ITEM>");
    edit->ShiftField = QStringLiteral("备注=客户");
    // Opens the cell's drop-down and expects no current choice, because the cell's value is not
    // among its items. Return then closes it, and processEvents lets the commit run. An ASSERT
    // inside a lambda only leaves the lambda, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    const auto openAndLeave = [](CEditListCtrl *list, int row, int column) {
        list->EditCell(row, column);
        ASSERT_NE(list->OpenCombo(), nullptr);
        EXPECT_EQ(list->OpenCombo()->currentIndex(), -1);
        QTest::keyClick(list->OpenCombo(), Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    ASSERT_EQ(RunDialog(QStringLiteral("电话"), [&](CEditProperty &dialog) {
        // "客户" is not a column, so only "电话" is ticked.
        EXPECT_EQ(Ticked(dialog.ShowFields), QStringList{QStringLiteral("电话")});
        // The drop-downs of "替换字段" and "列精度" opened and left: the cells stay.
        const int row = int(Column(dialog.Shifts, 0).indexOf(QStringLiteral("备注")));
        ASSERT_GE(row, 0);
        ASSERT_NO_FATAL_FAILURE(openAndLeave(dialog.Shifts, row, 1));
        // Leaving the drop-down with no choice keeps "客户", although it names no column.
        EXPECT_EQ(dialog.Shifts->GetItemText(row, 1), QStringLiteral("客户"));
        ASSERT_NO_FATAL_FAILURE(openAndLeave(dialog.Formats, 0, 2));
        // The precision drop-down has no empty item, yet leaving it keeps the empty precision.
        EXPECT_EQ(dialog.Formats->GetItemText(0, 2), QString());
        dialog.OkButton()->click();
    }), 1);
    // On OK, ShowField keeps only the ticked names, so "客户" is dropped. The shift pair is kept
    // whole.
    EXPECT_EQ(edit->ShowField, QStringLiteral("电话"));
    EXPECT_EQ(edit->ShiftField, QStringLiteral("备注=客户"));
    // Checked with contains because the rebuilt formats also hold the statement's other columns.
    // On failure the whole text is printed.
    EXPECT_TRUE(edit->FieldTypeXml.contains(QStringLiteral("<ITEM WIDTH=\"5\" PRECISION=\"\" DATEFORMAT=\"\">ID</ITEM>")))
        << qPrintable(edit->FieldTypeXml);
}

TEST_P(EditPropertyTest, TestedStatementStaysAfterExit)
{
    auto *edit = dynamic_cast<CEditCh *>(Control(*view, QStringLiteral("客户名称")));
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(RunDialog(QStringLiteral("客户名称"), [&](CEditProperty &dialog) {
        // The statement is tested and then the dialog is cancelled. The statement survives, while
        // the default value typed afterwards does not.
        dialog.AssistSqlEdit->setPlainText(QStringLiteral("select 客户名称 from 客户"));
        dialog.OnTestAssist();
        EXPECT_EQ(dialog.Formats->ColumnNames(), QStringList{QStringLiteral("客户名称")});
        dialog.DefaultValueEdit->setText(QStringLiteral("不写"));
        dialog.CancelButton()->click();
    }), 1);
    EXPECT_EQ(edit->AssistSql, QStringLiteral("select 客户名称 from 客户"));
    EXPECT_EQ(edit->DefaultText, QString());
    ASSERT_TRUE(view->OnSaveDesign());
    std::unique_ptr<CDlgFile> stored;
    const CDlgFile *record = StoredRecord(QStringLiteral("客户名称"), stored);
    ASSERT_NE(record, nullptr);
    // The saved record holds the tested statement in string slot 6.
    EXPECT_EQ(const_cast<CDlgFile *>(record)->String(6), QStringLiteral("select 客户名称 from 客户"));
}

} // namespace

VESK_DATABASE_TEST_SUITE(EditPropertyTest);

} // namespace vesk::test
