#pragma once

// What a Contents document shows, read back for assertions.
#include "core/xml_doc.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vesk::test {

// The values of the "I" elements, page by page from "PAGE1" on.
inline QList<QStringList> PageValues(const QString &document)
{
    QList<QStringList> pages;
    CXmlDoc doc;
    if (!doc.SetDocText(document) || !doc.FindElement(QStringLiteral("Contents")))
        return pages;
    for (int n = 1; doc.ResetChildPos(), doc.FindChildElement(QStringLiteral("PAGE%1").arg(n)); ++n) {
        QStringList values;
        doc.EnterElement();
        while (doc.FindChildElement(QStringLiteral("I")))
            values << doc.GetChildText();
        doc.LeaveElement();
        pages << values;
    }
    return pages;
}

// The cells of that kind on every page, as "field:value".
inline QStringList CellsOf(const QString &document, qint32 kind)
{
    QStringList cells;
    CXmlDoc doc;
    if (!doc.SetDocText(document) || !doc.FindElement(QStringLiteral("Contents")))
        return cells;
    while (doc.FindChildElement()) {
        doc.EnterElement();
        while (doc.FindChildElement(QStringLiteral("I"))) {
            if (doc.GetChildAttribute(QStringLiteral("T")).toInt() == kind)
                cells << doc.GetChildAttribute(QStringLiteral("F")) + u':' + doc.GetChildText();
        }
        doc.LeaveElement();
    }
    return cells;
}

} // namespace vesk::test
