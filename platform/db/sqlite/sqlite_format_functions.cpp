/*
 * Replaces SQL printf() and format() with a function that forwards each call to the built-in
 * printf on a private in-memory connection, after checking the request's time. When the flag
 * behind `restricted` is set, formatWidths first totals every width and precision in the format
 * and refuses the call above kRestrictedFormatWidth. Each registered name owns one FormatState.
 * Its connection is opened and its statements are prepared on first use, then kept for later
 * calls. destroyFormatState releases them when the function is dropped.
 */
#include "platform/db/sqlite/sqlite_format_functions.h"

#include "platform/db/sqlite/sqlite_call_deadline.h"

#include <QByteArray>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::db {

namespace {

// Owned by the connection through destroyFormatState; `engine` stays null until the first call,
// and `byArgCount` is indexed by argument count.
struct FormatState {
    const bool *restricted = nullptr;
    sqlite3 *engine = nullptr;               // a private connection: the engine's own printf
    std::vector<sqlite3_stmt *> byArgCount; // "select printf(?1, .., ?n)", prepared once per n
};

void destroyFormatState(void *p)
{
    auto *state = static_cast<FormatState *>(p);
    for (sqlite3_stmt *st : state->byArgCount)
        sqlite3_finalize(st);
    sqlite3_close_v2(state->engine);
    delete state;
}

// Reads the next '*' argument and advances `used`; gives 0 once the arguments run out.
int64_t formatIntArg(sqlite3_value **argv, int argc, int &used)
{
    return used < argc ? sqlite3_value_int64(argv[used++]) : 0;
}

// What the format's widths and precisions ask of the engine together, read
// as the engine reads them: each conversion but %% and %n takes one value,
// and so does each '*'.
int64_t formatWidths(const unsigned char *format, int argc, sqlite3_value **argv)
{
    constexpr int64_t kMost = INT32_MAX;
    int64_t total = 0;
    // argv[0] is the format, so '*' values start at argv[1].
    int used = 1; // the format itself
    for (const unsigned char *c = format; c && *c; ++c) {
        if (*c != '%')
            continue;
        ++c;
        while (*c && std::strchr("-+ #!0,", *c))
            ++c;
        int64_t width = 0;
        if (*c == '*') {
            width = formatIntArg(argv, argc, used);
            ++c;
        } else {
            // Clamping at kMost keeps a long digit run from overflowing: "%99999999999d" counts as
            // INT32_MAX.
            while (*c >= '0' && *c <= '9')
                width = std::min(width * 10 + (*c++ - '0'), kMost);
        }
        int64_t precision = 0;
        if (*c == '.') {
            ++c;
            if (*c == '*') {
                precision = formatIntArg(argv, argc, used);
                ++c;
            } else {
                while (*c >= '0' && *c <= '9')
                    precision = std::min(precision * 10 + (*c++ - '0'), kMost);
            }
        }
        while (*c == 'l')
            ++c;
        if (!*c)
            break;
        // Only a consuming conversion advances `used`, so a later '*' reads the right argument: in
        // "%d%*s" the '*' reads argv[2].
        if (*c != '%' && *c != 'n')
            ++used;
        // A negative '*' value counts by its magnitude: "%*d" with -20 adds 20.
        total += std::min(width < 0 ? -width : width, kMost) + std::min(precision < 0 ? -precision : precision, kMost);
    }
    return total;
}

void formatFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (refusedForTime(context))
        return;
    auto *state = static_cast<FormatState *>(sqlite3_user_data(context));
    if (argc < 1)
        return;
    if (*state->restricted
        && formatWidths(sqlite3_value_text(argv[0]), argc, argv) > kRestrictedFormatWidth) {
        sqlite3_result_error(context, "printf的宽度和精度合计太大", -1);
        return;
    }
    sqlite3 *db = sqlite3_context_db_handle(context);
    // If opening fails, the connection is closed and reset to null so the next call tries again.
    if (!state->engine
        && sqlite3_open_v2(":memory:", &state->engine, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
               != SQLITE_OK) {
        sqlite3_close_v2(state->engine);
        state->engine = nullptr;
        sqlite3_result_error_nomem(context);
        return;
    }
    // Values as long as the connection's own may be.
    sqlite3_limit(state->engine, SQLITE_LIMIT_LENGTH, sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1));
    // Slot argc holds the statement with argc placeholders, so the vector needs argc+1 entries.
    if (state->byArgCount.size() < size_t(argc) + 1)
        state->byArgCount.resize(size_t(argc) + 1, nullptr);
    sqlite3_stmt *&st = state->byArgCount[size_t(argc)];
    if (!st) {
        // For argc 3 this builds "select printf(?1,?2,?3)".
        QByteArray sql = "select printf(?1";
        for (int i = 2; i <= argc; ++i)
            sql += ",?" + QByteArray::number(i);
        sql += ')';
        if (sqlite3_prepare_v3(state->engine, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st,
                               nullptr)
            != SQLITE_OK) {
            sqlite3_result_error(context, sqlite3_errmsg(state->engine), -1);
            // Clearing the slot makes the next call prepare the statement again.
            st = nullptr;
            return;
        }
    }
    for (int i = 0; i < argc; ++i)
        sqlite3_bind_value(st, i + 1, argv[i]);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        sqlite3_result_value(context, sqlite3_column_value(st, 0));
    else if ((rc & 0xff) == SQLITE_NOMEM)
        sqlite3_result_error_nomem(context);
    else if ((rc & 0xff) == SQLITE_TOOBIG)
        sqlite3_result_error_toobig(context);
    else
        sqlite3_result_error(context, sqlite3_errmsg(state->engine), -1);
    // Reset and clear bindings so the cached statement can run again and holds no values from this
    // call.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

} // namespace

// `restricted` is dereferenced on every call, so it must outlive both registered functions.
void registerFormatFunctions(sqlite3 *db, const bool *restricted)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    for (const char *name : {"printf", "format"}) {
        auto *state = new FormatState;
        state->restricted = restricted;
        sqlite3_create_function_v2(db, name, -1, flags, state, &formatFunction, nullptr, nullptr,
                                   &destroyFormatState);
    }
}

} // namespace platform::db
