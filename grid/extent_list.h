#pragma once

#include <QtGlobal>

#include <vector>

// The heights of a grid's rows (or the widths of its columns) with their running
// sums, so that the place of a row and the row at a place are found by lookup
// instead of adding sizes from row 0 on every paint and pointer move. A change
// marks the sums stale from the changed index on; the next lookup brings them up
// to date once, so loading row after row costs nothing until the grid is drawn.
class ExtentList {
public:
    int Count() const { return int(sizes_.size()); }
    int At(int index) const { return sizes_[size_t(index)]; }

    void Set(int index, int size);
    // `index` equal to Count() appends.
    void Insert(int index, int size);
    void Remove(int index);
    // Cuts or grows to `count`, new entries of `size`.
    void Resize(int count, int size);
    // Every entry becomes `size`.
    void Fill(int size);
    void Clear();
    // Exchanges two entries.
    void Swap(int a, int b);

    qint64 Total() const { return total_; }
    // The sum of the sizes before `index` (0 to Count()).
    qint64 Before(int index) const;
    // The sum of the sizes from `from` up to, not including, `to`.
    qint64 Span(int from, int to) const { return Before(to) - Before(from); }
    // The smallest index k (0 to Count()) whose Before(k) is at least `sum`;
    // Count() + 1 when even the whole list falls short.
    int LowerBound(qint64 sum) const;

private:
    void Invalidate(int from);
    void Update(int upTo) const;

    std::vector<int> sizes_;
    // sums_[i] is the sum of sizes_[0 .. i-1]; entries up to valid_ are right.
    mutable std::vector<qint64> sums_{0};
    mutable int valid_ = 0;
    qint64 total_ = 0;
};
