#pragma once

#include <QString>
#include <QStringView>

// The line break the program's documents put between elements.
inline constexpr QStringView kXmlLineBreak = u"\r\n";

// Element text escapes < & >; attribute values also ' and ".
void XmlAppendEscaped(QString &out, QStringView text, bool attribute);
// The same written at dst, which has room for XmlEscapedSizeLimit units;
// returns the end of what was written.
char16_t *XmlWriteEscaped(char16_t *dst, QStringView text, bool attribute);
constexpr qsizetype XmlEscapedSizeLimit(qsizetype units) { return units * 6; }
// "<name>text</name>" with the text escaped, or "<name/>" for an empty text;
// with an attribute, ' attribute="value"' in the start tag.
void XmlAppendElement(QString &out, QStringView name, QStringView text, QStringView attribute = {},
                      QStringView value = {});
// The units of that element, and the element written at dst, which has room
// for them; returns the end of what was written.
qsizetype XmlElementSize(QStringView name, QStringView text, QStringView attribute = {}, QStringView value = {});
char16_t *XmlWriteElement(char16_t *dst, QStringView name, QStringView text, QStringView attribute = {},
                          QStringView value = {});
// Entity and character references resolved in one pass; a reference that is
// not understood stays as it is.
void XmlAppendUnescaped(QString &out, QStringView text);
