// A first panel built from nothing, as an administrator does: a new node of the
// model tree opened in the designer, six fields of the customer table imported,
// a drop-down and a grid placed with the toolbox, the grid's record-count line and
// the OK/Cancel pair added, the design saved; then the node opened at run time.
// Both engines.
#include "designer_fixture.h"

#include "designer/designed_panel.h"
#include "designer/field_input.h"
#include "designer/grid/grid_companion_dialogs.h"

#include "support/grab_png.h"

#include "controls/wb_button.h"
#include "runtime/control_type_code.h"

#include "core/request_command.h"

#include <QComboBox>
#include <QCheckBox>
#include <QListWidget>
#include <QSpinBox>

namespace vesk::test {
namespace {

// The run-time panel, noting the commands its OK and Cancel buttons send it.
class NotingPanel : public CMyLog {
public:
    int Oks = 0;
    int Cancels = 0;

protected:
    LRESULT OnOkCommand() override
    {
        ++Oks;
        return CMyLog::OnOkCommand();
    }
    LRESULT OnCancelCommand() override
    {
        ++Cancels;
        return 0;
    }
};

class FirstPanelTest : public DesignerTest {};

TEST_P(FirstPanelTest, AnAdministratorBuildsAWorkingPanelFromNothing)
{
    // The node, added under the root as the node diagram adds it.
    CSendData insert;
    insert.Command = RequestCommand::InsertModelNode;
    insert.Number1 = 0;
    insert.KeyValue = QStringLiteral("新节点");
    CGetData inserted;
    ASSERT_EQ(SubmitRequest(inserted, insert), 1);
    ASSERT_EQ(inserted.Status, 1) << qPrintable(inserted.Message);
    const int node = inserted.Number1;

    CDlgFrame *designer = Open(node, 0, 0, 0);
    designer->resize(1000, 700);
    CDlgView &view = *designer->GetActiveView();
    ASSERT_NE(view.Panel, nullptr);
    EXPECT_EQ(view.Panel->NodeType, 2);
    EXPECT_EQ(view.Panel->Name, QStringLiteral("Dlg0"));
    // The panel's record, as its property dialog sets it, stored once so that the
    // field import finds it among this panel's sources.
    view.Panel->SQLText = QStringLiteral("select * from 客户 where ID=1");
    view.Panel->DataList = QStringLiteral("客户");
    view.Panel->DataKeyField = QStringLiteral("ID");
    view.Panel->Caption = QStringLiteral("客户资料");
    view.Panel->setGeometry(0, 0, 560, 330);
    ASSERT_TRUE(view.OnSaveDesign());

    // Six fields of the customer table, three to a row, with captions.
    {
        WhenModal<CFieldInput> user([](CFieldInput &dialog) {
            dialog.SourceKind->setCurrentIndex(1);
            ASSERT_EQ(dialog.SourceList->count(), 1);
            dialog.SourceList->setCurrentRow(0);
            ASSERT_EQ(dialog.FieldList->count(), 8);
            for (int i = 1; i <= 6; ++i)
                dialog.FieldList->item(i)->setCheckState(Qt::Checked);
            dialog.Columns->setValue(3);
            dialog.WithCaptions->setChecked(true);
            dialog.CaptionWidth->setValue(60);
            dialog.ControlWidth->setValue(100);
            dialog.OnOK();
        });
        designer->CommandAction(ID_TOOL_FIELD_IMPORT)->trigger();
        Click(view, QPoint(10, 10));
        ASSERT_EQ(user.Met(), 1);
    }
    const QStringList fields = {"客户名称", "电话", "客户类别", "地区", "建档日期", "备注"};
    for (const QString &field : fields)
        ASSERT_NE(Control(view, field), nullptr) << qPrintable(field);
    EXPECT_EQ(GetControlTypeCode(Control(view, QStringLiteral("建档日期"))), CONTROL_DATETIME);
    EXPECT_EQ(view.CanvasRect(Control(view, QStringLiteral("地区"))), QRect(80, 45, 100, 25));

    // A drop-down and a grid from the toolbox; the grid shows the customers.
    designer->CommandAction(ID_TOOL_DROPDOWN)->trigger();
    Click(view, QPoint(10, 90));
    designer->CommandAction(ID_TOOL_GRID)->trigger();
    Click(view, QPoint(10, 130));
    QWidget *grid = Control(view, QStringLiteral("Grid0"));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(Control(view, QStringLiteral("ListBox0")), nullptr);
    PlaceDesigned(grid, QRect(10, 130, 530, 120));
    CDlgFile *gridRecord = view.Designs.RecordOf(grid);
    gridRecord->Caption = QStringLiteral("select ID,客户名称,电话 from 客户");
    gridRecord->Str3 = QStringLiteral("客户");
    gridRecord->Str4 = QStringLiteral("ID");

    // Its record-count line below it, and the pair of buttons.
    {
        WhenModal<CInputGridRecord> user([](CInputGridRecord &dialog) {
            dialog.Grids->setCurrentIndex(0);
            dialog.OnOK();
        });
        designer->CommandAction(ID_TOOL_RECORD_COUNT)->trigger();
        Click(view, QPoint(10, 260));
        ASSERT_EQ(user.Met(), 1);
    }
    designer->CommandAction(ID_TOOL_OK_CANCEL)->trigger();
    Click(view, QPoint(330, 295));
    ASSERT_NE(Control(view, QStringLiteral("IDOK")), nullptr);
    EXPECT_EQ(view.Modified, 1);
    grabToPng(designer, Png("designer-first-panel"));
    boxes.clear();
    designer->CommandAction(ID_SAVE_DESIGN)->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    designer->close();

    const auto stored = StoredDesign(node);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Page, 2);
    EXPECT_EQ(stored->Name, QStringLiteral("Dlg0"));
    EXPECT_EQ(stored->Children.GetSize(), 23); // 6 captions, 6 fields, 2, 7 and 2
    EXPECT_EQ(ModelText(node, QStringLiteral("NodeType")), QStringLiteral("2"));

    // At run time the node shows customer 1 in the imported fields; the grid lists
    // the customers and its line counts them; OK and Cancel reach the panel.
    NotingPanel panel;
    panel.SetNodeID(node);
    panel.OnInitDialog();
    panel.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.GetControlValue(QStringLiteral("客户名称")), QStringLiteral("华北贸易"));
    EXPECT_EQ(panel.GetControlValue(QStringLiteral("电话")), QStringLiteral("010-65432100"));
    EXPECT_EQ(panel.GetControlValue(QStringLiteral("备注")), QStringLiteral("老客户"));
    EXPECT_EQ(panel.CurrentKeyValue, QStringLiteral("1"));
    grabToPng(&panel, Png("designer-first-panel-runtime"));
    QWidget *ok = nullptr;
    QWidget *cancel = nullptr;
    for (const KeyValueItem &item : panel.Controls) {
        if (item.Name == QStringLiteral("IDOK"))
            ok = item.Value;
        if (item.Name == QStringLiteral("IDCANCEL"))
            cancel = item.Value;
    }
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.Oks, 1);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.Cancels, 1);
    EXPECT_TRUE(boxes.texts().filter(QStringLiteral("失败")).isEmpty()) << qPrintable(boxes.texts().join('\n'));
}

} // namespace

VESK_DATABASE_TEST_SUITE(FirstPanelTest);

} // namespace vesk::test
