#pragma once

#include "core/text_arena.h"

#include <QString>
#include <QStringList>

#include <vector>

class CXmlDoc;

// The positions of the "ROW" children of the document's current element, in
// document order, found in its index.
std::vector<int> ResultRowPositions(const CXmlDoc &doc);

// A few named columns of every "ROW" child of a parsed result document's current
// element, read in place in the document's text and index: for a control that
// keeps those columns of many rows, where reading each row into a ResultRow
// (core/result_rows.h) would copy every name and value. As there, the first
// child of a name counts and element names are read back as column names; the
// plain texts share a few blocks (core/text_arena.h). The document must stay
// as it is while the reader reads.
class RowColumnReader {
public:
    RowColumnReader(const CXmlDoc &doc, const QStringList &columns);

    qsizetype RowCount() const { return qsizetype(rows_.size()); }
    // The values of the row, one per column in the order named (empty where the
    // row has none), into `values`.
    void Read(qsizetype row, QString *values);

private:
    const CXmlDoc &doc_;
    const char16_t *text_;
    QStringList columns_;
    QStringList elements_; // the columns' element names as written
    std::vector<char> unlike_; // per column: its element name is not its name
    std::vector<int> rows_;
    std::vector<char> found_; // per column, while a row is read
    TextArena texts_;
};
