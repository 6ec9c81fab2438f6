#pragma once

#include "core/held_value.h"

#include <QString>

#include <optional>

class CDataService;
class CGetData;
class CSendData;

// Command 54: the data a panel's Word export fills into its document. The
// description in TableName holds "GRID" elements (FIELD the column list, CTRL
// the query, Key/Val the rows wanted, DOT/SPLIT for the requester); a GRID may
// hold GRIDs whose "Related" pairs "parent=nested;..." tie their rows to the
// current row of the parent. A "FIELDSET" element (of a grid, else of the
// document) holds script formulas by column name. The answer, in Text2, is a
// "WORD" document with one "GRID" per grid (RCNT its row count), one "ROW" per
// row with a "COL" of values and a "CTRL" of the nested grids. Status 1
// whenever the description is well formed, its grids nest at most 64 deep
// (a deeper one is refused with a message) and every statement runs (one that
// fails is refused with the engine's words); "Filter()" of a statement's code
// reads "(1=1)". A grid whose rows cannot be tied to its key or parent row
// stays an empty element.
void ExecuteWordData(CDataService &service, CSendData &request, CGetData &reply);

// The row condition "column=value" for a column of the given ADO type, the
// value in the engine's form (HeldValue): quoted for text and date columns, bare
// for the others, where it must read as a number; a null as "=NULL". None when
// the value cannot stand there or the column is no plain name.
std::optional<QString> WordRowCondition(const QString &column, int adoType, const HeldValue &value);
