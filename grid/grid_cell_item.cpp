/*
 * Stores the cells of a grid so that the common cell stays inside one pool slot. A cell, and its
 * lazily made Rare block, each come from a GridCellPool slot when the size fits, and from the
 * global heap otherwise. Rare holds the row key and spare values. Its Further block, made only on
 * demand, holds the font, the sort flag, the second spare integer and the value as read. Getters
 * return defaults without allocating. Most setters create a block only for a non-zero or non-empty
 * value, but once the block exists they store any value, so a later reset keeps the block.
 */
#include "grid/grid_cell_item.h"

#include "grid/grid_cell_pool.h"
#include "grid/shared_text_release.h"

#include <new>
#include <optional>
#include <utility>

namespace {

// A larger class derived from the cell comes from the heap.
void *FromPool(std::size_t size)
{
    // BackToPool makes the same size test on the size given to sized delete, so a block always
    // goes back to where it came from.
    if (size > GridCellPool::SlotSize)
        return ::operator new(size);
    if (void *slot = GridCellPool::Allocate(size))
        return slot;
    // For a size that fits, null from the pool means no memory was had; it is thrown so that new
    // fails the usual way.
    throw std::bad_alloc();
}

void BackToPool(void *memory, std::size_t size)
{
    if (size > GridCellPool::SlotSize)
        ::operator delete(memory);
    else
        GridCellPool::Release(memory);
}

} // namespace

// Every data row has one, for its key, so it fills a slot of the cell pool; what
// only headings and cells with a font of their own hold is a block further out.
struct CGridCellItem::Rare {
    struct Further {
        std::optional<LOGFONTW> font;
        qint32 sortDescending = 0;
        qint32 spareInteger2 = 0;
        std::optional<QString> valueAsRead;
    };

    // Further is held by a plain unique_ptr and so comes from the ordinary heap, while Rare itself
    // takes a pool slot.
    static void *operator new(std::size_t size) { return FromPool(size); }
    static void operator delete(void *rare, std::size_t size) { BackToPool(rare, size); }

    Further &further()
    {
        if (!more)
            more = std::make_unique<Further>();
        return *more;
    }

    QString keyValue;
    QString spareText;
    qint32 spareInteger = 0;
    std::unique_ptr<Further> more;
};

// A cell grown past a slot would silently go to the heap through FromPool; this assertion stops
// that at compile time.
static_assert(sizeof(CGridCellItem) <= GridCellPool::SlotSize, "a cell fills one slot of the cell pool");

CGridCellItem::CGridCellItem() = default;
CGridCellItem::~CGridCellItem() = default;

void *CGridCellItem::operator new(std::size_t size)
{
    return FromPool(size);
}

void CGridCellItem::operator delete(void *cell, std::size_t size)
{
    BackToPool(cell, size);
}

CGridCellItem::Rare &CGridCellItem::rare()
{
    static_assert(sizeof(Rare) <= GridCellPool::SlotSize, "a row's key block fills one slot of the cell pool");
    // Only the setters call rare(), so reading a cell never allocates.
    if (!m_rare)
        m_rare = std::make_unique<Rare>();
    return *m_rare;
}

const LOGFONTW *CGridCellItem::Font() const
{
    return m_rare && m_rare->more && m_rare->more->font ? &*m_rare->more->font : nullptr;
}

void CGridCellItem::SetFont(const LOGFONTW *font, const LOGFONTW &gridFont)
{
    // A font equal to the grid's font is stored as none, which keeps Font() null and allocates
    // nothing for it.
    if (!font || *font == gridFont)
        ClearFont();
    else
        rare().further().font = *font;
}

void CGridCellItem::ClearFont()
{
    // Only the optional is reset; the Rare and Further blocks stay allocated.
    if (m_rare && m_rare->more)
        m_rare->more->font.reset();
}

qint32 CGridCellItem::SpareInteger() const
{
    return m_rare ? m_rare->spareInteger : 0;
}

void CGridCellItem::SetSpareInteger(qint32 value)
{
    // For example, SetSpareInteger(0) on a fresh cell allocates nothing, and SpareInteger() still
    // reads 0.
    if (m_rare || value != 0)
        rare().spareInteger = value;
}

QString CGridCellItem::SpareText() const
{
    return m_rare ? m_rare->spareText : QString();
}

void CGridCellItem::SetSpareText(const QString &text)
{
    if (m_rare || !text.isEmpty())
        rare().spareText = text;
}

const QString *CGridCellItem::ValueAsRead() const
{
    return m_rare && m_rare->more && m_rare->more->valueAsRead ? &*m_rare->more->valueAsRead : nullptr;
}

void CGridCellItem::SetValueAsRead(const QString &value)
{
    // This setter always creates both blocks, even for an empty value, because an empty value as
    // read differs from none.
    rare().further().valueAsRead = value;
}

void CGridCellItem::ClearValueAsRead()
{
    if (m_rare && m_rare->more)
        m_rare->more->valueAsRead.reset();
}

QString CGridCellItem::KeyValue() const
{
    return m_rare ? m_rare->keyValue : QString();
}

void CGridCellItem::SetKeyValue(QString key)
{
    if (m_rare || !key.isEmpty())
        rare().keyValue = std::move(key);
}

qint32 CGridCellItem::SortDescending() const
{
    return m_rare && m_rare->more ? m_rare->more->sortDescending : 0;
}

void CGridCellItem::SetSortDescending(qint32 value)
{
    // The test is on the Further block: a key cell already has Rare, yet a 0 written here still
    // creates no Further.
    if ((m_rare && m_rare->more) || value != 0)
        rare().further().sortDescending = value;
}

qint32 CGridCellItem::SpareInteger2() const
{
    return m_rare && m_rare->more ? m_rare->more->spareInteger2 : 0;
}

void CGridCellItem::SetSpareInteger2(qint32 value)
{
    if ((m_rare && m_rare->more) || value != 0)
        rare().further().spareInteger2 = value;
}

void CGridCellItem::GiveTextsTo(SharedTextRelease &release)
{
    // The value as read and the font are not handed over; they go with the blocks when the cell is
    // destroyed.
    release.Take(Text);
    if (m_rare) {
        release.Take(m_rare->keyValue);
        release.Take(m_rare->spareText);
    }
}
