// The per-control rights editor on both engines: the administrator opens the
// order panel of a node as it will look, without data, selects controls inside a
// group box and on the second page of a tab control, ticks their rights and
// saves; the rights management's item takes the CtrlSet document (golden file),
// and once it is stored a user of that group opens the panel in the panel engine
// with the control hidden and the other disabled.
#include "rights_fixture.h"

#include "support/grab_png.h"

#include "controls/cool_tab_ctrl.h"
#include "controls/register_controls.h"
#include "platform/control_id.h"
#include "core/control_rights_document.h"
#include "rights/control_rights_editor.h"
#include "rights/editor/advanced_power_frm.h"
#include "rights/editor/advanced_power_view.h"
#include "rights/node_rights_owner.h"
#include "shell/main_frame.h"
#include "shell/shell_requests.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

namespace vesk::test {
namespace {

constexpr int kOrderPanel = 401;

const QString kStoredRights =
    QStringLiteral("<Data><CTRL Name=\"明细\" ReadOnly=\"1\" NoAdd=\"1\" NoDelete=\"0\" Disabled=\"0\" Hide=\"0\"/></Data>");

// An order number, a group box with the customer and the phone, a tab control
// whose second page holds the remark, an editable list (not shown by the editor)
// and a button.
std::unique_ptr<CDlgFile> OrderPanel()
{
    auto root = PanelDesign(QSize(520, 400), QStringLiteral("订单"), QStringLiteral("订单面板"), 2);
    AddControl(*root, 1, {20, 20, 80, 22}, QStringLiteral("lblNo"), QStringLiteral("订单号"));
    AddControl(*root, 3, {110, 20, 160, 22}, QStringLiteral("订单号"));
    CDlgFile &box = AddControl(*root, 2, {20, 60, 300, 110}, QStringLiteral("客户信息"), QStringLiteral("客户信息"));
    AddControl(box, 3, {15, 25, 200, 22}, QStringLiteral("客户"));
    AddControl(box, 3, {15, 60, 200, 22}, QStringLiteral("电话"));
    CDlgFile &tabs = AddControl(*root, 13, {20, 190, 460, 150}, QStringLiteral("选项卡"));
    CDlgFile &first = AddControl(tabs, 14, {0, 0, 0, 0}, QStringLiteral("基本"), QStringLiteral("Page1"));
    AddControl(first, 3, {10, 10, 120, 22}, QStringLiteral("数量"));
    CDlgFile &second = AddControl(tabs, 14, {0, 0, 0, 0}, QStringLiteral("其他"), QStringLiteral("Page2"));
    AddControl(second, 3, {10, 10, 200, 22}, QStringLiteral("备注"));
    AddControl(*root, 22, {340, 20, 150, 100}, QStringLiteral("明细"));
    CDlgFile &save = AddControl(*root, 12, {380, 350, 90, 30}, QStringLiteral("保存"), QStringLiteral("保存"));
    save.Int8 = -1;
    for (qsizetype i = 0; i < root->Children.GetSize(); ++i) {
        if (root->Child(i)->ControlKind == 3)
            root->Child(i)->Trailing(1) = -1; // no input assist
    }
    return root;
}

QString Golden(const QString &name)
{
    QFile file(QStringLiteral(VESK_TESTDATA_DIR "/rights/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    return QString::fromUtf8(file.readAll());
}

class ControlRightsEditorTest : public RightsTest {
protected:
    void SetUp() override
    {
        RightsTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterControls();
        const auto design = OrderPanel();
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kOrderPanel, 0, QStringLiteral("订单"), 2, 0}, design.get()));
        NodeRightsRow rights;
        rights.ID = kOrderPanel;
        rights.NodeName = QStringLiteral("订单");
        rights.CtrlSet = kStoredRights;
        rights.GroupName = QStringLiteral("销售组");
        rights.GroupLevel = QStringLiteral("01");
        ASSERT_NO_FATAL_FAILURE(StoreNodeRights(db, rights));
        // The rights management dialog's state for the group and the node.
        owner.NodeID = kOrderPanel;
        owner.CtrlSet = kStoredRights;
        PowerItem item;
        item.AutoID = scalar(QStringLiteral("select AutoID from UserFuction where GroupLevel='01'")).toInt();
        item.ID = kOrderPanel;
        item.NodeName = QStringLiteral("订单");
        item.NodeType = 2;
        item.GroupName = QStringLiteral("销售组");
        item.GroupLevel = QStringLiteral("01");
        item.NodeShow = 1;
        item.CtrlSet = kStoredRights;
        owner.Rights.Add(item);
    }

    void TearDown() override
    {
        delete frame.data();
        SetMainWindow(0);
        RightsTest::TearDown();
    }

    CAdvancedPowerView &Open()
    {
        frame = OpenControlRightsEditor(nullptr, owner, kOrderPanel);
        frame->resize(900, 640);
        QCoreApplication::processEvents();
        return *frame->View();
    }

    QWidget *Control(const CAdvancedPowerView &view, const QString &name) const
    {
        for (const KeyValueItem &item : view.ControlList())
            if (item.Name == name)
                return item.Value.data();
        return nullptr;
    }

    // A click of the mouse at a point of the editor's canvas, as the user makes it.
    void Click(CAdvancedPowerView &view, const QPoint &point)
    {
        QWidget *target = view.Canvas()->childAt(point);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(view.Canvas(), point));
        QCoreApplication::processEvents();
    }
    void ClickOn(CAdvancedPowerView &view, const QString &name)
    {
        QWidget *control = Control(view, name);
        ASSERT_NE(control, nullptr) << qPrintable(name);
        Click(view, control->mapTo(view.Canvas(), control->rect().center()));
    }
    void Tick(int id)
    {
        auto *box = platform::controlById<QCheckBox>(frame->DialogBar(), id);
        ASSERT_NE(box, nullptr);
        box->click();
    }
    QList<bool> Boxes() const
    {
        QList<bool> ticked;
        for (int id : {CAdvancedPowerView::IDC_READ_ONLY, CAdvancedPowerView::IDC_NO_ADD,
                       CAdvancedPowerView::IDC_NO_DELETE, CAdvancedPowerView::IDC_DISABLED,
                       CAdvancedPowerView::IDC_HIDE})
            ticked << platform::controlById<QCheckBox>(frame->DialogBar(), id)->isChecked();
        return ticked;
    }

    NodeRightsOwner owner;
    QPointer<CAdvancedPowerFrm> frame;
    CMainFrame mainFrame;
    QWidget loginView;
};

TEST_P(ControlRightsEditorTest, AHiddenControlForAGroupIsGoneWhenAUserOfTheGroupOpensThePanel)
{
    CAdvancedPowerView &view = Open();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("节点权限高级设置"));
    EXPECT_TRUE(frame->isMaximized());
    QStringList names;
    for (const KeyValueItem &item : view.ControlList())
        names << item.Name;
    // The panel first, each container before what lies in it; the editable list is
    // not shown.
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.first(), QStringLiteral("订单面板"));
    for (const char *name : {"lblNo", "订单号", "客户信息", "客户", "电话", "选项卡", "数量", "备注", "保存"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(names.contains(QStringLiteral("明细")));
    EXPECT_LT(names.indexOf(QStringLiteral("客户信息")), names.indexOf(QStringLiteral("电话")));
    // No data: the panel's controls are empty.
    EXPECT_TRUE(qobject_cast<QLineEdit *>(Control(view, QStringLiteral("订单号")))->text().isEmpty());
    EXPECT_EQ(view.Rights().GetSize(), 1);

    // Inside the group box the click reaches the phone; on the frame line the box.
    ClickOn(view, QStringLiteral("电话"));
    EXPECT_EQ(view.CurrentName, QStringLiteral("电话"));
    EXPECT_EQ(view.SelectedControl(), Control(view, QStringLiteral("电话")));
    QWidget *box = Control(view, QStringLiteral("客户信息"));
    const QRect boxRect(box->mapTo(view.Canvas(), QPoint()), box->size());
    EXPECT_EQ(view.SelectedControl()->mapTo(view.Canvas(), QPoint()), view.TrackerRect().topLeft());
    Click(view, QPoint(boxRect.center().x(), boxRect.top() + 1));
    EXPECT_EQ(view.CurrentName, QStringLiteral("客户信息"));
    EXPECT_EQ(view.TrackerRect(), boxRect);
    // Empty space inside the box: the panel itself.
    Click(view, QPoint(boxRect.right() - 20, boxRect.bottom() - 10));
    EXPECT_EQ(view.CurrentName, QStringLiteral("订单面板"));
    EXPECT_EQ(view.SelectedControl(), view.PanelWindow());

    // The second tab switches the page and selects no tab control.
    auto *tabs = dynamic_cast<CCoolTabCtrl *>(Control(view, QStringLiteral("选项卡")));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetActivePage(), 0);
    EXPECT_FALSE(Control(view, QStringLiteral("备注"))->isVisible());
    Click(view, tabs->mapTo(view.Canvas(), tabs->Tab(1)->Rect.center()));
    EXPECT_EQ(tabs->GetActivePage(), 1);
    EXPECT_NE(view.SelectedControl(), tabs);
    EXPECT_TRUE(Control(view, QStringLiteral("备注"))->isVisible());

    // The remark is disabled, the phone hidden; the list's stored rights stay.
    ClickOn(view, QStringLiteral("备注"));
    EXPECT_EQ(view.CurrentName, QStringLiteral("备注"));
    Tick(CAdvancedPowerView::IDC_DISABLED);
    ClickOn(view, QStringLiteral("电话"));
    EXPECT_EQ(Boxes(), QList<bool>({false, false, false, false, false}));
    Tick(CAdvancedPowerView::IDC_HIDE);
    ClickOn(view, QStringLiteral("备注"));
    EXPECT_EQ(Boxes(), QList<bool>({false, false, false, true, false}));
    ClickOn(view, QStringLiteral("电话"));
    EXPECT_TRUE(view.Modified);
    grabToPng(frame, QStringLiteral("rights-editor-%1").arg(onPostgres() ? "pg" : "sqlite"));

    boxes.answerWith(platform::IDYES);
    auto *save = platform::controlById<QPushButton>(frame->DialogBar(), CAdvancedPowerView::IDC_SAVE);
    ASSERT_NE(save, nullptr);
    save->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("保存后将直接退出本界面,你确定吗?")}));
    const QString golden = Golden(QStringLiteral("order_panel_ctrlset.xml"));
    EXPECT_EQ(owner.CtrlSet, golden);
    EXPECT_EQ(owner.Rights[0].CtrlSet, golden);
    EXPECT_EQ(owner.Rights[0].Modified, 1);
    EXPECT_TRUE(owner.NodeRightsChanged);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());

    // The rights management's save writes the item back by its key.
    const PowerItem &item = owner.Rights[0];
    QString error;
    ASSERT_TRUE(UpdateRowByKey(QStringLiteral("UserFuction"), QStringLiteral("AUTOID"), item.AutoID,
                               {{"CTRLSET", item.CtrlSet}, {"NOADD", QString::number(item.NoAdd)},
                                {"NODELETE", QString::number(item.NoDelete)}, {"READONLY", QString::number(item.ReadOnly)},
                                {"NODESHOW", QString::number(item.NodeShow)}},
                               &error))
        << qPrintable(error);
    EXPECT_EQ(scalar(QStringLiteral("select CtrlSet from UserFuction where GroupLevel='01'")), golden.trimmed());

    // A user of the group opens the panel: the phone is not there, the remark locked.
    boxes.clear();
    ASSERT_EQ(LogIn(&loginView, QStringLiteral("clerk"), QStringLiteral("old")), platform::IDOK);
    mainFrame.NodeList = CurrentSession().NodeList;
    SetMainWindow(mainFrame.hwnd());
    CMyLog panel;
    panel.SetNodeID(kOrderPanel);
    ASSERT_TRUE(panel.LoadPanel());
    const auto control = [&panel](const char *name) -> QWidget * {
        for (const KeyValueItem &entry : panel.Controls)
            if (entry.Name == QString::fromUtf8(name))
                return entry.Value.data();
        return nullptr;
    };
    ASSERT_NE(control("电话"), nullptr);
    EXPECT_TRUE(control("电话")->isHidden());
    EXPECT_FALSE(control("备注")->isEnabled());
    EXPECT_FALSE(control("客户")->isHidden());
    EXPECT_TRUE(control("客户")->isEnabled());
    EXPECT_TRUE(control("订单号")->isEnabled());
    panel.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    grabToPng(&panel, QStringLiteral("rights-editor-clerk-panel-%1").arg(onPostgres() ? "pg" : "sqlite"));
}

TEST_P(ControlRightsEditorTest, TicksWithoutAControlChangeNothingAndYesOnTheCloseQuestionSaves)
{
    CAdvancedPowerView &view = Open();
    // Nothing selected: no box can be ticked, and a tick would change nothing.
    EXPECT_FALSE(platform::controlById<QCheckBox>(frame->DialogBar(), CAdvancedPowerView::IDC_READ_ONLY)->isEnabled());
    view.OnRightsChanged();
    EXPECT_EQ(view.Rights().GetSize(), 1);
    EXPECT_FALSE(view.Modified);
    // The first selection shows that control's own rights: none yet.
    ClickOn(view, QStringLiteral("订单号"));
    EXPECT_EQ(view.Rights().GetSize(), 1);
    EXPECT_EQ(Boxes(), QList<bool>({false, false, false, false, false}));
    Tick(CAdvancedPowerView::IDC_NO_ADD);
    ASSERT_EQ(view.Rights().GetSize(), 2);
    EXPECT_EQ(view.Rights()[1].Name, QStringLiteral("订单号"));
    EXPECT_EQ(view.Rights()[1].NoAdd, 1);
    EXPECT_EQ(view.Rights()[1].ReadOnly, 0);

    // Dragging after the click moves the marker, never the control.
    QWidget *number = Control(view, QStringLiteral("订单号"));
    const QPoint at = number->mapTo(view.Canvas(), number->rect().center());
    const QRect before = view.TrackerRect();
    const QPoint controlAt = number->pos();
    QWidget *overlay = view.Canvas()->childAt(at);
    QTest::mousePress(overlay, Qt::LeftButton, {}, at);
    QMouseEvent drag(QEvent::MouseMove, QPointF(at + QPoint(30, 12)), overlay->mapToGlobal(QPointF(at + QPoint(30, 12))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(overlay, &drag);
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, at + QPoint(30, 12));
    EXPECT_EQ(view.TrackerRect(), before.translated(30, 12));
    EXPECT_EQ(number->pos(), controlAt);
    EXPECT_EQ(view.CurrentName, QStringLiteral("订单号"));

    boxes.answerWith(platform::IDYES);
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("数据已更改,需要保存吗")}));
    ControlRightsArray saved;
    ASSERT_TRUE(ReadControlRights(owner.CtrlSet, &saved));
    ASSERT_EQ(saved.GetSize(), 2);
    EXPECT_EQ(saved[0].Name, QStringLiteral("明细"));
    EXPECT_EQ(saved[1].Name, QStringLiteral("订单号"));
    EXPECT_EQ(saved[1].NoAdd, 1);
    EXPECT_EQ(owner.Rights[0].Modified, 1);
}

// A click that selects nothing clears the boxes and leaves no control current:
// a tick then changes no control's rights, least of all the one shown before.
TEST_P(ControlRightsEditorTest, AClickThatSelectsNothingLeavesNoControlToTick)
{
    CAdvancedPowerView &view = Open();
    ClickOn(view, QStringLiteral("电话"));
    Tick(CAdvancedPowerView::IDC_HIDE);
    ASSERT_EQ(view.Rights().GetSize(), 2);
    Click(view, QPoint(700, 700)); // beside the panel
    EXPECT_EQ(view.SelectedControl(), nullptr);
    EXPECT_EQ(view.CurrentName, QString());
    EXPECT_EQ(Boxes(), QList<bool>({false, false, false, false, false}));
    Tick(CAdvancedPowerView::IDC_READ_ONLY);
    view.OnRightsChanged();
    EXPECT_EQ(Boxes(), QList<bool>({false, false, false, false, false}));
    ASSERT_EQ(view.Rights().GetSize(), 2);
    EXPECT_EQ(view.Rights()[1].Name, QStringLiteral("电话"));
    EXPECT_EQ(view.Rights()[1].Hide, 1);
    EXPECT_EQ(view.Rights()[1].ReadOnly, 0);
    ClickOn(view, QStringLiteral("电话"));
    EXPECT_EQ(Boxes(), QList<bool>({false, false, false, false, true}));
}

TEST_P(ControlRightsEditorTest, NoOnTheCloseQuestionAndNoOnTheSaveQuestionKeepTheOwnersRights)
{
    for (const bool closeFrame : {true, false}) {
        CAdvancedPowerView &view = Open();
        ClickOn(view, QStringLiteral("客户"));
        Tick(CAdvancedPowerView::IDC_HIDE);
        boxes.clear();
        boxes.answerWith(platform::IDNO);
        if (closeFrame) {
            frame->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(frame.isNull());
        } else {
            view.OnSave();
            EXPECT_FALSE(frame.isNull()); // the editor stays open
            delete frame.data();
        }
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(owner.CtrlSet, kStoredRights);
        EXPECT_EQ(owner.Rights[0].Modified, 0);
        EXPECT_FALSE(owner.NodeRightsChanged);
    }
}

TEST_P(ControlRightsEditorTest, WhatTheEditorShowsWhenTheNodeOrItsRightsAreNotAsExpected)
{
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{402, 0, QStringLiteral("文件夹"), 1, 0}, nullptr));
    ASSERT_NO_FATAL_FAILURE(StoreRawDesign(db, ModelNodeRow{403, 0, QStringLiteral("坏设计"), 2, 0}, "not a design"));
    const struct {
        int node;
        QString ctrlSet;
        int panelEntries; // entries of the control list
        int rights;       // entries of the rights list
    } cases[] = {
        {402, kStoredRights, 0, 1},               // not a panel: an empty view, rights read
        {403, kStoredRights, 1, 1},               // a design that does not decode: rights read all the same
        {kOrderPanel, QStringLiteral("<Data><CTRL"), 10, 0}, // rights that do not parse: said, kept
        {9999, QString(), 0, 0},                   // no such node
    };
    for (const auto &c : cases) {
        NodeRightsOwner state;
        state.NodeID = c.node;
        state.CtrlSet = c.ctrlSet;
        CAdvancedPowerFrm editor;
        boxes.clear();
        editor.View()->LoadPanel(c.node, &state);
        const bool unreadable = c.rights == 0 && !c.ctrlSet.isEmpty();
        EXPECT_EQ(editor.View()->RightsRead(), !unreadable) << c.node;
        EXPECT_EQ(boxes.texts(), unreadable ? QStringList{QStringLiteral("本节点的控件权限设置无法读取,不能在此修改!")}
                                            : QStringList())
            << c.node;
        EXPECT_EQ(platform::controlById<QWidget>(editor.DialogBar(), CAdvancedPowerView::IDC_SAVE)->isEnabled(),
                  !unreadable);
        EXPECT_EQ(editor.View()->ControlList().GetSize(), c.panelEntries) << c.node;
        EXPECT_EQ(editor.View()->Rights().GetSize(), c.rights) << c.node;
        // Saving an empty list leaves the owner's text; with no item for the node the
        // text is still handed over and nothing is marked.
        editor.View()->SaveRights();
        ControlRightsArray handed;
        EXPECT_TRUE(c.rights == 0 ? state.CtrlSet == c.ctrlSet
                                  : ReadControlRights(state.CtrlSet, &handed) && handed.GetSize() == c.rights)
            << c.node;
        EXPECT_FALSE(state.NodeRightsChanged);
    }
}

// The panel's design does not read: the editor shows an empty panel, which no
// tick can give rights, and saving hands back the group's rights on the node as
// they were.
TEST_P(ControlRightsEditorTest, APanelWhoseDesignDoesNotReadKeepsTheOtherRights)
{
    constexpr int kBroken = 403;
    ASSERT_NO_FATAL_FAILURE(StoreRawDesign(db, ModelNodeRow{kBroken, 0, QStringLiteral("坏设计"), 2, 0}, "not a design"));
    owner.NodeID = kBroken;
    owner.Rights[0].ID = kBroken;
    frame = OpenControlRightsEditor(nullptr, owner, kBroken);
    frame->resize(900, 640);
    QCoreApplication::processEvents();
    CAdvancedPowerView &view = *frame->View();
    EXPECT_EQ(view.ControlList().GetSize(), 1);
    Click(view, QPoint(5, 5));
    Tick(CAdvancedPowerView::IDC_HIDE);
    view.OnRightsChanged();
    EXPECT_EQ(view.Rights().GetSize(), 1);
    boxes.answerWith(platform::IDYES);
    platform::controlById<QPushButton>(frame->DialogBar(), CAdvancedPowerView::IDC_SAVE)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());

    ControlRightsArray saved;
    ASSERT_TRUE(ReadControlRights(owner.CtrlSet, &saved)) << qPrintable(owner.CtrlSet);
    ASSERT_EQ(saved.GetSize(), 1) << qPrintable(owner.CtrlSet);
    EXPECT_EQ(saved[0].Name, QStringLiteral("明细"));
    EXPECT_EQ(saved[0].ReadOnly, 1);
    EXPECT_EQ(saved[0].NoAdd, 1);
    EXPECT_EQ(saved[0].Hide, 0);
}

TEST_P(ControlRightsEditorTest, TheRightsManagementRunsTheEditorUntilItIsSaved)
{
    RegisterControlRightsEditorRunner({});
    EXPECT_FALSE(RunControlRightsEditor(nullptr, owner, kOrderPanel));

    RegisterControlRightsEditor();
    boxes.answerWith(platform::IDYES);
    int seen = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *editor = dynamic_cast<CAdvancedPowerFrm *>(window);
            if (!editor || !editor->isVisible() || seen++)
                continue;
            EXPECT_EQ(editor->windowModality(), Qt::ApplicationModal);
            frame = editor;
            ClickOn(*editor->View(), QStringLiteral("数量"));
            Tick(CAdvancedPowerView::IDC_NO_ADD);
            platform::controlById<QPushButton>(editor->DialogBar(), CAdvancedPowerView::IDC_SAVE)->click();
        }
    });
    user.start(5);
    ASSERT_TRUE(RunControlRightsEditor(nullptr, owner, kOrderPanel));
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(frame.isNull());
    ControlRightsArray saved;
    ASSERT_TRUE(ReadControlRights(owner.CtrlSet, &saved));
    ASSERT_EQ(saved.GetSize(), 2);
    EXPECT_EQ(saved[1].Name, QStringLiteral("数量"));
    EXPECT_EQ(saved[1].NoAdd, 1);
    EXPECT_TRUE(owner.NodeRightsChanged);
}

VESK_DATABASE_TEST_SUITE(ControlRightsEditorTest);

} // namespace
} // namespace vesk::test
