/*
 * Keeps element entries in segments of up to 65536 each; every segment but the last is full, and
 * the last holds only the remaining entries. GrowIndex charges the request's memory measure before
 * it allocates, and it adds at most one segment per call, so GrowTo calls it in a loop. CopyFrom
 * and Release rebuild or drop the whole index together with its measure.
 */
#include "core/xml_element_index.h"

#include <algorithm>

int ElementIndex::SegmentCapacity(size_t segment) const
{
    if (count_ == 0)
        return 0;
    // Example: with 70000 entries, last is 1, so segment 0 holds 65536 entries and segment 1 holds
    // the other 4464.
    const size_t last = size_t(count_ - 1) >> SegmentBits;
    if (segment < last)
        return SegmentSize;
    return segment == last ? count_ - int(last << SegmentBits) : 0;
}

namespace {

// The entries of an empty document.
constexpr int kLeast = 8;

// What n entries take, with the table of their segments.
int64_t entryBytes(int64_t n)
{
    // Adds 8 bytes per table slot, including the slot of the first segment: 70000 entries add (1 +
    // 1) * 8.
    return n * int64_t(sizeof(ElementEntry)) + (n >> ElementIndex::SegmentBits) * 8 + 8;
}

} // namespace

bool ElementIndex::GrowIndex(int n)
{
    if (n <= count_)
        return true;
    const size_t last = count_ == 0 ? 0 : size_t(count_ - 1) >> SegmentBits;
    size_t target = size_t(n - 1) >> SegmentBits;
    // Growth beyond the next segment is cut to filling that segment. A count of 70000 with n
    // 200000 gives target 2 and n 196608, and the next call does the rest.
    if (count_ > 0 && target > last + 1) {
        target = last + 1;
        n = int((last + 2) << SegmentBits);
    } else if (count_ == 0 && target > 0) {
        target = 0;
        n = SegmentSize;
    }
    // A segment that grows is copied: it is held twice while it moves.
    const bool completes = count_ > 0 && target > last && SegmentCapacity(last) < SegmentSize;
    // The copied entries exist twice while they move, so they are charged on top of the new size.
    const int64_t moved = (completes ? SegmentCapacity(last) : 0)
                          + (count_ > 0 && target == last ? SegmentCapacity(last) : 0);
    // The first few entries every document has are never refused.
    if (n > kLeast && !measure_.grow(entryBytes(n) + moved * int64_t(sizeof(ElementEntry))))
        return false;
    if (segments_.size() <= target)
        segments_.resize(target + 1);

    // A segment that stops being the last one is completed to full size.
    if (completes) {
        // New slots are left uninitialized, and the caller must write them before reading them.
        auto full = std::make_unique_for_overwrite<ElementEntry[]>(SegmentSize);
        std::copy_n(segments_[last].get(), SegmentCapacity(last), full.get());
        segments_[last] = std::move(full);
    }

    const int used = count_ > 0 && target == last ? SegmentCapacity(last) : 0;
    const int wanted = n - int(target << SegmentBits);
    auto segment = std::make_unique_for_overwrite<ElementEntry[]>(size_t(wanted));
    if (used > 0)
        std::copy_n(segments_[target].get(), used, segment.get());
    segments_[target] = std::move(segment);
    count_ = n;
    if (n > kLeast)
        measure_.grow(entryBytes(n));
    return true;
}

bool ElementIndex::GrowTo(int n)
{
    // The loop is needed because each GrowIndex call adds at most one segment.
    while (count_ < n) {
        if (!GrowIndex(n))
            return false;
    }
    return true;
}

void ElementIndex::Release()
{
    segments_.clear();
    count_ = 0;
    measure_.release();
}

bool ElementIndex::CopyFrom(const ElementIndex &other, int n)
{
    n = std::max(n, 8);
    Release();
    if (!GrowTo(n)) {
        Release();
        GrowTo(kLeast);
        return false;
    }
    const int available = std::min(n, other.count_);
    // Copies one segment at a time because entries are contiguous only within a segment. Since p
    // stays segment-aligned, each chunk lies in one segment of both indexes, and entries past
    // other's count stay uninitialized.
    for (int p = 0; p < available; p += SegmentSize) {
        const int chunk = std::min(SegmentSize, available - p);
        std::copy_n(&other[p], chunk, &(*this)[p]);
    }
    return true;
}
