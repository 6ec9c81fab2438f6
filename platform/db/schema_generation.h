#pragma once

#include <cstdint>

namespace platform::db {

// A count that moves whenever this process changes tables: a statement that
// creates, alters or drops something, the schema upgrade, a saved design.
// What a connection keeps about tables (keys, generated columns, names) it
// reads again once the count has moved.
uint64_t schemaGeneration();
void noteSchemaChange();

} // namespace platform::db
