/*
 * Counts and decodes UTF-16 units for UTF-8 bytes in two passes. plainUtf8Units checks the whole
 * input and returns the unit count, or -1 for anything it rejects. decodePlainUtf8 then writes
 * those units into a buffer of that size. The decoder repeats the same lead-byte dispatch without
 * any checks, so it may only be given bytes the counter accepted. Both skip eight ASCII bytes at
 * once when a word has no high bit set.
 */
#include "platform/plain_utf8.h"

#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// Holds one high bit per byte, so a word ANDed with it is zero only when all eight bytes are below
// 0x80.
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

bool continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Eight ASCII bytes at p (p + 8 <= end).
bool asciiWord(const unsigned char *p)
{
    std::uint64_t word;
    // memcpy reads the possibly unaligned bytes without an aliasing cast; byte order does not
    // matter because every byte is masked alike.
    std::memcpy(&word, p, sizeof word);
    return (word & kHighBits) == 0;
}

bool nonCharacter(char32_t u)
{
    // Covers U+FDD0 to U+FDEF plus the last two code points of every plane; for example, 0x1FFFE &
    // 0xFFFE is 0xFFFE.
    return (u >= 0xFDD0 && u <= 0xFDEF) || (u & 0xFFFE) == 0xFFFE;
}

} // namespace

qsizetype plainUtf8Units(const char *bytes, qsizetype size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    const unsigned char *const end = p + size;
    qsizetype units = 0;
    while (p < end) {
        if (end - p >= 8 && asciiWord(p)) {
            p += 8;
            units += 8;
            continue;
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            ++units;
        } else if (c < 0xC2) {
            return -1; // a continuation byte or an overlong lead
        } else if (c < 0xE0) {
            if (end - p < 2 || !continuation(p[1]))
                return -1;
            p += 2;
            ++units;
        } else if (c < 0xF0) {
            if (end - p < 3 || !continuation(p[1]) || !continuation(p[2]))
                return -1;
            const char32_t u = char32_t(c & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | char32_t(p[2] & 0x3F);
            // Rejects overlong forms below 0x800 (E0 80 80 decodes to 0), UTF-16 surrogates and
            // the byte-order mark U+FEFF.
            if (u < 0x800 || (u >= 0xD800 && u < 0xE000) || u == 0xFEFF || nonCharacter(u))
                return -1;
            p += 3;
            ++units;
        } else if (c < 0xF5) {
            if (end - p < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]))
                return -1;
            const char32_t u = char32_t(c & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6
                               | char32_t(p[3] & 0x3F);
            // Leads up to F4 can still overshoot: F4 90 80 80 decodes to 0x110000, which is past
            // the Unicode range.
            if (u < 0x10000 || u > 0x10FFFF || nonCharacter(u))
                return -1;
            p += 4;
            // Code points above 0xFFFF take a surrogate pair, so they count two units.
            units += 2;
        } else {
            return -1;
        }
    }
    return units;
}

char16_t *decodePlainUtf8(char16_t *dst, const char *bytes, qsizetype size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    const unsigned char *const end = p + size;
    while (p < end) {
        if (end - p >= 8 && asciiWord(p)) {
            for (int i = 0; i < 8; ++i)
                dst[i] = p[i];
            p += 8;
            dst += 8;
            continue;
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            *dst++ = c;
            ++p;
        } else if (c < 0xE0) {
            *dst++ = char16_t((c & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
        } else if (c < 0xF0) {
            *dst++ = char16_t((c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            p += 3;
        } else {
            // For u = 0x1F600, u - 0x10000 is 0xF600, which gives a high unit of 0xD83D and a low
            // unit of 0xDE00.
            const char32_t u = char32_t(c & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6
                               | char32_t(p[3] & 0x3F);
            *dst++ = char16_t(0xD800 + ((u - 0x10000) >> 10));
            *dst++ = char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
            p += 4;
        }
    }
    return dst;
}

} // namespace platform
