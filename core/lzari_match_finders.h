#pragma once

// The two match finders of the LZARI compressor: the published coder's trees,
// whose matches and tie-breaks make its streams bit for bit, and the quicker
// chains, which find the longest match among the nearest candidates.
#include "core/lzari_constants.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace lzari_detail {

// Binary search trees over the window strings, one tree per first byte.
struct MatchTree {
    // Window plus a mirror of its first F - 1 bytes, so strings never wrap.
    // Bytes past the input stay zero; the matcher reads them. The last 8 bytes
    // only let compare() read whole words; they never decide a result.
    std::array<std::uint8_t, N + F - 1 + 8> text{};
    std::array<int, N + 1> lson{};
    std::array<int, N + 257> rson{};
    std::array<int, N + 1> dad{};
    int matchPosition = 0;
    int matchLength = 0;

    void init()
    {
        for (int i = N + 1; i <= N + 256; ++i)
            rson[i] = Nil;
        for (int i = 0; i < N; ++i)
            dad[i] = Nil;
    }

    // Length of the common prefix of a and b after their equal first byte, up
    // to F; cmp gets a[i] - b[i] at the first difference. Eight bytes per step.
    static int compare(const std::uint8_t *a, const std::uint8_t *b, int &cmp)
    {
        static_assert(std::endian::native == std::endian::little);
        for (int i = 1; i < F; i += 8) {
            std::uint64_t x, y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) {
                const int j = i + std::countr_zero(x ^ y) / 8;
                if (j >= F)
                    break;
                cmp = int(a[j]) - int(b[j]);
                return j;
            }
        }
        cmp = 0;
        return F;
    }

    void insert(int r)
    {
        int cmp = 1;
        const std::uint8_t *key = &text[r];
        int p = N + 1 + key[0];
        rson[r] = lson[r] = Nil;
        matchLength = 0;
        for (;;) {
            if (cmp >= 0) {
                if (rson[p] != Nil) {
                    p = rson[p];
                } else {
                    rson[p] = r;
                    dad[r] = p;
                    return;
                }
            } else {
                if (lson[p] != Nil) {
                    p = lson[p];
                } else {
                    lson[p] = r;
                    dad[r] = p;
                    return;
                }
            }
            const int i = compare(key, &text[std::size_t(p)], cmp);
            if (i > Threshold) {
                if (i > matchLength) {
                    matchPosition = (r - p) & (N - 1);
                    if ((matchLength = i) >= F)
                        break;
                } else if (i == matchLength) {
                    const int distance = (r - p) & (N - 1);
                    if (distance < matchPosition)
                        matchPosition = distance;
                }
            }
        }
        // A full-length match: the new string takes the old node's place.
        dad[r] = dad[p];
        lson[r] = lson[p];
        rson[r] = rson[p];
        dad[lson[p]] = r;
        dad[rson[p]] = r;
        if (rson[dad[p]] == p)
            rson[dad[p]] = r;
        else
            lson[dad[p]] = r;
        dad[p] = Nil;
    }

    void remove(int p)
    {
        if (dad[p] == Nil)
            return;
        int q;
        if (rson[p] == Nil) {
            q = lson[p];
        } else if (lson[p] == Nil) {
            q = rson[p];
        } else {
            q = lson[p];
            if (rson[q] != Nil) {
                do {
                    q = rson[q];
                } while (rson[q] != Nil);
                rson[dad[q]] = lson[q];
                dad[lson[q]] = dad[q];
                lson[q] = lson[p];
                dad[lson[p]] = q;
            }
            rson[q] = rson[p];
            dad[rson[p]] = q;
        }
        dad[q] = dad[p];
        if (rson[dad[p]] == p)
            rson[dad[p]] = q;
        else
            lson[dad[p]] = q;
        dad[p] = Nil;
    }
};

// The window's positions chained by their first three bytes, newest first: a
// quicker matcher than the trees for the same window, which finds the longest
// match among the nearest few candidates. Positions are counted from the
// start of the window (not wrapped), so distances are plain differences.
struct MatchChains {
    static constexpr int HashBits = 14;
    static constexpr int Depth = 48;
    static constexpr std::int64_t None = std::numeric_limits<std::int64_t>::min() / 2;
    // The same window as MatchTree::text, with its mirror.
    std::array<std::uint8_t, N + F - 1 + 8> text{};
    std::array<std::int64_t, 1 << HashBits> head; // filled by init()
    // An entry is read only for a position added before, which wrote it.
    std::array<std::int64_t, N> prev;

    void init() { head.fill(None); }

    static int ring(std::int64_t position) { return int(position & (N - 1)); }

    int hashAt(int r) const
    {
        const std::uint32_t v = std::uint32_t(text[std::size_t(r)]) | std::uint32_t(text[std::size_t(r) + 1]) << 8
                                | std::uint32_t(text[std::size_t(r) + 2]) << 16;
        return int((v * 2654435761u) >> (32 - HashBits));
    }

    void add(std::int64_t position)
    {
        const int r = ring(position);
        const int h = hashAt(r);
        prev[std::size_t(r)] = head[std::size_t(h)];
        head[std::size_t(h)] = position;
    }

    int matchLength(int a, int b, int limit) const
    {
        int i = 0;
        for (; i + 8 <= limit; i += 8) {
            std::uint64_t x, y;
            std::memcpy(&x, &text[std::size_t(a + i)], 8);
            std::memcpy(&y, &text[std::size_t(b + i)], 8);
            if (x != y)
                return i + std::countr_zero(x ^ y) / 8;
        }
        while (i < limit && text[std::size_t(a + i)] == text[std::size_t(b + i)])
            ++i;
        return i;
    }

    // The longest match for the string at `position`, at most `limit` long and
    // at most N - F behind it (the part of the window a decoder holds too).
    void find(std::int64_t position, int limit, int &length, int &distance) const
    {
        length = 0;
        distance = 0;
        if (limit <= Threshold)
            return;
        const int r = ring(position);
        std::int64_t candidate = head[std::size_t(hashAt(r))];
        for (int depth = 0; depth < Depth && position - candidate <= N - F; ++depth) {
            const int l = matchLength(ring(candidate), r, limit);
            if (l > length) {
                length = l;
                distance = int(position - candidate);
                if (l >= limit)
                    return;
            }
            candidate = prev[std::size_t(ring(candidate))];
        }
    }
};

} // namespace lzari_detail
