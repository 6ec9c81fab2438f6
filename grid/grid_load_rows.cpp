// Filling the grid's rows from the rows document of a query reply: the part of
// a load that reads every value of every row, so it reads them in place in the
// document's text and index.
#include "grid/grid_ctrl.h"

#include "grid/cell_text_arena.h"
#include "grid/cell_value_text.h"

#include "core/xml_chars.h"
#include "core/xml_doc.h"
#include "core/xml_names.h"

#include <QHash>

#include <optional>
#include <vector>

namespace {

// The tag name of a parsed element, read in place in the document's text.
QStringView TagName(const char16_t *text, const ElementEntry &entry)
{
    const int from = entry.start + 1;
    return QStringView(text + from, xmlchars::nameEnd(text, from, entry.start + entry.startTagLength) - from);
}

// The text of a parsed element that holds only plain characters (no markup, no
// references), read in place; a null view when the element holds anything else,
// or nothing: its text is then GetTextAt's.
QStringView PlainText(const char16_t *text, const ElementEntry &entry)
{
    if (entry.endTagLength == 0 || entry.firstChild != 0)
        return QStringView();
    const int from = entry.start + entry.startTagLength;
    const int to = entry.start + entry.length - entry.endTagLength;
    if (from >= to)
        return QStringView();
    for (int i = from; i < to; ++i) {
        if (text[i] == u'<' || text[i] == u'&')
            return QStringView();
    }
    return QStringView(text + from, to - from);
}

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
    // The rows name their values by the columns' element names. Columns that
    // share a name ("select a.名称, b.名称") go by position: the nth of a name
    // to the nth column so headed, and only the first of the key's name is the
    // key.
    std::vector<int> columnOf;
    QStringList elements;
    columnOf.reserve(size_t(ColumnNames.size()));
    elements.reserve(ColumnNames.size());
    QHash<QString, int> earlier;
    for (const QString &name : ColumnNames) {
        const int nth = earlier[name]++;
        columnOf.push_back(IsKeyColumn(name) ? (nth == 0 ? -2 : -1) : ColumnOfHeader(name, nth));
        elements << XmlElementNameOf(name);
    }
    std::vector<CellValueFormat> formats(static_cast<size_t>(m_nCols));
    // Whether each shown column writes its values as they were read.
    std::vector<char> asRead(static_cast<size_t>(m_nCols));
    for (int col = 1; col < m_nCols; ++col) {
        formats[size_t(col)] = ValueFormatOf(col);
        asRead[size_t(col)] = !IsDecimalType(formats[size_t(col)].type) && !IsDateType(formats[size_t(col)].type);
    }

    // The rows: the ROW children of the document's element, found in its index.
    const auto *chars = reinterpret_cast<const char16_t *>(doc.GetDocText().constData());
    std::vector<int> rows;
    for (int pos = doc.GetEntry(doc.CurrentPos()).firstChild; pos != 0; pos = doc.GetEntry(pos).nextSibling) {
        if (TagName(chars, doc.GetEntry(pos)) == QStringView(u"ROW"))
            rows.push_back(pos);
    }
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
    CellTextArena texts(doc.GetDocText().size() / 2);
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
            const QStringView name = TagName(chars, entry);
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
            const QStringView plain = PlainText(chars, entry);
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
