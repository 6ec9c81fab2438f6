#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <utility>

// The bytes that request frames in flight and the replies being made and
// sent may hold, all connections together. A frame reserves what it will cost
// before its body is read, a reply as the rows it is made of are read; what
// does not fit is refused, whatever its connection's own limits allow.
class MemoryBudget {
public:
    explicit MemoryBudget(qint64 limit) : limit_(limit) {}

    // A reservation gives its bytes back when it goes.
    class Reservation {
    public:
        Reservation() = default;
        Reservation(MemoryBudget *budget, qint64 bytes) : budget_(budget), bytes_(bytes) {}
        ~Reservation() { release(); }
        Reservation(Reservation &&other) noexcept
            : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}
        Reservation &operator=(Reservation &&other) noexcept
        {
            if (this != &other) {
                release();
                budget_ = std::exchange(other.budget_, nullptr);
                bytes_ = std::exchange(other.bytes_, 0);
            }
            return *this;
        }
        Reservation(const Reservation &) = delete;
        Reservation &operator=(const Reservation &) = delete;

        qint64 bytes() const { return bytes_; }
        // Gives back what is held beyond `bytes`.
        void shrinkTo(qint64 bytes)
        {
            bytes = std::max<qint64>(bytes, 0);
            if (budget_ && bytes < bytes_) {
                budget_->used_.fetch_sub(bytes_ - bytes);
                bytes_ = bytes;
            }
        }
        // Holds the other's bytes too (of the same budget), until this one goes.
        void absorb(Reservation &&other)
        {
            if (!budget_) {
                *this = std::move(other);
                return;
            }
            if (other.budget_ == budget_) {
                bytes_ += std::exchange(other.bytes_, 0);
                other.budget_ = nullptr;
            }
        }
        void release()
        {
            if (budget_)
                budget_->used_.fetch_sub(bytes_);
            budget_ = nullptr;
            bytes_ = 0;
        }

    private:
        MemoryBudget *budget_ = nullptr;
        qint64 bytes_ = 0;
    };

    // An empty reservation (bytes() 0) when the bytes do not fit.
    Reservation TryReserve(qint64 bytes)
    {
        qint64 used = used_.load();
        do {
            if (bytes > limit_ - used)
                return Reservation();
        } while (!used_.compare_exchange_weak(used, used + bytes));
        return Reservation(this, bytes);
    }

    qint64 used() const { return used_.load(); }
    qint64 limit() const { return limit_; }

private:
    const qint64 limit_;
    std::atomic<qint64> used_{0};
};
