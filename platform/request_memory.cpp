#include "platform/request_memory.h"

namespace platform {

namespace {
thread_local RequestMemoryScope *t_scope = nullptr;
} // namespace

RequestMemoryScope::RequestMemoryScope(std::function<bool(int64_t resultBytes)> fits, QString refusal)
    : take_(std::move(fits))
    , refusal_(std::move(refusal))
    , previous_(t_scope)
{
    t_scope = this;
}

RequestMemoryScope::~RequestMemoryScope()
{
    t_scope = previous_;
}

bool resultFits(int64_t bytes, QString *refusal)
{
    if (!t_scope || bytes <= 0 || t_scope->take_(bytes))
        return true;
    if (refusal)
        *refusal = t_scope->refusal_;
    return false;
}

} // namespace platform
