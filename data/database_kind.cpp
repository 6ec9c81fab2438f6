/*
 * Keeps the process-wide dialect in an atomic, so any thread can read or set it, and maps a
 * connection string's engine to 0 or 1.
 */
#include "data/database_kind.h"

#include "data/db_holder.h"
#include "platform/db/init_string.h"

#include <atomic>

namespace {
std::atomic<int> kind{0};
}

int DatabaseKind()
{
    return kind.load();
}

void SetDatabaseKind(int value)
{
    kind.store(value);
}

int DatabaseKindOf(const QString &connectionString)
{
    switch (platform::db::engineForInitString(connectionString)) {
    case platform::db::Engine::Sqlite:
        return 0;
    case platform::db::Engine::Postgres:
        return 1;
    case platform::db::Engine::None:
        // Falls through to -1, which DetectProviderKind ignores.
        break;
    }
    return -1;
}

void DetectProviderKind(const CDbHolder &holder)
{
    const int found = DatabaseKindOf(holder.Connection().GetConnectionString());
    if (found >= 0)
        SetDatabaseKind(found);
}
