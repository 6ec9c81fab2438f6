// What a newcomer meets placing controls: new controls start as their classes
// make them (an edit may be left empty, a grid shows 30 rows a page), an imported
// boolean field shows and keeps what is stored, "删除全部控件" answers Enter with
// No, and the canvas shows only what is there, selects what was just placed and
// stays in front of the main window. Both engines.
#include "designer_fixture.h"

#include "designer/editors/designer_list.h"
#include "designer/properties/check_properties.h"
#include "designer/properties/edit_property.h"
#include "designer/properties/panel_property.h"

#include "support/grab_png.h"

#include "controls/check_button.h"
#include "controls/edit_ch.h"
#include "controls/list_box_ch.h"
#include "grid/grid_ctrl.h"
#include "runtime/control_type_code.h"

#include "data/ado_recordset.h"

#include <QHeaderView>
#include <QWindow>

namespace vesk::test {
namespace {

enum : int { kPanelNode = 301 };

class NewControlsTest : public DesignerTest {
protected:
    CDlgView &OpenPanel(const QString &sql = QString())
    {
        auto root = PanelDesign(QSize(700, 400), QStringLiteral("会员"), QStringLiteral("会员面板"));
        if (!sql.isEmpty()) {
            root->Str3 = sql;
            root->Str4 = QStringLiteral("会员表");
            root->Str5 = QStringLiteral("ID");
        }
        Store(kPanelNode, *root);
        CDlgFrame *designer = Open(kPanelNode);
        designer->resize(1000, 700);
        QCoreApplication::processEvents();
        return *designer->GetActiveView();
    }

    static void PlaceWith(CDlgView &view, int command, const QPoint &at)
    {
        dynamic_cast<CDlgFrame *>(view.window())->CommandAction(command)->trigger();
        Click(view, at);
    }

    std::unique_ptr<CMyLog> RunTimePanel()
    {
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(kPanelNode);
        EXPECT_TRUE(dialog->LoadPanel());
        dialog->RequestData(true);
        return dialog;
    }

    QString Stored(const QString &sql)
    {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(sql)) << qPrintable(rs.GetLastErrorText());
        return rs.IsOpen() && rs.GetRecordCount() > 0 ? rs.GetFieldTextAt(0, 6, 1) : QString();
    }
};
VESK_DATABASE_TEST_SUITE(NewControlsTest);

// Before, every placed edit and drop-down was required ("Edit0不能为空" on save)
// and took tab index 0.
TEST_P(NewControlsTest, NewFieldsMayBeLeftEmptyAndHaveNoTabIndex)
{
    CDlgView &view = OpenPanel();
    PlaceWith(view, ID_TOOL_EDIT, QPoint(10, 10));
    PlaceWith(view, ID_TOOL_DROPDOWN, QPoint(10, 60));
    view.PlaceFields(view.Panel, QPoint(10, 120), FieldDocument(1, 5, 0, {{QStringLiteral("名称"), 202}}));
    for (const char *name : {"Edit0", "ListBox0", "名称"}) {
        SCOPED_TRACE(name);
        const CDlgFile *record = view.Designs.RecordOf(Control(view, QString::fromUtf8(name)));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(const_cast<CDlgFile *>(record)->Integer(5), -1);
    }
    EXPECT_EQ(dynamic_cast<CEditCh *>(Control(view, QStringLiteral("Edit0")))->AllowNull, 1);
    EXPECT_EQ(dynamic_cast<CEditCh *>(Control(view, QStringLiteral("名称")))->AllowNull, 1);
    EXPECT_EQ(dynamic_cast<CListBoxCh *>(Control(view, QStringLiteral("ListBox0")))->AllowNull, 1);
    // "允许为空" stands ticked in the edit's properties.
    WhenModal<CEditProperty> properties([](CEditProperty &dialog) {
        EXPECT_TRUE(dialog.AllowNullCheck->isChecked());
        dialog.reject();
    });
    OpenProperties(view, QStringLiteral("Edit0"));
    EXPECT_EQ(properties.Met(), 1);
    ASSERT_TRUE(view.OnSaveDesign());

    // At run time the empty fields pass the check a save makes.
    boxes.clear();
    const auto panel = RunTimePanel();
    EXPECT_TRUE(panel->ValidateControls());
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
}

// A boolean column holds 1 and reads "-1": the imported check box shows it ticked,
// and a save that did not touch it stores it again; before, the box kept "1" and
// "0" and was never ticked (and, its I6 being 0, never saved).
TEST_P(NewControlsTest, AnImportedBooleanFieldShowsAndKeepsWhatIsStored)
{
    exec(pick("create table 会员表(ID integer primary key,名称 varchar(20),会员 boolean)",
              "create table 会员表(ID integer primary key,名称 varchar(20),会员 boolean)"));
    exec(pick("insert into 会员表 values(1,'甲',1)", "insert into 会员表 values(1,'甲',true)"));
    CDlgView &view = OpenPanel(QStringLiteral("select * from 会员表 where ID=1"));
    view.PlaceFields(view.Panel, QPoint(10, 10), FieldDocument(1, 5, 0, {{QStringLiteral("名称"), 202}, {QStringLiteral("会员"), 11}}));
    PlaceWith(view, ID_TOOL_CHECKBOX, QPoint(10, 80));
    auto *imported = dynamic_cast<CCheckButton *>(Control(view, QStringLiteral("会员")));
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->SelStr, QStringLiteral("-1"));
    EXPECT_EQ(imported->NoSelStr, QStringLiteral("0"));
    EXPECT_EQ(imported->ShowType, 1);
    // Named after its field, it keeps the caption of a new check box, so its
    // properties are confirmed as they stand.
    EXPECT_EQ(imported->Caption, QStringLiteral("多项选择框"));
    EXPECT_EQ(imported->text(), QStringLiteral("多项选择框"));
    WhenModal<CCheckProperty> properties([](CCheckProperty &dialog) {
        EXPECT_EQ(dialog.CaptionEdit->text(), QStringLiteral("多项选择框"));
        dialog.OkButton()->click();
        if (dialog.isVisible()) // refused: the test goes on without it
            dialog.reject();
    });
    OpenProperties(view, QStringLiteral("会员"));
    EXPECT_EQ(properties.Met(), 1);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(imported->SelStr, QStringLiteral("-1"));
    auto *placed = dynamic_cast<CCheckButton *>(Control(view, QStringLiteral("Check0")));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->SelStr, QStringLiteral("1"));
    EXPECT_EQ(placed->NoSelStr, QStringLiteral("0"));
    EXPECT_EQ(placed->text(), QStringLiteral("多项选择框"));
    ASSERT_TRUE(view.OnSaveDesign());

    const auto panel = RunTimePanel();
    auto *box = [&]() -> CCheckButton * {
        for (const KeyValueItem &item : panel->Controls)
            if (item.Name == QStringLiteral("会员"))
                return dynamic_cast<CCheckButton *>(item.Value.data());
        return nullptr;
    }();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    grabToPng(panel.get(), Png("boolean-field-ticked"));
    panel->SetControlValue(QStringLiteral("名称"), QStringLiteral("乙"));
    ASSERT_EQ(panel->SaveRecord(), 1);
    EXPECT_EQ(Stored(QStringLiteral("select 名称 from 会员表 where ID=1")), QStringLiteral("乙"));
    EXPECT_EQ(Stored(QStringLiteral("select 会员 from 会员表 where ID=1")), QStringLiteral("-1"));
    // Unticked and saved, the column holds false.
    box->click();
    ASSERT_EQ(panel->SaveRecord(), 1);
    EXPECT_EQ(Stored(QStringLiteral("select 会员 from 会员表 where ID=1")), QStringLiteral("0"));
}

// Before, a new grid's "每页记录数" was 0.
TEST_P(NewControlsTest, ANewGridShowsThirtyRowsAPage)
{
    CDlgView &view = OpenPanel();
    PlaceWith(view, ID_TOOL_GRID, QPoint(10, 10));
    auto *grid = dynamic_cast<CGridCtrl *>(Control(view, QStringLiteral("Grid0")));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->PageRecordCount, 30);
    ASSERT_TRUE(view.OnSaveDesign());
    const auto stored = StoredDesign(kPanelNode);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Children.GetSize(), 1);
    EXPECT_EQ(stored->Child(0)->Integer(5), 30);
}

// One slip and Enter must not lose a layout: the question's default is No.
TEST_P(NewControlsTest, DeletingEveryControlAsksWithNoAsTheDefault)
{
    CDlgView &view = OpenPanel();
    PlaceWith(view, ID_TOOL_EDIT, QPoint(10, 10));
    PlaceWith(view, ID_TOOL_STATIC, QPoint(10, 60));
    boxes.clear();
    view.OnCommand(ID_DELETE_ALL); // answered as Enter answers it
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("真的要删除所有控件吗?"));
    EXPECT_EQ(platform::messageBoxDefaultAnswer(boxes.last().type), platform::IDNO);
    EXPECT_EQ(view.Controls.GetSize(), 2);
    boxes.answerWith(platform::IDYES);
    view.OnCommand(ID_DELETE_ALL);
    EXPECT_EQ(view.Controls.GetSize(), 0);
}

// The canvas on first use: no tracker around nothing; a static text without a
// caption and a tab control without pages show their outline; the control just
// placed is the selected one, so "属性设置" opens its own dialog.
TEST_P(NewControlsTest, TheCanvasShowsWhatIsThereAndSelectsWhatWasPlaced)
{
    CDlgView &view = OpenPanel();
    EXPECT_EQ(view.Selected.data(), nullptr);
    const auto blackIn = [&view](const QRect &area) {
        const QImage image = view.Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int black = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                black += QColor(image.pixel(x, y)).lightness() < 40 ? 1 : 0;
        return black;
    };
    EXPECT_EQ(blackIn(QRect(4, 4, 104, 104)), 0);

    PlaceWith(view, ID_TOOL_STATIC, QPoint(200, 200));
    PlaceWith(view, ID_TOOL_TABCTRL, QPoint(300, 200));
    view.Selected = nullptr; // nothing selected: only the outlines show
    view.Overlay()->update();
    QCoreApplication::processEvents();
    const QImage image = view.Canvas()->grab().toImage();
    grabToPng(view.window(), Png("designer-first-use"));
    for (QWidget *control : {Control(view, QStringLiteral("Static0")), Control(view, QStringLiteral("TabCtrl0"))}) {
        ASSERT_NE(control, nullptr);
        const QRect rect = view.CanvasRect(control);
        int outline = 0;
        for (int x = rect.left(); x < rect.right(); ++x)
            outline += image.pixelColor(x, rect.top()) == QColor(128, 128, 128) ? 1 : 0;
        EXPECT_GT(outline, rect.width() / 4) << qPrintable(control->objectName());
    }

    PlaceWith(view, ID_TOOL_EDIT, QPoint(10, 300));
    QWidget *edit = Control(view, QStringLiteral("Edit0"));
    ASSERT_EQ(view.Selected.data(), edit);
    EXPECT_EQ(view.Tracker.m_rect, view.CanvasRect(edit));
    WhenModal<CEditProperty> editProperties([](CEditProperty &dialog) { dialog.reject(); });
    WhenModal<CDlgProperty> panelProperties([](CDlgProperty &dialog) { dialog.reject(); });
    view.OnCommand(ID_CONTROL_PROPERTIES);
    EXPECT_EQ(editProperties.Met(), 1);
    EXPECT_EQ(panelProperties.Met(), 0);
}

// "对话框属性设置" and the other designer lists: each list's heading runs across the
// whole list; before, its line stopped where the last column ended, a loose line
// across the wide lists.
TEST_P(NewControlsTest, DesignerListsHaveNoLooseHeadingLines)
{
    CDlgView &view = OpenPanel();
    Click(view, QPoint(300, 300));
    ASSERT_EQ(view.Selected.data(), view.Panel.data());
    WhenModal<CDlgProperty> properties([this](CDlgProperty &dialog) {
        const QList<CDesignerList *> lists = dialog.findChildren<CDesignerList *>();
        ASSERT_GE(lists.size(), 5);
        for (const CDesignerList *list : lists) {
            if (list->isVisible()) {
                EXPECT_GE(list->header()->length(), list->viewport()->width());
            }
        }
        grabToPng(&dialog, Png("panel-properties-lists"));
        dialog.reject();
    });
    view.OnCommand(ID_CONTROL_PROPERTIES);
    EXPECT_EQ(properties.Met(), 1);
}

// The designer is a window of the main window's: the window manager keeps it in
// front, also when one of its dialogs closes.
TEST_P(NewControlsTest, TheDesignerStandsInFrontOfTheMainWindow)
{
    CreateFrame();
    Store(kPanelNode, *PanelDesign(QSize(300, 200), QStringLiteral("会员")));
    CDlgFrame *designer = Open(kPanelNode);
    ASSERT_NE(designer, nullptr);
    EXPECT_TRUE(designer->isWindow());
    EXPECT_EQ(designer->parentWidget(), frame.get());
    ASSERT_NE(designer->windowHandle(), nullptr);
    EXPECT_EQ(designer->windowHandle()->transientParent(), frame->windowHandle());
}

} // namespace
} // namespace vesk::test
