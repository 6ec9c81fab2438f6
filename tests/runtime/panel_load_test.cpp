// A stored design becomes a live panel: in the dialog host at its designed
// rectangles, in the tab form stretched to the client area; what it refuses and
// what it tells the user of a design that cannot be read. Both engines.
#include "panel_engine_fixture.h"

#include "support/grab_png.h"
#include "support/recording_executor.h"

#include "runtime/control_factory.h"
#include "runtime/design_slots.h"
#include "runtime/my_log.h"
#include "runtime/placeholder_grid.h"
#include "runtime/placeholder_tab_ctrl.h"
#include "runtime/sheet_form_view.h"

#include "core/get_data.h"
#include "core/ole_file.h"
#include "core/send_data.h"
#include "platform/font_faces.h"
#include "shell/sheet_tab_item.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QShortcut>
#include <QTimer>

namespace vesk::test {
namespace {

QRect DesignRect(const CDlgFile &record)
{
    return QRect(record.Left, record.Top, record.Width, record.Height);
}

// Ends any modal window that is still running after a while, so a dialog that should
// never have been shown fails the test instead of hanging it.
class ModalGuard {
public:
    ModalGuard()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                ++shown;
                modal->close();
            }
        });
        timer_.start(200);
    }
    int shown = 0;

private:
    QTimer timer_;
};

class PanelLoadTest : public LocalPanelTest {};

TEST_P(PanelLoadTest, DialogTakesThePanelsPropertiesAndPlacesEachControlAsDesigned)
{
    ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel());
    const auto design = CustomerPanel();
    CMyLog dialog;
    EXPECT_EQ(dialog.Name, QStringLiteral("Dlg0")); // until it is loaded
    dialog.SetNodeID(kCustomerNode);
    ASSERT_TRUE(dialog.LoadPanel());

    EXPECT_EQ(dialog.Name, QStringLiteral("客户面板"));
    EXPECT_EQ(dialog.Caption, QStringLiteral("客户资料"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("客户资料"));
    EXPECT_EQ(dialog.PanelType, 2);
    EXPECT_EQ(dialog.SQLText, QStringLiteral("select * from 客户 where ID=1"));
    EXPECT_EQ(dialog.DataList, QStringLiteral("客户"));
    EXPECT_EQ(dialog.DataKeyField, QStringLiteral("ID"));
    EXPECT_EQ(dialog.InitCalText, QStringLiteral("<Contents/>"));
    EXPECT_EQ(dialog.NodeType, 2);
    EXPECT_EQ(dialog.ROnly, 0);
    EXPECT_EQ(dialog.NoAdd, 1); // the design's E1
    EXPECT_EQ(dialog.size(), QSize(640, 425));

    // Twelve controls of six kinds, each at its rectangle; the drop-downs four times
    // as tall; each keeps its design record exactly.
    ASSERT_EQ(dialog.Controls.GetSize(), 12);
    ASSERT_EQ(dialog.TopControls.GetSize(), 12);
    const QList<PlaceholderControl *> controls = Placeholders(dialog);
    QList<int> kinds;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        PlaceholderControl *control = controls[i];
        ASSERT_NE(control, nullptr);
        const CDlgFile &record = *design->Child(i);
        kinds << GetControlTypeCode(control);
        EXPECT_EQ(dialog.Controls[i].Name, record.Name);
        EXPECT_EQ(dialog.TopControls[i].Value.data(), control);
        EXPECT_EQ(control->parentWidget(), &dialog);
        QRect expected = DesignRect(record);
        if (record.ControlKind == 6)
            expected.setHeight(expected.height() * 4);
        EXPECT_EQ(control->geometry(), expected) << qPrintable(record.Name);
        EXPECT_EQ(ObjectToBytes(&control->DesignRecord()), ObjectToBytes(&record)) << qPrintable(record.Name);
    }
    EXPECT_EQ(kinds, CustomerPanelKinds());

    // Fonts by the one height rule; the button's icon from the design's bytes, with
    // no file written for it; F2 a shortcut of the dialog, the close button none.
    EXPECT_EQ(controls[0]->font().pixelSize(), platform::pixelSizeForLogicalHeight(-14, QStringLiteral("宋体")));
    EXPECT_FALSE(controls[10]->Icon().isNull());
    EXPECT_TRUE(controls[11]->Icon().isNull());
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.ico")}).isEmpty());
    ASSERT_EQ(dialog.HotKeys.size(), 1);
    EXPECT_EQ(dialog.HotKeys[0].Key, 0x71);
    EXPECT_EQ(dialog.HotKeys[0].Button.data(), controls[10]);
    const QList<QShortcut *> shortcuts = dialog.findChildren<QShortcut *>();
    ASSERT_EQ(shortcuts.size(), 1);
    EXPECT_EQ(shortcuts[0]->key(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(shortcuts[0]->context(), Qt::WindowShortcut);
    EXPECT_EQ(boxes.count(), 0);

    dialog.show();
    QCoreApplication::processEvents();
    grabToPng(&dialog, QStringLiteral("runtime-dialog-host-%1").arg(onPostgres() ? "pg" : "sqlite"));
}

TEST_P(PanelLoadTest, DesignIsAskedForWithItsTypeAsOneRowWithLongBinaryColumns)
{
    ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel());
    auto recording = std::make_shared<RecordingExecutor>(service);
    SetLocalExecutor(recording);
    CMyLog dialog;
    dialog.SetNodeID(0);
    EXPECT_FALSE(dialog.LoadPanel()); // no node: nothing asked
    EXPECT_TRUE(recording->requests.isEmpty());
    dialog.SetNodeID(kCustomerNode);
    ASSERT_TRUE(dialog.LoadPanel());
    // The design, then the one request of the initial lists (none of its drop-downs
    // has a query).
    ASSERT_EQ(recording->requests.size(), 2);
    const CSendData &request = *recording->requests[0];
    EXPECT_EQ(request.Command, 2);
    EXPECT_EQ(request.Route, 0);
    EXPECT_EQ(request.WantLongBinary, 1);
    EXPECT_EQ(request.SqlText, QStringLiteral("select NodeType,ShowObject from  model where id=101"));
    EXPECT_EQ(recording->requests[1]->Command, 13);
}

TEST_P(PanelLoadTest, OpenerRightsWinOverTheDesignsButNeverLoosenThem)
{
    ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel());
    CMyLog dialog;
    dialog.SetNodeID(kCustomerNode);
    dialog.SetReadOnly(1);
    dialog.SetNoAdd(0);
    dialog.SetNoDelete(0);
    dialog.SetParameter(QStringLiteral("<Contents><ITEM KEY=\"客户编号\">7</ITEM></Contents>"));
    ASSERT_TRUE(dialog.LoadPanel());
    EXPECT_EQ(dialog.ROnly, 1);
    EXPECT_EQ(dialog.NoAdd, 1);    // the design forbids it; the opener's 0 leaves that
    EXPECT_EQ(dialog.NoDelete, 0);
    // The grid is given the same: the opener's flags over its own, the node and the
    // opener's parameter text.
    auto *grid = dynamic_cast<PlaceholderGrid *>(dialog.Controls[9].Value.data());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->ReadOnly, 1);
    EXPECT_EQ(grid->NoAdd, 0);
    EXPECT_EQ(grid->NodeID, kCustomerNode);
    EXPECT_EQ(grid->ParameterText, dialog.ParameterText);
}

TEST_P(PanelLoadTest, NodeTypesEachHostOpens)
{
    const struct {
        int nodeType;
        bool dialog, form;
    } cases[] = {{2, true, true}, {3, true, true}, {5, true, false}, {4, false, false}, {1, false, false}};
    int id = 200;
    for (const auto &c : cases) {
        ++id;
        const auto design = CustomerPanel();
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{id, 0, QStringLiteral("类型"), c.nodeType, 0}, design.get()));
        CMyLog dialog;
        dialog.SetNodeID(id);
        EXPECT_EQ(dialog.LoadPanel(), c.dialog) << c.nodeType;
        EXPECT_EQ(dialog.NodeType, c.nodeType);
        EXPECT_EQ(dialog.Controls.GetSize(), c.dialog ? 12 : 0);

        CSheetFormView form(nullptr);
        form.resize(800, 500);
        SheetTabItem sheet{id, QStringLiteral("× 类型"), 0, 0, 0, {}};
        platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
        EXPECT_EQ(form.Controls.GetSize(), c.form ? 12 : 0) << c.nodeType;
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(PanelLoadTest, MissingNodesAndEmptyDesignsLeaveTheHostEmptyWithoutAWord)
{
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{301, 0, QStringLiteral("空"), 2, 0}, nullptr));
    for (int id : {-1, 0, 301, 999}) {
        CMyLog dialog;
        dialog.SetNodeID(id);
        EXPECT_FALSE(dialog.LoadPanel()) << id;
        EXPECT_EQ(dialog.Controls.GetSize(), 0);
        EXPECT_EQ(dialog.Name, QStringLiteral("Dlg0"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("数据窗口"));
    }
    EXPECT_EQ(boxes.count(), 0);
}

// Bytes that hold no readable window design.
QList<QPair<const char *, QByteArray>> DamagedDesigns()
{
    const QByteArray whole = ObjectToBytes(CustomerPanel().get());
    QByteArray unknownClass = whole;
    const qsizetype at = unknownClass.indexOf("CDlgFile");
    unknownClass.replace(at, 8, "CDlgFilX");
    COleFile other;
    other.First = QStringLiteral("不是窗口");
    return {
        {"cut short", whole.left(whole.size() / 2)},
        {"cut at the end", whole.left(whole.size() - 1)},
        {"unknown class", unknownClass},
        {"another record", ObjectToBytes(&other)},
        {"no archive at all", QByteArray("\x01\x02\x03garbage", 10)},
        {"one byte", QByteArray(1, '\xFF')},
    };
}

TEST_P(PanelLoadTest, ADesignThatCannotBeReadIsToldAndOpensNothing)
{
    int id = 400;
    for (const auto &[what, bytes] : DamagedDesigns()) {
        SCOPED_TRACE(what);
        ++id;
        ASSERT_NO_FATAL_FAILURE(StoreRawDesign(db, ModelNodeRow{id, 0, QStringLiteral("损坏"), 2, 0}, bytes));
        boxes.clear();
        ModalGuard guard;
        QPointer<CMyLog> dialog = new CMyLog;
        dialog->SetNodeID(id);
        // The dialog ends before it is ever shown.
        EXPECT_EQ(dialog->DoModal(), platform::IDCANCEL);
        EXPECT_EQ(guard.shown, 0);
        EXPECT_EQ(dialog->Controls.GetSize(), 0);
        delete dialog.data();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("窗口的设计数据已损坏,无法打开!")});
        EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));

        // The tab form says the same and closes itself.
        boxes.clear();
        CSheetFormView form(nullptr);
        form.resize(700, 500);
        SheetTabItem sheet{id, QStringLiteral("× 损坏"), 0, 0, 0, {}};
        platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
        EXPECT_EQ(form.Controls.GetSize(), 0);
        EXPECT_EQ(boxes.count(), 1);
    }
}

TEST_P(PanelLoadTest, KindsThatAreNeverCreatedAtRunTimeAreSkipped)
{
    // The panel and tab page kinds, the designer's tools, the embedded form (23) and
    // kinds nobody knows make nothing and are not registered.
    auto root = PanelDesign(QSize(400, 300), QStringLiteral("跳过"));
    for (int kind : {0, 14, 16, 17, 18, 19, 23, 27, 99, -1})
        AddControl(*root, kind, {10, 10, 50, 20}, QStringLiteral("K%1").arg(kind));
    AddControl(*root, 3, {10, 40, 100, 22}, QStringLiteral("编号"));
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{503, 0, QStringLiteral("跳过"), 2, 0}, root.get()));
    CMyLog dialog;
    dialog.SetNodeID(503);
    ASSERT_TRUE(dialog.LoadPanel());
    ASSERT_EQ(dialog.Controls.GetSize(), 1);
    EXPECT_EQ(dialog.Controls[0].Name, QStringLiteral("编号"));
    EXPECT_EQ(dialog.findChildren<PlaceholderControl *>().size(), 1);
    // Nor can a class register itself for them.
    const auto anything = [](const CDlgFile &, const ControlSite &site) { return new QWidget(site.Parent); };
    for (int kind : {0, 14, 16, 23, 99})
        EXPECT_FALSE(RegisterControlKind(kind, anything)) << kind;
    EXPECT_FALSE(RegisterControlKind(CONTROL_EDIT, ControlBuilder()));
    EXPECT_TRUE(FindControlKind(CONTROL_FORM) == nullptr);
}

TEST_P(PanelLoadTest, ChangedBytesAnywhereInADesignNeverBreakTheHosts)
{
    // Each design has a few bytes changed at random places: it either reads (and
    // whatever its numbers say, builds its controls) or is told as unreadable.
    const QByteArray whole = ObjectToBytes(CustomerPanel().get());
    QRandomGenerator random(21);
    int opened = 0;
    int told = 0;
    for (int i = 0; i < 60; ++i) {
        QByteArray bytes = whole;
        for (int change = 0; change < 1 + i % 4; ++change)
            bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        const int id = 1000 + i;
        ASSERT_NO_FATAL_FAILURE(StoreRawDesign(db, ModelNodeRow{id, 0, QStringLiteral("变"), 2, 0}, bytes));
        boxes.clear();
        ModalGuard guard;
        QPointer<CMyLog> dialog = new CMyLog;
        dialog->SetNodeID(id);
        dialog->OnInitDialog();
        (dialog->Controls.IsEmpty() ? told : opened) += 1;
        EXPECT_EQ(boxes.count(), dialog->Controls.IsEmpty() ? 1 : 0);
        delete dialog.data();
        CSheetFormView form(nullptr);
        form.resize(700, 500);
        SheetTabItem sheet{id, QStringLiteral("× 变"), 0, 0, 0, {}};
        platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
        form.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(guard.shown, 0);
    }
    EXPECT_GT(opened, 0);
    EXPECT_GT(told, 0);
}

TEST_P(PanelLoadTest, TabFormStretchesTheDesignToItsClientArea)
{
    auto root = PanelDesign(QSize(600, 425), QStringLiteral("伸缩"));
    AddControl(*root, 3, {20, 30, 100, 24}, QStringLiteral("编号"));
    AddControl(*root, 6, {300, 30, 120, 20}, QStringLiteral("类别"));
    CDlgFile &box = AddControl(*root, 2, {20, 100, 300, 200}, QStringLiteral("框"), QStringLiteral("明细"));
    AddControl(box, 3, {10, 20, 100, 24}, QStringLiteral("框内"));
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{501, 0, QStringLiteral("伸缩"), 2, 0}, root.get()));
    const struct {
        QSize client;
        QSize scroll;
        QRect edit, dropDown, box, inBox;
    } cases[] = {
        // Smaller than the design: placed as designed, scrolled over 600 x 400.
        {{400, 300}, {600, 400}, {20, 30, 100, 24}, {300, 30, 120, 80}, {20, 100, 300, 200}, {10, 20, 100, 24}},
        // 1.5 wider and twice as tall; children of the group box by the same factors.
        {{900, 800}, {900, 800}, {30, 60, 150, 48}, {450, 60, 180, 160}, {30, 200, 450, 400}, {15, 40, 150, 48}},
        // Only wider.
        {{1200, 300}, {1200, 400}, {40, 30, 200, 24}, {600, 30, 240, 80}, {40, 100, 600, 200}, {20, 20, 200, 24}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.client.width() << "x" << c.client.height());
        CSheetFormView form(nullptr);
        form.resize(c.client);
        SheetTabItem sheet{501, QStringLiteral("× 伸缩"), 0, 0, 0, {}};
        platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
        ASSERT_EQ(form.Controls.GetSize(), 4);
        EXPECT_EQ(form.ScrollSize(), c.scroll);
        const QList<PlaceholderControl *> controls = Placeholders(form);
        // Registry order: edit, drop-down, the group box's edit, the group box.
        EXPECT_EQ(controls[0]->geometry(), c.edit);
        EXPECT_EQ(controls[1]->geometry(), c.dropDown);
        EXPECT_EQ(controls[2]->geometry(), c.inBox);
        EXPECT_EQ(controls[3]->geometry(), c.box);
        EXPECT_EQ(controls[0]->parentWidget(), form.Canvas());
        EXPECT_EQ(controls[2]->parentWidget(), controls[3]);
    }
}

// A stored design may claim any height: at the ends of the range the tab form
// still opens, unstretched, scrolling over what a widget can take.
TEST_P(PanelLoadTest, TabFormOfADesignWithAnExtremeHeightOpens)
{
    const struct {
        int node;
        int height;
        QSize scroll;
    } cases[] = {{521, INT_MIN, {700, 0}}, {522, INT_MAX, {700, QWIDGETSIZE_MAX}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.height);
        auto root = PanelDesign(QSize(600, 425), QStringLiteral("极端"));
        root->Height = c.height;
        AddControl(*root, 3, {20, 30, 100, 24}, QStringLiteral("编号"));
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{c.node, 0, QStringLiteral("极端"), 2, 0}, root.get()));
        CSheetFormView form(nullptr);
        form.resize(700, 500);
        SheetTabItem sheet{c.node, QStringLiteral("× 极端"), 0, 0, 0, {}};
        platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
        ASSERT_EQ(form.Controls.GetSize(), 1);
        EXPECT_EQ(form.ScrollSize(), c.scroll);
    }
}

TEST_P(PanelLoadTest, ControlsInContainersAreRegisteredWhereTheyLive)
{
    // A tab control whose first page holds a group box with an edit; a second page
    // with a check box.
    auto root = PanelDesign(QSize(500, 400), QStringLiteral("容器"));
    CDlgFile &tabs = AddControl(*root, 13, {10, 10, 400, 300}, QStringLiteral("选项卡"));
    CDlgFile &first = AddControl(tabs, 14, {0, 0, 0, 0}, QStringLiteral("Page1"), QStringLiteral("基本"));
    CDlgFile &box = AddControl(first, 2, {5, 5, 300, 150}, QStringLiteral("分组"), QStringLiteral("分组"));
    AddControl(box, 3, {10, 20, 120, 22}, QStringLiteral("姓名"));
    CDlgFile &second = AddControl(tabs, 14, {0, 0, 0, 0}, QStringLiteral("Page2"), QStringLiteral("其他"));
    AddControl(second, 5, {5, 5, 120, 22}, QStringLiteral("已婚"));
    AddControl(*root, 3, {10, 320, 100, 22}, QStringLiteral("备注"));
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{502, 0, QStringLiteral("容器"), 2, 0}, root.get()));

    CMyLog dialog;
    dialog.SetNodeID(502);
    ASSERT_TRUE(dialog.LoadPanel());
    QStringList registry, top;
    for (const KeyValueItem &item : dialog.Controls)
        registry << item.Name;
    for (const KeyValueItem &item : dialog.TopControls)
        top << item.Name;
    EXPECT_EQ(registry, QStringList({"姓名", "分组", "已婚", "选项卡", "备注"}));
    EXPECT_EQ(top, QStringList({"选项卡", "备注"}));

    auto *tabCtrl = dynamic_cast<PlaceholderTabCtrl *>(dialog.Controls[3].Value.data());
    ASSERT_NE(tabCtrl, nullptr);
    const QList<PlaceholderControl *> pages = tabCtrl->Pages();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(GetControlTypeCode(pages[0]), CONTROL_TABPAGE);
    EXPECT_EQ(tabCtrl->GetActivePage(), 0);
    EXPECT_TRUE(pages[0]->isVisibleTo(tabCtrl));
    EXPECT_FALSE(pages[1]->isVisibleTo(tabCtrl));
    ASSERT_EQ(pages[0]->ChildControls().GetSize(), 1);
    EXPECT_EQ(pages[0]->ChildControls()[0].Name, QStringLiteral("分组"));
    auto *group = dynamic_cast<PlaceholderControl *>(dialog.Controls[1].Value.data());
    ASSERT_EQ(group->ChildControls().GetSize(), 1);
    EXPECT_EQ(group->ChildControls()[0].Name, QStringLiteral("姓名"));
    EXPECT_EQ(group->parentWidget(), pages[0]);
    EXPECT_EQ(dialog.Controls[0].Value->parentWidget(), group);
    EXPECT_EQ(dialog.Controls[0].Value->geometry(), QRect(10, 20, 120, 22));

    dialog.show();
    QCoreApplication::processEvents();
    grabToPng(&dialog, QStringLiteral("runtime-dialog-containers"));
}

TEST_P(PanelLoadTest, DestroyingAHostTakesItsControlsAndIsTolerantOfOnesAlreadyGone)
{
    ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel());
    auto *dialog = new CMyLog;
    dialog->SetNodeID(kCustomerNode);
    ASSERT_TRUE(dialog->LoadPanel());
    QList<QPointer<QWidget>> controls;
    for (const KeyValueItem &item : dialog->Controls)
        controls << item.Value;
    delete controls[3].data(); // one control went before its panel
    EXPECT_EQ(dialog->Controls[3].Value.data(), nullptr);
    delete dialog;
    for (const QPointer<QWidget> &control : controls)
        EXPECT_EQ(control.data(), nullptr);
}

VESK_DATABASE_TEST_SUITE(PanelLoadTest);

} // namespace
} // namespace vesk::test
