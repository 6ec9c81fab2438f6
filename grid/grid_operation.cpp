/*
 * Converts a grid's operation list between stored XML text and GridOperation values. Reading walks
 * each ITEM element and takes its seven child texts; writing builds a Contents root holding one
 * ITEM per operation, in the same field order.
 */
#include "grid/grid_operation.h"

#include "core/xml_doc.h"

namespace {

QString ChildText(CXmlDoc &doc, const QString &name)
{
    // A missing child reads as the empty text, so the item is still read.
    return doc.FindChildElement(name) ? doc.GetChildText() : QString();
}

} // namespace

QList<GridOperation> ReadGridOperations(const QString &xml)
{
    QList<GridOperation> operations;
    CXmlDoc doc;
    if (!doc.SetDocText(xml))
        return operations;
    // EnterElement before the child lookups and LeaveElement after them keep each search inside
    // one ITEM, so the next FindChildElement moves on to the following ITEM.
    while (doc.FindChildElement(QStringLiteral("ITEM"))) {
        doc.EnterElement();
        GridOperation operation;
        operation.IMAGENUM = ChildText(doc, QStringLiteral("IMAGENUM"));
        operation.IMAGETIP = ChildText(doc, QStringLiteral("IMAGETIP"));
        operation.SQL = ChildText(doc, QStringLiteral("SQL"));
        operation.SUCCESSTIP = ChildText(doc, QStringLiteral("SUCCESSTIP"));
        operation.FAILEDTIP = ChildText(doc, QStringLiteral("FAILEDTIP"));
        operation.VERIFY = ChildText(doc, QStringLiteral("VERIFY"));
        operation.MESSAGE = ChildText(doc, QStringLiteral("MESSAGE"));
        doc.LeaveElement();
        operations.append(operation);
    }
    return operations;
}

QString WriteGridOperations(const QList<GridOperation> &operations)
{
    // An empty list is stored as the empty text, with no Contents root.
    if (operations.isEmpty())
        return QString();
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("Contents"));
    for (const GridOperation &operation : operations) {
        doc.AddChildElement(QStringLiteral("ITEM"));
        doc.EnterElement();
        doc.AddChildElement(QStringLiteral("IMAGENUM"), operation.IMAGENUM);
        doc.AddChildElement(QStringLiteral("IMAGETIP"), operation.IMAGETIP);
        doc.AddChildElement(QStringLiteral("SQL"), operation.SQL);
        doc.AddChildElement(QStringLiteral("SUCCESSTIP"), operation.SUCCESSTIP);
        doc.AddChildElement(QStringLiteral("FAILEDTIP"), operation.FAILEDTIP);
        doc.AddChildElement(QStringLiteral("VERIFY"), operation.VERIFY);
        doc.AddChildElement(QStringLiteral("MESSAGE"), operation.MESSAGE);
        doc.LeaveElement();
    }
    return doc.GetDocText();
}
