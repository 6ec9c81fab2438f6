/*
 * Keeps one process-wide counter that readers load with acquire ordering and that each noted
 * schema change raises by one.
 */
#include "platform/db/schema_generation.h"

#include <atomic>

namespace platform::db {

namespace {
// Starts at zero, and only noteSchemaChange changes it.
std::atomic<uint64_t> g_generation{0};
}

uint64_t schemaGeneration()
{
    return g_generation.load(std::memory_order_acquire);
}

void noteSchemaChange()
{
    g_generation.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace platform::db
