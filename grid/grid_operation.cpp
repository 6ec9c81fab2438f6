#include "grid/grid_operation.h"

#include "core/xml_doc.h"

namespace {

QString ChildText(CXmlDoc &doc, const QString &name)
{
    return doc.FindChildElement(name) ? doc.GetChildText() : QString();
}

} // namespace

QList<GridOperation> ReadGridOperations(const QString &xml)
{
    QList<GridOperation> operations;
    CXmlDoc doc;
    if (!doc.SetDocText(xml))
        return operations;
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
