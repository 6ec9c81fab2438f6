// A panel of everyday controls in the running shell, on both engines: an edit, a
// drop-down with fixed options and one with queried options, a static text bound
// to the record and one showing its own query, radio buttons in a single-choice
// group, a rich edit, a check list and a command button. It opens from the main
// menu as a tab, loads record 1, the user changes it, it is saved, and opened
// again from the menu it shows what was saved. The engine loads the record and the
// queried options itself; the save goes through the record driver.
#include "control_test_support.h"
#include "panel_record_driver.h"

#include "../runtime/panel_engine_fixture.h"
#include "support/event_wait.h"
#include "support/grab_png.h"

#include "controls/check_list_box_ch.h"
#include "controls/edit_ch.h"
#include "controls/group_box.h"
#include "controls/list_box_ch.h"
#include "controls/radio_btn.h"
#include "controls/register_controls.h"
#include "controls/rich_edit_ch.h"
#include "controls/static_ch.h"
#include "runtime/sheet_form_view.h"

#include "shell/login_runner.h"
#include "shell/menu_node_item.h"
#include "shell/splitter_tab_wnd.h"
#include "shell/vesk_view.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

namespace vesk::test {
namespace {

constexpr int kCustomerNode = 401;

// The columns the user edits; the key stays with the panel (a tab form keeps the
// key column's control as designed and holds the key itself).
const QStringList kColumns = {QStringLiteral("名称"), QStringLiteral("类别"), QStringLiteral("地区"),
                              QStringLiteral("性别"), QStringLiteral("备注"), QStringLiteral("爱好")};

std::unique_ptr<CDlgFile> CustomerPanel()
{
    auto root = PanelDesign(QSize(560, 385), QStringLiteral("客户"), QStringLiteral("客户面板"), 2);
    root->Str3 = QStringLiteral("select * from 客户 where ID=1");
    root->Str4 = QStringLiteral("客户");
    root->Str5 = QStringLiteral("ID");
    const auto label = [&](int left, int top, const QString &caption) {
        CDlgFile &added = AddControl(*root, 1, {left, top, 70, 22}, QStringLiteral("lbl") + caption, caption);
        SlotI(added, 7) = CStaticCh::AlignRightText;
        SlotE(added, 1) = 1;
    };
    label(10, 20, QStringLiteral("编号"));
    CDlgFile &id = AddControl(*root, 1, {90, 20, 80, 22}, QStringLiteral("ID"), QStringLiteral("(新)"));
    SlotI(id, 5) = 1; // sunken
    SlotI(id, 7) = CStaticCh::AlignLeftText;
    id.Font.SetWeight(700);
    id.Font.TextColor = 0x00008B; // dark red
    CDlgFile &count = AddControl(*root, 1, {190, 20, 340, 22}, QStringLiteral("客户数"), QStringLiteral("客户数"));
    SlotI(count, 7) = CStaticCh::AlignRightText;
    SlotS(count, 2) = QStringLiteral("select '共有客户 ' || count(*) || ' 家' as 说明 from 客户");

    label(10, 52, QStringLiteral("名称"));
    CDlgFile &name = AddControl(*root, 3, {90, 52, 180, 22}, QStringLiteral("名称"));
    SlotI(name, 4) = 1;
    SlotE(name, 0) = -1;
    SlotE(name, 1) = 0; // required

    label(280, 52, QStringLiteral("类别"));
    CDlgFile &kind = AddControl(*root, 6, {360, 52, 170, 22}, QStringLiteral("类别"));
    SlotI(kind, 4) = 2;
    SlotI(kind, 5) = CListBoxCh::TypeListOnly;
    SlotE(kind, 0) = 0; // a kind must be chosen
    SlotS(kind, 1) = QStringLiteral("零售;批发;代理");
    SlotS(kind, 3) = QStringLiteral("@0");

    label(10, 84, QStringLiteral("地区"));
    CDlgFile &area = AddControl(*root, 6, {90, 84, 180, 22}, QStringLiteral("地区"));
    SlotI(area, 4) = 3;
    SlotI(area, 5) = CListBoxCh::TypeEditable;
    SlotE(area, 0) = 1;
    SlotS(area, 1) = QStringLiteral("select 名称 from 地区表 order by 序号");

    CDlgFile &sex = AddControl(*root, 2, {280, 78, 250, 50}, QStringLiteral("性别"), QStringLiteral("性别"));
    SlotI(sex, 4) = CGroupBox::SingleChoice;
    for (const auto &[left, caption] : {std::pair{20, "男"}, {130, "女"}}) {
        const QString text = QString::fromUtf8(caption);
        AddControl(sex, 11, {left, 20, 90, 22}, text + QStringLiteral("选项"), text);
    }

    label(10, 140, QStringLiteral("备注"));
    CDlgFile &note = AddControl(*root, 4, {90, 140, 440, 70}, QStringLiteral("备注"));
    SlotI(note, 4) = -1;
    SlotE(note, 0) = 1;

    label(10, 222, QStringLiteral("爱好"));
    AddControl(*root, 20, {90, 222, 180, 80}, QStringLiteral("爱好"), QString()).String(2) =
        QStringLiteral("读书;音乐;运动;旅游");
    AddControl(*root, 12, {430, 310, 100, 30}, QStringLiteral("保存"), QStringLiteral("保存")).Int8 = -1;
    return root;
}

// The administrator, logged in with the customer node in the menu.
int LogInWithCustomerNode(QWidget *view)
{
    auto *frame = dynamic_cast<CMainFrame *>(view->window());
    if (!frame)
        return platform::IDCANCEL;
    MenuNodeItem node;
    node.ID = kCustomerNode;
    node.NodeType = 2;
    node.ShowType = 0;
    node.NodeName = QStringLiteral("客户资料");
    node.NodeShow = 1;
    frame->NodeList = {node};
    frame->AdminFlag = 1;
    return platform::IDOK;
}

class EverydayPanelTest : public PanelEngineTest {
protected:
    void SetUp() override
    {
        PanelEngineTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterControls();
        RegisterVeskView();
        RegisterLoginRunner(LogInWithCustomerNode);
        // This test keeps customers of its own in place of the engine fixture's.
        exec(QStringLiteral("drop table 客户"));
        exec(QStringLiteral("create table 客户(ID int primary key, 名称 varchar(40), 类别 varchar(10), 地区 varchar(20), "
                            "性别 varchar(4), 备注 varchar(400), 爱好 varchar(100))"));
        exec(QStringLiteral("insert into 客户 values(1, '甲公司', '批发', '华东', '男', '老客户', '读书;运动')"));
        exec(QStringLiteral("insert into 客户 values(2, '乙公司', '零售', '华北', '女', null, null)"));
        exec(QStringLiteral("create table 地区表(序号 int, 名称 varchar(20))"));
        int n = 0;
        for (const char *area : {"华东", "华北", "华南", "华", "华东"})
            exec(QStringLiteral("insert into 地区表 values(%1, '%2')").arg(++n).arg(QString::fromUtf8(area)));
        const auto design = CustomerPanel();
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kCustomerNode, 0, QStringLiteral("客户资料"), 2, 0}, design.get()));
    }

    void TearDown() override
    {
        RegisterLoginRunner(nullptr);
        PanelEngineTest::TearDown();
    }

    QAction *MenuCommand() const
    {
        auto *bar = qobject_cast<QMenuBar *>(frame->menuWidget());
        std::function<QAction *(const QWidget *)> find = [&](const QWidget *menu) -> QAction * {
            for (QAction *action : menu->actions()) {
                if (auto *popup = action->menu<QMenu *>()) {
                    if (QAction *found = find(popup))
                        return found;
                } else if (action->data().toInt() == kCustomerNode) {
                    return action;
                }
            }
            return nullptr;
        };
        return bar ? find(bar) : nullptr;
    }

    // The panel opened from the menu as a tab, once the engine's data request has
    // brought record 1 into it.
    CSheetFormView *OpenFromMenu()
    {
        QAction *open = MenuCommand();
        EXPECT_NE(open, nullptr);
        if (!open)
            return nullptr;
        open->trigger();
        QCoreApplication::sendPostedEvents();
        const QPointer<CSheetFormView> form = dynamic_cast<CSheetFormView *>(frame->Splitter()->GetView());
        EXPECT_NE(form, nullptr);
        if (!form)
            return nullptr;
        const auto loaded = [&] {
            return form && PanelRecordDriver::Host(form).CurrentKeyValue == QStringLiteral("1");
        };
        EXPECT_TRUE(waitUntil(loaded)) << qPrintable(boxes.texts().join(u'|'));
        QCoreApplication::processEvents();
        EXPECT_FALSE(form.isNull());
        return form;
    }

    template <class Control>
    static Control *Find(QWidget *window, const QString &name)
    {
        return PanelRecordDriver::Find<Control>(window, name);
    }

    QString Stored(const QString &column)
    {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select * from 客户 where ID=1"))) << qPrintable(rs.GetLastErrorText());
        return rs.IsFieldNull(column) ? QStringLiteral("<null>") : rs.GetFieldText(column, 2, 1);
    }

    QString Png(const char *name) const
    {
        return QStringLiteral("%1-%2").arg(QString::fromUtf8(name), onPostgres() ? "pg" : "sqlite");
    }

    const PanelRecordDriver driver{QStringLiteral("客户"), kColumns, kCustomerNode};
};

TEST_P(EverydayPanelTest, OpensFromTheMenuLoadsRecordOneSavesAChangeAndShowsItAgain)
{
    CreateFrame();
    CSheetFormView *form = OpenFromMenu();
    ASSERT_NE(form, nullptr);
    ASSERT_FALSE(HasFailure());
    const std::map<QString, QString> loaded{
        {QStringLiteral("名称"), QStringLiteral("甲公司")},
        {QStringLiteral("类别"), QStringLiteral("批发")},   {QStringLiteral("地区"), QStringLiteral("华东")},
        {QStringLiteral("性别"), QStringLiteral("男")},     {QStringLiteral("备注"), QStringLiteral("老客户")},
        {QStringLiteral("爱好"), QStringLiteral("读书;运动")},
    };
    EXPECT_EQ(driver.ShownValues(form), loaded);
    auto *area = Find<CListBoxCh>(form, QStringLiteral("地区"));
    ASSERT_NE(area, nullptr);
    QStringList areas;
    for (int i = 0; i < area->count(); ++i)
        areas << area->itemText(i);
    EXPECT_EQ(areas, (QStringList{"华东", "华北", "华南", "华"})); // "华" beside "华东"; the repeat once
    EXPECT_EQ(Find<CStaticCh>(form, QStringLiteral("客户数"))->text(), QStringLiteral("共有客户 2 家"));
    grabToPng(frame.get(), Png("controls-everyday-panel"));

    // The user changes the record: a name typed, a kind chosen from the keyboard, an
    // area typed, the other radio button clicked, a note written, a hobby ticked.
    auto *name = Find<CEditCh>(form, QStringLiteral("名称"));
    name->setFocus();
    name->selectAll();
    TypeText(name, QStringLiteral("甲贸易公司"));
    auto *kind = Find<CListBoxCh>(form, QStringLiteral("类别"));
    kind->setFocus();
    QTest::keyClick(kind, Qt::Key_Down);
    area->setFocus();
    area->lineEdit()->selectAll();
    TypeText(area->lineEdit(), QStringLiteral("西北"));
    auto *female = Find<CRadioBtn>(form, QStringLiteral("女选项"));
    QTest::mouseClick(female, Qt::LeftButton, {}, QPoint(6, female->height() / 2));
    EXPECT_FALSE(Find<CRadioBtn>(form, QStringLiteral("男选项"))->isChecked());
    auto *note = Find<CRichEditCh>(form, QStringLiteral("备注"));
    note->setFocus();
    note->moveCursor(QTextCursor::End);
    TypeText(note, QStringLiteral(",常订货"));
    QTest::keyClick(note, Qt::Key_Return);
    TypeText(note, QStringLiteral("月结"));
    auto *hobbies = Find<CCheckListBoxCh>(form, QStringLiteral("爱好"));
    const QRect music = hobbies->visualItemRect(hobbies->item(1));
    QTest::mouseClick(hobbies->viewport(), Qt::LeftButton, {}, QPoint(music.left() + 8, music.center().y()));

    const std::map<QString, QString> changed{
        {QStringLiteral("名称"), QStringLiteral("甲贸易公司")},
        {QStringLiteral("类别"), QStringLiteral("代理")},   {QStringLiteral("地区"), QStringLiteral("西北")},
        {QStringLiteral("性别"), QStringLiteral("女")},     {QStringLiteral("备注"), QStringLiteral("老客户,常订货\n月结")},
        {QStringLiteral("爱好"), QStringLiteral("读书;音乐;运动")},
    };
    EXPECT_EQ(driver.ShownValues(form), changed);

    // A required name left empty is refused; so is no kind.
    const QList<int> validating{CONTROL_EDIT, CONTROL_DROPDOWN, CONTROL_RICHEDIT};
    name->clear();
    EXPECT_FALSE(driver.SaveRecord(form, 1, validating));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("名称不能为空")});
    TypeText(name, QStringLiteral("甲贸易公司"));
    boxes.clear();
    ControlCommandRecord noKind;
    noKind.target = QStringLiteral("类别");
    SendToWnd(form, CMD_SET_VALUE, &noKind);
    EXPECT_FALSE(driver.SaveRecord(form, 1, validating));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("类别不能为空")});
    EXPECT_EQ(Stored(QStringLiteral("名称")), QStringLiteral("甲公司"));
    kind->setFocus();
    QTest::keyClick(kind, Qt::Key_End);

    boxes.clear();
    ASSERT_TRUE(driver.SaveRecord(form, 1, validating));
    EXPECT_EQ(boxes.count(), 0);
    QCoreApplication::processEvents();
    grabToPng(frame.get(), Png("controls-everyday-panel-saved"));
    EXPECT_EQ(Stored(QStringLiteral("名称")), QStringLiteral("甲贸易公司"));
    EXPECT_EQ(Stored(QStringLiteral("类别")), QStringLiteral("代理"));
    EXPECT_EQ(Stored(QStringLiteral("地区")), QStringLiteral("西北"));
    EXPECT_EQ(Stored(QStringLiteral("性别")), QStringLiteral("女"));
    EXPECT_EQ(Stored(QStringLiteral("备注")), QStringLiteral("老客户,常订货\n月结"));
    EXPECT_EQ(Stored(QStringLiteral("爱好")), QStringLiteral("读书;音乐;运动"));

    // Back to the navigation tab, then the menu again: the form is built anew and
    // shows what was saved.
    const QPointer<CSheetFormView> first = form;
    frame->Splitter()->SelectTab(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    CSheetFormView *again = OpenFromMenu();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(driver.ShownValues(again), changed);
    EXPECT_TRUE(Find<CRadioBtn>(again, QStringLiteral("女选项"))->isChecked());
    EXPECT_FALSE(Find<CRadioBtn>(again, QStringLiteral("男选项"))->isChecked());
    EXPECT_EQ(boxes.count(), 0);
}

VESK_DATABASE_TEST_SUITE(EverydayPanelTest);

} // namespace
} // namespace vesk::test
