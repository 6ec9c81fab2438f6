#pragma once

#include "core/log_font.h"
#include "core/object.h"

#include <QString>

#include <cstddef>
#include <memory>

class SharedTextRelease;

// State bits of a grid cell.
namespace GridCellState {
constexpr quint32 Focused = 0x01;
constexpr quint32 Selected = 0x02;
constexpr quint32 DropHighlighted = 0x04; // under a drag in progress
constexpr quint32 ReadOnly = 0x08;
constexpr quint32 Modified = 0x20; // the text was changed through SetItemText
} // namespace GridCellState

// A colour that means "the grid's own colour".
constexpr quint32 GridDefaultColor = 0xFF000000;

// One cell of the grid. A grid keeps millions of them, so what most cells never
// hold (a font of their own, the key of the row, the heading's sort flag and the
// spare values) lives in a block that only the cells that hold it allocate, and the
// cells themselves come from the grids' cell pool (grid_cell_pool.h).
class CGridCellItem : public CObject {
public:
    CGridCellItem();
    ~CGridCellItem() override;

    static void *operator new(std::size_t size);
    static void operator delete(void *cell, std::size_t size);

    CGridCellItem(const CGridCellItem &) = delete;
    CGridCellItem &operator=(const CGridCellItem &) = delete;

    quint32 State = 0;
    quint32 Format = 0; // the text's drawing format (DrawTextFormat bits)
    QString Text;
    qint32 Image = -1; // index into the grid's image list; -1 none
    quint32 BackColor = GridDefaultColor;
    quint32 TextColor = GridDefaultColor;
    qint32 Param = -1; // the owner's value

    // The cell's own font; null when the cell draws in the grid's font.
    const LOGFONTW *Font() const;
    // Null or the grid's font itself leaves the cell on the grid's font.
    void SetFont(const LOGFONTW *font, const LOGFONTW &gridFont);
    void ClearFont();

    qint32 SpareInteger() const;
    void SetSpareInteger(qint32 value);
    // In row 0: the column's date format. In a data row: the value the row was
    // read with, kept only while the cell's text shows less of it.
    QString SpareText() const;
    void SetSpareText(const QString &text);
    // In a data row of a stored record whose text changed on screen: the value
    // the cell was read with before its first change; null while it has none.
    const QString *ValueAsRead() const;
    void SetValueAsRead(const QString &value);
    void ClearValueAsRead();
    // In column 0: the key of the row's record.
    QString KeyValue() const;
    void SetKeyValue(QString key);
    // In row 0: 1 when the last heading click sorted this column descending.
    qint32 SortDescending() const;
    void SetSortDescending(qint32 value);
    qint32 SpareInteger2() const;
    void SetSpareInteger2(qint32 value);

    // Empties the cell's texts into `release`, which lets go of them together with
    // those of the other cells that end with it.
    void GiveTextsTo(SharedTextRelease &release);

private:
    struct Rare;
    Rare &rare();

    std::unique_ptr<Rare> m_rare;
};

// The exchange record of CGridCtrl::SetItem and CGridCtrl::GetItem: the mask
// names the fields that are copied.
struct GridItemRecord {
    enum Mask : quint32 {
        Text = 0x01,
        Image = 0x02,
        Param = 0x04,
        State = 0x08,
        BackColor = 0x10,
        TextColor = 0x20,
        Format = 0x40,
        Font = 0x80,
    };

    qint32 row = 0;
    qint32 col = 0;
    quint32 mask = 0;
    quint32 state = 0;
    quint32 format = 0;
    QString text;
    qint32 image = -1;
    quint32 backColor = GridDefaultColor;
    quint32 textColor = GridDefaultColor;
    qint32 param = -1;
    LOGFONTW font{};
};

// A cell address; (-1, -1) is none.
struct GridCellID {
    int row = -1;
    int col = -1;

    bool IsValid() const { return row >= 0 && col >= 0; }
    bool operator==(const GridCellID &) const = default;
};

// A block of cells, both ends included.
struct GridCellRange {
    int minRow = -1;
    int minCol = -1;
    int maxRow = -1;
    int maxCol = -1;

    bool IsValid() const { return minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0 && minRow <= maxRow && minCol <= maxCol; }
    bool InRange(int row, int col) const
    {
        return IsValid() && row >= minRow && row <= maxRow && col >= minCol && col <= maxCol;
    }
    bool operator==(const GridCellRange &) const = default;
};
