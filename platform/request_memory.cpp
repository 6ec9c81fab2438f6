#include "platform/request_memory.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace platform {

// What one request holds. Measures of rows that outlive the request still
// give their bytes back here, where nobody reads them any more.
struct RequestMemoryScope::Account {
    std::function<bool(int64_t)> fits;
    QString refusal;
    int64_t rowByteCost = 1;
    std::atomic<int64_t> held{0};
};

namespace {
thread_local RequestMemoryScope *t_scope = nullptr;
} // namespace

RequestMemoryScope::RequestMemoryScope(std::function<bool(int64_t heldBytes)> fits, QString refusal,
                                       int64_t rowByteCost)
    : account_(std::make_shared<Account>())
    , previous_(t_scope)
{
    account_->fits = std::move(fits);
    account_->refusal = std::move(refusal);
    account_->rowByteCost = std::max<int64_t>(rowByteCost, 1);
    t_scope = this;
}

RequestMemoryScope::~RequestMemoryScope()
{
    t_scope = previous_;
}

bool requestMemoryMeasured()
{
    return t_scope != nullptr;
}

ResultMeasure::ResultMeasure(ResultMeasure &&other) noexcept
    : account_(std::move(other.account_))
    , bytes_(std::exchange(other.bytes_, 0))
{
}

ResultMeasure &ResultMeasure::operator=(ResultMeasure &&other) noexcept
{
    if (this != &other) {
        release();
        account_ = std::move(other.account_);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

bool ResultMeasure::hold(int64_t bytes, QString *refusal)
{
    // Counted in the request being read now: a measure kept from an earlier
    // one leaves that one first.
    if (!t_scope) {
        release();
        return true;
    }
    if (account_ != t_scope->account_) {
        release();
        account_ = t_scope->account_;
    }
    const int64_t more = bytes - bytes_;
    if (more > 0 && !account_->fits(account_->held.load() + more)) {
        if (refusal)
            *refusal = account_->refusal;
        return false;
    }
    account_->held.fetch_add(more);
    bytes_ = bytes;
    return true;
}

bool ResultMeasure::holdEngineBytes(int64_t bytes, QString *refusal)
{
    const int64_t cost = t_scope ? t_scope->account_->rowByteCost : 1;
    return hold((bytes + cost - 1) / cost, refusal);
}

void ResultMeasure::release()
{
    if (account_)
        account_->held.fetch_sub(bytes_);
    account_.reset();
    bytes_ = 0;
}

} // namespace platform
