#pragma once

#include "core/xml_element_index.h"

// Links entry e as the last child of parent (0: the document level). Inline
// because a parse does it for every element and the call would cost as much as
// the work.
inline void AppendElementEntry(ElementIndex &index, ElementEntry &e, int entry, int parent)
{
    ElementEntry &p = index[parent];
    e.parent = parent;
    e.level = parent != 0 ? p.level + 1 : 0;
    e.firstChild = 0;
    e.nextSibling = 0;
    if (p.firstChild == 0) {
        p.firstChild = entry;
        e.prevSibling = entry;
        e.flags = ElementEntry::First;
    } else {
        ElementEntry &first = index[p.firstChild];
        const int last = first.prevSibling;
        index[last].nextSibling = entry;
        e.prevSibling = last;
        e.flags = 0;
        first.prevSibling = entry;
    }
}
