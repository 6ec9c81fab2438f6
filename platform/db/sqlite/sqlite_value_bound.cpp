#include "platform/db/sqlite/sqlite_value_bound.h"

#include <QByteArray>

#include <sqlite3.h>

#include <algorithm>

namespace platform::db::sqlite {

namespace {

// Where the steps cannot be told: as many as a long statement has.
constexpr int kUnknownSteps = 100000;

// Short enough for any statement still to run, and long enough for the
// values of an ordinary row.
constexpr int64_t kShortestBound = 1024;

} // namespace

int ProgramSteps(sqlite3 *db, const char *sql, int bytes)
{
    const QByteArray explain = QByteArrayLiteral("explain ") + QByteArray(sql, bytes);
    sqlite3_stmt *listing = nullptr;
    if (sqlite3_prepare_v3(db, explain.constData(), int(explain.size()), 0, &listing, nullptr) != SQLITE_OK || !listing) {
        sqlite3_finalize(listing);
        return -1;
    }
    int steps = 0;
    int rc;
    while ((rc = sqlite3_step(listing)) == SQLITE_ROW)
        ++steps;
    sqlite3_finalize(listing);
    return rc == SQLITE_DONE ? steps : -1;
}

int64_t RestrictedValueBytes(int steps, int64_t most)
{
    const int64_t bound = kRestrictedValueWork / std::max(steps > 0 ? steps : kUnknownSteps, 1);
    return std::min(most, std::max(bound, kShortestBound));
}

ValueLengthScope::ValueLengthScope(sqlite3 *db, int64_t bytes)
    : db_(db)
{
    if (!db_ || bytes <= 0)
        return;
    previous_ = sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, -1);
    if (bytes < previous_)
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, int(bytes));
}

ValueLengthScope::~ValueLengthScope()
{
    if (db_ && previous_ >= 0)
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, previous_);
}

} // namespace platform::db::sqlite
