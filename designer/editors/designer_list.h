#pragma once

#include <QStringList>
#include <QTreeWidget>
#include <QWidget>

#include <initializer_list>

class QPushButton;

// One column of a designer list: its caption and width in pixels. A hidden
// column is not shown, but its cells travel with the row.
struct DesignerListColumn {
    QString Caption;
    int Width = 80;
    bool Hidden = false;
};

// The list of the designer's dialogs: report style with grid lines, whole rows
// selected one at a time, blue text on RGB(247, 247, 255). Rows are lists of cell
// texts; codes stand in their cells as decimal numbers. The selection mark is the
// selected row, which "编辑" and "删除" work on; a row that is only current (the
// first one, when the list takes the focus) is not marked.
class CDesignerList : public QTreeWidget {
public:
    explicit CDesignerList(QWidget *parent = nullptr);

    void SetColumns(const QList<DesignerListColumn> &columns);

    int RowCount() const { return topLevelItemCount(); }
    QStringList Row(int row) const;
    QString Cell(int row, int column) const;
    // The row's index; the row has as many cells as the list has columns.
    int AppendRow(const QStringList &cells);
    void SetRow(int row, const QStringList &cells);
    void RemoveRow(int row);
    void RemoveAllRows() { clear(); }
    // -1 when no row is marked.
    int SelectionMark() const;
    void SetSelectionMark(int row);
};

// A designer list with the buttons "新增", "编辑" and "删除" beneath it. "编辑" and
// "删除" reach OnEdit and OnDelete only when a row is marked; what each does is the
// host's (a list stored with its dialog, or rows written at once).
class CDesignerListBox : public QWidget {
public:
    explicit CDesignerListBox(const QList<DesignerListColumn> &columns, QWidget *parent = nullptr);

    CDesignerList *List() const { return list_; }
    QPushButton *AddButton() const { return add_; }
    QPushButton *EditButton() const { return edit_; }
    QPushButton *DeleteButton() const { return delete_; }
    // The control ids a dialog gives the list and its three buttons.
    void SetControlIds(int listId, int addId, int editId, int deleteId);

    // The three buttons, as the user presses them.
    void OnAddClicked() { OnAdd(); }
    void OnEditClicked();
    void OnDeleteClicked();

protected:
    virtual void OnAdd() = 0;
    virtual void OnEdit(int row) = 0;
    virtual void OnDelete(int row) = 0;

private:
    CDesignerList *list_;
    QPushButton *add_;
    QPushButton *edit_;
    QPushButton *delete_;
};
