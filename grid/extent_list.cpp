/*
 * Keeps a list of sizes with a running total and prefix sums computed lazily. Edits adjust total_
 * and lower valid_, the first index whose sum may be stale. Before and LowerBound then extend the
 * sums only as far as they need. For sizes {10, 20, 30} the sums are {0, 10, 30, 60}, Before(2) is
 * 30 and LowerBound(15) is 2.
 */
#include "grid/extent_list.h"

#include <algorithm>

void ExtentList::Invalidate(int from)
{
    valid_ = std::min(valid_, from);
    // sums_ stays one longer than sizes_, so sums_[i] is the total of the first i sizes.
    sums_.resize(sizes_.size() + 1);
}

void ExtentList::Update(int upTo) const
{
    for (int i = valid_; i < upTo; ++i)
        sums_[size_t(i) + 1] = sums_[size_t(i)] + sizes_[size_t(i)];
    valid_ = std::max(valid_, upTo);
}

void ExtentList::Set(int index, int size)
{
    // The difference is taken in qint64, so a large total does not overflow int.
    total_ += qint64(size) - sizes_[size_t(index)];
    sizes_[size_t(index)] = size;
    Invalidate(index);
}

void ExtentList::Insert(int index, int size)
{
    sizes_.insert(sizes_.begin() + index, size);
    total_ += size;
    Invalidate(index);
}

void ExtentList::Remove(int index)
{
    total_ -= sizes_[size_t(index)];
    sizes_.erase(sizes_.begin() + index);
    Invalidate(index);
}

void ExtentList::Resize(int count, int size)
{
    const int old = Count();
    for (int i = count; i < old; ++i)
        total_ -= sizes_[size_t(i)];
    if (count > old)
        total_ += qint64(count - old) * size;
    sizes_.resize(size_t(count), size);
    Invalidate(std::min(old, count));
}

void ExtentList::Fill(int size)
{
    std::fill(sizes_.begin(), sizes_.end(), size);
    total_ = qint64(Count()) * size;
    Invalidate(0);
}

void ExtentList::Clear()
{
    sizes_.clear();
    total_ = 0;
    Invalidate(0);
}

void ExtentList::Swap(int a, int b)
{
    std::swap(sizes_[size_t(a)], sizes_[size_t(b)]);
    Invalidate(std::min(a, b));
}

qint64 ExtentList::Before(int index) const
{
    Update(index);
    return sums_[size_t(index)];
}

int ExtentList::LowerBound(qint64 sum) const
{
    Update(Count());
    const auto at = std::lower_bound(sums_.begin(), sums_.end(), sum);
    return int(at - sums_.begin());
}
