#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QFocusEvent;
class QKeyEvent;
class QMenu;

// The message an editable list sends its parent after every edit: wParam the list's
// control id, lParam the EditListEndNotice (valid during the call).
constexpr unsigned int WM_EDITLIST_ENDEDIT = 0x8000 + 1021;

// What an ended edit reports: the cell, the text it ended with (the text from before
// the edit when it was cancelled) and the key that ended it (0 when none did).
struct EditListEndNotice {
    int Row = -1;
    int Column = -1;
    QString Text;
    int EndKey = 0;
};

// What the two in-place editors of a list share: the cell they edit, the text it
// held, how the edit ended.
struct EditListEditState {
    int Row = -1;
    int Column = -1;
    QString StartText;
    bool Cancelled = false; // Escape was pressed
    bool Quiet = false;     // closing without a notice
    int EndKey = 0;         // the key that ended the edit, 0 when none did
};

// The ending of an in-place edit, the same for both editors: Enter and Escape
// (which cancels) end it, so do the arrow and page keys (kept as its end key), and
// losing the focus other than to the editor's own pop-up.
class EditListEditor {
public:
    EditListEditState State;

    // What runs when the edit ends with a notice.
    void SetEnded(std::function<void()> ended) { ended_ = std::move(ended); }
    // Ends the edit (once): the notice goes to the list unless it is quiet; the
    // window goes later.
    void EndEdit();

protected:
    explicit EditListEditor(QWidget *self) : self_(self) {}
    ~EditListEditor() = default;
    // True when the key ended the edit; the list has the focus back then.
    bool EndByKey(QKeyEvent *event);
    void EndOnFocusOut(const QFocusEvent *event);

private:
    QWidget *self_;
    std::function<void()> ended_;
    bool done_ = false;
};

// The drop-down editor of a drop-down column; it also ends when its list closes.
class CEditListInplaceCombo : public QComboBox, public EditListEditor {
public:
    explicit CEditListInplaceCombo(QWidget *parent);
    QStringList Choices;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hidePopup() override;
};

// The edit box of a text column: takes only the column's allowed characters, typed
// or pasted.
class CEditListInplaceEdit : public QLineEdit, public EditListEditor {
public:
    CEditListInplaceEdit(QWidget *parent, const QString &allowedChars);
    QString AllowedChars; // empty: any character

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// A report-style list whose cells are edited in place, like a small spreadsheet,
// for the tables of the program's dialogs: a double click on a cell of the focus
// row (or a single click, with EditOnClick) opens an editor over the cell, the
// arrow keys move it from cell to cell, and the edited text goes back into the
// cell. A column is a drop-down column (its editor offers the column's choices), a
// read-only column (never edited) or a text column (an edit box, optionally held
// to a set of allowed characters). Each list has editors of its own, one of each
// kind at a time; opening one ends the edit of the one before.
class CEditListCtrl : public QTableWidget {
public:
    explicit CEditListCtrl(QWidget *parent = nullptr);
    ~CEditListCtrl() override;

    // Columns and rows as the owner builds them; the list counts its columns.
    int InsertColumn(int column, const QString &heading, int width = 100);
    void DeleteAllColumns();
    int InsertItem(int row, const QString &text);
    int GetItemCount() const { return rowCount(); }
    QString GetItemText(int row, int column) const;
    // Sets the cell's text and that of an editor open on the very cell; nothing for
    // a cell that does not exist.
    void SetItemText(int row, int column, const QString &text);

    // Makes the column a drop-down column with the choices, which the list keeps.
    // Already one: with `keep` the column list stays as it is, else the column is
    // entered again; the choices are added after those before, and an editor uses
    // the first non-empty choices of its column.
    void SetComboColumn(int column, const QStringList &choices, bool keep);
    // Empties the column's choices. With `remove` they go and the column is no
    // longer a drop-down column (null is returned); else the emptied list is
    // returned for the owner to fill again.
    QStringList *RemoveComboColumn(int column, bool remove);
    bool IsComboColumn(int column) const { return ComboColumns.contains(column); }
    bool IsReadOnlyColumn(int column) const { return ReadOnlyColumns.contains(column); }
    void SetReadOnlyColumn(int column)
    {
        if (!ReadOnlyColumns.contains(column))
            ReadOnlyColumns.append(column);
    }
    // The characters the edit box of a column (0 to 99) accepts; empty: any.
    void SetAllowedChars(int column, const QString &chars);
    QString AllowedCharsOf(int column) const;

    // The cell under a point of the viewport: false when no cell is hit.
    bool HitTestCell(const QPoint &point, int *row, int *column) const;
    // Opens the editor of its kind on the cell (CurRow, CurCol become the cell);
    // nothing for a cell out of range, a read-only column or a list that is not
    // editable (LabelEditing off).
    void EditCell(int row, int column);

    // The open editors (null when none).
    CEditListInplaceCombo *OpenCombo() const { return combo_; }
    CEditListInplaceEdit *OpenEdit() const { return edit_; }

    QList<int> ComboColumns;
    std::vector<std::pair<int, std::unique_ptr<QStringList>>> ColumnChoices;
    QList<int> ReadOnlyColumns;
    std::array<QString, 100> AllowedChars;
    int ColumnCount = 0;
    int CurRow = -1;
    int CurCol = -1;
    bool LabelEditing = true; // cells may be edited at all
    bool EditOnClick = false; // a single click opens the editor
    QPointer<QMenu> ContextMenu; // shown on a right click; its commands are the owner's

    // Told after every edit, as the parent is with WM_EDITLIST_ENDEDIT.
    std::function<void(const EditListEndNotice &)> EditEnded;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The end of an editor's edit: the cell takes the text, the parent hears of it,
    // and an arrow that ended it moves on.
    void OnEndEdit(const EditListEditState &state, const QString &text);
    // Moves the current cell by an arrow key and opens the editor there; false at a
    // border or for another key.
    bool MoveByKey(int key);
    // The first non-empty choices of a drop-down column.
    QStringList ChoicesOf(int column) const;
    // The cell's rectangle in the viewport.
    QRect CellRect(int row, int column) const;
    // Scrolls horizontally so that the column shows.
    void ScrollColumnIntoView(int column);
    // Ends an open editor of that kind before another opens: with its notice when
    // it shows, quietly when not.
    void CloseCombo();
    void CloseEdit();
    void PlaceEditors();

    QPointer<CEditListInplaceCombo> combo_;
    QPointer<CEditListInplaceEdit> edit_;
};
