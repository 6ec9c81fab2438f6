// The layout toolbar on the design canvas: controls picked with Ctrl are aligned,
// sized, spaced and chained to the numbers the administrator expects; tab order;
// changing a control's kind under its name; deleting, where the rules of a deleted
// grid stay until the design is saved. Both engines.
#include "designer_fixture.h"

#include "support/grab_png.h"
#include "support/panel_designs.h"

#include "designer/designed_controls.h"
#include "designer/editors/convert_ctrl.h"

#include "controls/edit_ch.h"
#include "runtime/control_type_code.h"
#include "shell/shell_requests.h"

namespace vesk::test {
namespace {

// Node id under which these tests store and open their designs; the first test takes consecutive
// ids from it, so each case opens a design of its own.
constexpr int kLayoutNode = 481;

// Fixture helpers shared by the tests below: open a panel of up to three static texts, pick
// controls with Ctrl as a user would, read back designed rectangles, and read one value from a
// query.
class LayoutCommandsTest : public DesignerTest {
protected:
    // A panel of three static texts A, B and C at the given rectangles, opened.
    CDlgView &OpenThree(const QList<QRect> &rects, int nodeId = kLayoutNode)
    {
        auto root = PanelDesign(QSize(700, 400), QStringLiteral("布局"));
        const QStringList names = {"A", "B", "C"};
        // The names list has three entries, so at most three rectangles may be passed; each
        // control is created with kind 1 and takes its name as its text too.
        for (int i = 0; i < rects.size(); ++i)
            AddControl(*root, 1, rects[i], names[i], names[i]);
        Store(nodeId, *root);
        // The design is stored first and then opened, so the view shows what was read back from
        // storage; a caller that opens several in turn deletes each window itself.
        return *Open(nodeId)->GetActiveView();
    }

    // The controls picked with Ctrl held, in order. Each press tracks its
    // control, which marks the design changed; what the commands mark is looked
    // at without it.
    static void Pick(CDlgView &view, const QStringList &names)
    {
        const int modified = view.Modified;
        QTest::keyPress(view.Overlay(), Qt::Key_Control);
        for (const QString &name : names) {
            // A group box is picked by its frame.
            const QRect rect = view.CanvasRect(Control(view, name));
            // Other kinds are pressed at their center; a group box is pressed one pixel inside its
            // left edge, at mid height.
            const bool frame = GetControlTypeCode(Control(view, name)) == CONTROL_GROUPBOX;
            Click(view, frame ? QPoint(rect.left() + 1, rect.center().y()) : rect.center());
        }
        QTest::keyRelease(view.Overlay(), Qt::Key_Control);
        // Restoring the saved flag here means a test that expects Modified to be 1 sees only what
        // the command itself set.
        view.Modified = modified;
    }

    // Designed rectangles, not canvas ones, in the order of the names given, so the list compares
    // directly with a case's expected A, B, C.
    static QList<QRect> Rects(const CDlgView &view, const QStringList &names)
    {
        QList<QRect> rects;
        for (const QString &name : names)
            rects.append(DesignedRect(Control(view, name)));
        return rects;
    }

    // Returns the value of the first entry of the first row, or "<no row>" when the query yields
    // none; a failed query records a non-fatal failure and still returns.
    QString Scalar(const QString &sql)
    {
        QList<ResultRow> rows;
        EXPECT_TRUE(QueryRows(sql, &rows)) << qPrintable(sql);
        return rows.isEmpty() ? QStringLiteral("<no row>") : rows.first().begin().value();
    }
};

// In every case the last pick is the reference. For example, align right with C at 300 and width
// 80 puts each right edge at 380, so A (width 40) goes to 340 and B (width 60) to 320. Same width
// with picks A and C gives A C's width, 80.
TEST_P(LayoutCommandsTest, EachCommandMovesThePicksToItsNumbers)
{
    struct Case {
        const char *label;
        int command;
        QList<QRect> before;
        QStringList picks;
        QList<QRect> after; // A, B, C
    };
    // Spacing keeps the outermost picks and spreads the middle one. In the first case the span is
    // 10 to 450, the widths total 150, so each gap is (440 - 150) / 2 = 145 and B's left becomes
    // 10 + 50 + 145 = 205. Vertically: span 10 to 340, heights 100, gap 115, B's top 10 + 40 + 115
    // = 165.
    const QList<Case> cases = {
        {"space horizontally", ID_SPACE_HORIZONTALLY, {{10, 20, 50, 20}, {100, 60, 50, 20}, {400, 100, 50, 20}},
         {"A", "B", "C"}, {{10, 20, 50, 20}, {205, 60, 50, 20}, {400, 100, 50, 20}}},
        // The picks in any order, the leftmost lying beyond 1000 pixels of nothing.
        {"space horizontally, picked out of order", ID_SPACE_HORIZONTALLY,
         {{400, 20, 50, 20}, {10, 60, 50, 20}, {100, 100, 50, 20}}, {"A", "B", "C"},
         {{400, 20, 50, 20}, {10, 60, 50, 20}, {205, 100, 50, 20}}},
        {"space vertically", ID_SPACE_VERTICALLY, {{10, 10, 50, 40}, {100, 60, 50, 20}, {200, 300, 50, 40}},
         {"A", "B", "C"}, {{10, 10, 50, 40}, {100, 165, 50, 20}, {200, 300, 50, 40}}},
        {"chain", ID_CHAIN_IN_ORDER, {{10, 20, 40, 20}, {200, 80, 60, 30}, {300, 150, 80, 25}}, {"A", "B", "C"},
         {{10, 20, 40, 20}, {50, 20, 60, 30}, {110, 20, 80, 25}}},
        {"align left to the last pick", ID_ALIGN_LEFT, {{10, 20, 40, 20}, {200, 80, 60, 30}, {300, 150, 80, 25}},
         {"A", "B", "C"}, {{300, 20, 40, 20}, {300, 80, 60, 30}, {300, 150, 80, 25}}},
        {"align right", ID_ALIGN_RIGHT, {{10, 20, 40, 20}, {200, 80, 60, 30}, {300, 150, 80, 25}}, {"A", "B", "C"},
         {{340, 20, 40, 20}, {320, 80, 60, 30}, {300, 150, 80, 25}}},
        {"align top", ID_ALIGN_TOP, {{10, 20, 40, 20}, {200, 80, 60, 30}, {300, 150, 80, 25}}, {"A", "B"},
         {{10, 80, 40, 20}, {200, 80, 60, 30}, {300, 150, 80, 25}}},
        {"align bottom", ID_ALIGN_BOTTOM, {{10, 20, 40, 20}, {200, 80, 60, 30}, {300, 150, 80, 25}}, {"A", "B"},
         {{10, 90, 40, 20}, {200, 80, 60, 30}, {300, 150, 80, 25}}},
        {"same width", ID_SAME_WIDTH, {{10, 20, 40, 20}, {200, 80, 60, 30}, {300, 150, 80, 25}}, {"A", "C"},
         {{10, 20, 80, 20}, {200, 80, 60, 30}, {300, 150, 80, 25}}},
        {"same height", ID_SAME_HEIGHT, {{10, 20, 40, 20}, {200, 80, 60, 30}, {300, 150, 80, 25}}, {"A", "B"},
         {{10, 20, 40, 30}, {200, 80, 60, 30}, {300, 150, 80, 25}}},
        {"same size", ID_SAME_SIZE, {{10, 20, 40, 20}, {200, 80, 60, 30}, {300, 150, 80, 25}}, {"A", "B", "C"},
         {{10, 20, 80, 25}, {200, 80, 80, 25}, {300, 150, 80, 25}}},
    };
    int node = kLayoutNode;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CDlgView &view = OpenThree(c.before, node++);
        Pick(view, c.picks);
        // One tracker per pick; without this a failed pick would make the layout checks below
        // meaningless.
        ASSERT_EQ(view.MultiTrackers.size(), size_t(c.picks.size()));
        view.OnCommand(c.command);
        EXPECT_EQ(Rects(view, {"A", "B", "C"}), c.after);
        // Every layout command drops the picks once it has moved them, and marks the design
        // changed exactly once.
        EXPECT_TRUE(view.MultiTrackers.empty());
        EXPECT_EQ(view.Modified, 1);
        if (c.command == ID_SPACE_HORIZONTALLY && view.MultiTrackers.empty())
            grabToPng(view.window(), Png("designer-spaced"));
        view.Modified = 0;
        // Deleting the window removes this case's view before the next case opens its own design.
        delete view.window();
    }
}

// Align, size and chain need at least two picks, spacing at least three; below that nothing moves,
// nothing is marked, and the picks stay.
TEST_P(LayoutCommandsTest, TooFewPicksMoveNothingAndKeepThePicks)
{
    const QList<QRect> before = {{10, 20, 40, 20}, {200, 80, 60, 30}, {300, 150, 80, 25}};
    CDlgView &view = OpenThree(before);
    Pick(view, {"A"});
    for (int command : {ID_ALIGN_LEFT, ID_SAME_SIZE, ID_CHAIN_IN_ORDER})
        view.OnCommand(command);
    // The picks kept from before are added to, not replaced, which is why two trackers remain.
    Pick(view, {"B"});
    view.OnCommand(ID_SPACE_HORIZONTALLY);
    EXPECT_EQ(Rects(view, {"A", "B", "C"}), before);
    EXPECT_EQ(view.MultiTrackers.size(), 2u);
    EXPECT_EQ(view.Modified, 0);
}

TEST_P(LayoutCommandsTest, TabOrderNumbersOnlyTheKindsThatTakeIt)
{
    auto root = PanelDesign(QSize(700, 400), QStringLiteral("键序"));
    AddControl(*root, 3, {10, 10, 100, 22}, QStringLiteral("名称"));
    AddControl(*root, 1, {10, 40, 100, 22}, QStringLiteral("标签"), QStringLiteral("标签"));
    AddControl(*root, 7, {10, 70, 100, 22}, QStringLiteral("日期"));
    CDlgFile &numbered = AddControl(*root, 3, {10, 100, 100, 22}, QStringLiteral("备注"));
    // Slot 5 holds the tab number in these records; a control left out of the new order must lose
    // its old 7.
    numbered.Integer(5) = 7; // an old number, cleared by the new order
    Store(kLayoutNode, *root);
    CDlgView &view = *Open(kLayoutNode)->GetActiveView();

    // With nothing picked the command only asks the user to pick with Ctrl, and leaves the design
    // unmarked.
    view.OnCommand(ID_SET_TAB_ORDER);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请按住Ctrl键选择键序")});
    EXPECT_EQ(view.Modified, 0);

    Pick(view, {"名称", "标签", "日期"});
    view.OnCommand(ID_SET_TAB_ORDER);
    // Unlike the layout commands, setting the tab order leaves the picks in place.
    EXPECT_EQ(view.MultiTrackers.size(), 3u);
    EXPECT_EQ(view.Modified, 1);
    ASSERT_TRUE(view.OnSaveDesign());
    const auto stored = StoredDesign(kLayoutNode);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Children.GetSize(), 4);
    // Numbers follow the pick order but skip the static text: 名称 gets 0, the label none, 日期 gets
    // 1, and the unpicked 备注 is reset to -1.
    EXPECT_EQ(stored->Child(0)->Integer(5), 0);
    EXPECT_EQ(stored->Child(2)->Integer(5), 1);
    EXPECT_EQ(stored->Child(3)->Integer(5), -1);
}

TEST_P(LayoutCommandsTest, AConvertedControlKeepsItsNameAndPlaceThroughASave)
{
    auto root = PanelDesign(QSize(700, 400), QStringLiteral("转换"));
    AddControl(*root, 1, {10, 10, 100, 22}, QStringLiteral("金额"), QStringLiteral("金额"));
    CDlgFile &group = AddControl(*root, 2, {150, 10, 300, 200}, QStringLiteral("分组"), QStringLiteral("分组"));
    AddControl(group, 1, {20, 30, 80, 22}, QStringLiteral("内层"), QStringLiteral("内层"));
    AddControl(*root, 3, {10, 250, 100, 22}, QStringLiteral("备注"));
    Store(kLayoutNode, *root);
    CDlgView &view = *Open(kLayoutNode)->GetActiveView();

    view.OnCommand(ID_CONVERT_CONTROL);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择要改变类型的控件")});

    // The second pick sits inside the group box, so a conversion must keep a control's parent as
    // well as its rectangle.
    Pick(view, {"金额", "内层"});
    // "确定" without a kind says so once and converts nothing.
    {
        // Clearing the boxes means the check below counts only the message from this round.
        boxes.clear();
        WhenModal<CConvertCtrl> none([](CConvertCtrl &dialog) {
            EXPECT_EQ(dialog.Kinds->count(), 13);
            EXPECT_EQ(dialog.Kinds->itemText(12), QStringLiteral("Chart"));
            EXPECT_EQ(ConvertTargets()[12].Kind, CONTROL_CHART);
            dialog.OnOK();
        });
        view.OnCommand(ID_CONVERT_CONTROL);
        // Met counts how often the dialog was shown; the command opens it once.
        ASSERT_EQ(none.Met(), 1);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择要更改成的控件类型")});
        EXPECT_EQ(GetControlTypeCode(Control(view, QStringLiteral("金额"))), CONTROL_STATIC);
        EXPECT_EQ(view.Modified, 0);
    }
    WhenModal<CConvertCtrl> choose([](CConvertCtrl &dialog) {
        const auto &targets = ConvertTargets();
        // The target is looked up by kind 3 and chosen by its listed name, so the test does not
        // depend on where edit sits in the list.
        const auto edit = std::find_if(targets.begin(), targets.end(), [](const ConvertTarget &t) { return t.Kind == 3; });
        ASSERT_NE(edit, targets.end());
        Choose(dialog.Kinds, edit->Name);
        grabToPng(&dialog, QStringLiteral("designer-convert-dialog"));
        dialog.OnOK();
    });
    view.OnCommand(ID_CONVERT_CONTROL);
    ASSERT_EQ(choose.Met(), 1);
    EXPECT_EQ(view.Modified, 1);
    // Both picks stay picked after converting, and the design is marked.
    EXPECT_EQ(view.MultiTrackers.size(), 2u);
    QWidget *amount = Control(view, QStringLiteral("金额"));
    QWidget *inner = Control(view, QStringLiteral("内层"));
    ASSERT_NE(amount, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(GetControlTypeCode(amount), CONTROL_EDIT);
    EXPECT_EQ(GetControlTypeCode(inner), CONTROL_EDIT);
    EXPECT_EQ(DesignedRect(amount), QRect(10, 10, 100, 22));
    EXPECT_EQ(inner->parentWidget(), Control(view, QStringLiteral("分组")));
    EXPECT_EQ(DesignedRect(inner), QRect(20, 30, 80, 22));
    // The registry keeps its order.
    QStringList names;
    for (const KeyValueItem &item : view.Controls)
        names << item.Name;
    EXPECT_EQ(names, (QStringList{"金额", "分组", "内层", "备注"}));
    grabToPng(view.window(), Png("designer-converted"));

    ASSERT_TRUE(view.OnSaveDesign());
    const auto stored = StoredDesign(kLayoutNode);
    ASSERT_NE(stored, nullptr);
    // The root keeps three children, because the inner control is still stored under its group box
    // and not moved up to the root.
    ASSERT_EQ(stored->Children.GetSize(), 3);
    EXPECT_EQ(stored->Child(0)->ControlKind, 3);
    EXPECT_EQ(stored->Child(0)->Name, QStringLiteral("金额"));
    ASSERT_EQ(stored->Child(1)->Children.GetSize(), 1);
    EXPECT_EQ(stored->Child(1)->Child(0)->ControlKind, 3);
    EXPECT_EQ(stored->Child(1)->Child(0)->Name, QStringLiteral("内层"));
}

// A converted control is what a placed one of its kind is: a check box reads "1"
// and "0", fields may stay empty and have no tab index, a grid shows 30 rows a
// page. Nothing of the old control's design comes along but name and place.
TEST_P(LayoutCommandsTest, AConvertedControlStartsFromItsKindsDefaults)
{
    const struct {
        const char *name;
        int kind;
        std::function<void(CDlgFile &)> check;
    } cases[] = {
        {"勾选", CONTROL_CHECKBOX,
         [](CDlgFile &r) {
             EXPECT_EQ(r.String(3), QStringLiteral("1"));
             EXPECT_EQ(r.String(4), QStringLiteral("0"));
             EXPECT_EQ(r.Integer(5), -1);
         }},
        {"编号", CONTROL_EDIT,
         [](CDlgFile &r) {
             EXPECT_EQ(r.Trailing(2), 1); // AllowNull
             EXPECT_EQ(r.Integer(5), -1);
         }},
        {"类别", CONTROL_DROPDOWN,
         [](CDlgFile &r) {
             EXPECT_EQ(r.Trailing(1), 1); // AllowNull
             EXPECT_EQ(r.Integer(5), -1);
         }},
        {"日期", CONTROL_DATETIME, [](CDlgFile &r) { EXPECT_EQ(r.Integer(5), -1); }},
        {"明细", CONTROL_GRID, [](CDlgFile &r) { EXPECT_EQ(r.Integer(5), 30); }},
    };
    // Each control starts as a static text carrying its own statement; after conversion that
    // statement must not show up in the new kind's slots, as the check box case shows with "1" in
    // slot 3.
    auto root = PanelDesign(QSize(700, 400), QStringLiteral("转换"));
    int top = 10;
    for (const auto &c : cases) {
        CDlgFile &text = AddControl(*root, CONTROL_STATIC, {10, top, 200, 40}, QString::fromUtf8(c.name),
                                    QStringLiteral("说明"));
        text.String(3) = QStringLiteral("select 1"); // the static text's data statement, dropped
        // Controls are stacked 60 pixels apart, so the stored rectangle of case i is expected at
        // top 10 + 60 * i.
        top += 60;
    }
    Store(kLayoutNode, *root);
    CDlgView &view = *Open(kLayoutNode)->GetActiveView();
    for (const auto &c : cases) {
        // A press on the bare panel ends the picks before.
        Click(view, view.CanvasRect(Control(view, QString::fromUtf8(c.name))).center() + QPoint(300, 0));
        Pick(view, {QString::fromUtf8(c.name)});
        ASSERT_EQ(view.MultiTrackers.size(), 1u) << c.name;
        // The kind is passed straight to the conversion, without going through the dialog.
        view.ConvertControls(c.kind);
        ASSERT_EQ(GetControlTypeCode(Control(view, QString::fromUtf8(c.name))), c.kind) << c.name;
    }
    ASSERT_TRUE(view.OnSaveDesign());
    const auto stored = StoredDesign(kLayoutNode);
    ASSERT_NE(stored, nullptr);
    // The count of stored children must equal the count of cases: converting neither adds nor
    // drops records.
    ASSERT_EQ(stored->Children.GetSize(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        CDlgFile &record = *stored->Child(i);
        EXPECT_EQ(record.ControlKind, cases[i].kind);
        EXPECT_EQ(record.Name, QString::fromUtf8(cases[i].name));
        EXPECT_EQ(QRect(record.Left, record.Top, record.Width, record.Height), QRect(10, 10 + 60 * i, 200, 40));
        cases[i].check(record);
    }
}

TEST_P(LayoutCommandsTest, ADeletedGridsRulesGoOnlyWithTheSave)
{
    auto root = PanelDesign(QSize(700, 400), QStringLiteral("删除"));
    AddControl(*root, 8, {10, 10, 400, 150}, QStringLiteral("明细"));
    CDlgFile &group = AddControl(*root, 2, {10, 200, 400, 150}, QStringLiteral("分组"), QStringLiteral("分组"));
    AddControl(group, 8, {10, 20, 300, 100}, QStringLiteral("内表"));
    AddControl(*root, 1, {450, 10, 100, 22}, QStringLiteral("标签"), QStringLiteral("标签"));
    Store(kLayoutNode, *root);
    // "别处" names no control on this panel; its rules must survive every deletion. Each name gets
    // one trigger row and one calculation row.
    for (const char *grid : {"明细", "内表", "别处"}) {
        exec(QStringLiteral("insert into TheTrigger(ID,CtrlName,Name,STime,SQLText) values(%1,'%2','t',1,'select 1')")
                 .arg(kLayoutNode)
                 .arg(QString::fromUtf8(grid)));
        exec(QStringLiteral("insert into SQLCal(ID,CtrlName,Name,STime,Command) values(%1,'%2','c',1,'select 1')")
                 .arg(kLayoutNode)
                 .arg(QString::fromUtf8(grid)));
    }
    // The two counts are joined as text, so "11" means one trigger and one calculation remain, and
    // "00" means neither does.
    const auto rules = [this](const char *grid) {
        return Scalar(QStringLiteral("select count(*) from TheTrigger where CtrlName='%1'").arg(QString::fromUtf8(grid)))
               + Scalar(QStringLiteral("select count(*) from SQLCal where CtrlName='%1'").arg(QString::fromUtf8(grid)));
    };

    // Deleted, then the designer closed without saving: the rules stay.
    {
        CDlgFrame *frame = Open(kLayoutNode);
        CDlgView &view = *frame->GetActiveView();
        // Yes answers the delete confirmation; the plain click selects the grid without Ctrl.
        boxes.answerWith(platform::IDYES);
        Click(view, view.CanvasRect(Control(view, QStringLiteral("明细"))).center());
        view.OnCommand(ID_DELETE_SELECTED);
        EXPECT_TRUE(boxes.contains(QStringLiteral("真的要删除所选控件吗?")));
        EXPECT_EQ(Control(view, QStringLiteral("明细")), nullptr);
        EXPECT_EQ(view.Modified, 1);
        EXPECT_EQ(rules("明细"), QStringLiteral("11"));
        // No answers the prompt to save on close, so the deletion is dropped and the stored design
        // keeps its three top-level children.
        boxes.answerWith(platform::IDNO); // "数据已更改,需要保存吗"
        EXPECT_TRUE(frame->OnClose());
        delete frame;
    }
    EXPECT_EQ(rules("明细"), QStringLiteral("11"));
    EXPECT_EQ(StoredDesign(kLayoutNode)->Children.GetSize(), 3);

    // Deleted all (the inner grid too) and saved: the grids' rules go, others stay.
    CDlgView &view = *Open(kLayoutNode)->GetActiveView();
    boxes.answerWith(platform::IDYES);
    // Delete all also removes the grid inside the group box, yet its rules remain until the design
    // is saved.
    view.OnCommand(ID_DELETE_ALL);
    EXPECT_TRUE(boxes.contains(QStringLiteral("真的要删除所有控件吗?")));
    EXPECT_EQ(view.Controls.GetSize(), 0);
    EXPECT_EQ(rules("内表"), QStringLiteral("11"));
    ASSERT_TRUE(view.OnSaveDesign());
    EXPECT_EQ(rules("明细"), QStringLiteral("00"));
    EXPECT_EQ(rules("内表"), QStringLiteral("00"));
    EXPECT_EQ(rules("别处"), QStringLiteral("11"));
    EXPECT_EQ(StoredDesign(kLayoutNode)->Children.GetSize(), 0);
}

TEST_P(LayoutCommandsTest, DeletingThePicksTakesThemAndWhatTheyHold)
{
    auto root = PanelDesign(QSize(700, 400), QStringLiteral("删除"));
    CDlgFile &group = AddControl(*root, 2, {10, 10, 400, 150}, QStringLiteral("分组"), QStringLiteral("分组"));
    AddControl(group, 1, {10, 20, 100, 22}, QStringLiteral("内层"), QStringLiteral("内层"));
    AddControl(*root, 1, {450, 10, 100, 22}, QStringLiteral("标签"), QStringLiteral("标签"));
    AddControl(*root, 3, {450, 60, 100, 22}, QStringLiteral("名称"));
    Store(kLayoutNode, *root);
    CDlgView &view = *Open(kLayoutNode)->GetActiveView();

    // No: nothing goes.
    boxes.answerWith(platform::IDNO);
    // The group box is picked along with its contents, so deleting it must take the inner control
    // as well.
    Pick(view, {"标签", "分组"});
    view.OnCommand(ID_DELETE_SELECTED);
    EXPECT_EQ(view.Controls.GetSize(), 4);
    // The picks survived the No answer, so the second command deletes the same two controls.
    boxes.answerWith(platform::IDYES);
    view.OnCommand(ID_DELETE_SELECTED);
    QStringList names;
    for (const KeyValueItem &item : view.Controls)
        names << item.Name;
    EXPECT_EQ(names, QStringList{QStringLiteral("名称")});
    EXPECT_TRUE(view.MultiTrackers.empty());
    // No picks and no single selection remain that could point at a deleted control.
    EXPECT_EQ(view.Selected, nullptr);
    ASSERT_TRUE(view.OnSaveDesign());
    const auto stored = StoredDesign(kLayoutNode);
    ASSERT_EQ(stored->Children.GetSize(), 1);
    EXPECT_EQ(stored->Child(0)->Name, QStringLiteral("名称"));
}

VESK_DATABASE_TEST_SUITE(LayoutCommandsTest);

} // namespace
} // namespace vesk::test
