// The editable list of the program's dialogs in a real window: a double click
// edits a cell in place, Enter keeps and Escape restores the text, the arrows move
// the editor from cell to cell and stop at the borders, drop-down columns offer
// their choices and keep a cell that is none of them, allowed characters hold for
// typing and pasting alike, and each list keeps editors of its own.
#include "control_test_support.h"

#include "support/grab_png.h"

#include "controls/edit_list_ctrl.h"

#include "platform/control_id.h"
#include "support/event_wait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace vesk::test {
namespace {

// The dialog that owns the lists: notes every edit they report.
class ListOwner : public QWidget, public platform::MessageTarget {
public:
    ListOwner() : platform::MessageTarget(this) { resize(520, 360); }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg != WM_EDITLIST_ENDEDIT)
            return 0;
        const auto *notice = reinterpret_cast<const EditListEndNotice *>(lParam);
        notices.append(*notice);
        ids.append(int(wParam));
        return 1;
    }

    QList<EditListEndNotice> notices;
    QList<int> ids;
};

enum : int { ColName = 0, ColKind = 1, ColCode = 2, ColCount = 3 };

// Three rows of goods: a name, a kind from a list, a code that is never edited and
// a count of digits only.
CEditListCtrl *GoodsList(QWidget *owner)
{
    auto *list = new CEditListCtrl(owner);
    platform::setControlId(list, 1201);
    list->setGeometry(10, 10, 480, 200);
    list->InsertColumn(ColName, QStringLiteral("品名"), 140);
    list->InsertColumn(ColKind, QStringLiteral("类别"), 100);
    list->InsertColumn(ColCode, QStringLiteral("编号"), 80);
    list->InsertColumn(ColCount, QStringLiteral("数量"), 80);
    list->SetComboColumn(ColKind, {QStringLiteral("零售"), QStringLiteral("批发"), QStringLiteral("代理")}, false);
    list->SetReadOnlyColumn(ColCode);
    list->SetAllowedChars(ColCount, QStringLiteral("0123456789"));
    const char *rows[][4] = {{"螺丝", "批发", "A01", "10"}, {"螺母", "零售", "A02", "20"}, {"垫片", "代理", "A03", "30"}};
    for (int row = 0; row < 3; ++row) {
        list->InsertItem(row, QString::fromUtf8(rows[row][0]));
        for (int col = 1; col < 4; ++col)
            list->SetItemText(row, col, QString::fromUtf8(rows[row][col]));
    }
    return list;
}

QPoint CellCentre(CEditListCtrl &list, int row, int column)
{
    return QRect(list.columnViewportPosition(column), list.rowViewportPosition(row), list.columnWidth(column),
                 list.rowHeight(row))
        .center();
}

void DoubleClick(CEditListCtrl &list, int row, int column)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CellCentre(list, row, column));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, CellCentre(list, row, column));
    QCoreApplication::processEvents();
}

// Whether an editor shows on the cell.
bool EditorOn(const CEditListCtrl &list, int row, int column)
{
    if (const auto *edit = list.OpenEdit(); edit && edit->isVisible())
        return edit->State.Row == row && edit->State.Column == column;
    if (const auto *combo = list.OpenCombo(); combo && combo->isVisible())
        return combo->State.Row == row && combo->State.Column == column;
    return false;
}

class EditListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = GoodsList(&owner);
        owner.show();
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner, vesk::test::kPatienceMs));
        list->setFocus();
    }

    ListOwner owner;
    CEditListCtrl *list = nullptr;
};

TEST_F(EditListCtrlTest, ADoubleClickEditsTheCellEnterKeepsAndEscapeRestores)
{
    DoubleClick(*list, 1, ColName);
    ASSERT_TRUE(EditorOn(*list, 1, ColName));
    CEditListInplaceEdit *edit = list->OpenEdit();
    EXPECT_EQ(edit->text(), QStringLiteral("螺母"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("螺母"));
    grabToPng(&owner, QStringLiteral("edit-list-editing"));
    TypeText(edit, QStringLiteral("六角螺母"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->GetItemText(1, ColName), QStringLiteral("六角螺母"));
    ASSERT_EQ(owner.notices.size(), 1);
    EXPECT_EQ(owner.ids[0], 1201);
    EXPECT_EQ(owner.notices[0].Row, 1);
    EXPECT_EQ(owner.notices[0].Column, ColName);
    EXPECT_EQ(owner.notices[0].Text, QStringLiteral("六角螺母"));
    EXPECT_EQ(owner.notices[0].EndKey, 0);
    EXPECT_FALSE(EditorOn(*list, 1, ColName));
    EXPECT_TRUE(list->hasFocus());

    // Escape: the notice carries the text from before, and the cell keeps it.
    DoubleClick(*list, 1, ColName);
    ASSERT_TRUE(EditorOn(*list, 1, ColName));
    TypeText(list->OpenEdit(), QStringLiteral("错"));
    QTest::keyClick(list->OpenEdit(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_EQ(owner.notices.size(), 2);
    EXPECT_EQ(owner.notices[1].Text, QStringLiteral("六角螺母"));
    EXPECT_EQ(list->GetItemText(1, ColName), QStringLiteral("六角螺母"));

    // A read-only column opens nothing.
    DoubleClick(*list, 1, ColCode);
    EXPECT_FALSE(EditorOn(*list, 1, ColCode));
    EXPECT_EQ(owner.notices.size(), 2);
}

TEST_F(EditListCtrlTest, TheArrowsMoveTheEditorFromCellToCellAndStopAtTheBorders)
{
    std::vector<std::pair<int, int>> told;
    list->EditEnded = [&](const EditListEndNotice &notice) { told.emplace_back(notice.Row, notice.Column); };
    DoubleClick(*list, 0, ColName);
    ASSERT_TRUE(EditorOn(*list, 0, ColName));
    // Right: onto the drop-down of the kind, its entry chosen by the cell's text.
    QTest::keyClick(list->OpenEdit(), Qt::Key_Right);
    QCoreApplication::processEvents();
    ASSERT_TRUE(EditorOn(*list, 0, ColKind));
    CEditListInplaceCombo *combo = list->OpenCombo();
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("批发"));
    EXPECT_EQ(owner.notices.back().EndKey, int(Qt::Key_Right));
    // A choice made, then Down: the kind is written and the row below is edited.
    combo->setCurrentIndex(2);
    QTest::keyClick(combo, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->GetItemText(0, ColKind), QStringLiteral("代理"));
    ASSERT_TRUE(EditorOn(*list, 1, ColKind));
    QTest::keyClick(list->OpenCombo(), Qt::Key_Down);
    QCoreApplication::processEvents();
    ASSERT_TRUE(EditorOn(*list, 2, ColKind));
    // The last row: Down ends the edit and opens nothing.
    QTest::keyClick(list->OpenCombo(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_FALSE(EditorOn(*list, 2, ColKind));
    EXPECT_FALSE(EditorOn(*list, 3, ColKind));
    // Right over the read-only code: no editor there, the count is next.
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_FALSE(EditorOn(*list, 2, ColCode));
    QTest::keyClick(list, Qt::Key_Right);
    ASSERT_TRUE(EditorOn(*list, 2, ColCount));
    // The last column: Right ends the edit and stays.
    QTest::keyClick(list->OpenEdit(), Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_FALSE(EditorOn(*list, 2, ColCount));
    EXPECT_EQ(list->CurCol, ColCount);
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{0, ColName}, {0, ColKind}, {1, ColKind}, {2, ColKind}, {2, ColCount}}));
    EXPECT_EQ(owner.notices.size(), told.size());
}

TEST_F(EditListCtrlTest, BeforeAnyEditTheArrowsMoveTheEditedCellFromOutsideTheList)
{
    list->setCurrentCell(1, ColName);
    // Up and left from no cell: at the border, nothing; the focus row stays.
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_EQ(list->CurRow, -1);
    EXPECT_EQ(list->CurCol, -1);
    EXPECT_EQ(list->currentRow(), 1);
    // Down reaches row 0, still without a column: no editor.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->CurRow, 0);
    EXPECT_EQ(list->CurCol, -1);
    EXPECT_FALSE(list->OpenEdit() && list->OpenEdit()->isVisible());
    EXPECT_EQ(list->currentRow(), 1);
    // Right reaches the first column: its editor opens there.
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_TRUE(EditorOn(*list, 0, ColName));
    EXPECT_TRUE(owner.notices.isEmpty());
}

// The scroll bars take no focus themselves: a press on one gives it to the list,
// and the editor losing it ends the edit.
TEST_F(EditListCtrlTest, APressOnAScrollBarEndsTheEdit)
{
    list->resize(240, 80); // both scroll bars
    QCoreApplication::processEvents();
    for (QScrollBar *bar : {list->horizontalScrollBar(), list->verticalScrollBar()}) {
        DoubleClick(*list, 0, ColName);
        ASSERT_TRUE(EditorOn(*list, 0, ColName));
        TypeText(list->OpenEdit(), QStringLiteral("新"));
        const qsizetype before = owner.notices.size();
        ASSERT_TRUE(bar->isVisible());
        // Towards the far end, past the handle.
        const QPoint at(qMax(4, bar->width() - 30), qMax(4, bar->height() - 30));
        QTest::mouseClick(bar, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        EXPECT_TRUE(list->hasFocus());
        EXPECT_FALSE(EditorOn(*list, 0, ColName));
        ASSERT_EQ(owner.notices.size(), before + 1);
        EXPECT_EQ(owner.notices.back().Text, list->GetItemText(0, ColName));
        bar->setValue(0);
    }
}

TEST_F(EditListCtrlTest, AllowedCharactersHoldForTypingAndForPasting)
{
    list->EditCell(0, ColCount);
    ASSERT_TRUE(EditorOn(*list, 0, ColCount));
    CEditListInplaceEdit *edit = list->OpenEdit();
    edit->end(false);
    TypeText(edit, QStringLiteral("5x7"));
    EXPECT_EQ(edit->text(), QStringLiteral("1057"));
    edit->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("12 个,3"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("123"));
    edit->end(false);
    QGuiApplication::clipboard()->setText(QStringLiteral("4a"));
    edit->paste(); // the context menu's paste
    EXPECT_EQ(edit->text(), QStringLiteral("1234"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(list->GetItemText(0, ColCount), QStringLiteral("1234"));

    // A column without a set takes anything.
    list->EditCell(0, ColName);
    TypeText(list->OpenEdit(), QStringLiteral("x,1 "));
    EXPECT_EQ(list->OpenEdit()->text(), QStringLiteral("x,1 "));
}

TEST_F(EditListCtrlTest, WhereAnEditorOpensAndWhatItOffers)
{
    // A drop-down narrower than ten pixels, a hidden column and cells beyond the
    // list open nothing; a list that is not editable opens nothing anywhere.
    list->setColumnWidth(ColKind, 5);
    const struct {
        int row, column;
        bool opens;
    } cells[] = {{0, ColKind, false}, {0, ColName, true}, {3, ColName, false}, {0, 4, false}, {-1, 0, false}};
    for (const auto &c : cells) {
        list->EditCell(c.row, c.column);
        EXPECT_EQ(EditorOn(*list, c.row, c.column), c.opens) << c.row << "," << c.column;
    }
    list->setColumnWidth(ColKind, 100);
    list->LabelEditing = false;
    list->EditCell(1, ColName);
    EXPECT_FALSE(EditorOn(*list, 1, ColName));
    list->LabelEditing = true;

    // The choices: later lists of a column add to it, the first non-empty one is
    // offered; an emptied list is the owner's to fill again.
    list->SetComboColumn(ColKind, {QStringLiteral("寄售")}, true);
    EXPECT_EQ(list->ComboColumns.count(ColKind), 1);
    QStringList *choices = list->RemoveComboColumn(ColKind, false);
    ASSERT_NE(choices, nullptr);
    EXPECT_TRUE(choices->isEmpty());
    EXPECT_TRUE(list->IsComboColumn(ColKind));
    *choices << QStringLiteral("直销") << QStringLiteral("批发");
    list->EditCell(1, ColKind);
    ASSERT_TRUE(EditorOn(*list, 1, ColKind));
    EXPECT_EQ(list->OpenCombo()->count(), 2);
    EXPECT_EQ(list->OpenCombo()->itemText(0), QStringLiteral("直销"));
    // Setting the text of the cell being edited shows in its editor.
    list->SetItemText(1, ColKind, QStringLiteral("批发"));
    EXPECT_EQ(list->OpenCombo()->currentText(), QStringLiteral("批发"));
    EXPECT_EQ(list->RemoveComboColumn(ColKind, true), nullptr);
    EXPECT_FALSE(list->IsComboColumn(ColKind));
    list->SetItemText(7, ColName, QStringLiteral("无此行")); // nothing happens
    EXPECT_EQ(list->GetItemCount(), 3);

    // A single click edits when the list says so.
    list->setFocus();
    list->EditOnClick = true;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellCentre(*list, 2, ColName));
    EXPECT_TRUE(EditorOn(*list, 2, ColName));
}

TEST_F(EditListCtrlTest, ADropDownShowsTheCellsVeryChoiceAndKeepsACellThatIsNone)
{
    // "批" begins the choice "批发" and the empty text is no choice: a drop-down
    // opened on either and left without a choice leaves the cell as it was.
    const struct {
        const char *cell;
        int shown;
    } cells[] = {{"批", -1}, {"", -1}, {"代理", 2}};
    for (const auto &c : cells) {
        SCOPED_TRACE(c.cell);
        list->SetItemText(1, ColKind, QString::fromUtf8(c.cell));
        owner.notices.clear();
        DoubleClick(*list, 1, ColKind);
        ASSERT_TRUE(EditorOn(*list, 1, ColKind));
        EXPECT_EQ(list->OpenCombo()->currentIndex(), c.shown);
        QTest::keyClick(list->OpenCombo(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(list->GetItemText(1, ColKind), QString::fromUtf8(c.cell));
        ASSERT_EQ(owner.notices.size(), 1);
        EXPECT_EQ(owner.notices[0].Text, QString::fromUtf8(c.cell));
    }
    // A choice made is the cell's.
    list->SetItemText(1, ColKind, QStringLiteral("批"));
    DoubleClick(*list, 1, ColKind);
    ASSERT_TRUE(EditorOn(*list, 1, ColKind));
    list->OpenCombo()->setCurrentIndex(1);
    QTest::keyClick(list->OpenCombo(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->GetItemText(1, ColKind), QStringLiteral("批发"));
}

TEST_F(EditListCtrlTest, OpeningAnotherEditorEndsTheFirstEditWithItsNotice)
{
    list->EditCell(0, ColName);
    TypeText(list->OpenEdit(), QStringLiteral("甲"));
    list->EditCell(2, ColName);
    ASSERT_EQ(owner.notices.size(), 1);
    EXPECT_EQ(owner.notices[0].Row, 0);
    EXPECT_EQ(owner.notices[0].Text, QStringLiteral("甲"));
    EXPECT_EQ(list->GetItemText(0, ColName), QStringLiteral("甲"));
    EXPECT_TRUE(EditorOn(*list, 2, ColName));
}

TEST_F(EditListCtrlTest, EachListHasEditorsOfItsOwn)
{
    auto *other = GoodsList(&owner);
    other->move(10, 220);
    other->resize(480, 120);
    other->show();
    list->EditCell(1, ColName);
    const QPointer<CEditListInplaceEdit> edit = list->OpenEdit();
    ASSERT_TRUE(edit);
    // The other list going leaves this list's editor alone.
    delete other;
    QCoreApplication::processEvents();
    ASSERT_TRUE(edit);
    TypeText(edit, QStringLiteral("乙"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(list->GetItemText(1, ColName), QStringLiteral("乙"));
    // A list that goes while it edits takes its editor along, without a notice.
    list->EditCell(0, ColName);
    const QPointer<CEditListInplaceEdit> last = list->OpenEdit();
    const qsizetype told = owner.notices.size();
    delete list;
    list = nullptr;
    EXPECT_FALSE(last);
    EXPECT_EQ(owner.notices.size(), told);
}

} // namespace
} // namespace vesk::test
