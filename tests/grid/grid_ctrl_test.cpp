// The grid control itself: what a new grid holds, what creating its window does,
// its design properties read from and written to a design record slot by slot,
// the keys it wants, the focus-row change with its reload commands, and its
// notifications.
#include "grid_fixture.h"

#include "grid/grid_design.h"
#include "grid/grid_notify.h"

#include "controls/message_queue.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"
#include "runtime/panel_steps.h"

#include "core/dlg_file.h"
#include "core/get_data.h"
#include "core/object_encoding.h"
#include "core/registered_messages.h"
#include "platform/system_colors.h"
#include "platform/control_id.h"
#include "platform/message_target.h"

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// A parent window that notes the commands and notifications its controls send.
class RecordingParent : public QWidget, public platform::MessageTarget {
public:
    // Hands the widget itself to MessageTarget, so messages addressed to this parent window come
    // into the OnMessage override below.
    RecordingParent() : platform::MessageTarget(this) {}

    // Sorts the three message kinds into their own lists. Any other message answers 0. Records are
    // copied into plain values, so whole lists can be compared at the end of a test.
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_SENDTOWND) {
            // wParam carries the command code and lParam the sender's ControlCommandRecord. Only
            // its target, part and value are kept.
            ControlCommandRecord *record = CommandRecordOf(lParam);
            commands.append({int(wParam), record->target, record->part, record->value});
            // Answers as a panel that has the receiver: a message nothing takes is said.
            record->delivered = 1;
            return 1;
        }
        if (msg == WM_DATACHANGE) {
            const ControlCommandRecord *record = CommandRecordOf(lParam);
            dataChanges.append({int(wParam), record->target, record->part, record->value});
            return 1;
        }
        if (msg == WM_NOTIFY) {
            // The notification record is copied by value, so the list keeps hwndFrom, idFrom,
            // code, row and col after the call has returned.
            notifications.append(*reinterpret_cast<const GridNotifyRecord *>(lParam));
            // This answer is what SendNotify hands back to its caller, as the notifications test
            // checks with 5.
            return 5;
        }
        return 0;
    }

    // A sent command reduced to its code and three strings. The defaulted == lets EXPECT_EQ
    // compare whole expected and recorded lists.
    struct Command {
        int code;
        QString target, part, value;
        bool operator==(const Command &) const = default;
    };
    QList<Command> commands;
    QList<Command> dataChanges; // WM_DATACHANGE, addressed to the parent itself
    QList<GridNotifyRecord> notifications;
};

// Checks a grid built with no arguments: no rows, columns or focus cell, no window, and its
// colours, behaviour flags, design properties and prompt texts at their defaults.
TEST(GridCtrlTest, ANewGridHasTheConstructionDefaults)
{
    CGridCtrl grid;
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(grid.GetColumnCount(), 0);
    EXPECT_EQ(grid.GetFixedRowCount(), 0);
    EXPECT_EQ(grid.GetFixedColumnCount(), 0);
    EXPECT_EQ(grid.GetFocusCell(), (GridCellID{-1, -1}));
    EXPECT_FALSE(grid.HasWindow());
    EXPECT_EQ(GetControlTypeCode(&grid), CONTROL_GRID);

    // Text colours and the heading background follow the system colours. The background and
    // grid-line colours are fixed values.
    EXPECT_EQ(grid.TextColor, GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(grid.TextBkColor, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(grid.BkColor, 0x00FFFF80u);
    EXPECT_EQ(grid.FixedTextColor, GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(grid.FixedBkColor, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(grid.GridLineColor, 0x00C0C0C0u);

    // Each pair holds the value read and the value expected. The pairs carry no names, so the
    // index in the failure message tells which entry differs.
    const std::pair<int, int> flags[] = {
        {grid.GridLines, 3},       {grid.Editable, 1},          {grid.GetModified(), 0},    {grid.DragAndDrop, 0},
        {grid.ListMode, 0},        {grid.SingleRowSelection, 0}, {grid.AllowDraw, 1},       {grid.EnableSelection, 1},
        {grid.SortOnClick, 1},     {grid.HandleTabKey, 1},       {grid.TitleTips, 1},       {grid.AllowRowResize, 1},
        {grid.AllowColumnResize, 1}, {grid.ResizeCaptureRange, 3}, {grid.AutoScrollInterval, 25},
        {grid.MouseWheelLines, QApplication::wheelScrollLines()}, {grid.SortColumn, -1}, {grid.SortAscending, 1},
        {grid.MouseMode, 0},       {grid.Busy, 0},               {grid.HoverOperation, -1},
    };
    for (size_t i = 0; i < std::size(flags); ++i)
        EXPECT_EQ(flags[i].first, flags[i].second) << "setting " << i;

    // The design properties are checked the same way, with their own index in the message.
    const std::pair<int, int> design[] = {
        {grid.NodeID, -1}, {grid.PageRecordCount, 30}, {grid.GridType, 0}, {grid.ROnly, 0},
        {grid.NoAdd, 0},   {grid.NoDelete, 0},         {grid.LevelRelationDealWith, 1}, {grid.IsLevel, 0},
        {grid.IsUniteSave, 0}, {grid.LinkMode, 0},     {grid.AllowDeleteKey, 0},
    };
    for (size_t i = 0; i < std::size(design); ++i)
        EXPECT_EQ(design[i].first, design[i].second) << "property " << i;
    EXPECT_EQ(grid.BeforeDelTip, QStringLiteral("您真的要删除当前记录吗?"));
    EXPECT_EQ(grid.AfterDelSuccessTip, QStringLiteral("删除成功"));
    EXPECT_EQ(grid.AfterDelLossTip, QStringLiteral("删除失败"));
    EXPECT_EQ(grid.AfterAddSuccessTip, QStringLiteral("新增成功"));
    EXPECT_EQ(grid.AfterAddLostTip, QStringLiteral("新增失败"));
    EXPECT_EQ(grid.AfterEditSuccessTip, QStringLiteral("更新成功"));
    EXPECT_EQ(grid.AfterEditLostTip, QStringLiteral("更新失败"));
    EXPECT_TRUE(grid.SQLText.isEmpty());
    EXPECT_TRUE(grid.FixColOprateString.isEmpty());
}

TEST(GridCtrlTest, CreatingTheWindowSizesRowsAndColumnsByTheFontAndReadsTheOperations)
{
    QWidget parent;
    CGridCtrl grid(3, 2);
    grid.FixColOprateString =
        QStringLiteral("<Contents><ITEM><IMAGENUM>1</IMAGENUM><IMAGETIP>修改</IMAGETIP></ITEM></Contents>");
    // A null parent makes creation fail and leaves the grid without a window.
    EXPECT_FALSE(grid.CreateFromDefinition(nullptr, QRect(0, 0, 100, 100)));
    EXPECT_FALSE(grid.HasWindow());
    // Row 1 gets a height before creation, so the test shows that creating the window sets it back
    // to the default height taken from the font.
    grid.SetRowHeight(1, 77);
    ASSERT_TRUE(grid.CreateFromDefinition(&parent, QRect(10, 20, 300, 200)));
    EXPECT_TRUE(grid.HasWindow());
    EXPECT_EQ(grid.parentWidget(), &parent);
    EXPECT_EQ(grid.geometry(), QRect(10, 20, 300, 200));
    EXPECT_GT(grid.GetMargin(), 0);
    EXPECT_EQ(grid.GetRowHeight(1), grid.GetDefaultRowHeight());
    EXPECT_EQ(grid.GetColumnWidth(1), grid.GetDefaultColumnWidth());
    // FixColOprateString is read as XML at creation, one operation per ITEM. Here the single item
    // gives one operation whose tip is 修改.
    ASSERT_EQ(grid.Operations.size(), 1);
    EXPECT_EQ(grid.Operations[0].IMAGETIP, QStringLiteral("修改"));
    // The title tip is made when TitleTips is on, with the viewport as its parent window.
    ASSERT_NE(grid.TitleTip(), nullptr);
    EXPECT_EQ(grid.TitleTip()->ParentWindow(), grid.viewport());

    // With TitleTips 0 no tip is made, and text that is not XML leaves Operations empty without
    // making creation fail.
    CGridCtrl without;
    without.TitleTips = 0;
    without.FixColOprateString = QStringLiteral("<not xml");
    ASSERT_TRUE(without.CreateFromDefinition(&parent, QRect(0, 0, 100, 100)));
    EXPECT_EQ(without.TitleTip(), nullptr);
    EXPECT_TRUE(without.Operations.isEmpty());
}

// A grid record with a distinct value in every slot the kind carries.
std::unique_ptr<CDlgFile> FullGridRecord()
{
    // Strings hold S1 to S33, integers 105 to 110 and trailing values 201 to 206. A slot read into
    // the wrong property therefore shows up as a wrong value.
    auto record = std::make_unique<CDlgFile>();
    record->ControlKind = CONTROL_GRID;
    record->Left = 5;
    record->Top = 6;
    record->Width = 300;
    record->Height = 200;
    for (int n = 1; n <= 33; ++n)
        record->String(n) = QStringLiteral("S%1").arg(n);
    for (int n = 5; n <= 10; ++n)
        record->Integer(n) = 100 + n;
    for (int n = 1; n <= 6; ++n)
        record->Trailing(n) = 200 + n;
    return record;
}

// Reads every slot, checks where each one lands, then writes the grid back and compares the
// serialized bytes. For example, Integer(5) = 105 lands in PageRecordCount and Trailing(1) = 201
// in ROnly.
TEST(GridCtrlTest, TheDesignRecordsSlotsLandInTheirPropertiesAndWriteBackUnchanged)
{
    const auto record = FullGridRecord();
    CGridCtrl grid;
    ReadGridDesign(*record, grid);
    EXPECT_EQ(grid.ControlName, QStringLiteral("S1"));
    EXPECT_EQ(grid.SQLText, QStringLiteral("S2"));
    EXPECT_EQ(grid.DataList, QStringLiteral("S3"));
    EXPECT_EQ(grid.RelationRegulation, QStringLiteral("S9"));
    EXPECT_EQ(grid.DataShowDlgName, QStringLiteral("S10"));
    EXPECT_EQ(grid.SqlVerify, QStringLiteral("S19"));
    EXPECT_EQ(grid.BeforeDelTip, QStringLiteral("S20"));
    EXPECT_EQ(grid.AfterEditLostTip, QStringLiteral("S26"));
    EXPECT_EQ(grid.ShowFormat, QStringLiteral("S27"));
    EXPECT_EQ(grid.AddDlgName, QStringLiteral("S28"));
    EXPECT_EQ(grid.DataLookDlgName, QStringLiteral("S31"));
    EXPECT_EQ(grid.FixColOprateString, QStringLiteral("S32"));
    EXPECT_EQ(grid.MessageQueue, QStringLiteral("S33"));
    EXPECT_EQ(grid.PageRecordCount, 105);
    EXPECT_EQ(grid.LinkMode, 107);
    EXPECT_EQ(grid.GridType, 108);
    EXPECT_EQ(grid.AllowDeleteKey, 110);
    EXPECT_EQ(grid.ROnly, 201);
    EXPECT_EQ(grid.NoAdd, 202);
    EXPECT_EQ(grid.NoDelete, 203);
    EXPECT_EQ(grid.LevelRelationDealWith, 204);
    EXPECT_EQ(grid.IsLevel, 205);
    EXPECT_EQ(grid.IsUniteSave, 206);

    // The kind and geometry are copied from the source record, so the byte comparison tests only
    // what WriteGridDesign itself writes.
    CDlgFile written;
    written.ControlKind = CONTROL_GRID;
    written.Left = 5;
    written.Top = 6;
    written.Width = 300;
    written.Height = 200;
    WriteGridDesign(grid, written);
    // Equal bytes mean every slot survived the read and the write unchanged, and none was moved to
    // another slot.
    EXPECT_EQ(ObjectToBytes(&written), ObjectToBytes(record.get()));

    // Empty message texts in the design replace the defaults.
    CDlgFile empty;
    CGridCtrl defaults;
    ReadGridDesign(empty, defaults);
    EXPECT_TRUE(defaults.BeforeDelTip.isEmpty());
    EXPECT_TRUE(defaults.AfterAddSuccessTip.isEmpty());
}

// Slots 29 and 30 keep ParamSource and DisplayMode as text. Each is tested alone while the other
// slot stays empty.
TEST(GridCtrlTest, TheParameterSourceAndDisplayModeAreKeptInTheSpareStrings)
{
    // What the string holds, what it reads as, and what it holds after the value is
    // set and written back; a value left as read keeps the text as it stood.
    const struct {
        const char *stored;
        int read;
        int set;
        const char *written;
    } cases[] = {
        {"", 0, 0, ""},   {"", 0, 1, "1"},     {"1", 1, 1, "1"}, {"1", 1, 0, ""},
        {"旧文本", 0, 0, "旧文本"}, {"旧文本", 0, 1, "1"}, {" 1", 1, 1, " 1"}, {"1", 1, -1, "-1"},
    };
    const struct {
        int slot;
        // A pointer to member lets one loop test both properties through the same cases.
        int CGridCtrl::*value;
    } spares[] = {{29, &CGridCtrl::ParamSource}, {30, &CGridCtrl::DisplayMode}};
    // Each case reads, sets, writes and reads again. "1" reads as 1; set to 0 it writes empty
    // text, which reads back as 0. "旧文本" reads as 0, keeps its text while left at 0, and becomes
    // "1" once set to 1.
    for (const auto &slot : spares) {
        for (const auto &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(slot.slot).arg(QString::fromUtf8(c.stored)).toStdString());
            CDlgFile record;
            record.ControlKind = CONTROL_GRID;
            record.String(slot.slot) = QString::fromUtf8(c.stored);
            CGridCtrl grid;
            ReadGridDesign(record, grid);
            EXPECT_EQ(grid.*slot.value, c.read);
            grid.*slot.value = c.set;
            CDlgFile written;
            WriteGridDesign(grid, written);
            EXPECT_EQ(written.String(slot.slot), QString::fromUtf8(c.written));
            EXPECT_EQ(written.String(slot.slot == 29 ? 30 : 29), QString()); // the other one untouched
            CGridCtrl reopened;
            ReadGridDesign(written, reopened);
            EXPECT_EQ(reopened.*slot.value, c.set);
        }
    }
}

TEST(GridCtrlTest, TheGridWantsTabAndArrowsUnlessTabHandlingIsOff)
{
    GridWindow view;
    // The extra widget gives Tab somewhere to move the focus once the grid lets the key through.
    QWidget *other = new QWidget(&view.window);
    other->setFocusPolicy(Qt::StrongFocus);
    other->setGeometry(410, 0, 10, 10);
    other->show();
    // OnGetDlgCode gives a different value once HandleTabKey is cleared. The Tab key follows it:
    // first it stays in the grid, then focus moves to the other widget.
    EXPECT_EQ(view.grid->OnGetDlgCode(), 0x83);
    view.grid->setFocus();
    QTest::keyClick(view.grid, Qt::Key_Tab);
    EXPECT_TRUE(view.grid->hasFocus());
    view.grid->HandleTabKey = 0;
    EXPECT_EQ(view.grid->OnGetDlgCode(), 0x81);
    QTest::keyClick(view.grid, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
}

TEST(GridCtrlTest, AResizeTakesTheFocusAndSetsTheBarsAgain)
{
    GridWindow view(QSize(402, 302), true);
    Fill(*view.grid, 40, 3, 1, 1, [](int, int) { return QString(); });
    view.Settle();
    QWidget *other = new QWidget(&view.window);
    other->setFocusPolicy(Qt::StrongFocus);
    other->show();
    // Focus is moved away first, so the check after the resize shows that the resize itself gives
    // the grid the focus again.
    other->setFocus();
    const int before = view.grid->GetVScrollMax();
    view.grid->resize(402, 202);
    view.Settle();
    EXPECT_TRUE(view.grid->hasFocus());
    EXPECT_EQ(view.grid->GetVScrollMax(), before); // the same cells, a smaller page
    // One page scrolls by the rows visible below the heading row. For example, a 180-pixel
    // viewport with a 20-pixel heading row gives a page step of 160.
    EXPECT_EQ(view.grid->verticalScrollBar()->pageStep(), view.grid->viewport()->height() - view.grid->GetFixedRowHeight());
}

// The panel engine's runner carries out the grid's configured messages, as in the program.
class EngineMessageRunner {
public:
    // Installs SendControlMessages and keeps the runner it replaces. The destructor puts that
    // runner back, so the change lasts only for the test that declares this object.
    EngineMessageRunner() : previous_(SetMessageQueueRunner(SendControlMessages)) {}
    ~EngineMessageRunner() { SetMessageQueueRunner(previous_); }

private:
    MessageQueueRunner previous_;
};

TEST(GridCtrlTest, AFocusRowChangeTakesTheRowsKeyReloadsTheRelatedControlsAndSendsItsMessages)
{
    // Declared before the grid, so the grid's MessageQueue items are carried out by the engine's
    // runner for the whole test.
    EngineMessageRunner runner;
    RecordingParent parent;
    auto *grid = new CGridCtrl(4, 3, 1, 1, &parent);
    ASSERT_TRUE(grid->CreateFromDefinition(&parent, QRect(0, 0, 200, 100)));
    parent.show();
    grid->GetCell(2, 0)->SetKeyValue(QStringLiteral("K2"));
    grid->GetCell(3, 0)->SetKeyValue(QStringLiteral("K3"));
    // The targets are separated by ';'. The empty entry between the two semicolons produces no
    // command, so exactly two reloads are expected, 明细 and 图表.
    grid->RelationRegulation = QStringLiteral("明细;;图表");
    // The type 22 item arrives as CMD_SET_VALUE for 合计 with MESSAGEPAR as its value. The type 9
    // item arrives as CMD_RELOAD for Dlg0 with an empty value.
    grid->MessageQueue = QStringLiteral("<Contents><ITEM ACCEPT=\"合计\" SENDCON=\"0\" MESSAGETYPE=\"22\" "
                                        "MESSAGEPAR=\"行变了\"></ITEM><ITEM ACCEPT=\"Dlg0\" SENDCON=\"0\" "
                                        "MESSAGETYPE=\"9\" MESSAGEPAR=\"\"></ITEM></Contents>");
    // A second widget holds the focus, so the test can show that a row change takes the focus into
    // the grid.
    QWidget *elsewhere = new QWidget(&parent);
    elsewhere->setFocusPolicy(Qt::StrongFocus);
    elsewhere->show();
    parent.activateWindow();
    (void)QTest::qWaitForWindowActive(&parent);
    elsewhere->setFocus();

    // The reloads first, then the row's messages, each with the grid as sender.
    using Commands = QList<RecordingParent::Command>;
    // On a focus-row change the reloads carry the value "0". After a load reply the same reload
    // carries "1".
    const Commands reloads{{CMD_RELOAD, QStringLiteral("明细"), QString(), QStringLiteral("0")},
                           {CMD_RELOAD, QStringLiteral("图表"), QString(), QStringLiteral("0")}};
    const Commands messages{{CMD_SET_VALUE, QStringLiteral("合计"), QString(), QStringLiteral("行变了")},
                            {CMD_RELOAD, QStringLiteral("Dlg0"), QString(), QString()}};
    grid->OnFocusRowChange(2);
    EXPECT_EQ(grid->CurrentKeyValue, QStringLiteral("K2"));
    EXPECT_EQ(parent.commands, reloads + messages);
    EXPECT_TRUE(grid->hasFocus());

    // Row 0 copies no key and runs no messages, but still reloads.
    parent.commands.clear();
    // Row 0 is the heading row: the key stays at K2 and the message queue is skipped.
    grid->OnFocusRowChange(0);
    EXPECT_EQ(grid->CurrentKeyValue, QStringLiteral("K2"));
    EXPECT_EQ(parent.commands, reloads);

    // A display grid reloads nothing but still sends its messages; a row beyond the
    // grid only empties the key.
    parent.commands.clear();
    // Display type 1 skips the reloads. The key still moves to K3 and the messages are still sent.
    grid->GridType = 1;
    grid->OnFocusRowChange(3);
    EXPECT_EQ(grid->CurrentKeyValue, QStringLiteral("K3"));
    EXPECT_EQ(parent.commands, messages);
    parent.commands.clear();
    grid->GridType = 0;
    // The grid has rows 0 to 3, so row 4 only clears CurrentKeyValue and sends nothing.
    grid->OnFocusRowChange(4);
    EXPECT_TRUE(grid->CurrentKeyValue.isEmpty());
    EXPECT_TRUE(parent.commands.isEmpty());

    // The keyboard moves the focus row the same way.
    grid->SetFocusCell(1, 1);
    parent.commands.clear();
    grid->setFocus();
    // Moving down from (1,1) lands on row 2 and produces the same commands as calling
    // OnFocusRowChange(2) directly.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->GetFocusCell(), (GridCellID{2, 1}));
    EXPECT_EQ(parent.commands, reloads + messages);
}

// A reply whose result does not parse changes no row and tells nobody of rows or
// pages: only the panel's values of the reply are handed on. A result that parses
// does all of it.
TEST(GridCtrlTest, AReplyThatDoesNotParseOnlyHandsOnThePanelsValues)
{
    EngineMessageRunner runner;
    RecordingParent parent;
    auto *grid = new CGridCtrl(0, 0, 0, 0, &parent);
    grid->DataKeyField = QStringLiteral("ID");
    grid->RelationRegulation = QStringLiteral("明细");
    grid->RecordCountName = QStringLiteral("记录数");
    grid->MessageQueue = QStringLiteral("<Contents><ITEM ACCEPT=\"合计\" SENDCON=\"0\" MESSAGETYPE=\"22\" "
                                        "MESSAGEPAR=\"已载\"></ITEM></Contents>");
    ASSERT_TRUE(grid->CreateFromDefinition(&parent, QRect(0, 0, 200, 100)));
    parent.show();

    CGetData reply;
    reply.Status = 1;
    // The XML ends inside an unclosed element, so the result cannot be parsed.
    reply.ResultXml = QStringLiteral("<DATA><ROW><ID>1");
    reply.Text2 = QStringLiteral("<Contents><ITEM KEY=\"客户\">甲</ITEM></Contents>");
    // Number4 becomes the value of the 记录数 command once a result parses. With no parse it is sent
    // nowhere.
    reply.Number4 = 7;
    grid->OnLoadReply(reply);
    EXPECT_EQ(grid->GetRowCount(), 0);
    EXPECT_EQ(grid->GetFocusCell(), (GridCellID{-1, -1}));
    EXPECT_TRUE(parent.commands.isEmpty());
    using Commands = QList<RecordingParent::Command>;
    // Text2 goes out as WM_DATACHANGE with an empty target, and is sent the same way whether or
    // not the result parsed.
    const Commands panelValues{{CMD_SET_VALUE, QString(), QString(), reply.Text2}};
    EXPECT_EQ(parent.dataChanges, panelValues);

    parent.dataChanges.clear();
    reply.ResultXml = QStringLiteral("<DATA><FIELD><COL TYPE=\"3\">ID</COL><COL TYPE=\"202\">名称</COL></FIELD>"
                                     "<ROW><ID>5</ID><名称>甲</名称></ROW></DATA>");
    grid->OnLoadReply(reply);
    // The heading row plus one data row make two rows, and the first data row's key 5 becomes the
    // current key.
    EXPECT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(grid->CurrentKeyValue, QStringLiteral("5"));
    // The order is: the reload with "1", then the message-queue items, then the record count taken
    // from Number4.
    const Commands told{{CMD_RELOAD, QStringLiteral("明细"), QString(), QStringLiteral("1")},
                        {CMD_SET_VALUE, QStringLiteral("合计"), QString(), QStringLiteral("已载")},
                        {CMD_SET_VALUE, QStringLiteral("记录数"), QString(), QStringLiteral("7")}};
    EXPECT_EQ(parent.commands, told);
    EXPECT_EQ(parent.dataChanges, panelValues);
}

TEST(GridCtrlTest, NotificationsGoToTheParentWithTheCell)
{
    RecordingParent parent;
    auto *grid = new CGridCtrl(2, 2, 0, 0, &parent);
    // Before the window exists, nothing reaches the parent and SendNotify returns 0.
    EXPECT_EQ(grid->SendNotify(1, 1, GRID_FOCUS_CHANGED), 0); // no window yet
    ASSERT_TRUE(grid->CreateFromDefinition(&parent, QRect(0, 0, 100, 100)));
    EXPECT_EQ(grid->SendNotify(1, 0, GRID_FOCUS_CHANGING), 5);
    ASSERT_EQ(parent.notifications.size(), 1);
    const GridNotifyRecord &notify = parent.notifications[0];
    // hwndFrom and idFrom identify the sending grid, and row and col are the cell passed to
    // SendNotify.
    EXPECT_EQ(notify.hwndFrom, grid->hwnd());
    EXPECT_EQ(notify.idFrom, platform::controlId(grid));
    EXPECT_EQ(notify.code, -100);
    EXPECT_EQ(notify.row, 1);
    EXPECT_EQ(notify.col, 0);
}

} // namespace
} // namespace vesk::test

// The values an import gives the rows it adds: only columns of the grid's own
// table that its query compares with an opening value, never another table's
// column of the same name.
TEST(GridCtrlTest, SharedRowValuesAreTheGridsOwnTablesColumnsOnly)
{
    // A query, and the name and value pairs that SharedRowValues should give for it.
    struct Case {
        const char *sql;
        QList<QPair<QString, QString>> expected;
    };
    const QString state = QStringLiteral("状态");
    const QString two = QStringLiteral("2");
    // The qualifier decides. No qualifier, 订单明细 itself or its alias a count as the grid's table.
    // 订单 or alias b do not, quoted or not. The value 2 comes from ParamDocument's 状态 item.
    const QList<Case> cases{
        {"select * from 订单明细 where 状态=?状态", {{state, two}}},
        {"select * from 订单明细 where 订单明细.状态 = '?状态'", {{state, two}}},
        {"select a.* from 订单明细 a where a.状态=?状态", {{state, two}}},
        {"select a.* from 订单明细 as a join 订单 b on b.ID=a.订单 where ?状态 = a.状态", {{state, two}}},
        // Another table's column of the same name.
        {"select a.* from 订单明细 a join 订单 b on b.ID=a.订单 where b.状态=?状态", {}},
        {"select a.* from 订单明细 a join 订单 b on b.ID=a.订单 where ?状态=\"b\".\"状态\"", {}},
        {"select * from 订单明细 join 订单 on 订单.ID=订单明细.订单 where 订单.状态=?状态", {}},
    };
    // A new grid per case, so no value found in one case carries over to the next.
    for (const Case &c : cases) {
        CGridCtrl grid;
        grid.DataList = QStringLiteral("订单明细");
        grid.SQLText = QString::fromUtf8(c.sql);
        grid.ParamDocument = QStringLiteral("<Contents><ITEM KEY=\"状态\">2</ITEM></Contents>");
        EXPECT_EQ(grid.SharedRowValues(), c.expected) << c.sql;
    }
}
