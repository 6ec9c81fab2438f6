#pragma once

#include "controls/runtime_control.h"

#include "core/log_font.h"

#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QTableWidget>

// The in-place editors of the editable list, in the program's list font.
class CListEdit : public QLineEdit {
public:
    explicit CListEdit(QWidget *parent);
    CLogFont Font;
};

class CListComboBox : public QComboBox {
public:
    explicit CListComboBox(QWidget *parent);
    CLogFont Font;
};

// One column of the editable list as designed.
struct SelfListColumn {
    enum Type : int { Text = 1, Check = 2, Choice = 3 };
    QString Caption;
    int Width = 0;
    int Type = 0;
    QString Choices; // separated by "#"
};

// The editable list of a running panel (control kind 22): columns from the design,
// rows that are the control's value as text (rows separated by "\r\n", cells by
// one blank), cells edited in place by a double click: an edit field for a text
// column, a tick that toggles between "√" and "×" for a check column, a drop-down
// for a choice column. A change of the current row runs the list's messages.
//
// A blank cannot stand inside a cell, as it separates the cells of the value: a
// cell is never given a text with a blank or a line end inside it; the user is
// told instead, and the cell keeps its text.
class CSelfListCtrl : public QTableWidget, public RuntimeControl {
public:
    explicit CSelfListCtrl(QWidget *parent = nullptr);

    // S0 (name), S1 (column list), S2 (messages); E0 to E2 (read-only,
    // no-add, no-delete).
    void ReadDesign(const CDlgFile &record) override;

    QString Value() const override { return GetRowsText(); }
    void SetValue(const QString &value) override { SetRowsText(value); }

    // The rows as the value text, and the value text made rows.
    QString GetRowsText() const;
    void SetRowsText(const QString &text);

    // Whether the text may stand in a cell of the value: no blank or line end
    // inside it (blanks around it are trimmed off when the value is read).
    static bool CellTextFits(const QString &text);
    // Writes the text into the cell when it fits; tells the user and leaves the
    // cell as it is when not. False when nothing was written.
    bool WriteCell(int row, int column, const QString &text);

    // The cell under a point of the viewport; false when there is none.
    bool HitTestCell(const QPoint &point, int *row, int *column) const;
    // The cell's rectangle in the viewport, the column scrolled into view first.
    QRect GetCellRect(int row, int column);
    // Closes the open in-place editor, writing its text into its cell.
    void CommitEditor();
    // The double click on a cell: the column's in-place editing; nothing while the
    // list is read-only (code 46), whose cells only the program then sets.
    void EditCell(int row, int column);

    // The columns (Columns and the list's own) made again from ColumnList.
    void BuildColumns();

    QString ColumnList;
    QString MessageQueue;
    // The rights: no cell edited by the user; codes 0 (add a row) and 1 (delete
    // the marked row) refused.
    int ReadOnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
    QList<SelfListColumn> Columns;
    int EditRow = -1;
    int EditColumn = -1;
    int CurrentRow = -1;

    // The in-place editors, made when first asked for.
    CListEdit *InPlaceEdit();
    CListComboBox *InPlaceCombo();

protected:
    void OnCreated() override;
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool ValidCell(int row, int column) const;
    // Sets the cell's text without the fit test, making the cell when needed.
    void SetCellText(int row, int column, const QString &text);
    QString CellText(int row, int column) const;
    int SelectionMark() const;
    // Hides the in-place editors without writing their text.
    void CloseEditor();
    LRESULT FillCellFromControl(const QString &value);
    void MakeEditors();

    CListEdit *edit_ = nullptr;
    CListComboBox *combo_ = nullptr;
};
