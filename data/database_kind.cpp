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

void DetectProviderKind(const CDbHolder &holder)
{
    switch (platform::db::engineForInitString(holder.Connection().GetConnectionString())) {
    case platform::db::Engine::Sqlite:
        SetDatabaseKind(0);
        break;
    case platform::db::Engine::Postgres:
        SetDatabaseKind(1);
        break;
    case platform::db::Engine::None:
        break;
    }
}
