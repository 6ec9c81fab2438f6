#pragma once

#include <QString>

// Element text escapes < & >; attribute values also ' and ".
void XmlAppendEscaped(QString &out, QStringView text, bool attribute);
// Entity and character references resolved in one pass; a reference that is
// not understood stays as it is.
void XmlAppendUnescaped(QString &out, QStringView text);
