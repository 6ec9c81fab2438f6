#pragma once

#include <QList>
#include <QPair>
#include <QString>

class CXmlDoc;

// Values documents: a root ("Contents") with one child element per value, named
// after what the value belongs to (a control, a column, a parameter): a panel's
// values handed back to its opener, a record checked before a save, a timed
// transaction's parameters. A name that is an XML name is the element's name, as
// these documents always held it; any other ("1月", "单价(元)", "1") is written
// escaped (XmlElementNameOf), so that one such name no longer leaves the whole
// document unreadable, and it reads back as the name it was.

// Adds the value under the document's current element, after its current child.
bool AddNamedValue(CXmlDoc &doc, const QString &name, const QString &value);

// Moves to the first child of the current element that holds the name's value,
// searched from the first child; false when there is none. A document that wrote
// an XML name as it stands is read too.
bool FindNamedValue(CXmlDoc &doc, const QString &name);

// The name whose value the child at `pos` holds.
QString ValueNameAt(const CXmlDoc &doc, int pos);

// The value of a name in a values document text; false when the text is not a
// document or holds no value of that name.
bool NamedValueOf(const QString &document, const QString &name, QString *value);

// The names and values of a values document text, in document order; false, with
// none, when the text is not a document.
bool ReadNamedValues(const QString &document, QList<QPair<QString, QString>> *values);
