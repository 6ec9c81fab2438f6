/*
 * Provides helpers for the two-column name/value parameter list and converts between its rows and
 * the stored parameter document. SetUpParameterList stores the name column's read-only flag as a
 * widget property, which AppendParameterRow reads, so a list must be set up before rows are added.
 */
#include "automation/parameter_list.h"

#include "core/named_values.h"
#include "core/xml_doc.h"
#include "data/data_dialog.h"

#include <QTableWidget>

void SetUpParameterList(QTableWidget *list, bool nameReadOnly)
{
    list->setColumnCount(2);
    list->setHorizontalHeaderLabels({QStringLiteral("参数名称"), QStringLiteral("参数值")});
    list->setColumnWidth(0, 80);
    list->setColumnWidth(1, 80);
    StyleResultList(list);
    // Any key press on a cell starts editing it, as do double-clicks and the edit key.
    list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    list->setProperty("nameReadOnly", nameReadOnly);
}

void AppendParameterRow(QTableWidget *list, const QString &name, const QString &value)
{
    const int row = list->rowCount();
    list->insertRow(row);
    auto *nameItem = new QTableWidgetItem(name);
    if (list->property("nameReadOnly").toBool())
        nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
    list->setItem(row, 0, nameItem);
    list->setItem(row, 1, new QTableWidgetItem(value));
}

QString ParameterRowName(const QTableWidget *list, int row)
{
    const QTableWidgetItem *item = list->item(row, 0);
    return item ? item->text() : QString();
}

QString ParameterRowValue(const QTableWidget *list, int row)
{
    const QTableWidgetItem *item = list->item(row, 1);
    return item ? item->text() : QString();
}

bool StoredParameterValue(const QString &parameter, const QString &name, QString *value)
{
    // On an empty document or name, or a missing value, value is left as the caller set it.
    if (parameter.isEmpty() || name.isEmpty())
        return false;
    CXmlDoc doc(parameter);
    if (!doc.IsWellFormed())
        return false;
    if (!FindNamedValue(doc, name))
        return false;
    *value = doc.GetChildText();
    return true;
}

bool StoredParametersRead(const QString &parameter)
{
    // Only parsing is checked here; an empty text counts as read.
    return parameter.isEmpty() || CXmlDoc(parameter).IsWellFormed();
}

QString ParameterTextOf(const QTableWidget *list)
{
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("Contents"));
    // A row lacking an item contributes an empty name or value.
    for (int row = 0; row < list->rowCount(); ++row)
        AddNamedValue(doc, ParameterRowName(list, row), ParameterRowValue(list, row));
    return doc.GetDocText();
}
