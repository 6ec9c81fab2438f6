#include "grid/grid_cell_item.h"

#include <optional>

struct CGridCellItem::Rare {
    std::optional<LOGFONTW> font;
    qint32 spareInteger = 0;
    QString spareText;
    QString keyValue;
    qint32 sortDescending = 0;
    qint32 spareInteger2 = 0;
};

CGridCellItem::CGridCellItem() = default;
CGridCellItem::~CGridCellItem() = default;

CGridCellItem::Rare &CGridCellItem::rare()
{
    if (!m_rare)
        m_rare = std::make_unique<Rare>();
    return *m_rare;
}

const LOGFONTW *CGridCellItem::Font() const
{
    return m_rare && m_rare->font ? &*m_rare->font : nullptr;
}

void CGridCellItem::SetFont(const LOGFONTW *font, const LOGFONTW &gridFont)
{
    if (!font || *font == gridFont)
        ClearFont();
    else
        rare().font = *font;
}

void CGridCellItem::ClearFont()
{
    if (m_rare)
        m_rare->font.reset();
}

qint32 CGridCellItem::SpareInteger() const
{
    return m_rare ? m_rare->spareInteger : 0;
}

void CGridCellItem::SetSpareInteger(qint32 value)
{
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

QString CGridCellItem::KeyValue() const
{
    return m_rare ? m_rare->keyValue : QString();
}

void CGridCellItem::SetKeyValue(const QString &key)
{
    if (m_rare || !key.isEmpty())
        rare().keyValue = key;
}

qint32 CGridCellItem::SortDescending() const
{
    return m_rare ? m_rare->sortDescending : 0;
}

void CGridCellItem::SetSortDescending(qint32 value)
{
    if (m_rare || value != 0)
        rare().sortDescending = value;
}

qint32 CGridCellItem::SpareInteger2() const
{
    return m_rare ? m_rare->spareInteger2 : 0;
}

void CGridCellItem::SetSpareInteger2(qint32 value)
{
    if (m_rare || value != 0)
        rare().spareInteger2 = value;
}
