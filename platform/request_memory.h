#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// The one account of what the calling thread's request holds while it lives
// (the application server's memory budget, the user's share of it): the rows
// it reads, and everything it builds from its text and its rows (parsed
// documents, lists split from it, filled texts, the reply document, its
// archive and frame, report pages), each counted by what it really holds as
// it grows, before it grows. Every builder charges it through a ResultMeasure.
// Outside a scope nothing is counted.
class RequestMemoryScope {
public:
    // `fits(heldBytes)`: whether the request may hold that many bytes in all.
    // `rowsRefusal`: what a statement whose rows do not fit fails with (its
    // caller says so in its reply); `refusal`: what the request is told when
    // anything else it builds does not fit (the request stops, and is refused).
    RequestMemoryScope(std::function<bool(int64_t heldBytes)> fits, QString rowsRefusal, QString refusal);
    ~RequestMemoryScope();
    RequestMemoryScope(const RequestMemoryScope &) = delete;
    RequestMemoryScope &operator=(const RequestMemoryScope &) = delete;

    // Why the request was refused: something it built would not fit. Empty
    // while nothing was.
    QString refusal() const;
    // What the request holds now.
    int64_t held() const;

    struct Account;

private:
    friend class ResultMeasure;
    friend QString requestMemoryRefusal();
    friend uint64_t requestMemoryRefusals();
    friend QString requestRowsRefusal();
    friend void forgetKeptRequestMemory(int64_t bytes);
    std::shared_ptr<Account> account_;
    RequestMemoryScope *previous_;
};

// Whether the calling thread's reading is measured (a scope lives): where it
// is, rows are read as they come, so that a result past the budget is
// refused before it is held whole.
bool requestMemoryMeasured();

// Why the calling thread's request was refused for its memory (something it
// built would not fit); empty when it was not, or outside a scope. Once
// refused, nothing of the request grows any more: whoever builds stops.
QString requestMemoryRefusal();

// How often the calling thread's request was refused memory so far, rows
// included: a caller compares it before and after a step to tell whether the
// step failed for the budget (and not, say, for an error of its statement).
uint64_t requestMemoryRefusals();
// What a result of the calling thread's request that does not fit is refused
// with; empty outside a scope.
QString requestRowsRefusal();

// Bytes kept for the calling thread's request (ResultMeasure::keep: its
// reply's texts) are let go, their texts freed; never more than were kept.
void forgetKeptRequestMemory(int64_t bytes);

// The bytes one thing of the request holds (a result's rows, a document, a
// text being filled), counted in the account of the request of the thread
// that measured it for as long as the measure lives, or, once kept, until the
// request ends. Outside a scope it counts nothing. Let go from any thread.
class ResultMeasure {
public:
    ResultMeasure() = default;
    ~ResultMeasure() { release(); }
    ResultMeasure(ResultMeasure &&other) noexcept;
    ResultMeasure &operator=(ResultMeasure &&other) noexcept;
    ResultMeasure(const ResultMeasure &) = delete;
    ResultMeasure &operator=(const ResultMeasure &) = delete;

    // Rows: whether the request takes this measure grown to `bytes` in all,
    // beside everything else it holds; false with the rows' refusal, the
    // measure then keeping what it held. The caller says so in its reply.
    bool hold(int64_t bytes, QString *refusal);
    // As hold(), for memory the engine holds while the request's statement runs.
    bool holdEngineBytes(int64_t bytes, QString *refusal) { return hold(bytes, refusal); }
    // What the request builds: whether it may grow to `bytes` in all; false
    // once it would not fit, the request then refused (requestMemoryRefusal)
    // and the measure keeping what it held. Shrinking always succeeds.
    bool grow(int64_t bytes);
    // As grow() for room taken ahead of need (an estimate): false when it
    // would not fit, and no refusal of anything.
    bool tryGrow(int64_t bytes);
    // The bytes stay counted until the request ends: what was built goes on
    // into its reply.
    void keep();
    void release();
    int64_t bytes() const { return bytes_; }

private:
    enum class Kind { Rows, Built, Attempt };
    bool take(int64_t bytes, Kind kind, QString *refusal);

    std::shared_ptr<RequestMemoryScope::Account> account_;
    int64_t bytes_ = 0;
};

// What one structure of the request holds as it grows piece by piece (the
// entries of a list read from the request, the nodes of a parsed filter),
// counted in the request's memory in steps as the pieces are added.
class GrowingMeasure {
public:
    // Counts `bytes` more; false once they would not fit (the request is
    // then refused, and whoever builds stops).
    bool add(int64_t bytes)
    {
        held_ += bytes;
        if (held_ <= measure_.bytes())
            return true;
        return measure_.grow(held_ + kStep);
    }
    void release()
    {
        measure_.release();
        held_ = 0;
    }
    // Counted until the request ends (what was built is handed on).
    void keep()
    {
        measure_.keep();
        held_ = 0;
    }
    int64_t held() const { return held_; }

private:
    static constexpr int64_t kStep = int64_t(64) << 10;
    ResultMeasure measure_;
    int64_t held_ = 0;
};

// What one entry of a list of texts takes: its place and its text's block.
constexpr int64_t listedTextBytes(int64_t units)
{
    return 24 + (units > 0 ? 32 + 2 * units : 0);
}
// What one entry of a hash takes beside its key and value: its node and bucket.
constexpr int64_t kHashEntryBytes = 48;

// The bytes a text of that many UTF-16 units takes on the heap (its header
// and its units).
constexpr int64_t textBytes(int64_t units)
{
    return units > 0 ? 32 + 2 * units : 0;
}

} // namespace platform
