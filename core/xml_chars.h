#pragma once

#include <QStringView>

// Character classes shared by the XML scanner, reader and writer.
namespace xmlchars {

inline bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// A tag or attribute name ends at any of " \t\n\r<>=\\/?!\"';".
inline bool endsName(char16_t c)
{
    // Bit c of the mask for the characters below 64; '\\' is the one above.
    constexpr quint64 low = (1ull << ' ') | (1ull << '\t') | (1ull << '\n') | (1ull << '\r') | (1ull << '<')
                            | (1ull << '>') | (1ull << '=') | (1ull << '/') | (1ull << '?') | (1ull << '!')
                            | (1ull << '"') | (1ull << '\'') | (1ull << ';');
    return c < 64 ? (low >> c) & 1 : c == u'\\';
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
    // Most runs in these documents are short: look at a few characters before
    // handing the rest to the vectorised search.
    const int near = limit - from < 16 ? limit : from + 16;
    for (; from < near; ++from) {
        if (s[from] == c)
            return from;
    }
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
