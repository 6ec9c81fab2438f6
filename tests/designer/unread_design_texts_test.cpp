// A text of a design that a property dialog cannot read (a message list, a
// list's columns, a grid's operation buttons and display formats) or whose
// columns it cannot ask for (an edit's input assist) is not taken for "none":
// the dialog says so, takes no edits of it, and "确定" and the save keep it as
// stored. Both engines.
#include "grid_settings_fixture.h"
#include "property_dialogs_fixture.h"

#include "designer/grid/grid_modify_set.h"
#include "designer/grid/grid_section.h"
#include "designer/properties/edit_property.h"
#include "designer/properties/list_ctrl_property.h"
#include "designer/properties/tree_property.h"

#include "runtime/control_type_code.h"

namespace vesk::test {
namespace {

const QString kBrokenMessages = QStringLiteral("<Contents><ITEM ACCEPT=\"类别\"");
const QString kBrokenColumns = QStringLiteral("<Data><COL FieldText=\"品名\"");
const QString kAssistFormats = QStringLiteral("<ITEM><ITEM WIDTH=\"80\" PRECISION=\"\" DATEFORMAT=\"\">名称</ITEM></ITEM>");

class UnreadDialogTextsTest : public PropertyDialogsTest {
protected:
    std::unique_ptr<CDlgFile> StoredPanel() const override
    {
        auto root = Design();
        for (qsizetype i = 0; i < root->Children.GetSize(); ++i) {
            CDlgFile &record = *root->Child(i);
            if (record.Name == QStringLiteral("部门树"))
                record.String(11) = kBrokenMessages;
            if (record.Name == QStringLiteral("明细"))
                record.String(2) = kBrokenColumns;
        }
        // An edit whose assist statement's columns cannot be asked for.
        CDlgFile &edit = AddControl(*root, CONTROL_EDIT, {540, 10, 120, 22}, QStringLiteral("部门"));
        edit.String(6) = QStringLiteral("select 名称 from 没有的表");
        edit.String(7) = QStringLiteral("名称");
        edit.String(8) = QStringLiteral("名称=部门");
        edit.String(9) = kAssistFormats;
        return root;
    }
};

TEST_P(UnreadDialogTextsTest, AreSaidAndKeptThroughTheDialogAndTheSave)
{
    ASSERT_NO_FATAL_FAILURE(WithDialog<CTreeProperty>(QStringLiteral("部门树"), [](CTreeProperty &dialog) {
        EXPECT_FALSE(dialog.Messages->AddButton()->isEnabled());
        dialog.OkButton()->click();
    }));
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("列表中保存的内容无法读取,将保持原样,不能在此修改!")))
        << qPrintable(boxes.texts().join(u'|'));
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(WithDialog<CListCtrlProperty>(QStringLiteral("明细"), [](CListCtrlProperty &dialog) {
        EXPECT_FALSE(dialog.AddColumnButton->isEnabled());
        dialog.OkButton()->click();
    }));
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("保存的列设置无法读取,将保持原样,不能在此修改!")))
        << qPrintable(boxes.texts().join(u'|'));
    ASSERT_NO_FATAL_FAILURE(WithDialog<CEditProperty>(QStringLiteral("部门"), [](CEditProperty &dialog) {
        dialog.OkButton()->click();
    }));
    ASSERT_NO_FATAL_FAILURE(Save());

    EXPECT_EQ(StoredControl(QStringLiteral("部门树"))->String(11), kBrokenMessages);
    EXPECT_EQ(StoredControl(QStringLiteral("明细"))->String(2), kBrokenColumns);
    CDlgFile *edit = StoredControl(QStringLiteral("部门"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->String(6), QStringLiteral("select 名称 from 没有的表"));
    EXPECT_EQ(edit->String(7), QStringLiteral("名称"));
    EXPECT_EQ(edit->String(8), QStringLiteral("名称=部门"));
    EXPECT_EQ(edit->String(9), kAssistFormats);
}

VESK_DATABASE_TEST_SUITE(UnreadDialogTextsTest);

// The grid sheet on a grid whose operation buttons and display formats do not
// read: "确定" and the save keep both texts.
TEST_P(GridSettingsTest, UnreadOperationsAndFormatsAreSaidAndKept)
{
    const QString operations = QStringLiteral("<Contents><ITEM><IMAGENUM>1</IMAGENUM>");
    const QString formats = QStringLiteral("<ITEM><ITEM WIDTH=\"40\">品名");
    CDlgView &view = OpenGoodsPanel([&](CDlgFile &grid) {
        grid.String(32) = operations;
        grid.String(27) = formats;
    });
    ASSERT_NO_FATAL_FAILURE(ConfirmInSheet(view, [](CGridPropertySet &sheet) {
        EXPECT_FALSE(sheet.FindPage<CGridModifySet>()->OperationBox->isEnabled());
        EXPECT_FALSE(sheet.FindPage<CGridSection>()->Formats->isEnabled());
    }));
    ASSERT_TRUE(view.OnSaveDesign());
    const auto stored = StoredDesign(kGoodsNode);
    ASSERT_NE(stored, nullptr);
    CDlgFile *grid = nullptr;
    for (qsizetype i = 0; i < stored->Children.GetSize(); ++i)
        if (stored->Child(i)->Name == QStringLiteral("货品表"))
            grid = stored->Child(i);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->String(32), operations);
    EXPECT_EQ(grid->String(27), formats);
}

} // namespace
} // namespace vesk::test
