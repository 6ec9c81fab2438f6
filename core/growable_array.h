#pragma once

#include <QtGlobal>

#include <algorithm>
#include <utility>
#include <vector>

// A growable array of values with the class library's array rules: elements are
// stored by value, adding copies, and removing or shrinking destroys the elements
// cut off. Storage grows by a step of one eighth of the current count, at least 4
// and at most 1024 elements, unless a step of its own was set; emptying it frees
// the storage.
template <class T>
class GrowableArray {
public:
    GrowableArray() = default;
    GrowableArray(const GrowableArray &other) { *this = other; }
    GrowableArray &operator=(const GrowableArray &other)
    {
        if (this != &other) {
            RemoveAll();
            Reserve(other.GetSize());
            items_ = other.items_;
        }
        return *this;
    }

    qsizetype GetSize() const { return qsizetype(items_.size()); }
    qsizetype GetCount() const { return GetSize(); }
    bool IsEmpty() const { return items_.empty(); }
    // The number of elements the storage holds before it has to grow again.
    qsizetype GetAllocatedSize() const { return allocated_; }

    T &operator[](qsizetype index) { return items_[size_t(index)]; }
    const T &operator[](qsizetype index) const { return items_[size_t(index)]; }
    T &ElementAt(qsizetype index) { return items_[size_t(index)]; }
    const T &GetAt(qsizetype index) const { return items_[size_t(index)]; }

    // Appends a copy; the new element's index.
    qsizetype Add(const T &item)
    {
        GrowTo(GetSize() + 1);
        items_.push_back(item);
        return GetSize() - 1;
    }

    // Elements added at the end are default-constructed; elements cut off are destroyed.
    // A non-negative step replaces the default growth step.
    void SetSize(qsizetype newSize, qsizetype growBy = -1)
    {
        if (growBy >= 0)
            growBy_ = growBy;
        if (newSize <= 0) {
            RemoveAll();
            return;
        }
        GrowTo(newSize);
        items_.resize(size_t(newSize));
    }

    void RemoveAt(qsizetype index, qsizetype count = 1)
    {
        if (index < 0 || count <= 0 || index >= GetSize())
            return;
        const auto first = items_.begin() + index;
        items_.erase(first, first + std::min(count, GetSize() - index));
    }

    void RemoveAll()
    {
        std::vector<T>().swap(items_);
        allocated_ = 0;
    }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    void Reserve(qsizetype count)
    {
        if (count <= allocated_)
            return;
        items_.reserve(size_t(count));
        allocated_ = count;
    }

    void GrowTo(qsizetype newSize)
    {
        if (newSize <= allocated_)
            return;
        if (allocated_ == 0) {
            Reserve(std::max(newSize, growBy_));
            return;
        }
        qsizetype step = growBy_;
        if (step == 0)
            step = std::clamp<qsizetype>(GetSize() / 8, 4, 1024);
        Reserve(std::max(newSize, allocated_ + step));
    }

    std::vector<T> items_;
    qsizetype allocated_ = 0;
    qsizetype growBy_ = 0;
};
