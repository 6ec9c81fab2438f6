#pragma once

#include <QStringView>

// Character classes shared by the XML scanner, reader and writer.
namespace xmlchars {

inline bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// A tag or attribute name ends at any of these.
inline bool endsName(char16_t c)
{
    switch (c) {
    case u' ': case u'\t': case u'\n': case u'\r': case u'<': case u'>': case u'=':
    case u'\\': case u'/': case u'?': case u'!': case u'"': case u'\'': case u';':
        return true;
    default:
        return false;
    }
}

// After '<', these open a start tag.
inline bool opensStartTag(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 123 || c == u':' || c == u'_';
}

// A null or empty pattern matches every name, one that begins with '/' none;
// any other matches the whole name, case and all.
inline bool matchesNamePattern(QStringView name, QStringView pattern)
{
    if (pattern.isEmpty())
        return true;
    return pattern.front() != u'/' && name == pattern;
}

inline int nameEnd(const char16_t *s, int from, int limit)
{
    while (from < limit && !endsName(s[from]))
        ++from;
    return from;
}

inline int find(const char16_t *s, int from, int limit, char16_t c)
{
    if (from >= limit)
        return -1;
    const qsizetype at = QStringView(s + from, limit - from).indexOf(QChar(c));
    return at < 0 ? -1 : from + int(at);
}

inline int find(const char16_t *s, int from, int limit, QStringView what)
{
    if (from >= limit)
        return -1;
    const qsizetype at = QStringView(s + from, limit - from).indexOf(what);
    return at < 0 ? -1 : from + int(at);
}

} // namespace xmlchars
