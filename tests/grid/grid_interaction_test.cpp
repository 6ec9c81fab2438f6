// A user moving through the grid: clicks and keys move the focus and select whole
// rows, borders in the headings size columns, a double click auto-sizes and
// activates, heading clicks ask for a sorted reload, the auto-scroll timer follows
// the pointer, and the grid's own sort keeps equal rows in order.
#include "grid_fixture.h"

#include "grid/grid_notify.h"

#include "support/grab_png.h"

#include "runtime/control_command.h"

#include "core/registered_messages.h"
#include "platform/message_target.h"

#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// The window around the grid: keeps the notifications it is sent.
class NotifyParent : public QWidget, public platform::MessageTarget {
public:
    NotifyParent()
        : platform::MessageTarget(this)
    {
    }
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_NOTIFY) {
            const auto *notify = reinterpret_cast<const GridNotifyRecord *>(lParam);
            codes.push_back({notify->code, notify->row, notify->col});
            return 0;
        }
        return MessageTarget::OnMessage(msg, wParam, lParam);
    }
    struct Notice {
        int code, row, col;
        bool operator==(const Notice &) const = default;
    };
    std::vector<Notice> codes;
};

// A grid that records what it asks of its data binding and what it sends itself.
class RecordingGrid : public CGridCtrl {
public:
    void LoadFromSql() override { reloads << CurrentSortText; }
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_DATACHANGE) {
            commands << int(wParam);
            targets << CommandRecordOf(lParam)->target;
            return 1;
        }
        if (msg == WM_DYNSENDMESSAGE)
            dynamic << int(wParam);
        return CGridCtrl::OnMessage(msg, wParam, lParam);
    }
    QStringList reloads;
    QList<int> commands;
    QStringList targets;
    QList<int> dynamic;
};

constexpr int kRows = 8; // a heading row and 7 data rows
constexpr int kCols = 4; // the operation column and 3 data columns

// 8 x 4 cells under a heading row and the fixed operation column: columns 40, 60,
// 60, 60 wide (borders at 40, 100, 160, 220), rows 20 high.
class GridInteractionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::installFaceSubstitutions();
        parent.resize(300, 200);
        grid = new RecordingGrid;
        grid->setParent(&parent);
        grid->ControlName = QStringLiteral("明细");
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->CreateFromDefinition(&parent, QRect(0, 0, 282, 122)); // 280 x 120 inside: 5 rows show
        Fill(*grid, kRows, kCols, 1, 1, [](int row, int col) {
            if (row == 0)
                return col == 0 ? QStringLiteral("操作") : QStringLiteral("H%1").arg(col);
            return col == 0 ? QString::number(row) : QStringLiteral("r%1c%2").arg(row).arg(col);
        });
        grid->SetColumnWidth(0, 40);
        for (int col = 1; col < kCols; ++col)
            grid->SetColumnWidth(col, 60);
        for (int row = 0; row < kRows; ++row)
            grid->SetRowHeight(row, 20);
        parent.show();
        grid->setFocus();
        QCoreApplication::processEvents();
        grid->ApplyScrollBars();
    }

    void Mouse(QEvent::Type type, const QPoint &point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : buttons_;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            buttons_ = Qt::LeftButton;
        if (type == QEvent::MouseButtonRelease)
            buttons_ = Qt::NoButton;
        QMouseEvent event(type, QPointF(point), grid->viewport()->mapToGlobal(QPointF(point)), button,
                          type == QEvent::MouseButtonRelease ? held : buttons_, modifiers);
        QCoreApplication::sendEvent(grid->viewport(), &event);
    }
    // A press or release through the window system, as the user's hand makes it:
    // the application then knows whether the button is down.
    void Hand(QEvent::Type type, const QPoint &point)
    {
        const QPoint at = grid->viewport()->mapTo(&parent, point);
        if (type == QEvent::MouseButtonPress)
            QTest::mousePress(parent.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        else
            QTest::mouseRelease(parent.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void Click(int row, int col, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QRect rect;
        ASSERT_TRUE(grid->GetCellRect(row, col, &rect)) << row << "," << col;
        Mouse(QEvent::MouseButtonPress, rect.center(), modifiers);
        Mouse(QEvent::MouseButtonRelease, rect.center(), modifiers);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(grid, Qt::Key(key), modifiers); }

    // The selected rows, each whole (every non-fixed column) or reported as partial.
    QList<int> SelectedRows() const
    {
        QList<int> rows;
        for (int row = 0; row < kRows; ++row) {
            int selected = 0;
            for (int col = 0; col < kCols; ++col)
                selected += (grid->GetItemState(row, col) & GridCellState::Selected) ? 1 : 0;
            if (selected == kCols - 1)
                rows << row;
            else if (selected != 0)
                rows << -row;
        }
        return rows;
    }
    GridCellID Focus() const { return grid->GetFocusCell(); }

    NotifyParent parent;
    RecordingGrid *grid = nullptr;

private:
    Qt::MouseButtons buttons_;
};

TEST_F(GridInteractionTest, ClicksSelectWholeRows)
{
    Click(2, 2);
    EXPECT_EQ(Focus(), (GridCellID{2, 2}));
    EXPECT_EQ(SelectedRows(), QList<int>({2}));
    EXPECT_TRUE(grid->GetItemState(2, 2) & GridCellState::Focused);
    EXPECT_EQ(grid->GetSelectedCellRange(), (GridCellRange{2, 1, 2, 3}));

    // Shift selects from the focus row to the clicked one.
    Click(3, 1, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(), QList<int>({2, 3}));
    EXPECT_EQ(Focus(), (GridCellID{3, 1}));
    EXPECT_FALSE(grid->GetItemState(2, 2) & GridCellState::Focused);

    // Ctrl adds the clicked row to what was selected.
    Click(5, 3, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), QList<int>({2, 3, 5}));

    // A click on the focus cell changes nothing.
    parent.codes.clear();
    QRect focusRect;
    ASSERT_TRUE(grid->GetCellRect(5, 3, &focusRect));
    Mouse(QEvent::MouseButtonPress, focusRect.center());
    EXPECT_EQ(grid->MouseMode, 10);
    Mouse(QEvent::MouseButtonRelease, focusRect.center());
    EXPECT_EQ(SelectedRows(), QList<int>({2, 3, 5}));
    EXPECT_TRUE(parent.codes.empty());
    QCoreApplication::processEvents();
    grabToPng(&parent, QStringLiteral("grid-selection"));

    // A plain click starts afresh; a click in the operation column selects its row.
    Click(3, 0);
    EXPECT_EQ(SelectedRows(), QList<int>({3}));
    EXPECT_EQ(Focus(), (GridCellID{3, 1}));
    // Dragging with the button held extends the selection.
    Mouse(QEvent::MouseButtonPress, QPoint(130, 30)); // (1, 2)
    EXPECT_EQ(grid->MouseMode, 4);
    Mouse(QEvent::MouseMove, QPoint(130, 90)); // (4, 2)
    EXPECT_EQ(SelectedRows(), QList<int>({1, 2, 3, 4}));
    Mouse(QEvent::MouseButtonRelease, QPoint(130, 90));
    EXPECT_EQ(grid->MouseMode, 0);
}

TEST_F(GridInteractionTest, FocusChangesAreNotifiedAndKeysMoveWithinTheCells)
{
    Click(1, 1);
    parent.codes.clear();
    Key(Qt::Key_Right);
    using N = NotifyParent::Notice;
    EXPECT_EQ(parent.codes, (std::vector<N>{{-100, 1, 1}, {-101, 1, 2}}));

    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        GridCellID from, to;
    } cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, {1, 2}, {1, 3}},
        {Qt::Key_Tab, Qt::NoModifier, {1, 3}, {2, 1}},   // wraps to the next row
        {Qt::Key_Tab, Qt::NoModifier, {7, 3}, {7, 3}},   // the last cell: nothing
        {Qt::Key_Backtab, Qt::ShiftModifier, {2, 1}, {1, 3}}, // wraps back
        {Qt::Key_Backtab, Qt::ShiftModifier, {1, 1}, {1, 1}}, // not into the headings
        {Qt::Key_Left, Qt::NoModifier, {3, 1}, {3, 1}},  // not into the operation column
        {Qt::Key_Up, Qt::NoModifier, {1, 2}, {1, 2}},    // not into the headings
        {Qt::Key_Down, Qt::NoModifier, {7, 2}, {7, 2}},
        {Qt::Key_Right, Qt::NoModifier, {3, 3}, {3, 3}},
        {Qt::Key_Home, Qt::NoModifier, {6, 2}, {1, 2}},
        {Qt::Key_End, Qt::NoModifier, {2, 2}, {7, 2}},
    };
    for (const auto &c : cases) {
        grid->SetFocusCell(c.from.row, c.from.col);
        Key(c.key, c.modifiers);
        EXPECT_EQ(Focus(), c.to) << c.key << " from " << c.from.row << "," << c.from.col;
        if (c.to != c.from) { // a key that moves starts the selection afresh
            EXPECT_EQ(SelectedRows(), QList<int>({c.to.row})) << c.key;
        }
    }
    // Page Down on the last page moves to the last row; Page Up back to the first.
    grid->SetFocusCell(5, 2);
    Key(Qt::Key_End);
    Key(Qt::Key_Up);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Focus(), (GridCellID{7, 2}));
    Key(Qt::Key_PageUp);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Focus(), (GridCellID{1, 2}));
    EXPECT_EQ(grid->GetTopLeftNonFixedCell().row, 1);

    // Shift keeps the selection's start; a key without it starts afresh.
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(), QList<int>({1, 2, 3}));
    Key(Qt::Key_Down);
    EXPECT_EQ(SelectedRows(), QList<int>({4}));
    // Moving below the visible rows brings the row into view.
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_TRUE(grid->IsCellVisible(6, 2));
    EXPECT_GT(grid->GetTopLeftNonFixedCell().row, 1);
}

TEST_F(GridInteractionTest, DeleteEmptiesAnEditableFocusCellOnly)
{
    grid->SetItemState(3, 3, GridCellState::ReadOnly);
    Click(2, 2);
    parent.codes.clear();
    Key(Qt::Key_Delete);
    EXPECT_EQ(grid->GetItemText(2, 2), QString());
    EXPECT_TRUE(grid->GetItemState(2, 2) & GridCellState::Modified);
    EXPECT_EQ(grid->GetRowCount(), kRows);
    using N = NotifyParent::Notice;
    EXPECT_EQ(parent.codes, (std::vector<N>{{-175, 2, 2}, {-176, 2, 2}}));
    Click(3, 3);
    Key(Qt::Key_Delete);
    EXPECT_EQ(grid->GetItemText(3, 3), QStringLiteral("r3c3"));
    grid->Editable = 0;
    Click(4, 2);
    Key(Qt::Key_Delete);
    EXPECT_EQ(grid->GetItemText(4, 2), QStringLiteral("r4c2"));
}

TEST_F(GridInteractionTest, HeadingClicksReloadDescendingThenAscending)
{
    Click(0, 2);
    Click(0, 2);
    Click(0, 3);
    Click(0, 2);
    EXPECT_EQ(grid->reloads, QStringList({"H2 desc", "H2", "H3 desc", "H2 desc"}));
    EXPECT_EQ(grid->ReloadFlag, 1);
    Click(0, 0); // the operation column never sorts
    EXPECT_EQ(grid->reloads.size(), 4);
    grid->IsUniteSave = 1;
    Click(0, 2);
    EXPECT_EQ(grid->reloads.size(), 4);
    grid->IsUniteSave = 0;
    grid->SetRowCount(1);
    Click(0, 2);
    EXPECT_EQ(grid->reloads.size(), 4);
}

TEST_F(GridInteractionTest, BordersSizeColumnsAndRowsAndDoubleClicksAutoSize)
{
    // Hovering a heading border shows the sizing mode.
    Mouse(QEvent::MouseMove, QPoint(101, 10));
    EXPECT_EQ(grid->MouseMode, 8);
    EXPECT_EQ(grid->viewport()->cursor().shape(), Qt::SizeHorCursor);
    Mouse(QEvent::MouseMove, QPoint(130, 10));
    EXPECT_EQ(grid->MouseMode, 0);
    EXPECT_TRUE(grid->MouseOverColumnResizeArea(QPoint(98, 5)));
    EXPECT_FALSE(grid->MouseOverColumnResizeArea(QPoint(98, 25))); // below the headings
    EXPECT_FALSE(grid->MouseOverColumnResizeArea(QPoint(1, 5)));   // column 0's left edge
    EXPECT_TRUE(grid->MouseOverRowResizeArea(QPoint(10, 41)));
    EXPECT_FALSE(grid->MouseOverRowResizeArea(QPoint(50, 41)));

    // Dragging the border between H1 and H2 sizes H1.
    Mouse(QEvent::MouseMove, QPoint(101, 10));
    Mouse(QEvent::MouseButtonPress, QPoint(101, 10));
    EXPECT_EQ(grid->MouseMode, 9);
    Mouse(QEvent::MouseMove, QPoint(140, 10));
    grid->viewport()->repaint(); // the tracking line is drawn
    grabToPng(&parent, QStringLiteral("grid-column-sizing"));
    Mouse(QEvent::MouseButtonRelease, QPoint(140, 10));
    EXPECT_EQ(grid->GetColumnWidth(1), 100);
    EXPECT_TRUE(grid->reloads.isEmpty()); // a border press is no heading click

    // A row border in the operation column.
    Mouse(QEvent::MouseMove, QPoint(10, 40));
    EXPECT_EQ(grid->MouseMode, 6);
    Mouse(QEvent::MouseButtonPress, QPoint(10, 40));
    EXPECT_EQ(grid->MouseMode, 7);
    Mouse(QEvent::MouseMove, QPoint(10, 70));
    Mouse(QEvent::MouseButtonRelease, QPoint(10, 70));
    EXPECT_EQ(grid->GetRowHeight(1), 50);

    // A double click on a column border auto-sizes the column and still reports 57.
    grid->SetItemText(3, 2, QStringLiteral("一段比列宽长得多的文字"));
    const int before = grid->GetColumnWidth(2);
    const QPoint border(100 + 40 + 60, 10); // H2's right border
    Mouse(QEvent::MouseMove, border);
    Mouse(QEvent::MouseButtonPress, border);
    Mouse(QEvent::MouseButtonRelease, border);
    EXPECT_EQ(grid->MouseMode, 8); // freed over the border
    Mouse(QEvent::MouseButtonDblClick, border);
    Mouse(QEvent::MouseButtonRelease, border);
    EXPECT_EQ(grid->GetColumnWidth(2), grid->GetCellExtent(3, 2).width());
    EXPECT_GT(grid->GetColumnWidth(2), before);
    EXPECT_EQ(grid->commands, QList<int>({CMD_GRID_57}));
    EXPECT_EQ(grid->targets, QStringList({"明细"}));

    // A double click on a cell reports 57 as well.
    Click(2, 3);
    Mouse(QEvent::MouseButtonDblClick, QPoint(250, 50));
    EXPECT_EQ(grid->commands.size(), 2);
}

TEST_F(GridInteractionTest, AReleaseOnAnOperationImageRunsOnlyAValidOperation)
{
    grid->Operations = ReadGridOperations(QStringLiteral("<Contents><ITEM><IMAGENUM>0</IMAGENUM></ITEM></Contents>"));
    grid->HoverOperation = -1;
    Click(2, 0);
    grid->HoverOperation = 1; // beyond the list
    Click(3, 0);
    grid->HoverOperation = 0;
    Click(4, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->dynamic, QList<int>({3}));
}

TEST_F(GridInteractionTest, TheAutoScrollTimerFollowsThePointerOutOfTheGrid)
{
    Hand(QEvent::MouseButtonPress, QPoint(130, 30)); // (1, 2)
    EXPECT_TRUE(grid->hasTimer(0x201));
    EXPECT_EQ(grid->timerInterval(0x201), 25);
    QCursor::setPos(grid->viewport()->mapToGlobal(QPoint(130, 200)));
    grid->OnTimer(0x201);
    grid->OnTimer(0x201);
    EXPECT_EQ(Focus(), (GridCellID{3, 2}));
    EXPECT_EQ(SelectedRows(), QList<int>({1, 2, 3}));
    QCursor::setPos(grid->viewport()->mapToGlobal(QPoint(5, 10))); // over the headings and column 0
    grid->OnTimer(0x201);
    EXPECT_EQ(Focus(), (GridCellID{2, 1}));
    Hand(QEvent::MouseButtonRelease, QPoint(130, 30));
    EXPECT_FALSE(grid->hasTimer(0x201));
}

// The press that started the timer ends without a release on the grid: released
// on a box that opened meanwhile (the row change of a detail grid warning that
// its parameters are missing), the button still held under an open box, the
// focus gone to another control. Before, the timer ran on, and with the pointer
// below the grid on its way to the buttons each tick moved the focus row down.
TEST_F(GridInteractionTest, TheAutoScrollTimerEndsWithThePressHoweverItEnds)
{
    QLineEdit other(&parent);
    other.setGeometry(0, 170, 100, 20);
    other.show();
    QDialog box(&parent);
    box.setModal(true);
    box.resize(100, 60);

    const struct {
        const char *how;
        std::function<void()> end;
        bool held; // the button is still down afterwards
    } cases[] = {
        {"the focus elsewhere", [&] { other.setFocus(); }, true},
        {"released on a box",
         [&] {
             box.show();
             QTest::mouseRelease(box.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
             box.hide();
         },
         false},
        {"held under a box", [&] { box.show(); }, true},
    };
    // The focus moves between the controls of the active window only.
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        grid->setFocus();
        grid->SetFocusCell(2, 1);
        Hand(QEvent::MouseButtonPress, QPoint(130, 30)); // (1, 2)
        ASSERT_TRUE(grid->hasTimer(0x201));
        c.end();
        QCursor::setPos(grid->viewport()->mapToGlobal(QPoint(130, 200)));
        grid->OnTimer(0x201);
        grid->OnTimer(0x201);
        EXPECT_EQ(Focus(), (GridCellID{1, 2}));
        EXPECT_FALSE(grid->hasTimer(0x201));
        EXPECT_EQ(grid->MouseMode, 0);
        box.hide();
        if (c.held)
            Hand(QEvent::MouseButtonRelease, QPoint(130, 30));
    }
}

TEST_F(GridInteractionTest, TheGridsOwnSortIsStableAndByCodeUnits)
{
    const QStringList texts = {"b", "B", "a", "b", "中", "A"};
    for (int i = 0; i < texts.size(); ++i) {
        grid->SetItemText(i + 1, 1, texts[i]);
        grid->SetItemText(i + 1, 2, QString::number(i + 1));
        grid->SetRowHeight(i + 1, 20 + i);
    }
    grid->SetItemText(7, 1, QStringLiteral("b"));
    grid->SetItemText(7, 2, QStringLiteral("7"));
    const auto column = [this](int col) {
        QStringList out;
        for (int row = 1; row < kRows; ++row)
            out << grid->GetItemText(row, col);
        return out;
    };
    EXPECT_TRUE(grid->SortTextItems(1, true, 1));
    EXPECT_EQ(column(1), QStringList({"A", "B", "a", "b", "b", "b", "中"}));
    EXPECT_EQ(column(2), QStringList({"6", "2", "3", "1", "4", "7", "5"})); // equal texts keep their order
    EXPECT_EQ(grid->GetRowHeight(1), 25); // heights move with their rows
    EXPECT_TRUE(grid->SortTextItems(1, false, 1));
    EXPECT_EQ(column(1), QStringList({"中", "b", "b", "b", "a", "B", "A"}));
    EXPECT_EQ(column(2), QStringList({"5", "1", "4", "7", "3", "2", "6"}));
    EXPECT_FALSE(grid->SortTextItems(kCols, true, 1));
    EXPECT_FALSE(grid->SortTextItems(1, true, 7, 7));

    // Sorting by a column clears the selection and the focus.
    Click(2, 2);
    EXPECT_TRUE(grid->SortByColumn(2, true));
    EXPECT_EQ(grid->SelectedCount(), 0);
    EXPECT_FALSE(Focus().IsValid());
    EXPECT_EQ(column(2), QStringList({"1", "2", "3", "4", "5", "6", "7"}));
}

} // namespace
} // namespace vesk::test
