#pragma once

#include <QList>
#include <QPair>
#include <QString>

class CADORecordset;
class CDataService;
class CSendData;

// Opens the request's SqlText on the recordset with every "Filter()" of its code
// read as "(1=1)" (ReplaceFilterMacro: one inside a literal is a value's own),
// then applies the filter (Text17 document, Text16 condition) and the
// sort (Text11) to the rows. True without opening anything for an empty text
// or one with a parameter left unfilled (HoldsUnfilledMark: a "?" in a literal is
// a value's own, one that no name follows the statement's); false when the query does not open, or when the filter is
// refused by the recordset or holds a value that cannot stand where it would go
// (the rows then stay unfiltered, and the debug line and the last database error
// name the filter).
// A sort the rows cannot take fails the query (a read answers rows in the
// order asked or none); after a write, whose reply takes only the counts and
// totals, it leaves the rows in their order (the debug line names it).
enum class RefusedSort { Fails, LeavesOrder };
bool OpenRequestQuery(CDataService &service, CADORecordset &recordset, CSendData &request,
                      RefusedSort refusedSort = RefusedSort::Fails);

// The recordset filter of the request: one equality per "ITEM" of Text17 (by
// the column's type in the open recordset), joined with " and ", then Text16
// in its own parentheses.
// A value that cannot stand in its clause (a number column given a text, a date
// holding "#") sets *refused and gives an empty text.
QString BuildRequestFilter(const CSendData &request, CADORecordset &recordset, bool *refused = nullptr);

// The equalities "column=value" of the pairs, by the column's type in the open
// recordset (dates in #..#, texts and the database's date types quoted with
// their quotes doubled, other values only when they read as numbers), joined
// with " and ". A value that cannot stand in its clause sets *refused and gives
// an empty text.
QString BuildEqualityFilter(const QList<QPair<QString, QString>> &items, CADORecordset &recordset,
                            bool *refused = nullptr);
