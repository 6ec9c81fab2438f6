#include "platform/db/sqlite/sqlite_search_functions.h"

#include "platform/db/sqlite/sqlite_call_deadline.h"

#include <sqlite3.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace platform::db {

namespace {

// instr() and replace() as the engine defines them, but found with memmem,
// which takes time in proportion to the bytes: the engine's own compare the
// whole needle at every place, and a large value keeps the call (which looks
// at no interrupt) busy for hours.
void instrFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (refusedForTime(context))
        return;
    const int haystackType = sqlite3_value_type(argv[0]);
    const int needleType = sqlite3_value_type(argv[1]);
    if (haystackType == SQLITE_NULL || needleType == SQLITE_NULL)
        return;
    const bool text = haystackType != SQLITE_BLOB || needleType != SQLITE_BLOB;
    // A blob read as text beside a text is read from a copy: the argument keeps its type.
    const bool mixed = text && (haystackType == SQLITE_BLOB || needleType == SQLITE_BLOB);
    const std::unique_ptr<sqlite3_value, void (*)(sqlite3_value *)> haystackCopy(
        mixed ? sqlite3_value_dup(argv[0]) : nullptr, sqlite3_value_free);
    const std::unique_ptr<sqlite3_value, void (*)(sqlite3_value *)> needleCopy(
        mixed ? sqlite3_value_dup(argv[1]) : nullptr, sqlite3_value_free);
    sqlite3_value *const haystackValue = mixed ? haystackCopy.get() : argv[0];
    sqlite3_value *const needleValue = mixed ? needleCopy.get() : argv[1];
    if (!haystackValue || !needleValue) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const auto bytesOf = [text](sqlite3_value *value) {
        return static_cast<const unsigned char *>(text ? static_cast<const void *>(sqlite3_value_text(value))
                                                       : sqlite3_value_blob(value));
    };
    const unsigned char *haystack = bytesOf(haystackValue);
    const int64_t haystackSize = sqlite3_value_bytes(haystackValue);
    const unsigned char *needle = bytesOf(needleValue);
    const int64_t needleSize = sqlite3_value_bytes(needleValue);
    if (needleSize <= 0) {
        sqlite3_result_int64(context, 1);
        return;
    }
    if (!needle || (haystackSize > 0 && !haystack)) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const auto continuation = [](unsigned char c) { return (c & 0xc0) == 0x80; };
    // A text needle that begins with a continuation byte matches only at the
    // start: every later place the engine compares at begins a character.
    // (Skipping its matches one by one would search again from each.)
    if (text && continuation(needle[0])) {
        const bool atStart = needleSize <= haystackSize && std::memcmp(haystack, needle, size_t(needleSize)) == 0;
        sqlite3_result_int64(context, atStart ? 1 : 0);
        return;
    }
    int64_t from = 0;
    while (from + needleSize <= haystackSize) {
        const void *found = memmem(haystack + from, size_t(haystackSize - from), needle, size_t(needleSize));
        if (!found)
            break;
        const int64_t at = static_cast<const unsigned char *>(found) - haystack;
        // A text matches where a character starts, and is counted in characters.
        if (text && at > 0 && continuation(haystack[at])) {
            from = at + 1;
            continue;
        }
        int64_t position = 1;
        if (!text)
            position += at;
        else
            for (int64_t i = 1; i <= at; ++i)
                position += continuation(haystack[i]) ? 0 : 1;
        sqlite3_result_int64(context, position);
        return;
    }
    sqlite3_result_int64(context, 0);
}

void replaceFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (refusedForTime(context))
        return;
    const auto *subject = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    if (!subject)
        return;
    const int64_t subjectSize = sqlite3_value_bytes(argv[0]);
    const auto *pattern = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    if (!pattern)
        return;
    if (pattern[0] == 0) {
        sqlite3_result_text64(context, subject, sqlite3_uint64(subjectSize), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    const int64_t patternSize = sqlite3_value_bytes(argv[1]);
    const auto *replacement = reinterpret_cast<const char *>(sqlite3_value_text(argv[2]));
    if (!replacement)
        return;
    const int64_t replacementSize = sqlite3_value_bytes(argv[2]);
    const int64_t most = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
    // The value as it grows: as long as the subject at first, however many
    // (short) matches it has.
    std::string out;
    out.reserve(size_t(std::min(subjectSize, most)));
    int64_t from = 0;
    while (from < subjectSize) {
        const void *found = patternSize <= subjectSize - from
                                ? memmem(subject + from, size_t(subjectSize - from), pattern, size_t(patternSize))
                                : nullptr;
        const int64_t at = found ? static_cast<const char *>(found) - subject : subjectSize;
        if (int64_t(out.size()) + (at - from) + (found ? replacementSize : 0) > most) {
            sqlite3_result_error_toobig(context);
            return;
        }
        out.append(subject + from, size_t(at - from));
        if (!found)
            break;
        out.append(replacement, size_t(replacementSize));
        from = at + patternSize;
    }
    sqlite3_result_text64(context, out.data(), sqlite3_uint64(out.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

void registerSearchFunctions(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "instr", 2, flags, nullptr, &instrFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "replace", 3, flags, nullptr, &replaceFunction, nullptr, nullptr, nullptr);
}

} // namespace platform::db
