/*
 * Edits the cells of a table in place: EditCell opens an in-place drop-down or an edit box over a
 * cell, the shared EditListEditor base decides when that editor's edit ends, and EndEdit runs the
 * callback that EditCell set. That callback reaches OnEndEdit, which writes the text into the
 * cell, sends WM_EDITLIST_ENDEDIT to the parent, calls EditEnded and, for an arrow key, moves on
 * and opens the next editor. The list tracks its open editors through the guarded pointers combo_
 * and edit_, and tracks the edited cell in CurRow and CurCol. An editor window is deleted later,
 * never during its own event.
 */
#include "controls/edit_list_ctrl.h"

#include "core/combo_select.h"
#include "platform/control_id.h"
#include "platform/window_message.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QValidator>

#include <algorithm>

namespace {

// The keys that end an edit and are handed on to the list.
bool IsMoveKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right
           || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

// Only these move the cell after an edit; Page Up and Page Down end an edit but leave the cell
// where it is.
bool IsArrowKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

// Backspace and the copy, paste and cut characters pass whatever the column allows.
bool IsEditingCharacter(QChar c)
{
    return c.unicode() == 8 || c.unicode() == 3 || c.unicode() == 22 || c.unicode() == 24;
}

// Keeps only the allowed characters in whatever reaches the edit box (typing,
// pasting, dropping); the characters the cell held before stay allowed, so that
// its text is never cut by the filter.
class AllowedCharsFilter : public QValidator {
public:
    AllowedCharsFilter(const QString &allowed, QObject *parent) : QValidator(parent), allowed_(allowed) {}

    // Keeps the allowed characters and moves the cursor back by the number of characters dropped
    // before it. It never rejects. Example: allowed "0123456789", input "1a2", pos 3 gives "12"
    // with pos 2.
    State validate(QString &input, int &pos) const override
    {
        QString kept;
        int keptBeforeCursor = 0;
        for (int i = 0; i < input.size(); ++i) {
            if (!allowed_.contains(input.at(i)))
                continue;
            kept += input.at(i);
            if (i < pos)
                ++keptBeforeCursor;
        }
        input = kept;
        pos = keptBeforeCursor;
        return Acceptable;
    }

private:
    QString allowed_;
};

} // namespace

// done_ makes this run once. Hiding a focused editor can itself cause a focus-out that calls
// EndEdit again.
void EditListEditor::EndEdit()
{
    if (done_)
        return;
    done_ = true;
    self_->hide();
    if (!State.Quiet && ended_)
        ended_();
    // EndKey is cleared only after the callback, because OnEndEdit reads it from State.
    State.EndKey = 0;
    self_->deleteLater();
}

// Cancelled and EndKey are set before the focus moves. Giving the list the focus can already end
// the edit through focusOutEvent, and that path reads them.
bool EditListEditor::EndByKey(QKeyEvent *event)
{
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape && !IsMoveKey(key))
        return false;
    if (key == Qt::Key_Escape)
        State.Cancelled = true;
    else if (IsMoveKey(key))
        State.EndKey = key;
    event->accept();
    // The editor sits on the list's viewport.
    QWidget *viewport = self_->parentWidget();
    if (QWidget *list = viewport ? viewport->parentWidget() : nullptr)
        list->setFocus(Qt::OtherFocusReason);
    EndEdit();
    return true;
}

// A popup-reason focus loss comes from the combo's own list or context menu, so the edit goes on.
void EditListEditor::EndOnFocusOut(const QFocusEvent *event)
{
    // Its own list or context menu takes the focus for a while; that is no end.
    if (event->reason() != Qt::PopupFocusReason)
        EndEdit();
}

CEditListInplaceCombo::CEditListInplaceCombo(QWidget *parent)
    : QComboBox(parent)
    , EditListEditor(this)
{
}

void CEditListInplaceCombo::keyPressEvent(QKeyEvent *event)
{
    if (!EndByKey(event))
        QComboBox::keyPressEvent(event);
}

void CEditListInplaceCombo::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    EndOnFocusOut(event);
}

// Closing the drop-down ends the edit, whether a choice was made or not. The list gets the focus
// first, so the editor's focus-out finds the edit already ending.
void CEditListInplaceCombo::hidePopup()
{
    QComboBox::hidePopup();
    if (QWidget *viewport = parentWidget(); viewport && viewport->parentWidget())
        viewport->parentWidget()->setFocus(Qt::OtherFocusReason);
    EndEdit();
}

CEditListInplaceEdit::CEditListInplaceEdit(QWidget *parent, const QString &allowedChars)
    : QLineEdit(parent)
    , EditListEditor(this)
    , AllowedChars(allowedChars)
{
}

void CEditListInplaceEdit::keyPressEvent(QKeyEvent *event)
{
    if (EndByKey(event))
        return;
    // Ctrl and Alt combinations are not checked here, so shortcuts still reach the line edit.
    if (!AllowedChars.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        for (const QChar c : event->text()) {
            // Characters below 0x20 are control characters and pass. A refused character beeps and
            // is swallowed. Pasted text is filtered by the validator instead.
            if (c.unicode() >= 0x20 && !IsEditingCharacter(c) && !AllowedChars.contains(c)) {
                QApplication::beep();
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void CEditListInplaceEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    EndOnFocusOut(event);
}

CEditListCtrl::CEditListCtrl(QWidget *parent)
    : QTableWidget(parent)
{
    // Qt's own item editing is off; cells are edited only through the editors this list opens.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(0); // a column may be narrower than its heading
}

CEditListCtrl::~CEditListCtrl()
{
    // The editors go with the list, without a notice to a list that is going.
    for (EditListEditState *state : {combo_ ? &combo_->State : nullptr, edit_ ? &edit_->State : nullptr})
        if (state)
            state->Quiet = true;
}

// The position is clamped, so 7 in a three-column list appends at 3. ColumnCount counts only the
// columns added here.
int CEditListCtrl::InsertColumn(int column, const QString &heading, int width)
{
    column = std::clamp(column, 0, columnCount());
    insertColumn(column);
    setHorizontalHeaderItem(column, new QTableWidgetItem(heading));
    setColumnWidth(column, width);
    ++ColumnCount;
    return column;
}

void CEditListCtrl::DeleteAllColumns()
{
    // Removes as many leading columns as ColumnCount counts.
    for (int i = 0; i < ColumnCount; ++i)
        removeColumn(0);
    ColumnCount = 0;
}

// Only column 0 gets the text. With no columns the row gets no item, and GetItemText returns empty
// for it.
int CEditListCtrl::InsertItem(int row, const QString &text)
{
    row = std::clamp(row, 0, rowCount());
    insertRow(row);
    if (columnCount() > 0)
        setItem(row, 0, new QTableWidgetItem(text));
    return row;
}

QString CEditListCtrl::GetItemText(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->text() : QString();
}

void CEditListCtrl::SetItemText(int row, int column, const QString &text)
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return;
    if (QTableWidgetItem *cell = item(row, column))
        cell->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
    // An editor open on this very cell shows the new text too.
    if (edit_ && edit_->isVisible() && edit_->State.Row == row && edit_->State.Column == column)
        edit_->setText(text);
    if (combo_ && combo_->isVisible() && combo_->State.Row == row && combo_->State.Column == column)
        SelectStoredText(combo_, text);
}

// Without keep, the column is appended again even if listed, so two calls give ComboColumns [2, 2]
// and two choice entries. ChoicesOf takes the first non-empty entry.
void CEditListCtrl::SetComboColumn(int column, const QStringList &choices, bool keep)
{
    if (!IsComboColumn(column) || !keep)
        ComboColumns.append(column);
    ColumnChoices.emplace_back(column, std::make_unique<QStringList>(choices));
}

QStringList *CEditListCtrl::RemoveComboColumn(int column, bool remove)
{
    QStringList *emptied = nullptr;
    // Every entry of the column is cleared. The first one found is what the caller gets to refill.
    for (auto &[owner, choices] : ColumnChoices) {
        if (owner != column)
            continue;
        choices->clear();
        if (!emptied)
            emptied = choices.get();
    }
    if (!remove)
        return emptied;
    std::erase_if(ColumnChoices, [column](const auto &pair) { return pair.first == column; });
    // removeAll also drops the duplicates that SetComboColumn may have added.
    ComboColumns.removeAll(column);
    return nullptr;
}

void CEditListCtrl::SetAllowedChars(int column, const QString &chars)
{
    // Columns outside 0 to 99 are ignored, and AllowedCharsOf gives empty for them.
    if (column >= 0 && column < int(AllowedChars.size()))
        AllowedChars[std::size_t(column)] = chars;
}

QString CEditListCtrl::AllowedCharsOf(int column) const
{
    return column >= 0 && column < int(AllowedChars.size()) ? AllowedChars[std::size_t(column)] : QString();
}

QStringList CEditListCtrl::ChoicesOf(int column) const
{
    for (const auto &[owner, choices] : ColumnChoices) {
        if (owner == column && !choices->isEmpty())
            return *choices;
    }
    return {};
}

// Walks the visible columns left to right, adding widths. Example: with widths 50 and 80 starting
// at x 0, x 60 hits column 1. A point right of the last column hits nothing.
bool CEditListCtrl::HitTestCell(const QPoint &point, int *row, int *column) const
{
    const int hitRow = rowAt(point.y());
    if (hitRow < 0)
        return false;
    // The columns from the left, each by its width.
    int left = columnViewportPosition(0);
    for (int col = 0; col < columnCount(); ++col) {
        if (isColumnHidden(col))
            continue;
        const int width = columnWidth(col);
        if (point.x() >= left && point.x() < left + width) {
            *row = hitRow;
            *column = col;
            return true;
        }
        left += width;
    }
    return false;
}

QRect CEditListCtrl::CellRect(int row, int column) const
{
    return QRect(columnViewportPosition(column), rowViewportPosition(row), columnWidth(column), rowHeight(row));
}

// Example: viewport width 300, column left 250, width 100: right is 350, so the bar moves by 50. A
// column at left -40 moves the bar by -40, bringing its left edge to 0.
void CEditListCtrl::ScrollColumnIntoView(int column)
{
    const int left = columnViewportPosition(column);
    const int right = left + columnWidth(column);
    const int width = viewport()->width();
    QScrollBar *bar = horizontalScrollBar();
    if (left >= 0 && left < width && right > width)
        bar->setValue(bar->value() + right - width);
    else if (left < 0 || left >= width)
        bar->setValue(bar->value() + left);
}

// A hidden editor ends without a notice; a visible one reports its text before the new editor
// replaces it.
void CEditListCtrl::CloseCombo()
{
    if (!combo_)
        return;
    if (!combo_->isVisible())
        combo_->State.Quiet = true;
    combo_->EndEdit();
    combo_ = nullptr;
}

void CEditListCtrl::CloseEdit()
{
    if (!edit_)
        return;
    if (!edit_->isVisible())
        edit_->State.Quiet = true;
    edit_->EndEdit();
    edit_ = nullptr;
}

void CEditListCtrl::EditCell(int row, int column)
{
    // The column must be below both the counted ColumnCount and the table's real column count.
    if (row < 0 || column < 0 || row >= rowCount() || column >= ColumnCount || column >= columnCount()
        || !LabelEditing)
        return;
    CurRow = row;
    CurCol = column;
    const QString text = GetItemText(row, column);
    if (IsComboColumn(column)) {
        if (QTableWidgetItem *cell = item(row, column))
            scrollToItem(cell);
        // A hidden or nearly zero-width drop-down column opens nothing, though CurRow and CurCol
        // already point at it.
        if (isColumnHidden(column) || columnWidth(column) < 10)
            return;
        CloseCombo();
        const QStringList choices = ChoicesOf(column);
        auto *combo = new CEditListInplaceCombo(viewport());
        combo->State.Row = row;
        combo->State.Column = column;
        combo->State.StartText = text;
        combo->Choices = choices;
        // The callback runs inside EndEdit before deleteLater, so the guarded editor is still
        // alive when it is read.
        const QPointer<CEditListInplaceCombo> guard(combo);
        combo->SetEnded([this, guard] {
            // A cancelled edit reports the text the cell held before; otherwise it reports the
            // stored text of the selection.
            OnEndEdit(guard->State, guard->State.Cancelled ? guard->State.StartText : StoredComboText(guard));
        });
        combo->setFont(font());
        combo->addItems(choices);
        // Ten choices show at once; a longer list scrolls.
        combo->setMaxVisibleItems(std::clamp(int(choices.size()), 1, 10));
        // The cell's text by its whole text; a text that is no choice stays the
        // cell's until one is chosen.
        SelectStoredText(combo, text);
        combo->setGeometry(CellRect(row, column));
        combo_ = combo;
        combo->show();
        combo->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (IsReadOnlyColumn(column))
        return;
    ScrollColumnIntoView(column);
    CloseEdit();
    QRect rect = CellRect(row, column);
    // The edit box is clipped at the viewport's right edge.
    rect.setRight(std::min(rect.right(), viewport()->width() - 1));
    auto *edit = new CEditListInplaceEdit(viewport(), AllowedCharsOf(column));
    edit->State.Row = row;
    edit->State.Column = column;
    edit->State.StartText = text;
    const QPointer<CEditListInplaceEdit> guard(edit);
    edit->SetEnded([this, guard] {
        OnEndEdit(guard->State, guard->State.Cancelled ? guard->State.StartText : guard->text());
    });
    edit->setFont(font());
    edit->setFrame(false);
    edit->setText(text);
    if (!edit->AllowedChars.isEmpty())
        edit->setValidator(new AllowedCharsFilter(edit->AllowedChars + text, edit));
    edit->setGeometry(rect);
    edit_ = edit;
    edit->show();
    edit->selectAll();
    edit->setFocus(Qt::OtherFocusReason);
}

void CEditListCtrl::OnEndEdit(const EditListEditState &state, const QString &text)
{
    SetItemText(state.Row, state.Column, text);
    EditListEndNotice notice;
    notice.Row = state.Row;
    notice.Column = state.Column;
    notice.Text = text;
    notice.EndKey = state.EndKey;
    if (QWidget *owner = parentWidget())
        platform::SendMessage(owner, WM_EDITLIST_ENDEDIT, WPARAM(platform::controlId(this)), LPARAM(&notice));
    if (EditEnded)
        EditEnded(notice);
    // The move starts from the edited cell, which is why CurRow and CurCol are set back to it
    // first.
    if (IsArrowKey(state.EndKey)) {
        CurRow = state.Row;
        CurCol = state.Column;
        MoveByKey(state.EndKey);
    }
}

// Example: from (-1, -1), Down gives (0, -1) and opens nothing; Right then gives (0, 0) and opens
// its editor. Right stops at ColumnCount - 1, Down at the last row.
bool CEditListCtrl::MoveByKey(int key)
{
    int row = CurRow;
    int column = CurCol;
    switch (key) {
    case Qt::Key_Left:
        if (column <= 0)
            return false;
        --column;
        break;
    case Qt::Key_Right:
        if (column >= ColumnCount - 1)
            return false;
        ++column;
        break;
    case Qt::Key_Up:
        if (row <= 0)
            return false;
        --row;
        break;
    case Qt::Key_Down:
        if (row >= rowCount() - 1)
            return false;
        ++row;
        break;
    default:
        return false;
    }
    // Before any edit the cell is (-1, -1): the first moves reach a cell of the
    // list, and an editor opens only on one.
    CurRow = row;
    CurCol = column;
    if (row >= 0 && column >= 0 && row < rowCount() && column < columnCount())
        setCurrentCell(row, column);
    EditCell(row, column);
    return true;
}

void CEditListCtrl::keyPressEvent(QKeyEvent *event)
{
    // The arrows move the edited cell, from the start on; at a border nothing.
    if (IsArrowKey(event->key())) {
        // The key is accepted even when MoveByKey refuses at a border, so the table's own arrow
        // handling never runs.
        MoveByKey(event->key());
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void CEditListCtrl::mousePressEvent(QMouseEvent *event)
{
    int row = -1;
    int column = -1;
    // With EditOnClick, a left click on a cell opens its editor directly; the table's own
    // selection handling does not run.
    if (EditOnClick && event->button() == Qt::LeftButton
        && HitTestCell(event->position().toPoint(), &row, &column)) {
        EditCell(row, column);
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

void CEditListCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    int row = -1;
    int column = -1;
    const bool hit = HitTestCell(event->position().toPoint(), &row, &column);
    // The clicked cell becomes the current one before the table handles the double click and
    // changes the selection.
    if (hit) {
        CurRow = row;
        CurCol = column;
    }
    QTableWidget::mouseDoubleClickEvent(event);
    // A Shift or Ctrl double click only does the table's selection handling.
    if (!hit || (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        return;
    // Only the row with the focus opens its cell.
    if (currentRow() == row)
        EditCell(row, column);
}

void CEditListCtrl::contextMenuEvent(QContextMenuEvent *event)
{
    // exec blocks until the menu closes; only then does the table's own handling run.
    if (ContextMenu)
        ContextMenu->exec(event->globalPos());
    QTableWidget::contextMenuEvent(event);
}

void CEditListCtrl::scrollContentsBy(int dx, int dy)
{
    QTableWidget::scrollContentsBy(dx, dy);
    // After a scroll the visible editors are placed over their cells again.
    PlaceEditors();
}

void CEditListCtrl::PlaceEditors()
{
    // Only a showing editor is moved; the edit box stays clipped at the viewport's right edge, as
    // when it opened.
    if (combo_ && combo_->isVisible())
        combo_->setGeometry(CellRect(combo_->State.Row, combo_->State.Column));
    if (edit_ && edit_->isVisible()) {
        QRect rect = CellRect(edit_->State.Row, edit_->State.Column);
        rect.setRight(std::min(rect.right(), viewport()->width() - 1));
        edit_->setGeometry(rect);
    }
}
