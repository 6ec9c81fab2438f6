#pragma once

#include <QString>
#include <QStringView>

// Column names as element names of the documents that carry rows, and the
// names of values documents (core/named_values). A name that
// is an XML name stands as it is, as it always has; in any other name each
// character that cannot stand where it is (a blank, a leading digit, a quote)
// is written "_x" + four upper-case hexadecimal digits + "_", one per UTF-16
// unit, and so is the "_" of a name that would read as such a sequence. So
// every element name reads back as the one column name it was made from.

// Whether the name is an XML name (letters, "_" or ":" first, then also
// digits, "-", "." and the combining marks).
bool IsXmlName(QStringView name);

// The element name of a column: the name itself when it is an XML name and
// holds nothing that would read as an escape; an empty name stays empty.
QString XmlElementNameOf(const QString &column);

// The column name of an element name: its escapes read back; any other text
// as it stands.
QString ColumnNameOfElement(const QString &element);
