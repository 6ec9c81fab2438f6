#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One "ROW" of a result document: the texts of its children by column name (the
// "COL" text, read back from the element name). A column the row does not hold
// reads as empty.
using ResultRow = QHash<QString, QString>;

class CXmlDoc;
namespace platform {
class GrowingMeasure;
}

// The row's value of the column a design names: the column of that name, or,
// for a name longer than the 63 bytes PostgreSQL keeps of it, the column the
// engine named by those bytes. Empty when the row holds neither.
QString ResultRowValue(const ResultRow &row, const QString &name);

// The values of the document's current child element (a "ROW") by column name;
// the first child of a name counts. The document's positions are as before.
ResultRow ReadRowValues(CXmlDoc &doc);

// The "ROW" children of the document's root, in document order. False, with no
// rows, when the text is not a well-formed document.
bool ReadResultRows(const QString &xml, QList<ResultRow> *rows);

// The texts of the "COL" children of the root's "FIELD" element (the column
// names of a result document), in order; false when the text is not a
// well-formed document.
bool ReadResultColumns(const QString &xml, QStringList *columns);

// The columns ("COL" texts) and the texts of every "ROW" by column position,
// for a query whose columns may share a name ("select a.id, b.id"): a row's
// children stand in the order of the columns, each filling the next column of
// its name, so that every column gets its own value. A column without a child
// reads as a null text. False when the text is not a well-formed document.
bool ReadResultTexts(const QString &xml, QStringList *columns, QList<QStringList> *rows);

// The values of the first column (the first "COL" under "FIELD") of each "ROW",
// in document order, read without keeping whole rows; false when the text is not
// a well-formed document. No column: no values.
bool ReadFirstColumnValues(const QString &xml, QStringList *values);

// The "ITEM" children of the root as (attribute value, element text) pairs, in
// document order; false when the text is not a well-formed document.
// What the items hold counts in the calling thread's request's memory as they
// are read, in `measure` for as long as the caller keeps it (else only while
// they are read): false, with no items, once they would not fit.
bool ReadKeyedItems(const QString &xml, const QString &attribute, QList<QPair<QString, QString>> *items,
                    platform::GrowingMeasure *measure = nullptr);
