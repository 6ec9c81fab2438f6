#pragma once

#include "core/object.h"

#include <memory>
#include <vector>

// An owned list of records, archived as a count and one object reference per
// element. Entries may be null (an empty reference was stored).
class CObArray {
public:
    CObArray() = default;
    CObArray(CObArray &&) = default;
    CObArray &operator=(CObArray &&) = default;

    qsizetype GetSize() const { return qsizetype(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    CObject *GetAt(qsizetype index) const { return m_items[size_t(index)].get(); }
    qsizetype Add(std::unique_ptr<CObject> object);
    void InsertAt(qsizetype index, std::unique_ptr<CObject> object);
    // Hands the element to the caller and closes the gap.
    std::unique_ptr<CObject> RemoveAt(qsizetype index);
    void RemoveAll() { m_items.clear(); }
    void Reserve(qsizetype count) { m_items.reserve(size_t(count)); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<CObject>> m_items;
};
