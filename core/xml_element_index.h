#pragma once

#include "platform/request_memory.h"

#include <cstdint>
#include <memory>
#include <vector>

// One element of a CXmlDoc: where it lies in the document text and how it is
// linked. Offsets and lengths count UTF-16 code units. The tag lengths and the
// level have fields of their own so that no length can wrap.
struct ElementEntry {
    int32_t start;          // the '<' of the start tag
    int32_t length;         // start tag to after the end tag (start tag only when there is none)
    int32_t startTagLength; // up to and including its '>'
    int32_t endTagLength;   // 0 for an empty-element or unended element
    int32_t level;          // 0 at the document level
    uint32_t flags;         // ElementEntry::First ... IllFormed
    int32_t parent;         // 0 = document level
    int32_t firstChild;     // 0 = none
    int32_t nextSibling;    // 0 = last
    int32_t prevSibling;    // for the first child: the last sibling

    static constexpr uint32_t First = 0x80000;     // first child of its parent
    static constexpr uint32_t Unended = 0x100000;  // start tag without end tag
    static constexpr uint32_t ErrorInside = 0x200000;
    static constexpr uint32_t IllFormed = 0x800000; // on entry 0 only
};

// Entries live in segments of 65536 so that growing never copies more than one
// segment; entry p is slot p & 0xFFFF of segment p >> 16.
class ElementIndex {
public:
    static constexpr int SegmentBits = 16;
    static constexpr int SegmentSize = 1 << SegmentBits;

    int Count() const { return count_; }

    ElementEntry &operator[](int p) { return segments_[size_t(p) >> SegmentBits][p & (SegmentSize - 1)]; }
    const ElementEntry &operator[](int p) const
    {
        return segments_[size_t(p) >> SegmentBits][p & (SegmentSize - 1)];
    }

    // Grows towards n entries, adding at most one segment per call. The
    // entries count in the calling thread's request's memory before they are
    // made: false, the index unchanged, once they would not fit (the request
    // is then refused).
    bool GrowIndex(int n);
    // Grows until at least n entries exist; false as GrowIndex.
    bool GrowTo(int n);
    void Release();
    // Replaces this index with the first n entries of other (n at least 8);
    // false, with 8 empty entries, when they would not fit.
    bool CopyFrom(const ElementIndex &other, int n);

private:
    int SegmentCapacity(size_t segment) const;

    std::vector<std::unique_ptr<ElementEntry[]>> segments_;
    int count_ = 0;
    platform::ResultMeasure measure_;
};
