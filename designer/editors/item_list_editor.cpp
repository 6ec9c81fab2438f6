#include "designer/editors/item_list_editor.h"

ItemListEditor::ItemListEditor(const ItemListForm &form, RowEditor editor, QWidget *parent)
    : CDesignerListBox(form.Looks(), parent), form_(form), editor_(std::move(editor))
{
}

void ItemListEditor::Load(const QString &stored)
{
    List()->RemoveAllRows();
    for (const QStringList &row : form_.Read(stored))
        List()->AppendRow(row);
}

QString ItemListEditor::StoredText() const
{
    QList<QStringList> rows;
    for (int row = 0; row < List()->RowCount(); ++row)
        rows.append(List()->Row(row));
    return form_.Write(rows);
}

void ItemListEditor::OnAdd()
{
    QStringList row;
    if (editor_(row, window()))
        List()->AppendRow(row);
}

void ItemListEditor::OnEdit(int row)
{
    QStringList cells = List()->Row(row);
    if (editor_(cells, window()))
        List()->SetRow(row, cells);
}

void ItemListEditor::OnDelete(int row)
{
    List()->RemoveRow(row);
}
