#pragma once

#include <QStringView>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Eight characters at s, compared with c: bit 2k set where character k is c.
inline unsigned matchesOf(const char16_t *s, __m128i c)
{
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s)), c)));
}
#endif

inline int find(const char16_t *s, int from, int limit, char16_t c)
{
    // Most runs in these documents are short: look at a few characters before
    // handing the rest to the library's search.
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(c));
    const int near = limit - from < 32 ? limit : from + 32;
    for (; from + 8 <= near; from += 8) {
        if (const unsigned bits = matchesOf(s + from, wanted))
            return from + __builtin_ctz(bits) / 2;
    }
    if (near == limit) {
        for (; from < limit; ++from) {
            if (s[from] == c)
                return from;
        }
        return -1;
    }
#else
    const int near = limit - from < 16 ? limit : from + 16;
    for (; from < near; ++from) {
        if (s[from] == c)
            return from;
    }
    if (from >= limit)
        return -1;
#endif
    const qsizetype at = QStringView(s + from, limit - from).indexOf(QChar(c));
    return at < 0 ? -1 : from + int(at);
}

// Copies n characters from s to out in one pass; whether a or b is among them.
inline bool copyNoting(const char16_t *s, int n, char16_t *out, char16_t a, char16_t b)
{
#if defined(__SSE2__)
    if (n >= 8) {
        const __m128i wantedA = _mm_set1_epi16(short(a));
        const __m128i wantedB = _mm_set1_epi16(short(b));
        __m128i seen = _mm_setzero_si128();
        const auto block = [&](int at) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + at));
            seen = _mm_or_si128(seen, _mm_or_si128(_mm_cmpeq_epi16(chars, wantedA), _mm_cmpeq_epi16(chars, wantedB)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + at), chars);
        };
        int at = 0;
        for (; at + 8 <= n; at += 8)
            block(at);
        // The rest as the last eight, overlapping what is already copied.
        if (at < n)
            block(n - 8);
        return _mm_movemask_epi8(seen) != 0;
    }
#endif
    bool found = false;
    for (int i = 0; i < n; ++i) {
        out[i] = s[i];
        found |= s[i] == a || s[i] == b;
    }
    return found;
}

inline int find(const char16_t *s, int from, int limit, QStringView what)
{
    if (from >= limit)
        return -1;
    const qsizetype at = QStringView(s + from, limit - from).indexOf(what);
    return at < 0 ? -1 : from + int(at);
}

} // namespace xmlchars
