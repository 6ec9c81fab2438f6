#pragma once

#include <cstdint>

struct sqlite3;

namespace platform::db::sqlite {

// SQLite looks at an interrupt only where its program loops: what a
// statement does between two such places (the terms of one row, its constant
// parts) runs to its end, and comparing, converting or copying a value there
// takes time in proportion to the value. A restricted statement's values are
// therefore bounded by the length of its program: its steps times its longest
// value stay within kRestrictedValueWork bytes, about a second of such work,
// so that a statement of a few steps reads and writes values of megabytes and
// one of thousands of terms only short ones. The engine refuses a longer value
// ("string or blob too big") as it makes, reads or is given it.
inline constexpr int64_t kRestrictedValueWork = int64_t(256) << 20;

// The steps of the program of the one statement in `bytes` bytes of SQL at
// `sql`, as EXPLAIN lists them; -1 when they cannot be told.
int ProgramSteps(sqlite3 *db, const char *sql, int bytes);

// The longest value a restricted statement of that many steps may hold, at
// most `most`.
int64_t RestrictedValueBytes(int steps, int64_t most);

// While it lives, the connection's longest value is `bytes` (none: the
// connection's own); then the connection's own again.
class ValueLengthScope {
public:
    ValueLengthScope(sqlite3 *db, int64_t bytes);
    ~ValueLengthScope();
    ValueLengthScope(const ValueLengthScope &) = delete;
    ValueLengthScope &operator=(const ValueLengthScope &) = delete;

private:
    sqlite3 *db_;
    int previous_ = -1;
};

} // namespace platform::db::sqlite
