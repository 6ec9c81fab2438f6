// The field import dialog: its defaults, the data sources of stored designs (the
// parent node's and the panel's own), the fields of a source with their types,
// and the document OK leaves. Both engines.
#include "designer_fixture.h"

#include "designer/field_input.h"
#include "core/request_command.h"

#include "support/grab_png.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>

namespace vesk::test {
namespace {

enum : int { kParentNode = 301, kOwnNode = 302 };

class FieldInputTest : public DesignerTest {
protected:
    // The parent's panel: a grid on a tab page (offered), a grid in a group box (not
    // offered), a tree; its own query is offered first. The own panel: a query with
    // parameters.
    void StoreSources()
    {
        auto parent = PanelDesign(QSize(600, 400), QStringLiteral("客户"), QStringLiteral("客户面板"));
        parent->Str3 = QStringLiteral("select * from 客户 where ID=1");
        CDlgFile &tabs = AddControl(*parent, 13, {10, 10, 400, 300}, QStringLiteral("选项卡"));
        CDlgFile &page = AddControl(tabs, 14, {}, QStringLiteral("明细页"), QStringLiteral("TAG1"));
        AddControl(page, 8, {5, 5, 300, 200}, QStringLiteral("页上表格"), QStringLiteral("select ID,余额 from 客户"));
        CDlgFile &box = AddControl(*parent, 2, {420, 10, 150, 150}, QStringLiteral("分组"));
        AddControl(box, 8, {5, 20, 100, 100}, QStringLiteral("框内表格"), QStringLiteral("select ID from 客户"));
        AddControl(*parent, 21, {420, 200, 150, 150}, QStringLiteral("树"), QStringLiteral("select ID from 客户"));
        // A second source of the same name: its own row shows its own fields.
        AddControl(*parent, 8, {10, 320, 100, 50}, QStringLiteral("页上表格"), QStringLiteral("select 电话 from 客户"));
        Store(kParentNode, *parent);

        auto own = PanelDesign(QSize(600, 400), QStringLiteral("订单"), QStringLiteral("订单面板"));
        own->Str3 = QStringLiteral("select ID,客户名称,建档日期 from 客户 where 客户名称='?名称' and ID=?编号");
        Store(kOwnNode, *own);
    }

    static QStringList Texts(const QListWidget &list)
    {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.item(i)->text();
        return texts;
    }
};

TEST_P(FieldInputTest, SourcesAndTheirFieldsComeFromTheStoredDesigns)
{
    ASSERT_NO_FATAL_FAILURE(StoreSources());
    auto recording = std::make_shared<RecordingExecutor>(service);
    SetLocalExecutor(recording);
    CFieldInput dialog;
    dialog.PanelNodeId = kOwnNode;
    dialog.ParentNodeId = kParentNode;
    dialog.show();
    // The defaults.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("导入控件"));
    EXPECT_EQ(dialog.SourceKind->currentIndex(), -1);
    EXPECT_EQ(dialog.Rows->value(), 0);
    EXPECT_EQ(dialog.Columns->value(), 0);
    EXPECT_FALSE(dialog.WithCaptions->isChecked());
    EXPECT_EQ(dialog.CaptionWidth->value(), 60);
    EXPECT_EQ(dialog.CaptionHeight->value(), 25);
    EXPECT_EQ(dialog.ControlWidth->value(), 100);
    EXPECT_EQ(dialog.ControlHeight->value(), 25);
    EXPECT_EQ(dialog.HorizontalGap->value(), 10);
    EXPECT_EQ(dialog.VerticalGap->value(), 10);

    dialog.SourceKind->setCurrentIndex(0);
    EXPECT_EQ(Texts(*dialog.SourceList), QStringList({"客户面板", "页上表格", "树", "页上表格"}));
    dialog.SourceList->setCurrentRow(1);
    EXPECT_EQ(Texts(*dialog.FieldList), QStringList({"ID", "余额"}));
    EXPECT_EQ(dialog.FieldList->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.FieldList->item(0)->data(Qt::UserRole).toInt(), 3);
    EXPECT_EQ(dialog.FieldList->item(1)->data(Qt::UserRole).toInt(), 131);
    // The columns come from the statement's description: nothing runs.
    EXPECT_EQ(recording->requests.last()->Command, RequestCommand::DescribeQuery);
    dialog.SourceList->setCurrentRow(3);
    EXPECT_EQ(Texts(*dialog.FieldList), QStringList{"电话"});

    // The panel's own source: its parameters go as neutral values (a quoted one
    // alone as NULL, which a column of any type takes).
    dialog.SourceKind->setCurrentIndex(1);
    EXPECT_EQ(Texts(*dialog.SourceList), QStringList{"订单面板"});
    EXPECT_TRUE(dialog.FieldList->count() == 0);
    dialog.SourceList->setCurrentRow(0);
    EXPECT_EQ(Texts(*dialog.FieldList), QStringList({"ID", "客户名称", "建档日期"}));
    EXPECT_EQ(recording->SqlOf(RequestCommand::DescribeQuery).last(),
              QStringLiteral("select ID,客户名称,建档日期 from 客户 where 客户名称=NULL and ID=0"));

    // Back to the parent's sources: no new design request.
    const int designRequests = int(recording->SqlOf(2).filter(QStringLiteral("from model")).size());
    EXPECT_EQ(designRequests, 2);
    dialog.SourceKind->setCurrentIndex(0);
    EXPECT_EQ(recording->SqlOf(2).filter(QStringLiteral("from model")).size(), designRequests);
    EXPECT_EQ(dialog.SourceList->count(), 4);
    dialog.SourceKind->setCurrentIndex(2);
    EXPECT_EQ(dialog.SourceList->count(), 0);
    EXPECT_FALSE(dialog.SourceList->isEnabled());
    EXPECT_TRUE(dialog.Rows->isEnabled());
}

TEST_P(FieldInputTest, OkLeavesTheFieldImportDocument)
{
    ASSERT_NO_FATAL_FAILURE(StoreSources());
    CFieldInput dialog;
    dialog.PanelNodeId = kOwnNode;
    dialog.ParentNodeId = kParentNode;
    dialog.show();
    dialog.OnOK();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择导入来源")});
    EXPECT_TRUE(dialog.Result.isEmpty());

    dialog.SourceKind->setCurrentIndex(0);
    dialog.SourceList->setCurrentRow(0);
    ASSERT_EQ(dialog.FieldList->count(), 8);
    dialog.SelectAll->click();
    EXPECT_EQ(dialog.FieldList->item(7)->checkState(), Qt::Checked);
    dialog.FieldList->item(0)->setCheckState(Qt::Unchecked);
    dialog.FieldList->item(7)->setCheckState(Qt::Unchecked);
    dialog.Columns->setValue(3);
    dialog.WithCaptions->setChecked(true);
    grabToPng(&dialog, QStringLiteral("designer-field-input-%1").arg(onPostgres() ? "pg" : "sqlite"));
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Six fields of the customer table, with their types on this engine.
    const QString date = onPostgres() ? QStringLiteral("135") : QStringLiteral("7");
    const QString golden = QStringLiteral("<Contents>\r\n<LEAD>0</LEAD>\r\n<ROWCNT>0</ROWCNT>\r\n<COLCNT>3</COLCNT>\r\n"
                                          "<GETCAP>1</GETCAP>\r\n<CAPWID>60</CAPWID>\r\n<CAPHGT>25</CAPHGT>\r\n"
                                          "<CTRLWID>100</CTRLWID>\r\n<CTRLHGT>25</CTRLHGT>\r\n<HSIZE>10</HSIZE>\r\n"
                                          "<VSIZE>10</VSIZE>\r\n<ITEM>\r\n<FIELD TYPE=\"202\">客户名称</FIELD>\r\n"
                                          "<FIELD TYPE=\"202\">电话</FIELD>\r\n<FIELD TYPE=\"202\">客户类别</FIELD>\r\n"
                                          "<FIELD TYPE=\"202\">地区</FIELD>\r\n<FIELD TYPE=\"%1\">建档日期</FIELD>\r\n"
                                          "<FIELD TYPE=\"202\">备注</FIELD>\r\n</ITEM>\r\n</Contents>\r\n")
                               .arg(date);
    EXPECT_EQ(dialog.Result, golden) << qPrintable(dialog.Result);

    // The document as every document of the system is written: one element a line.
    // The custom matrix has an empty item list.
    CFieldInput custom;
    custom.SourceKind->setCurrentIndex(2);
    custom.Rows->setValue(2);
    // The layout numbers go into the document as typed, whatever their size or sign.
    custom.ControlWidth->setValue(20000);
    custom.VerticalGap->setValue(-5);
    custom.OnOK();
    EXPECT_TRUE(custom.Result.contains(QStringLiteral("<LEAD>2</LEAD>\r\n<ROWCNT>2</ROWCNT>")));
    EXPECT_TRUE(custom.Result.contains(QStringLiteral("<CTRLWID>20000</CTRLWID>"))) << qPrintable(custom.Result);
    EXPECT_TRUE(custom.Result.contains(QStringLiteral("<VSIZE>-5</VSIZE>"))) << qPrintable(custom.Result);
    EXPECT_TRUE(custom.Result.contains(QStringLiteral("<ITEM/>"))) << qPrintable(custom.Result);
}

} // namespace

VESK_DATABASE_TEST_SUITE(FieldInputTest);

} // namespace vesk::test
