#pragma once

#include <QString>

class CADORecordset;
namespace platform::db {
struct BatchQuery;
}
class CDataService;
class CSendData;
struct RuleRows;

// CalcMoment, the STime code of an SQLCal row.
namespace CalcMoment {
enum : int {
    AfterSave = 5, // after every insert and update
    AfterInsert = 6,
    AfterUpdate = 7,
    AfterDelete = 8,
};
}

// Runs the calculations of the writing control (Number1 node, FileName
// control) for the moment (6 and 7 take the rows of 5 too) after the row
// write, inside the caller's transaction: each copies the columns of its query
// into the receiving row (the request's own row when Result names the writing
// control, else Text6/Text7/Text8). "?" words of the query come from the
// written row's current record, as the row holds them (StoredRowLookup). The
// result document ("DATA") is set only when some calculation ran. False on any
// failure; the caller rolls back and replies with LastDatabaseError.
// With `rules`, the calculations read before are used.
// `leading` is a query of the caller (with the caller's rights, its failure
// its own) that must run before the calculations: when some calculation runs
// it runs first, in the round trip of the first calculation's queries where
// they travel together, and *leadingRan is set; otherwise it is left to the
// caller.
bool RunSqlCalculations(int moment, CDataService &service, const CSendData &request, QString &result,
                        CADORecordset &writtenRow, RuleRows *rules = nullptr,
                        platform::db::BatchQuery *leading = nullptr, bool *leadingRan = nullptr);

// The query of the calculations of the request's control for the moment;
// empty when it names none.
QString CalculationRulesQuery(int moment, const CSendData &request);
