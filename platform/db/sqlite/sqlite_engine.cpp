// The SQLite engine as a whole, apart from any connection: a new database
// file, and the bound on what the engine may allocate in this process.
#include "platform/db/driver.h"

#include "platform/db/ado_types.h"
#include "platform/db/error.h"

#include <sqlite3.h>

#include <algorithm>

namespace platform::db {

int64_t setSqliteHeapLimit(int64_t bytes)
{
    return sqlite3_hard_heap_limit64(std::max<int64_t>(bytes, 0));
}

bool createSqliteDatabase(const QString &path, Error *error)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        // Writing the header makes the file a database before any table exists.
        rc = sqlite3_exec(db, "pragma user_version = 0; vacuum", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        return fail(error, hr::kUnspecified, QStringLiteral("SQLite"), QStringLiteral("不能创建数据库文件%1:%2").arg(path, message));
    }
    sqlite3_close(db);
    return true;
}

} // namespace platform::db
