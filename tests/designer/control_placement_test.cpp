// Placing controls with the designer's tools: default sizes and names, the
// container under the press, the fields of a source, the record-count line, the
// sum and average fields and the OK/Cancel pair; what a save then stores. Both
// engines.
#include "designer_fixture.h"

#include "designer/designed_panel.h"
#include "designer/field_input.h"
#include "designer/grid/grid_companion_dialogs.h"

#include "support/grab_png.h"

#include "controls/cool_tab_ctrl.h"
#include "controls/list_box_ch.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"

#include "core/xml_doc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QSpinBox>

namespace vesk::test {
namespace {

// The node each test stores its own panel under, replacing the one stored before.
enum : int { kEmptyNode = 201 };

// Fixture helpers that build a panel, arm a tool and read back names and records. Each test opens
// its own design under kEmptyNode.
class ControlPlacementTest : public DesignerTest {
protected:
    // A stored panel of 600 x 400 with nothing on it, opened in the designer.
    CDlgView &OpenEmpty(const QString &name = QStringLiteral("订单面板"))
    {
        // The panel is 820 x 460. Resizing the frame to 1000 x 700 leaves room around it, so a
        // press at (870, 450) lands outside the panel.
        const auto root = PanelDesign(QSize(820, 460), QStringLiteral("订单"), name);
        Store(kEmptyNode, *root);
        CDlgFrame *frame = Open(kEmptyNode);
        frame->resize(1000, 700);
        return *frame->GetActiveView();
    }

    // Arms a tool by its command and presses the canvas at a point.
    static void PlaceWith(CDlgView &view, int command, const QPoint &at)
    {
        // view.window() must be a CDlgFrame. Triggering the command's action arms the tool, and
        // the click on the canvas places the control.
        dynamic_cast<CDlgFrame *>(view.window())->CommandAction(command)->trigger();
        Click(view, at);
    }

    // Names come in the order of view.Controls, which the tests treat as the order of placement
    // and compare with the saved children.
    static QStringList Names(const CDlgView &view)
    {
        QStringList names;
        for (const KeyValueItem &item : view.Controls)
            names << item.Name;
        return names;
    }

    static const CDlgFile *RecordOf(CDlgView &view, const QString &name)
    {
        // Maps a placed widget to its design record through view.Designs, so tests can read fields
        // the widget does not show.
        return view.Designs.RecordOf(Control(view, name));
    }
};

TEST_P(ControlPlacementTest, EveryBuiltKindIsPlacedWithItsSizeAndANameUniqueAcrossThePanel)
{
    CDlgView &view = OpenEmpty();
    // Each tool is listed with the kind code, default size and first default name it must produce.
    const struct {
        int command;
        int kind;
        QSize size;
        QString name;
    } tools[] = {
        {ID_TOOL_STATIC, 1, {50, 25}, "Static0"},      {ID_TOOL_GROUPBOX, 2, {100, 80}, "Group0"},
        {ID_TOOL_EDIT, 3, {50, 25}, "Edit0"},          {ID_TOOL_RICHEDIT, 4, {80, 50}, "RichEdit0"},
        {ID_TOOL_CHECKBOX, 5, {80, 25}, "Check0"},     {ID_TOOL_DROPDOWN, 6, {90, 100}, "ListBox0"},
        {ID_TOOL_DATETIME, 7, {85, 25}, "DateTime0"},  {ID_TOOL_GRID, 8, {100, 100}, "Grid0"},
        {ID_TOOL_PICTURE, 9, {100, 100}, "Picture0"},  {ID_TOOL_RADIO, 11, {55, 25}, "Radio0"},
        {ID_TOOL_BUTTON, 12, {60, 25}, "Button0"},     {ID_TOOL_TABCTRL, 13, {100, 100}, "TabCtrl0"},
        {ID_TOOL_CHECKLIST, 20, {100, 100}, "CheckListBox0"},
        // Kinds whose classes are not built yet stand in for themselves.
        {ID_TOOL_ATTACHMENT, 10, {100, 100}, "Ole0"},  {ID_TOOL_CHART, 15, {100, 100}, "Chart0"},
        {ID_TOOL_TREE, 21, {100, 100}, "Tree0"},       {ID_TOOL_SELFLIST, 22, {100, 100}, "ListCtrl0"},
        {ID_TOOL_MAP, 24, {100, 100}, "Ditu0"},        {ID_TOOL_ICONBOARD, 25, {100, 100}, "IconView0"},
        {ID_TOOL_HTML, 26, {100, 100}, "ObjectHtml0"},
    };
    int i = 0;
    for (const auto &tool : tools) {
        SCOPED_TRACE(qPrintable(tool.name));
        // Modified is reset so that each placement has to set it again on its own.
        view.Modified = 0;
        // Six to a row, apart, so that no press lands in a group box placed before.
        const QPoint at(5 + 115 * (i % 6), 5 + 110 * (i / 6));
        ++i;
        PlaceWith(view, tool.command, at);
        QWidget *control = Control(view, tool.name);
        ASSERT_NE(control, nullptr) << qPrintable(Names(view).join(','));
        EXPECT_EQ(GetControlTypeCode(control), tool.kind);
        EXPECT_EQ(control->parentWidget(), view.Panel.data());
        EXPECT_EQ(view.CanvasRect(control), QRect(at, tool.size));
        EXPECT_EQ(view.Modified, 1);
        // After one placement the tool is back at -1, so each press needs the tool armed again.
        EXPECT_EQ(view.Tool, -1);
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('\n'));
    // A second edit takes the next number; a static text named as an edit would be
    // keeps the edit from that name too.
    PlaceWith(view, ID_TOOL_EDIT, QPoint(710, 5));
    EXPECT_NE(Control(view, QStringLiteral("Edit1")), nullptr);
    // The proposal does not just look for a free name. After a static named "说明" is added, the
    // next static is proposed as Static2. A check box named "Edit2" makes the next edit Edit3.
    // CONTROL_FORM gets no name.
    EXPECT_EQ(view.MakeDefaultControlName(CONTROL_STATIC), QStringLiteral("Static1"));
    view.CreateControlInRect(view.Panel, QRect(710, 40, 50, 20), CONTROL_STATIC, QStringLiteral("说明"));
    EXPECT_EQ(view.MakeDefaultControlName(CONTROL_STATIC), QStringLiteral("Static2"));
    view.CreateControlInRect(view.Panel, QRect(710, 70, 60, 20), CONTROL_CHECKBOX, QStringLiteral("Edit2"));
    EXPECT_EQ(view.MakeDefaultControlName(CONTROL_EDIT), QStringLiteral("Edit3"));
    EXPECT_EQ(view.MakeDefaultControlName(CONTROL_FORM), QString());
    // A press beside the panel places nothing and uses the tool up.
    const int before = view.Controls.GetSize();
    PlaceWith(view, ID_TOOL_EDIT, QPoint(870, 450));
    EXPECT_EQ(view.Controls.GetSize(), before);
    EXPECT_EQ(view.Tool, -1);
    grabToPng(view.window(), Png("designer-placed-kinds"));

    // Saved and opened again, each stands where it was placed, with its name.
    ASSERT_TRUE(view.OnSaveDesign());
    // The stored children must come in the same order and with the same names as the view's
    // controls.
    const auto stored = StoredDesign(kEmptyNode);
    ASSERT_NE(stored, nullptr);
    QStringList storedNames;
    for (qsizetype i = 0; i < stored->Children.GetSize(); ++i)
        storedNames << stored->Child(i)->Name;
    EXPECT_EQ(storedNames, Names(view));
    // Child 5 is the sixth tool, the drop-down. By the formula it was pressed at (5 + 115 * 5, 5)
    // = (580, 5), and it is stored at 90 x 100.
    const CDlgFile *dropDown = stored->Child(5);
    EXPECT_EQ(QRect(dropDown->Left, dropDown->Top, dropDown->Width, dropDown->Height), QRect(580, 5, 90, 100));
}

// A new drop-down's record reaches over its list (90 x 100); a stored one keeps
// the height it was stored with, on the canvas, through a save and at run time.
TEST_P(ControlPlacementTest, ANewDropDownIsRecordedAt90By100AndAStoredOneReadsAsItIs)
{
    auto root = PanelDesign(QSize(600, 400), QStringLiteral("订单"), QStringLiteral("订单面板"));
    // A drop-down stored 25 high; neither opening nor saving may stretch it to the 100 that a new
    // one gets.
    AddControl(*root, CONTROL_DROPDOWN, {20, 20, 90, 25}, QStringLiteral("旧下拉"));
    Store(kEmptyNode, *root);
    CDlgFrame *frame = Open(kEmptyNode);
    frame->resize(1000, 700);
    CDlgView &view = *frame->GetActiveView();
    EXPECT_EQ(view.CanvasRect(Control(view, QStringLiteral("旧下拉"))), QRect(20, 20, 90, 25));
    PlaceWith(view, ID_TOOL_DROPDOWN, QPoint(200, 20));
    ASSERT_NE(Control(view, QStringLiteral("ListBox0")), nullptr);
    EXPECT_EQ(view.CanvasRect(Control(view, QStringLiteral("ListBox0"))), QRect(200, 20, 90, 100));
    ASSERT_TRUE(view.OnSaveDesign());

    const auto stored = StoredDesign(kEmptyNode);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Children.GetSize(), 2);
    const auto rectOf = [](const CDlgFile *record) {
        return QRect(record->Left, record->Top, record->Width, record->Height);
    };
    EXPECT_EQ(rectOf(stored->Child(0)), QRect(20, 20, 90, 25));
    EXPECT_EQ(rectOf(stored->Child(1)), QRect(200, 20, 90, 100));

    // CMyLog loads the stored panel by node, as the running program would. The heights are read
    // from the live CListBoxCh widgets it builds.
    CMyLog panel;
    panel.SetNodeID(kEmptyNode);
    ASSERT_TRUE(panel.LoadPanel());
    QHash<QString, int> heights;
    for (const KeyValueItem &item : panel.Controls)
        if (auto *combo = dynamic_cast<CListBoxCh *>(item.Value.data()))
            heights[item.Name] = combo->height();
    EXPECT_EQ(heights, (QHash<QString, int>{{"旧下拉", 25}, {"ListBox0", 100}}));
}

TEST_P(ControlPlacementTest, APressInAGroupBoxOrOnATabPagePlacesInsideIt)
{
    const auto root = PanelDesign(QSize(600, 400), QStringLiteral("订单"), QStringLiteral("订单面板"));
    // Kinds 2 and 13 are the group box and the tab control, by the tool table in the first test.
    // The two kind-14 records under the tab control are its pages, as the saved check on
    // stored->Child(1)->Child(1) bears out.
    AddControl(*root, 2, {20, 20, 200, 150}, QStringLiteral("分组"));
    CDlgFile &tabs = AddControl(*root, 13, {250, 20, 300, 200}, QStringLiteral("选项卡"));
    AddControl(tabs, 14, {}, QStringLiteral("基本"), QStringLiteral("TAG1"));
    AddControl(tabs, 14, {}, QStringLiteral("其他"), QStringLiteral("TAG2"));
    Store(kEmptyNode, *root);
    CDlgView &view = *Open(kEmptyNode)->GetActiveView();

    PlaceWith(view, ID_TOOL_EDIT, QPoint(60, 70));
    QWidget *edit = Control(view, QStringLiteral("Edit0"));
    ASSERT_NE(edit, nullptr);
    QWidget *box = Control(view, QStringLiteral("分组"));
    EXPECT_EQ(edit->parentWidget(), box);
    // The press at (60, 70) falls inside the group box at (20, 20), so the edit's position
    // relative to the box is (40, 50). The same 40 is saved as its Left.
    EXPECT_EQ(DesignedRect(edit).topLeft(), QPoint(40, 50));
    // The pair of buttons belongs to the panel only.
    PlaceWith(view, ID_TOOL_OK_CANCEL, QPoint(60, 100));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("确定取消组合按钮只能放在对话框窗口下,不能放在子窗口中")});
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    EXPECT_EQ(Control(view, QStringLiteral("IDOK")), nullptr);

    auto *cool = dynamic_cast<CCoolTabCtrl *>(Control(view, QStringLiteral("选项卡")));
    ASSERT_NE(cool, nullptr);
    // Page 1 is the second page, "其他". The press at (300, 100) must land on it and not on the
    // hidden first page.
    cool->SetActivePage(1);
    PlaceWith(view, ID_TOOL_CHECKBOX, QPoint(300, 100));
    QWidget *check = Control(view, QStringLiteral("Check0"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->parentWidget(), cool->GetPageWindow(1));

    // Saved, each is a child of its container's record.
    ASSERT_TRUE(view.OnSaveDesign());
    const auto stored = StoredDesign(kEmptyNode);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Child(0)->Children.GetSize(), 1);
    EXPECT_EQ(stored->Child(0)->Child(0)->Name, QStringLiteral("Edit0"));
    EXPECT_EQ(stored->Child(0)->Child(0)->Left, 40);
    // stored->Child(1) is the tab control; its Child(1) is the record of the second page, which
    // now owns the check box.
    const CDlgFile *second = stored->Child(1)->Child(1);
    ASSERT_EQ(second->Children.GetSize(), 1);
    EXPECT_EQ(second->Child(0)->Name, QStringLiteral("Check0"));
}

TEST_P(ControlPlacementTest, FieldsOfASourceAreLaidOutByTheDocument)
{
    // Each field is a name and a type code. By the case labels, code 205 ("照片") is a picture
    // field, which gets a caption but no control.
    const QList<QPair<QString, int>> six = {{"名称", 202}, {"数量", 3},   {"日期", 135},
                                            {"已付", 11},  {"照片", 205}, {"单价", 131}};
    const struct {
        QString label;
        QString document;
        QList<QPair<QString, QRect>> placed; // name and canvas rectangle, in order
    } cases[] = {
        {"three columns, two rows",
         FieldDocument(1, 3, 0, six),
         {{"名称", {10, 10, 100, 25}},
          {"数量", {120, 10, 100, 25}},
          {"日期", {230, 10, 100, 25}},
          {"已付", {10, 45, 100, 25}},
          {"单价", {230, 45, 100, 25}}}},
        {"no columns: a row each, the first below the press",
         FieldDocument(0, 0, 0, six.mid(0, 2)),
         {{"名称", {10, 45, 100, 25}}, {"数量", {10, 80, 100, 25}}}},
        {"captions before the controls; a picture field gets its caption only",
         FieldDocument(1, 2, 1, {{"照片", 205}, {"名称", 202}}),
         {{"Static0", {10, 10, 60, 25}}, {"Static1", {190, 10, 60, 25}}, {"名称", {260, 10, 100, 25}}}},
        {"a custom matrix of two by two",
         FieldDocument(2, 2, 0, {}, 2),
         {{"Edit0", {10, 10, 100, 25}},
          {"Edit1", {120, 10, 100, 25}},
          {"Edit2", {10, 45, 100, 25}},
          {"Edit3", {120, 45, 100, 25}}}},
        {"another layout places nothing", FieldDocument(3, 2, 0, six), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.label));
        CDlgView &view = OpenEmpty();
        view.PlaceFields(view.Panel, QPoint(10, 10), c.document);
        QList<QPair<QString, QRect>> placed;
        for (const KeyValueItem &item : view.Controls)
            placed.append({item.Name, view.CanvasRect(item.Value)});
        EXPECT_EQ(placed, c.placed);
        // Modified is set only when something was placed, so the case that places nothing leaves
        // it at 0.
        EXPECT_EQ(view.Modified, c.placed.isEmpty() ? 0 : 1);
        if (c.label.startsWith(QStringLiteral("three"))) {
            EXPECT_EQ(GetControlTypeCode(Control(view, QStringLiteral("日期"))), CONTROL_DATETIME);
            EXPECT_EQ(GetControlTypeCode(Control(view, QStringLiteral("已付"))), CONTROL_CHECKBOX);
            EXPECT_EQ(GetControlTypeCode(Control(view, QStringLiteral("单价"))), CONTROL_EDIT);
        }
        if (c.label.startsWith(QStringLiteral("captions"))) {
            EXPECT_EQ(RecordOf(view, QStringLiteral("Static0"))->Caption, QStringLiteral("照片"));
        }
        // Deleting the frame closes the view, so the next case opens a fresh empty panel.
        delete view.window();
    }
}

// Layout numbers come as typed: negative sizes and gaps, or a height far beyond
// any screen, still place one control per cell, and the design saves.
TEST_P(ControlPlacementTest, LayoutNumbersOfAnySizeOrSignPlaceTheirControls)
{
    CDlgView &view = OpenEmpty();
    view.PlaceFields(view.Panel, QPoint(10, 10),
                     QStringLiteral("<Contents><LEAD>2</LEAD><ROWCNT>2</ROWCNT><COLCNT>2</COLCNT><GETCAP>1</GETCAP>"
                                    "<CAPWID>-60</CAPWID><CAPHGT>0</CAPHGT><CTRLWID>-100</CTRLWID>"
                                    "<CTRLHGT>2000000000</CTRLHGT><HSIZE>-10</HSIZE><VSIZE>-2147483648</VSIZE>"
                                    "<ITEM/></Contents>"));
    QStringList names;
    for (const KeyValueItem &item : view.Controls)
        names << item.Name;
    // With captions on, each cell gives a Static and then an Edit, cell by cell. Four cells give
    // eight controls in this order, whatever the sizes and gaps.
    EXPECT_EQ(names, (QStringList{"Static0", "Edit0", "Static1", "Edit1", "Static2", "Edit2", "Static3", "Edit3"}));
    EXPECT_TRUE(view.OnSaveDesign());
    delete view.window();
}

// A custom matrix takes no more rows and columns than fit the panel from the
// point it starts at: more is refused, naming the field, the dialog stays
// open, and what fits is placed, every control inside the panel.
TEST_P(ControlPlacementTest, ACustomMatrixIsBoundToWhatFitsThePanel)
{
    CDlgView &view = OpenEmpty();
    QStringList refusals;
    WhenModal<CFieldInput> user([&](CFieldInput &dialog) {
        // Index 2 of SourceKind is the custom matrix, as the label of the two-by-two case in the
        // previous test names it.
        dialog.SourceKind->setCurrentIndex(2);
        // 100 x 25 with gaps of 10 from (10, 10) of 820 x 460: 13 rows of 7.
        const QPair<int, int> tries[] = {{20, 9}, {13, 9}, {13, 7}};
        // 20 rows is refused naming 13. Then 13 rows with 9 columns is refused naming 7. Then 13
        // by 7 is accepted and the dialog closes; the visibility check stops further tries once it
        // has.
        for (const auto &[rows, columns] : tries) {
            if (!dialog.isVisible())
                break;
            dialog.Rows->setValue(rows);
            dialog.Columns->setValue(columns);
            boxes.clear();
            dialog.OnOK();
            refusals << boxes.texts();
        }
    });
    PlaceWith(view, ID_TOOL_FIELD_IMPORT, QPoint(10, 10));
    EXPECT_EQ(user.Met(), 1);
    EXPECT_EQ(refusals, (QStringList{QStringLiteral("行数不能超过13:再多,窗口里就放不下了"),
                                     QStringLiteral("列数不能超过7:再多,窗口里就放不下了")}));
    // Columns: 10 + 7 * 110 - 10 = 770 fits in 820, while 8 would reach 870. Rows: 10 + 13 * 35 -
    // 10 = 455 fits in 460, while 14 would reach 480. That makes 91 controls.
    ASSERT_EQ(view.Controls.GetSize(), 13 * 7);
    const QRect panel(QPoint(0, 0), view.Panel->size());
    QSet<QString> names;
    for (const KeyValueItem &item : view.Controls) {
        EXPECT_TRUE(panel.contains(view.CanvasRect(item.Value))) << qPrintable(item.Name);
        names.insert(item.Name);
    }
    EXPECT_EQ(names.size(), 13 * 7);
    // The 91 edits are named Edit0 to Edit90, all distinct.
    EXPECT_TRUE(names.contains(QStringLiteral("Edit90")));

    // One of each always fits, wherever the matrix starts.
    CFieldInput tight;
    // A room of 5 x 5 fits no whole control, yet 1 by 1 is still accepted.
    tight.Room = QSize(5, 5);
    tight.SourceKind->setCurrentIndex(2);
    tight.Rows->setValue(1);
    tight.Columns->setValue(1);
    tight.OnOK();
    EXPECT_EQ(tight.result(), QDialog::Accepted);
    delete view.window();
}

TEST_P(ControlPlacementTest, TheRecordCountLineAndTheSumsStandBesideTheirGrid)
{
    const auto root = PanelDesign(QSize(700, 400), QStringLiteral("订单"), QStringLiteral("订单面板"));
    // Str7 holds the grid's sum setting and Str8 its average setting. In Str8, "-ID" has nothing
    // before the dash.
    CDlgFile &grid = AddControl(*root, 8, {10, 10, 500, 200}, QStringLiteral("明细"));
    grid.Caption = QStringLiteral("select * from 客户");
    grid.Str7 = QStringLiteral("总金额-余额");
    grid.Str8 = QStringLiteral("平均额-余额;-ID");
    Store(kEmptyNode, *root);
    CDlgView &view = *Open(kEmptyNode)->GetActiveView();

    // The record-count dialog proposes the names the grid has not got yet.
    auto countDialog = std::make_unique<WhenModal<CInputGridRecord>>([](CInputGridRecord &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("给表格导入记录数组件"));
        ASSERT_EQ(dialog.Grids->count(), 1);
        // No grid is selected at first; choosing one fills in the proposed names.
        EXPECT_EQ(dialog.Grids->currentIndex(), -1);
        dialog.Grids->setCurrentIndex(0);
        EXPECT_EQ(dialog.RecordCountEdit->text(), QStringLiteral("总记录数"));
        EXPECT_EQ(dialog.PageCountEdit->text(), QStringLiteral("总页数"));
        EXPECT_EQ(dialog.CurrentPageEdit->text(), QStringLiteral("当前页"));
        EXPECT_EQ(dialog.RecordCountHint->text(), QStringLiteral("总记录数自动生成"));
        grabToPng(&dialog, QStringLiteral("designer-record-count-dialog"));
        dialog.OnOK();
    });
    PlaceWith(view, ID_TOOL_RECORD_COUNT, QPoint(10, 230));
    EXPECT_EQ(countDialog->Met(), 1);
    countDialog.reset();
    const QStringList line = {"Static0", "总记录数", "Static1", "总页数", "Static2", "当前页", "Static3"};
    // mid(1) skips the grid. The line alternates labels and fields. "当前页" spans 240 to 300 and
    // Static3, 20 wide, follows at 300.
    EXPECT_EQ(Names(view).mid(1), line);
    EXPECT_EQ(RecordOf(view, QStringLiteral("Static0"))->Caption, QStringLiteral("共有记录数:"));
    EXPECT_EQ(RecordOf(view, QStringLiteral("Static2"))->Caption, QStringLiteral("页,当前为第"));
    EXPECT_EQ(RecordOf(view, QStringLiteral("总页数"))->Int6, 1);
    EXPECT_EQ(view.CanvasRect(Control(view, QStringLiteral("当前页"))), QRect(240, 230, 60, 20));
    EXPECT_EQ(view.CanvasRect(Control(view, QStringLiteral("Static3"))), QRect(300, 230, 20, 20));
    const CDlgFile *pages = RecordOf(view, QStringLiteral("当前页"));
    EXPECT_EQ(pages->Int6, 1);
    // Otherwise the drop-down's own defaults: empty allowed, no tab index.
    const auto *pageList = dynamic_cast<CListBoxCh *>(Control(view, QStringLiteral("当前页")));
    ASSERT_NE(pageList, nullptr);
    EXPECT_EQ(pageList->AllowNull, 1);
    EXPECT_EQ(pageList->tabindex, -1);
    // The current-page drop-down carries one message to the grid, typed 21, with MESSAGEPAR naming
    // the drop-down itself.
    CXmlDoc messages(pages->Str3);
    ASSERT_TRUE(messages.FindChildElement(QStringLiteral("ITEM")));
    EXPECT_EQ(messages.GetChildAttribute(QStringLiteral("ACCEPT")), QStringLiteral("明细"));
    EXPECT_EQ(messages.GetChildAttribute(QStringLiteral("SENDCON")), QStringLiteral("0"));
    EXPECT_EQ(messages.GetChildAttribute(QStringLiteral("MESSAGETYPE")), QStringLiteral("21"));
    EXPECT_EQ(messages.GetChildAttribute(QStringLiteral("MESSAGEPAR")), QStringLiteral("当前页"));
    const CDlgFile *gridRecord = RecordOf(view, QStringLiteral("明细"));
    // The grid records its companions' names: Str12 the record count, Str14 the current page, and
    // Str13 (checked after the save) the page count.
    EXPECT_EQ(gridRecord->Str12, QStringLiteral("总记录数"));
    EXPECT_EQ(gridRecord->Str14, QStringLiteral("当前页"));
    EXPECT_EQ(view.Modified, 1);

    // A second time the grid's names are taken: the dialog says so and stays open.
    WhenModal<CInputGridRecord> again([this](CInputGridRecord &dialog) {
        dialog.Grids->setCurrentIndex(0);
        EXPECT_TRUE(dialog.RecordCountHint->text().isEmpty());
        boxes.clear();
        dialog.OnOK();
        EXPECT_EQ(boxes.texts(),
                  QStringList{QStringLiteral("已有控件与当前填写的记录数控件相同,请换一个不同的名称")});
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    });
    // Counted before the second placement, to show that a refused dialog adds nothing.
    const int count = view.Controls.GetSize();
    PlaceWith(view, ID_TOOL_RECORD_COUNT, QPoint(10, 260));
    EXPECT_EQ(again.Met(), 1);
    EXPECT_EQ(view.Controls.GetSize(), count);

    // The sums and averages of the grid, labelled; an item without a name is passed over.
    WhenModal<CSumAvgInput> sums([](CSumAvgInput &dialog) {
        dialog.Grids->setCurrentIndex(0);
        EXPECT_EQ(dialog.SumEdit->text(), QStringLiteral("总金额-余额"));
        dialog.OnOK();
    });
    PlaceWith(view, ID_TOOL_SUM_AVERAGE, QPoint(10, 300));
    EXPECT_EQ(sums.Met(), 1);
    // Only "总金额" and "平均额" are placed, each after a 39-wide label: the label spans 10 to 49, the
    // field 49 to 99, and the next label starts at 99. "-ID" gives nothing.
    EXPECT_EQ(Names(view).mid(count), QStringList({"Static4", "总金额", "Static5", "平均额"}));
    EXPECT_EQ(view.CanvasRect(Control(view, QStringLiteral("Static4"))), QRect(10, 300, 39, 20));
    EXPECT_EQ(view.CanvasRect(Control(view, QStringLiteral("总金额"))), QRect(49, 300, 50, 20));
    EXPECT_EQ(view.CanvasRect(Control(view, QStringLiteral("Static5"))), QRect(99, 300, 39, 20));
    EXPECT_EQ(RecordOf(view, QStringLiteral("平均额"))->Int6, 1);
    grabToPng(view.window(), Png("designer-grid-companions"));

    // Saved, the grid keeps the names of its companions.
    ASSERT_TRUE(view.OnSaveDesign());
    const auto stored = StoredDesign(kEmptyNode);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Child(0)->Str13, QStringLiteral("总页数"));
    // The grid, the seven record-count controls and the four sum/average controls make 12.
    EXPECT_EQ(stored->Children.GetSize(), 12);
}

TEST_P(ControlPlacementTest, CompanionDialogsRefuseWhatCannotBePlaced)
{
    const auto root = PanelDesign(QSize(600, 400), QStringLiteral("订单"), QStringLiteral("订单面板"));
    AddControl(*root, 8, {10, 10, 300, 200}, QStringLiteral("明细"));
    Store(kEmptyNode, *root);
    CDlgView &view = *Open(kEmptyNode)->GetActiveView();
    {
        // With no grid chosen, OK asks for one. Once a grid is chosen, an emptied name field is
        // refused. result() stays 0, so the dialog was never accepted.
        CInputGridRecord dialog(view);
        dialog.OnOK();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择要导入的表格名称")});
        EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
        dialog.Grids->setCurrentIndex(0);
        dialog.PageCountEdit->clear();
        boxes.clear();
        dialog.OnOK();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请将要导入的各项控件名称填写好")});
        EXPECT_EQ(dialog.result(), 0);
    }
    {
        CSumAvgInput dialog(view);
        boxes.clear();
        dialog.OnOK();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择要导入的表格名称")});
        dialog.Grids->setCurrentIndex(0);
        // Taking a sum setting from the edit rather than the grid: this grid has no Str7 or Str8,
        // and the dialog refuses because the grid itself has no sum or average set.
        dialog.SumEdit->setText(QStringLiteral("总额-余额"));
        boxes.clear();
        dialog.OnOK();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("表格中无合计或平均设置,不用导入")});
        EXPECT_EQ(dialog.result(), 0);
    }
}

TEST_P(ControlPlacementTest, TheOkCancelPairSendsThePanelItsCommands)
{
    CDlgView &view = OpenEmpty();
    view.Modified = 0;
    PlaceWith(view, ID_TOOL_OK_CANCEL, QPoint(200, 350));
    EXPECT_TRUE(boxes.texts().isEmpty());
    const struct {
        QString name;
        QString caption;
        QString type;
        QRect rect;
    } buttons[] = {{"IDOK", "确定", "4", {200, 350, 100, 20}}, {"IDCANCEL", "取消", "5", {300, 350, 100, 20}}};
    for (const auto &b : buttons) {
        SCOPED_TRACE(qPrintable(b.name));
        QWidget *button = Control(view, b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(GetControlTypeCode(button), CONTROL_BUTTON);
        EXPECT_EQ(view.CanvasRect(button), b.rect);
        const CDlgFile *record = RecordOf(view, b.name);
        EXPECT_EQ(record->Caption, b.caption);
        CXmlDoc messages(record->Str8);
        ASSERT_TRUE(messages.FindChildElement(QStringLiteral("ITEM")));
        EXPECT_EQ(messages.GetChildAttribute(QStringLiteral("ACCEPT")), QStringLiteral("订单面板"));
        EXPECT_EQ(messages.GetChildAttribute(QStringLiteral("MESSAGETYPE")), b.type);
    }
    EXPECT_EQ(view.Modified, 1);
}

} // namespace

VESK_DATABASE_TEST_SUITE(ControlPlacementTest);

} // namespace vesk::test
