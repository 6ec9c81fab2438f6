#pragma once

#include <QMutex>

#include <utility>

// A process-wide value that any thread reads or replaces whole, under a lock.
// Holders keep it in a never-destroyed object, since detached request workers may
// still read it while the program exits.
template <typename T>
class SharedValue {
public:
    T get() const
    {
        QMutexLocker lock(&mutex_);
        return value_;
    }
    void set(T value)
    {
        QMutexLocker lock(&mutex_);
        value_ = std::move(value);
    }

private:
    mutable QMutex mutex_;
    T value_{};
};
