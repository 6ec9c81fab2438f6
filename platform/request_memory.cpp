/*
 * Charges the bytes a request holds to one account per scope, reached through a thread-local
 * pointer to the innermost scope. The account is shared: each ResultMeasure keeps it alive through
 * a shared pointer, so bytes given back after the scope ends still land in it. A measure charges
 * only the change from its last size and asks fits with the new total. Its bytes stay counted
 * until release, or, after keep, stay counted as kept until forgetKeptRequestMemory lowers them.
 */
#include "platform/request_memory.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace platform {

// What one request holds. Measures that outlive the request still give their
// bytes back here, where nobody reads them any more.
struct RequestMemoryScope::Account {
    std::function<bool(int64_t)> fits;
    QString rowsRefusal;
    QString builtRefusal;
    std::atomic<int64_t> held{0};
    std::atomic<int64_t> kept{0}; // of held: kept until the request ends
    std::atomic<uint64_t> refusals{0};
    std::atomic<bool> refused{false}; // something built did not fit
};

namespace {
thread_local RequestMemoryScope *t_scope = nullptr;
} // namespace

RequestMemoryScope::RequestMemoryScope(std::function<bool(int64_t heldBytes)> fits, QString rowsRefusal,
                                       QString refusal)
    : account_(std::make_shared<Account>())
    , previous_(t_scope)
{
    account_->fits = std::move(fits);
    account_->rowsRefusal = std::move(rowsRefusal);
    account_->builtRefusal = std::move(refusal);
    t_scope = this;
}

RequestMemoryScope::~RequestMemoryScope()
{
    t_scope = previous_;
}

QString RequestMemoryScope::refusal() const
{
    return account_->refused.load() ? account_->builtRefusal : QString();
}

int64_t RequestMemoryScope::held() const
{
    return account_->held.load();
}

bool requestMemoryMeasured()
{
    return t_scope != nullptr;
}

QString requestMemoryRefusal()
{
    return t_scope ? t_scope->refusal() : QString();
}

uint64_t requestMemoryRefusals()
{
    return t_scope ? t_scope->account_->refusals.load() : 0;
}

QString requestRowsRefusal()
{
    return t_scope ? t_scope->account_->rowsRefusal : QString();
}

void forgetKeptRequestMemory(int64_t bytes)
{
    if (!t_scope || bytes <= 0)
        return;
    RequestMemoryScope::Account &account = *t_scope->account_;
    // Clamped to what was kept, so bytes still charged by live measures are never taken off.
    const int64_t forgotten = std::min(bytes, account.kept.load());
    account.kept.fetch_sub(forgotten);
    account.held.fetch_sub(forgotten);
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

bool ResultMeasure::take(int64_t bytes, Kind kind, QString *refusal)
{
    // Counted in the request being served now: a measure kept from an
    // earlier one leaves that one first.
    if (!t_scope) {
        release();
        return true;
    }
    // The bytes leave the old account before the new one is charged.
    if (account_ != t_scope->account_) {
        release();
        account_ = t_scope->account_;
    }
    RequestMemoryScope::Account &account = *account_;
    // Example: a measure at 1000 asked for 1500 checks fits(held + 500); asked for 600, more is
    // -400 and held drops without any check.
    const int64_t more = bytes - bytes_;
    // A refused request grows no more, whatever grows.
    if (more > 0 && (account.refused.load() || !account.fits(account.held.load() + more))) {
        // An attempt fails quietly: no refusal is counted and nothing is marked.
        if (kind == Kind::Attempt)
            return false;
        account.refusals.fetch_add(1);
        // Only something built marks the whole request refused; refused rows are counted, but
        // later growth may still succeed.
        if (kind == Kind::Built)
            account.refused.store(true);
        if (refusal)
            *refusal = kind == Kind::Built ? account.builtRefusal : account.rowsRefusal;
        return false;
    }
    account.held.fetch_add(more);
    bytes_ = bytes;
    return true;
}

bool ResultMeasure::hold(int64_t bytes, QString *refusal)
{
    return take(bytes, Kind::Rows, refusal);
}

bool ResultMeasure::grow(int64_t bytes)
{
    return take(bytes, Kind::Built, nullptr);
}

bool ResultMeasure::tryGrow(int64_t bytes)
{
    return take(bytes, Kind::Attempt, nullptr);
}

void ResultMeasure::keep()
{
    // Held is left as it was, and dropping the account keeps the destructor from subtracting the
    // kept bytes.
    if (account_)
        account_->kept.fetch_add(bytes_);
    account_.reset();
    bytes_ = 0;
}

void ResultMeasure::release()
{
    if (account_)
        account_->held.fetch_sub(bytes_);
    account_.reset();
    bytes_ = 0;
}

} // namespace platform
