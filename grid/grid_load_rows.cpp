// Filling the grid's rows from the rows document of a query reply: the part of
// a load that reads every value of every row, so it reads them in place in the
// document's text and index.
#include "grid/grid_ctrl.h"

#include "grid/cell_value_text.h"

#include "core/row_column_reader.h"
#include "core/text_arena.h"
#include "core/xml_doc.h"
#include "core/xml_in_place.h"
#include "core/xml_names.h"

#include <optional>
#include <vector>

namespace {

// Equal texts; for the short names of a row's values, compared in place.
bool SameText(const QString &text, QStringView other)
{
    if (text.size() != other.size())
        return false;
    const QChar *a = text.constData();
    for (qsizetype i = 0; i < other.size(); ++i) {
        if (a[i] != other[i])
            return false;
    }
    return true;
}

} // namespace

bool CGridCtrl::FillRowsFromResult(const CXmlDoc &doc, int numberBase)
{
    // Where each result column goes: the key (-2), a shown column, or nowhere;
    // and how each shown column writes its values, read once for all rows.
    // The rows name their values by the columns' element names.
    std::vector<int> columnOf;
    QStringList elements;
    columnOf.reserve(size_t(ColumnNames.size()));
    elements.reserve(ColumnNames.size());
    for (const QString &name : ColumnNames) {
        columnOf.push_back(IsKeyColumn(name) ? -2 : ColumnOfHeader(name));
        elements << XmlElementNameOf(name);
    }
    std::vector<CellValueFormat> formats(static_cast<size_t>(m_nCols));
    // Whether each shown column writes its values as they were read.
    std::vector<char> asRead(static_cast<size_t>(m_nCols));
    for (int col = 1; col < m_nCols; ++col) {
        formats[size_t(col)] = ValueFormatOf(col);
        asRead[size_t(col)] = !IsDecimalType(formats[size_t(col)].type) && !IsDateType(formats[size_t(col)].type);
    }

    const auto *chars = reinterpret_cast<const char16_t *>(doc.GetDocText().constData());
    const std::vector<int> rows = ResultRowPositions(doc);
    const int first = m_nRows;
    // Each row's cells are made as the row is filled, while they are still in
    // the processor's cache, and they and the rows' key blocks come from the cell
    // pool many at a time.
    ResizeRows(first + int(rows.size()), false);
    GridCellPool::Batch cellBatch;
    // The new cells take their texts directly: none of them counts as changed,
    // and the whole view is repainted once afterwards instead of cell by cell.
    // The texts share a few large blocks: a load of many rows would otherwise ask
    // the heap for a block per cell, each on memory the system must supply.
    TextArena texts(doc.GetDocText().size() / 2);
    bool textsSet = false;
    const auto setText = [&](CGridCellItem *cell, QString text) {
        if (!cell || cell->Text == text)
            return;
        cell->Text = std::move(text);
        textsSet = true;
    };
    for (int row = first; row < m_nRows; ++row) {
        MakeRowCells(row);
        const Row &cells = m_RowData[size_t(row)];
        setText(cells[0].get(), texts.AddNumber(row + numberBase));
        // A row names its values in the order of the columns: each name is tried
        // first at the column after the last one found.
        qsizetype expected = 0;
        for (int pos = doc.GetEntry(rows[size_t(row - first)]).firstChild; pos != 0; pos = doc.GetEntry(pos).nextSibling) {
            const ElementEntry &entry = doc.GetEntry(pos);
            const QStringView name = XmlTagNameIn(chars, entry);
            qsizetype at = expected < elements.size() && SameText(elements[expected], name) ? expected : -1;
            if (at < 0)
                at = elements.indexOf(name);
            if (at < 0)
                continue;
            expected = at + 1;
            const int col = columnOf[size_t(at)];
            if (col != -2 && col <= 0)
                continue;
            // Plain values go from the document straight into the arena. Each text
            // moves into its cell: a copy would cost two atomic operations on the
            // arena's block, a measurable part of a load.
            const QStringView plain = XmlPlainTextIn(chars, entry);
            QString read = plain.isNull() ? texts.Add(doc.GetTextAt(pos)) : texts.Add(plain);
            if (col == -2) {
                cells[0]->SetKeyValue(std::move(read));
                continue;
            }
            CGridCellItem *cell = cells[size_t(col)].get();
            const CellValueFormat &format = formats[size_t(col)];
            // Texts, the common case, and numbers already written with the
            // column's decimals show as they were read.
            if (asRead[size_t(col)] || (IsDecimalType(format.type) && IsWrittenWithPrecision(read, format.precision))) {
                setText(cell, std::move(read));
                continue;
            }
            QString shown = FormatCellValue(format, read);
            // Only a cell whose text lost some of the value keeps the value: most
            // cells show their numbers in full.
            if (ShownLosesValue(format.type, shown, read))
                cell->SetSpareText(read);
            setText(cell, shown.constData() == read.constData() ? std::move(shown) : texts.Add(shown));
        }
    }
    return textsSet;
}
