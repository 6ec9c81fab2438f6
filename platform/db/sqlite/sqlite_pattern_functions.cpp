#include "platform/db/sqlite/sqlite_pattern_functions.h"

#include "platform/db/sqlite/sqlite_call_deadline.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::db {

namespace {

// What the characters of a pattern mean: LIKE's or GLOB's.
struct PatternRules {
    uint32_t matchAll; // '%' or '*'; 0 where it is LIKE's escape
    uint32_t matchOne; // '_' or '?'; 0 where it is LIKE's escape
    uint32_t matchSet; // '[' (GLOB); 0: none
    bool noCase;       // ASCII letters match either case
};

const PatternRules kLikeRules{'%', '_', 0, true};
const PatternRules kGlobRules{'*', '?', '[', false};

// One character as the engine reads it, also where the bytes are no UTF-8:
// a byte below 0xc0 alone, else a lead byte and every continuation byte after it.
uint32_t readPatternChar(const unsigned char *&p)
{
    static const unsigned char kLeadBits[64] = {
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
        0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00,
    };
    uint32_t c = *p++;
    if (c < 0xc0)
        return c;
    c = kLeadBits[c - 0xc0];
    while ((*p & 0xc0) == 0x80)
        c = (c << 6) + (0x3f & *p++);
    if (c < 0x80 || (c & 0xfffff800) == 0xd800 || (c & 0xfffffffe) == 0xfffe)
        c = 0xfffd;
    return c;
}

uint32_t foldedChar(uint32_t c, bool noCase)
{
    return noCase && c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// A GLOB character class "[...]", read as the engine reads it.
struct CharClass {
    bool invert = false;
    bool bracketFirst = false; // "[]...]": ']' belongs to it
    std::vector<std::pair<uint32_t, uint32_t>> ranges; // a lone character c is (c, c)

    bool holds(uint32_t c) const
    {
        bool seen = bracketFirst && c == ']';
        for (const auto &[low, high] : ranges)
            seen = seen || (c >= low && c <= high);
        return seen != invert;
    }
};

// What one character of the value must be at one place of the pattern.
struct PatternToken {
    enum Kind : uint8_t { Literal, Any, Class } kind;
    uint32_t value; // the folded character, or the class's number
};

// The places of a run of tokens that a character of the value meets, found
// for every character by a lookup: the runs between two wildcards are
// searched with one bit per token (shift-and).
class RunSearch {
public:
    RunSearch(const std::vector<PatternToken> &tokens, size_t from, size_t to,
              const std::vector<CharClass> &classes, bool noCase)
        : length_(to - from)
        , words_((to - from + 63) / 64)
    {
        // Where what a token holds can change: the character line falls into
        // intervals on which every token answers the same.
        std::vector<uint64_t> bounds{0};
        for (size_t t = from; t < to; ++t) {
            const PatternToken &token = tokens[t];
            if (token.kind == PatternToken::Literal) {
                for (uint64_t c : {uint64_t(token.value), uint64_t(noCase && token.value >= 'a' && token.value <= 'z'
                                                                       ? token.value - ('a' - 'A')
                                                                       : token.value)}) {
                    bounds.push_back(c);
                    bounds.push_back(c + 1);
                }
            } else if (token.kind == PatternToken::Class) {
                const CharClass &set = classes[token.value];
                bounds.push_back(']');
                bounds.push_back(']' + 1);
                for (const auto &[low, high] : set.ranges) {
                    bounds.push_back(low);
                    bounds.push_back(uint64_t(high) + 1);
                }
            }
        }
        std::sort(bounds.begin(), bounds.end());
        bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
        while (!bounds.empty() && bounds.back() > UINT32_MAX)
            bounds.pop_back();
        starts_.assign(bounds.begin(), bounds.end());
        masks_.assign(starts_.size() * words_, 0);
        for (size_t i = 0; i < starts_.size(); ++i) {
            const uint32_t c = starts_[i];
            for (size_t t = from; t < to; ++t) {
                if (tokenHolds(tokens[t], c, classes, noCase))
                    masks_[i * words_ + (t - from) / 64] |= uint64_t(1) << ((t - from) % 64);
            }
        }
        ascii_.assign(128 * words_, 0);
        for (uint32_t c = 0; c < 128; ++c)
            std::copy_n(maskOf(c), words_, ascii_.begin() + c * words_);
    }

    static bool tokenHolds(const PatternToken &token, uint32_t c, const std::vector<CharClass> &classes, bool noCase)
    {
        switch (token.kind) {
        case PatternToken::Literal:
            return foldedChar(c, noCase) == token.value;
        case PatternToken::Any:
            return true;
        case PatternToken::Class:
            return classes[token.value].holds(c);
        }
        return false;
    }

    // The first place at or after s where the run matches; s then points
    // after it. False when it matches nowhere.
    bool find(const unsigned char *&s)
    {
        const uint64_t lastBit = uint64_t(1) << ((length_ - 1) % 64);
        if (words_ == 1) {
            uint64_t state = 0;
            while (*s) {
                const uint32_t c = readPatternChar(s);
                state = ((state << 1) | 1) & (c < 128 ? ascii_[c] : *maskOf(c));
                if (state & lastBit)
                    return true;
            }
            return false;
        }
        state_.assign(words_, 0);
        while (*s) {
            const uint32_t c = readPatternChar(s);
            const uint64_t *mask = c < 128 ? &ascii_[c * words_] : maskOf(c);
            uint64_t carry = 1;
            for (size_t w = 0; w < words_; ++w) {
                const uint64_t out = state_[w] >> 63;
                state_[w] = ((state_[w] << 1) | carry) & mask[w];
                carry = out;
            }
            if (state_[words_ - 1] & lastBit)
                return true;
        }
        return false;
    }

private:
    const uint64_t *maskOf(uint32_t c) const
    {
        const size_t i = size_t(std::upper_bound(starts_.begin(), starts_.end(), c) - starts_.begin()) - 1;
        return &masks_[i * words_];
    }

    size_t length_;
    size_t words_;
    std::vector<uint32_t> starts_; // the intervals of the character line, from 0 on
    std::vector<uint64_t> masks_;  // per interval, the tokens that hold its characters
    std::vector<uint64_t> ascii_;  // the same for each character below 128
    std::vector<uint64_t> state_;  // the tokens matched up to the character read last
};

// The longest run between two wildcards searched with one bit per token; a
// longer one is compared at every place of the value.
constexpr size_t kMostSearchedTokens = 1024;

// A pattern as tokens: runs that each match as many characters as they have
// tokens, split where a wildcard matches any number of characters.
class CompiledPattern {
public:
    CompiledPattern(const unsigned char *pattern, const PatternRules &rules, uint32_t escape)
        : rules_(rules)
        , escape_(escape)
    {
        const unsigned char *p = pattern;
        for (;;) {
            uint32_t c = readPatternChar(p);
            if (c == 0)
                break;
            if (c == rules.matchAll) {
                // Wildcards in a row make one; each matching one character
                // takes one character before the search.
                starts_.push_back(tokens_.size());
                for (;;) {
                    const unsigned char *at = p;
                    const uint32_t next = readPatternChar(p);
                    if (next == rules.matchAll)
                        continue;
                    if (next == rules.matchOne && rules.matchOne != 0) {
                        tokens_.push_back({PatternToken::Any, 0});
                        continue;
                    }
                    p = at;
                    break;
                }
                continue;
            }
            if (c == escape && escape != 0) {
                if (rules.matchSet == 0) {
                    c = readPatternChar(p);
                    if (c == 0) {
                        // An escape that ends the pattern matches nothing.
                        never_ = true;
                        break;
                    }
                    tokens_.push_back({PatternToken::Literal, foldedChar(c, rules.noCase)});
                    continue;
                }
                if (!readClass(p)) {
                    never_ = true;
                    break;
                }
                continue;
            }
            if (c == rules.matchOne)
                tokens_.push_back({PatternToken::Any, 0});
            else
                tokens_.push_back({PatternToken::Literal, foldedChar(c, rules.noCase)});
        }
        searches_.resize(starts_.size());
    }

    bool sameAs(const PatternRules &rules, uint32_t escape) const
    {
        return &rules == &rules_ && escape == escape_;
    }

    // Whether the zero-ended value matches: the first run where the value
    // begins, each run after a wildcard where it first matches, the last one
    // where the value ends. This is what the engine's comparison comes to: it
    // gives up as soon as a run after a wildcard matches nowhere further on.
    bool matches(const unsigned char *s)
    {
        if (never_)
            return false;
        const size_t firstEnd = starts_.empty() ? tokens_.size() : starts_.front();
        if (!matchHere(0, firstEnd, s))
            return false;
        if (starts_.empty())
            return *s == 0;
        for (size_t run = 0; run + 1 < starts_.size(); ++run) {
            if (!findRun(run, s))
                return false;
        }
        const size_t from = starts_.back();
        const size_t need = tokens_.size() - from;
        if (need == 0)
            return true;
        size_t left = 0;
        for (const unsigned char *q = s; *q; readPatternChar(q))
            ++left;
        if (left < need)
            return false;
        for (size_t skip = left - need; skip > 0; --skip)
            readPatternChar(s);
        return matchHere(from, tokens_.size(), s);
    }

private:
    bool readClass(const unsigned char *&p)
    {
        CharClass set;
        uint32_t prior = 0;
        uint32_t c = readPatternChar(p);
        if (c == '^') {
            set.invert = true;
            c = readPatternChar(p);
        }
        if (c == ']') {
            set.bracketFirst = true;
            c = readPatternChar(p);
        }
        while (c != 0 && c != ']') {
            if (c == '-' && p[0] != ']' && p[0] != 0 && prior > 0) {
                c = readPatternChar(p);
                set.ranges.emplace_back(prior, c);
                prior = 0;
            } else {
                set.ranges.emplace_back(c, c);
                prior = c;
            }
            c = readPatternChar(p);
        }
        if (c == 0)
            return false; // a class that is not closed matches nothing
        tokens_.push_back({PatternToken::Class, uint32_t(classes_.size())});
        classes_.push_back(std::move(set));
        return true;
    }

    // Tokens [from, to) against the characters at s, which then points after them.
    bool matchHere(size_t from, size_t to, const unsigned char *&s) const
    {
        for (size_t t = from; t < to; ++t) {
            if (*s == 0 || !RunSearch::tokenHolds(tokens_[t], readPatternChar(s), classes_, rules_.noCase))
                return false;
        }
        return true;
    }

    // The run after wildcard `run`, first matched at or after s.
    bool findRun(size_t run, const unsigned char *&s)
    {
        const size_t from = starts_[run];
        const size_t to = starts_[run + 1];
        if (to - from > kMostSearchedTokens) {
            for (const unsigned char *start = s; *start; readPatternChar(start)) {
                const unsigned char *q = start;
                if (matchHere(from, to, q)) {
                    s = q;
                    return true;
                }
            }
            return false;
        }
        if (!searches_[run])
            searches_[run] = std::make_unique<RunSearch>(tokens_, from, to, classes_, rules_.noCase);
        return searches_[run]->find(s);
    }

    const PatternRules &rules_;
    uint32_t escape_;
    std::vector<PatternToken> tokens_;
    std::vector<CharClass> classes_;
    std::vector<size_t> starts_; // where the run after each wildcard begins
    bool never_ = false;
    std::vector<std::unique_ptr<RunSearch>> searches_;
};

// like(P, V), like(P, V, E) and glob(P, V), as the engine checks their
// arguments. A pattern that stays the same from row to row is compiled once.
void patternFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (refusedForTime(context))
        return;
    const PatternRules *rules = static_cast<const PatternRules *>(sqlite3_user_data(context));
    // The engine is built to match no blob.
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB || sqlite3_value_type(argv[1]) == SQLITE_BLOB) {
        sqlite3_result_int(context, 0);
        return;
    }
    if (sqlite3_value_bytes(argv[0])
        > sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    uint32_t escape = rules->matchSet;
    const PatternRules *chosen = rules;
    PatternRules withoutEscaped = *rules;
    if (argc == 3) {
        const unsigned char *text = sqlite3_value_text(argv[2]);
        if (!text)
            return;
        size_t count = 0;
        for (const unsigned char *z = text; *z; ++count) {
            if (*z++ >= 0xc0) {
                while ((*z & 0xc0) == 0x80)
                    ++z;
            }
        }
        if (count != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = readPatternChar(text);
        if (escape == rules->matchAll || escape == rules->matchOne) {
            if (escape == withoutEscaped.matchAll)
                withoutEscaped.matchAll = 0;
            if (escape == withoutEscaped.matchOne)
                withoutEscaped.matchOne = 0;
            chosen = &withoutEscaped;
        }
    }
    const unsigned char *pattern = sqlite3_value_text(argv[0]);
    const unsigned char *value = sqlite3_value_text(argv[1]);
    if (!pattern || !value)
        return;
    auto *kept = static_cast<CompiledPattern *>(sqlite3_get_auxdata(context, 0));
    // Rules that lost a wildcard to the escape are the call's own: not kept.
    if (kept && chosen == rules && kept->sameAs(*rules, escape)) {
        sqlite3_result_int(context, kept->matches(value) ? 1 : 0);
        return;
    }
    auto compiled = std::make_unique<CompiledPattern>(pattern, *chosen, escape);
    sqlite3_result_int(context, compiled->matches(value) ? 1 : 0);
    if (chosen == rules)
        sqlite3_set_auxdata(context, 0, compiled.release(), [](void *p) { delete static_cast<CompiledPattern *>(p); });
}

} // namespace

void registerPatternFunctions(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    auto *like = const_cast<PatternRules *>(&kLikeRules);
    auto *glob = const_cast<PatternRules *>(&kGlobRules);
    sqlite3_create_function_v2(db, "like", 2, flags, like, &patternFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, like, &patternFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "glob", 2, flags, glob, &patternFunction, nullptr, nullptr, nullptr);
}

} // namespace platform::db
