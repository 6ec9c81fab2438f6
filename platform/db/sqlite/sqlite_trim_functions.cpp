#include "platform/db/sqlite/sqlite_trim_functions.h"

#include "platform/db/sqlite/sqlite_call_deadline.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::db {

namespace {

bool isTrailByte(unsigned char c)
{
    return (c & 0xc0) == 0x80;
}

// The characters of a trim() set as the engine splits them: a byte below
// 0xc0 alone, or a byte from 0xc0 on with the continuation bytes after it,
// however many (a set need not be UTF-8). The engine compares them with the
// value's bytes in set order and takes the first that matches, comparing
// every character of the set at every place; here each is kept once, with
// its first place in the set, and the ones that match at a place are found
// by a search over them sorted.
class TrimSet {
public:
    // Splits the set, up to its first zero byte, into `count` characters.
    explicit TrimSet(const unsigned char *set)
        : set_(set)
    {
        std::fill(std::begin(single_), std::end(single_), -1);
        int32_t order = 0;
        const unsigned char *z = set;
        while (*z) {
            const unsigned char *start = z;
            if (*z++ >= 0xc0) {
                while (isTrailByte(*z))
                    ++z;
            }
            if (z - start == 1) {
                if (single_[*start] < 0)
                    single_[*start] = order;
            } else {
                longer_.push_back({uint32_t(start - set), uint32_t(z - start), order});
            }
            ++order;
        }
        std::sort(longer_.begin(), longer_.end(), [this](const Longer &a, const Longer &b) {
            const int c = std::memcmp(set_ + a.offset, set_ + b.offset, std::min(a.length, b.length));
            if (c != 0)
                return c < 0;
            return a.length != b.length ? a.length < b.length : a.order < b.order;
        });
        // Of equal characters the first in the set is the one that counts.
        longer_.erase(std::unique(longer_.begin(), longer_.end(),
                                  [this](const Longer &a, const Longer &b) {
                                      return a.length == b.length
                                             && std::memcmp(set_ + a.offset, set_ + b.offset, a.length) == 0;
                                  }),
                      longer_.end());
    }

    // How many characters the engine finds in the set.
    static int64_t countOf(const unsigned char *set)
    {
        int64_t count = 0;
        for (const unsigned char *z = set; *z; ++count) {
            if (*z++ >= 0xc0) {
                while (isTrailByte(*z))
                    ++z;
            }
        }
        return count;
    }

    // The place in the set of the one-byte character b; -1 when none.
    int32_t single(unsigned char b) const { return single_[b]; }

    // Calls found(length, place) for each character of two or more bytes
    // that the bytes begin with, shortest first.
    template <class Found>
    void forEachPrefix(const unsigned char *bytes, size_t size, Found found) const
    {
        auto lo = longer_.begin();
        auto hi = longer_.end();
        for (size_t depth = 0; lo != hi; ++depth) {
            // Every character in [lo, hi) begins with bytes[0, depth); one
            // that ends there sorts first.
            if (lo->length == depth) {
                found(depth, lo->order);
                if (++lo == hi)
                    break;
            }
            if (depth == size)
                break;
            const unsigned char b = bytes[depth];
            const auto byteAt = [this, depth](const Longer &e) { return set_[e.offset + depth]; };
            lo = std::partition_point(lo, hi, [&](const Longer &e) { return byteAt(e) < b; });
            hi = std::partition_point(lo, hi, [&](const Longer &e) { return byteAt(e) == b; });
        }
    }

private:
    struct Longer {
        uint32_t offset;
        uint32_t length;
        int32_t order;
    };

    const unsigned char *set_;
    int32_t single_[256];
    std::vector<Longer> longer_;
};

// The bytes that the characters of the set take off the front, from and to.
size_t trimmedFront(const TrimSet &set, const unsigned char *in, size_t from, size_t to)
{
    while (from < to) {
        const unsigned char b = in[from];
        int32_t best = set.single(b);
        size_t length = 1;
        if (b >= 0xc0) {
            size_t end = from + 1;
            while (end < to && isTrailByte(in[end]))
                ++end;
            set.forEachPrefix(in + from, end - from, [&](size_t size, int32_t order) {
                if (best < 0 || order < best) {
                    best = order;
                    length = size;
                }
            });
        }
        if (best < 0)
            break;
        from += length;
    }
    return from;
}

// Where the bytes end once the characters of the set are taken off the back.
size_t trimmedBack(const TrimSet &set, const unsigned char *in, size_t from, size_t to)
{
    // A character of two or more bytes that ends the bytes is a lead byte and
    // all the continuation bytes after it. While continuation bytes go one by
    // one, the lead stays: the characters it begins are found once.
    size_t lead = 0;
    size_t leadEnd = 0; // 0: none found yet
    std::vector<int32_t> byLength;
    while (to > from) {
        const unsigned char last = in[to - 1];
        int32_t best = set.single(last);
        size_t length = 1;
        if (isTrailByte(last)) {
            if (leadEnd == 0 || to > leadEnd || to <= lead + 1) {
                lead = to - 1;
                while (lead > from && isTrailByte(in[lead]))
                    --lead;
                leadEnd = to;
                byLength.assign(to - lead + 1, -1);
                if (in[lead] >= 0xc0) {
                    set.forEachPrefix(in + lead, to - lead,
                                      [&](size_t size, int32_t order) { byLength[size] = order; });
                }
            }
            const int32_t order = byLength[to - lead];
            if (order >= 0 && (best < 0 || order < best)) {
                best = order;
                length = to - lead;
            }
        }
        if (best < 0)
            break;
        to -= length;
    }
    return to;
}

// trim(X[, Y]), ltrim(X[, Y]), rtrim(X[, Y]) (without Y a blank is taken
// off); the user data says which ends: 1 the front, 2 the back.
void trimFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (refusedForTime(context))
        return;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const auto *in = sqlite3_value_text(argv[0]);
    if (!in)
        return;
    const size_t size = size_t(sqlite3_value_bytes(argv[0]));
    const auto *chars = argc > 1 ? sqlite3_value_text(argv[1]) : reinterpret_cast<const unsigned char *>(" ");
    if (!chars)
        return;
    size_t from = 0;
    size_t to = size;
    const int64_t count = TrimSet::countOf(chars);
    if (count > 0) {
        // The engine refuses a set whose list of characters would be longer
        // than a value may be.
        const int64_t most = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
        if (count * int64_t(sizeof(char *) + sizeof(unsigned)) > most) {
            sqlite3_result_error_toobig(context);
            return;
        }
        const TrimSet set(chars);
        const auto ends = reinterpret_cast<intptr_t>(sqlite3_user_data(context));
        if (ends & 1)
            from = trimmedFront(set, in, from, to);
        if (ends & 2)
            to = trimmedBack(set, in, from, to);
    }
    sqlite3_result_text64(context, reinterpret_cast<const char *>(in) + from, sqlite3_uint64(to - from),
                          SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

void registerTrimFunctions(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    const struct {
        const char *name;
        intptr_t ends;
    } functions[] = {{"ltrim", 1}, {"rtrim", 2}, {"trim", 3}};
    for (const auto &f : functions) {
        for (int args : {1, 2})
            sqlite3_create_function_v2(db, f.name, args, flags, reinterpret_cast<void *>(f.ends), &trimFunction,
                                       nullptr, nullptr, nullptr);
    }
}

} // namespace platform::db
