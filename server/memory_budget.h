#pragma once

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

// The bytes that request frames in flight and the replies being made and
// sent may hold, all connections together. A frame reserves what it will cost
// before its body is read, a reply as the rows it is made of are read; what
// does not fit is refused, whatever its connection's own limits allow. What a
// user's frames and replies hold together is that user's, and no user holds
// more than share(): the rest of the budget stays for everyone else.
class MemoryBudget {
public:
    explicit MemoryBudget(qint64 limit) : limit_(limit) {}

    // A reservation gives its bytes back when it goes.
    class Reservation {
    public:
        Reservation() = default;
        ~Reservation() { release(); }
        Reservation(Reservation &&other) noexcept
            : budget_(std::exchange(other.budget_, nullptr))
            , holder_(std::move(other.holder_))
            , bytes_(std::exchange(other.bytes_, 0))
        {
        }
        Reservation &operator=(Reservation &&other) noexcept
        {
            if (this != &other) {
                release();
                budget_ = std::exchange(other.budget_, nullptr);
                holder_ = std::move(other.holder_);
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
                budget_->giveBack(holder_, bytes_ - bytes);
                bytes_ = bytes;
            }
        }
        // Holds the other's bytes too (of the same budget and holder), until this one goes.
        void absorb(Reservation &&other)
        {
            if (!budget_) {
                *this = std::move(other);
                return;
            }
            if (other.budget_ == budget_ && other.holder_ == holder_) {
                bytes_ += std::exchange(other.bytes_, 0);
                other.budget_ = nullptr;
            }
        }
        void release()
        {
            if (budget_)
                budget_->giveBack(holder_, bytes_);
            budget_ = nullptr;
            bytes_ = 0;
        }

    private:
        friend class MemoryBudget;
        Reservation(MemoryBudget *budget, QString holder, qint64 bytes)
            : budget_(budget), holder_(std::move(holder)), bytes_(bytes)
        {
        }

        MemoryBudget *budget_ = nullptr;
        QString holder_;
        qint64 bytes_ = 0;
    };

    // The bytes for `holder` (a user's key; empty: nobody's, bounded by the
    // whole budget only); an empty reservation (bytes() 0) when they do not fit.
    Reservation TryReserve(qint64 bytes, const QString &holder = QString())
    {
        if (bytes <= 0)
            return Reservation();
        std::lock_guard lock(mutex_);
        if (bytes > limit_ - used_)
            return Reservation();
        if (!holder.isEmpty()) {
            qint64 &held = held_[holder];
            if (bytes > share() - held) {
                if (held == 0)
                    held_.erase(holder);
                return Reservation();
            }
            held += bytes;
        }
        used_ += bytes;
        return Reservation(this, holder, bytes);
    }

    qint64 used() const
    {
        std::lock_guard lock(mutex_);
        return used_;
    }
    qint64 usedBy(const QString &holder) const
    {
        std::lock_guard lock(mutex_);
        const auto it = held_.find(holder);
        return it == held_.end() ? 0 : it->second;
    }
    qint64 limit() const { return limit_; }
    // The most one holder may hold: an eighth of the budget is always left to others.
    qint64 share() const { return limit_ - limit_ / 8; }

private:
    void giveBack(const QString &holder, qint64 bytes)
    {
        std::lock_guard lock(mutex_);
        used_ -= bytes;
        if (holder.isEmpty())
            return;
        const auto it = held_.find(holder);
        if (it != held_.end() && (it->second -= bytes) <= 0)
            held_.erase(it);
    }

    const qint64 limit_;
    mutable std::mutex mutex_;
    qint64 used_ = 0;
    std::map<QString, qint64> held_; // by holder, while it holds any
};
