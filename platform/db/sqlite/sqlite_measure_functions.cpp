#include "platform/db/sqlite/sqlite_measure_functions.h"

#include "platform/db/sqlite/sqlite_call_deadline.h"

#include <sqlite3.h>

#include <cstdint>

namespace platform::db {

namespace {

// Past one character as the engine steps over it: a byte below 0xc0 alone,
// else a lead byte and every continuation byte after it.
void skipCharacter(const unsigned char *&z)
{
    if (*z++ >= 0xc0) {
        while ((*z & 0xc0) == 0x80)
            ++z;
    }
}

// length(X): the characters of a text up to its first zero byte, the bytes of
// anything else as the engine holds it (a number as its text).
void lengthFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (refusedForTime(context))
        return;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_BLOB:
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_int(context, sqlite3_value_bytes(argv[0]));
        return;
    case SQLITE_TEXT: {
        const unsigned char *z = sqlite3_value_text(argv[0]);
        if (!z)
            return;
        int count = 0;
        while (*z) {
            skipCharacter(z);
            ++count;
        }
        sqlite3_result_int(context, count);
        return;
    }
    default:
        sqlite3_result_null(context);
    }
}

// substr(X, Y[, Z]) and substring(): characters of a text, bytes of a blob,
// counted from 1, from the end when Y is negative, backwards when Z is.
void substrFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (refusedForTime(context))
        return;
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || (argc == 3 && sqlite3_value_type(argv[2]) == SQLITE_NULL))
        return;
    const int type = sqlite3_value_type(argv[0]);
    int64_t from = sqlite3_value_int(argv[1]);
    const unsigned char *z = nullptr;
    int64_t length = 0;
    if (type == SQLITE_BLOB) {
        length = sqlite3_value_bytes(argv[0]);
        z = static_cast<const unsigned char *>(sqlite3_value_blob(argv[0]));
        if (!z)
            return;
    } else {
        z = sqlite3_value_text(argv[0]);
        if (!z)
            return;
        if (from < 0) {
            for (const unsigned char *c = z; *c; ++length)
                skipCharacter(c);
        }
    }
    int64_t count = 0;
    bool backwards = false;
    if (argc == 3) {
        count = sqlite3_value_int(argv[2]);
        if (count < 0) {
            count = -count;
            backwards = true;
        }
    } else {
        count = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
    }
    if (from < 0) {
        from += length;
        if (from < 0) {
            count += from;
            if (count < 0)
                count = 0;
            from = 0;
        }
    } else if (from > 0) {
        --from;
    } else if (count > 0) {
        --count;
    }
    if (backwards) {
        from -= count;
        if (from < 0) {
            count += from;
            from = 0;
        }
    }
    if (type != SQLITE_BLOB) {
        while (*z && from) {
            skipCharacter(z);
            --from;
        }
        const unsigned char *end = z;
        for (; *end && count; --count)
            skipCharacter(end);
        sqlite3_result_text64(context, reinterpret_cast<const char *>(z), sqlite3_uint64(end - z), SQLITE_TRANSIENT,
                              SQLITE_UTF8);
        return;
    }
    if (from + count > length) {
        count = length - from;
        if (count < 0)
            count = 0;
    }
    sqlite3_result_blob64(context, z + from, sqlite3_uint64(count), SQLITE_TRANSIENT);
}

// soundex(X): the engine's code of four characters, "?000" for a value with
// no ASCII letter. A byte's code is its low seven bits'.
void soundexFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (refusedForTime(context))
        return;
    static const unsigned char kCode[128] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 1, 2, 3, 0, 1, 2, 0, 0, 2, 2, 4, 5, 5, 0, 1, 2, 6, 2, 3, 0, 1, 0, 2, 0, 2, 0, 0, 0, 0, 0,
        0, 0, 1, 2, 3, 0, 1, 2, 0, 0, 2, 2, 4, 5, 5, 0, 1, 2, 6, 2, 3, 0, 1, 0, 2, 0, 2, 0, 0, 0, 0, 0,
    };
    const auto isLetter = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const unsigned char *in = sqlite3_value_text(argv[0]);
    if (!in)
        in = reinterpret_cast<const unsigned char *>("");
    while (*in && !isLetter(*in))
        ++in;
    if (!*in) {
        sqlite3_result_text(context, "?000", 4, SQLITE_STATIC);
        return;
    }
    char result[4];
    unsigned char previous = kCode[*in & 0x7f];
    result[0] = char(*in >= 'a' && *in <= 'z' ? *in - ('a' - 'A') : *in);
    int j = 1;
    for (; j < 4 && *in; ++in) {
        const unsigned char code = kCode[*in & 0x7f];
        if (code == 0) {
            previous = 0;
        } else if (code != previous) {
            previous = code;
            result[j++] = char('0' + code);
        }
    }
    while (j < 4)
        result[j++] = '0';
    sqlite3_result_text(context, result, 4, SQLITE_TRANSIENT);
}

} // namespace

void registerMeasureFunctions(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "length", 1, flags, nullptr, &lengthFunction, nullptr, nullptr, nullptr);
    // substring() is the engine's other name for substr() since 3.34.
    for (const char *name : {"substr", "substring"}) {
        if (sqlite3_libversion_number() < 3034000 && name[3] == 's')
            continue;
        for (int args : {2, 3})
            sqlite3_create_function_v2(db, name, args, flags, nullptr, &substrFunction, nullptr, nullptr, nullptr);
    }
    // soundex() is there only where the engine was built with it.
    if (sqlite3_compileoption_used("SOUNDEX"))
        sqlite3_create_function_v2(db, "soundex", 1, flags, nullptr, &soundexFunction, nullptr, nullptr, nullptr);
}

} // namespace platform::db
