#pragma once

#include "core/xml_chars.h"
#include "core/xml_element_index.h"

#include <QStringView>

// Reading a parsed element in place in its document's text (CXmlDoc::GetDocText),
// for loops over many rows that would otherwise copy every name and value. The
// views are valid until the document changes. Inline: such a loop reads a name
// and a text per value.

// The element's tag name.
inline QStringView XmlTagNameIn(const char16_t *text, const ElementEntry &entry)
{
    const int from = entry.start + 1;
    return QStringView(text + from, xmlchars::nameEnd(text, from, entry.start + entry.startTagLength) - from);
}

// Whether the element's tag name is `name` (not empty), compared in place.
inline bool XmlTagNameIs(const char16_t *text, const ElementEntry &entry, QStringView name)
{
    const int from = entry.start + 1;
    if (name.isEmpty() || from + name.size() >= entry.start + entry.startTagLength)
        return false;
    const char16_t *wanted = name.utf16();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = text[from + i];
        if (c != wanted[i] || xmlchars::endsName(c))
            return false;
    }
    return xmlchars::endsName(text[from + name.size()]);
}

// The text of an element that holds only plain characters (no markup, no
// references); a null view when it holds anything else, or nothing: its text is
// then CXmlDoc::GetTextAt's.
inline QStringView XmlPlainTextIn(const char16_t *text, const ElementEntry &entry)
{
    if (entry.endTagLength == 0 || entry.firstChild != 0)
        return QStringView();
    const int from = entry.start + entry.startTagLength;
    const int to = entry.start + entry.length - entry.endTagLength;
    if (from >= to)
        return QStringView();
    for (int i = from; i < to; ++i) {
        if (text[i] == u'<' || text[i] == u'&')
            return QStringView();
    }
    return QStringView(text + from, to - from);
}
