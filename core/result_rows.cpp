/*
 * Parses result documents given as XML text into rows, column lists, first-column values or keyed
 * items. Each public reader clears its output, opens a fresh CXmlDoc through Open, and returns
 * false only when the text is not a well-formed document. The document keeps a child cursor:
 * FindChildElement moves to the next matching child of the current element, and EnterElement and
 * LeaveElement step into and out of it. So every loop enters a "ROW", reads its children and
 * leaves before the next search. Column names come from "COL" texts and are mapped to and from
 * element names by XmlElementNameOf and ColumnNameOfElement.
 */
#include "core/result_rows.h"

#include "core/xml_doc.h"
#include "core/xml_names.h"
#include "platform/db/engine_names.h"
#include "platform/request_memory.h"

namespace {

bool Open(CXmlDoc &doc, const QString &xml)
{
    return doc.SetDocText(xml) && doc.IsWellFormed();
}

// The "COL" texts under the root's "FIELD"; the root's children are read from
// the start again afterwards.
void ReadColumns(CXmlDoc &doc, QStringList *columns)
{
    if (doc.FindChildElement(QStringLiteral("FIELD"))) {
        doc.EnterElement();
        while (doc.FindChildElement(QStringLiteral("COL")))
            columns->append(doc.GetChildText());
        doc.LeaveElement();
    }
    // The search for "FIELD" moved the cursor past any children before it, so rewinding lets the
    // later "ROW" searches start again at the first child.
    doc.ResetChildPos();
}

} // namespace

QString ResultRowValue(const ResultRow &row, const QString &name)
{
    const auto found = row.constFind(name);
    if (found != row.cend())
        return *found;
    // A UTF-16 unit takes at most 3 UTF-8 bytes, so a name this short can never have been cut.
    // With 63 bytes, names of up to 21 characters skip the second lookup.
    if (name.size() <= platform::db::kPostgresNameBytes / 3)
        return QString();
    const QString cut = platform::db::postgresName(name);
    // Looks the row up again only when postgresName actually shortened the name; otherwise the
    // first lookup has already answered.
    return cut.size() < name.size() ? row.value(cut) : QString();
}

ResultRow ReadRowValues(CXmlDoc &doc)
{
    ResultRow row;
    if (!doc.EnterElement())
        return row;
    // A search by name finds the first child of that name, so the first one counts.
    while (doc.FindChildElement()) {
        // The tag is read back into its column name, so the row's keys are the names that
        // ResultRowValue is asked for.
        const QString name = ColumnNameOfElement(doc.GetTagNameAt(doc.ChildPos()));
        if (!row.contains(name))
            row.insert(name, doc.GetChildText());
    }
    doc.LeaveElement();
    return row;
}

bool ReadResultRows(const QString &xml, QList<ResultRow> *rows)
{
    rows->clear();
    CXmlDoc doc;
    if (!Open(doc, xml))
        return false;
    while (doc.FindChildElement(QStringLiteral("ROW")))
        rows->append(ReadRowValues(doc));
    return true;
}

bool ReadResultColumns(const QString &xml, QStringList *columns)
{
    columns->clear();
    CXmlDoc doc;
    if (!Open(doc, xml))
        return false;
    ReadColumns(doc, columns);
    return true;
}

bool ReadResultTexts(const QString &xml, QStringList *columns, QList<QStringList> *rows)
{
    rows->clear();
    columns->clear();
    CXmlDoc doc;
    if (!Open(doc, xml))
        return false;
    ReadColumns(doc, columns);
    QStringList elements;
    for (const QString &column : std::as_const(*columns))
        elements << XmlElementNameOf(column);
    while (doc.FindChildElement(QStringLiteral("ROW"))) {
        // Starts with one null string per column, so a column with no child in this row stays
        // null.
        QStringList texts(elements.size());
        doc.EnterElement();
        qsizetype next = 0;
        while (doc.FindChildElement()) {
            // Searching from `next` makes repeated names fill their columns left to right. For
            // columns "id","id", the first "id" child fills column 0 and the second fills column
            // 1. A child whose name matches no column at or after `next` is skipped.
            const qsizetype column = elements.indexOf(doc.GetTagNameAt(doc.ChildPos()), next);
            if (column < 0)
                continue;
            texts[column] = doc.GetChildText();
            next = column + 1;
        }
        doc.LeaveElement();
        rows->append(texts);
    }
    return true;
}

bool ReadFirstColumnValues(const QString &xml, QStringList *values)
{
    values->clear();
    CXmlDoc doc;
    if (!Open(doc, xml))
        return false;
    QString column;
    if (doc.FindChildElement(QStringLiteral("FIELD"))) {
        doc.EnterElement();
        if (doc.FindChildElement(QStringLiteral("COL")))
            column = XmlElementNameOf(doc.GetChildText());
        doc.LeaveElement();
    }
    if (column.isEmpty())
        return true;
    doc.ResetChildPos();
    // Only a rough reservation, made before the row count is known; it sets no limit.
    values->reserve(doc.ElementCount() / 2);
    while (doc.FindChildElement(QStringLiteral("ROW"))) {
        doc.EnterElement();
        // A row without the column's child adds a null string, so there is still one value per
        // row.
        values->append(doc.FindChildElement(column) ? doc.GetChildText() : QString());
        doc.LeaveElement();
    }
    return true;
}

bool ReadKeyedItems(const QString &xml, const QString &attribute, QList<QPair<QString, QString>> *items,
                    platform::GrowingMeasure *measure)
{
    items->clear();
    CXmlDoc doc;
    if (!Open(doc, xml))
        return false;
    platform::GrowingMeasure own;
    // Without a caller's measure, a local one counts the items, and only for the length of this
    // call.
    platform::GrowingMeasure &counted = measure ? *measure : own;
    while (doc.FindChildElement(QStringLiteral("ITEM"))) {
        QPair<QString, QString> item{doc.GetChildAttribute(attribute), doc.GetChildText()};
        // Each item's place (the list's room doubling) and its texts.
        if (!counted.add(2 * int64_t(sizeof(item)) + platform::textBytes(item.first.size())
                         + platform::textBytes(item.second.size()))) {
            // Drops every item read so far, so a caller never receives a partial list.
            items->clear();
            return false;
        }
        items->append(std::move(item));
    }
    return true;
}
