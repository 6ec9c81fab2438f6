#pragma once

#include <QString>
#include <QStringView>

#include <span>

// Element text escapes < & >; attribute values also ' and ".
void XmlAppendEscaped(QString &out, QStringView text, bool attribute);
// "<name>text</name>" with the text escaped, or "<name/>" for an empty text;
// with an attribute, ' attribute="value"' in the start tag.
void XmlAppendElement(QString &out, QStringView name, QStringView text, QStringView attribute = {},
                      QStringView value = {});
// One attribute of an element written in one go.
struct XmlAttribute {
    QStringView name;
    QStringView value;
};
// The same with any number of attributes, in the order given.
void XmlAppendElement(QString &out, QStringView name, QStringView text, std::span<const XmlAttribute> attributes);
// Entity and character references resolved in one pass; a reference that is
// not understood stays as it is.
void XmlAppendUnescaped(QString &out, QStringView text);
