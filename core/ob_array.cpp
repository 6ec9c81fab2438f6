/*
 * Adds, inserts and removes owning pointers in the array's vector; every index must lie within its
 * bounds.
 */
#include "core/ob_array.h"

qsizetype CObArray::Add(std::unique_ptr<CObject> object)
{
    m_items.push_back(std::move(object));
    return GetSize() - 1;
}

void CObArray::InsertAt(qsizetype index, std::unique_ptr<CObject> object)
{
    m_items.insert(m_items.begin() + index, std::move(object));
}

std::unique_ptr<CObject> CObArray::RemoveAt(qsizetype index)
{
    // The element is moved out before erase, which would otherwise destroy it.
    std::unique_ptr<CObject> object = std::move(m_items[size_t(index)]);
    m_items.erase(m_items.begin() + index);
    return object;
}
