#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// While it lives, what the calling thread's request holds of the rows it read
// is measured against `fits` (the application server's memory budget, for the
// reply made of them): every result the request holds at once, and what it
// built from results already gone, together (see ResultMeasure). A result
// that does not fit fails its statement with `refusal` instead of growing.
class RequestMemoryScope {
public:
    // `rowByteCost`: what `fits` counts for each byte of rows (a reply made of
    // them costs more than the rows), so that bytes the engine holds for the
    // request (ResultMeasure::holdEngineBytes) are counted as what they are.
    RequestMemoryScope(std::function<bool(int64_t heldBytes)> fits, QString refusal, int64_t rowByteCost = 1);
    ~RequestMemoryScope();
    RequestMemoryScope(const RequestMemoryScope &) = delete;
    RequestMemoryScope &operator=(const RequestMemoryScope &) = delete;

    struct Account;

private:
    friend class ResultMeasure;
    std::shared_ptr<Account> account_;
    RequestMemoryScope *previous_;
};

// Whether the calling thread's reading is measured (a scope lives): where it
// is, rows are read as they come, so that a result past the budget is
// refused before it is held whole.
bool requestMemoryMeasured();

// The bytes one result holds (or a reply built from results), counted in the
// request's memory of the thread that measured it for as long as the measure
// lives; outside a scope it counts nothing. Rows let go from any thread.
class ResultMeasure {
public:
    ResultMeasure() = default;
    ~ResultMeasure() { release(); }
    ResultMeasure(ResultMeasure &&other) noexcept;
    ResultMeasure &operator=(ResultMeasure &&other) noexcept;
    ResultMeasure(const ResultMeasure &) = delete;
    ResultMeasure &operator=(const ResultMeasure &) = delete;

    // Whether the request takes this measure grown to `bytes` in all, beside
    // everything else it holds; false with the scope's refusal, the measure
    // then keeping what it held.
    bool hold(int64_t bytes, QString *refusal);
    // As hold(), for memory the engine holds while the request's statement
    // runs (SQLite's heap): counted byte for byte, not as rows of a reply.
    bool holdEngineBytes(int64_t bytes, QString *refusal);
    void release();

private:
    std::shared_ptr<RequestMemoryScope::Account> account_;
    int64_t bytes_ = 0;
};

} // namespace platform
