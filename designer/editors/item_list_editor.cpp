/*
 * Binds a designer list box to a stored list form and a row editor. Load reads the stored text
 * into rows through the form, the buttons run the row editor on rows, and StoredText writes the
 * rows back through the same form.
 */
#include "designer/editors/item_list_editor.h"

#include "platform/message_box.h"

#include <QPushButton>

ItemListEditor::ItemListEditor(const ItemListForm &form, RowEditor editor, QWidget *parent)
    : CDesignerListBox(form.Looks(), parent), form_(form), editor_(std::move(editor))
{
}

void ItemListEditor::Load(const QString &stored)
{
    // Clearing first lets Load be called again. An unreadable text leaves the list empty and all
    // three buttons disabled.
    List()->RemoveAllRows();
    stored_ = stored;
    const QList<QStringList> rows = form_.Read(stored, &readable_);
    for (const QStringList &row : rows)
        List()->AppendRow(row);
    for (QPushButton *button : {AddButton(), EditButton(), DeleteButton()})
        button->setEnabled(readable_);
    if (!readable_)
        platform::messageBox(window(), QStringLiteral("列表中保存的内容无法读取,将保持原样,不能在此修改!"),
                             QStringLiteral("警告"), platform::MB_OK | platform::MB_ICONWARNING);
}

QString ItemListEditor::StoredText() const
{
    // The text kept by Load goes back untouched, so an unreadable list is not replaced by an empty
    // one.
    if (!readable_)
        return stored_;
    QList<QStringList> rows;
    for (int row = 0; row < List()->RowCount(); ++row)
        rows.append(List()->Row(row));
    return form_.Write(rows);
}

void ItemListEditor::OnAdd()
{
    if (!readable_)
        return;
    QStringList row;
    if (editor_(row, window()))
        List()->AppendRow(row);
}

void ItemListEditor::OnEdit(int row)
{
    // Row gives every column, hidden ones included, so the editor receives their cells and can
    // return them.
    QStringList cells = List()->Row(row);
    if (editor_(cells, window()))
        List()->SetRow(row, cells);
}

void ItemListEditor::OnDelete(int row)
{
    List()->RemoveRow(row);
}
