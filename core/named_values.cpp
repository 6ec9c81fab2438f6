/*
 * Stores and looks up name/value pairs as child elements of a CXmlDoc element, turning names into
 * element names and back through the xml_names helpers.
 */
#include "core/named_values.h"

#include "core/xml_doc.h"
#include "core/xml_names.h"

bool AddNamedValue(CXmlDoc &doc, const QString &name, const QString &value)
{
    return doc.AddChildElement(XmlElementNameOf(name), value);
}

bool FindNamedValue(CXmlDoc &doc, const QString &name)
{
    if (name.isEmpty())
        return false;
    const QString element = XmlElementNameOf(name);
    // The search must start from the first child, not from wherever an earlier find left the
    // position.
    doc.ResetChildPos();
    if (doc.FindChildElement(element))
        return true;
    // An XML name the escapes would change ("a_x0031_b") stands as it is in a
    // document written before they were.
    doc.ResetChildPos();
    return element != name && IsXmlName(name) && doc.FindChildElement(name);
}

QString ValueNameAt(const CXmlDoc &doc, int pos)
{
    return ColumnNameOfElement(doc.GetTagNameAt(pos));
}

bool NamedValueOf(const QString &document, const QString &name, QString *value)
{
    CXmlDoc doc;
    // On any failure (the text doesn't parse, there is no element, or the name is absent), *value
    // is left untouched.
    if (!doc.SetDocText(document) || !doc.FindElement() || !FindNamedValue(doc, name))
        return false;
    *value = doc.GetChildText();
    return true;
}

bool ReadNamedValues(const QString &document, QList<QPair<QString, QString>> *values)
{
    // The list is cleared first, so a failed parse leaves it empty. Pairs are appended in document
    // order.
    values->clear();
    CXmlDoc doc;
    if (!doc.SetDocText(document) || !doc.FindElement())
        return false;
    while (doc.FindChildElement())
        values->append({ValueNameAt(doc, doc.ChildPos()), doc.GetChildText()});
    return true;
}
