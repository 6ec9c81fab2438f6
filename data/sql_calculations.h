#pragma once

#include <QString>

class CADORecordset;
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
// written row's current record. The result document ("DATA") is set only when
// some calculation ran. False on any failure; the caller rolls back and
// replies with LastDatabaseError.
// With `rules`, the calculations read before are used.
bool RunSqlCalculations(int moment, CDataService &service, const CSendData &request, QString &result,
                        CADORecordset &writtenRow, RuleRows *rules = nullptr);

// The query of the calculations of the request's control for the moment;
// empty when it names none.
QString CalculationRulesQuery(int moment, const CSendData &request);
