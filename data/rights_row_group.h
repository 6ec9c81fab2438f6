#pragma once

#include <QString>

class CADORecordset;
class CDataService;

// Run inside a write's transaction, after a new row is stored (the recordset
// on the row as stored): a rights row ("UserFuction") names its group by the
// group's code and its name, and the rights are found by the name. The name
// is the one the group with the row's code bears as stored ("UserOption"),
// not the one its sender read earlier: another administrator may have renamed
// the group since, moving the group's rights rows to the new name, and a row
// stored under the old one would be no group's. Nothing for another table or
// a code no group has; false, with the failure as the last database error,
// when the look or the write fails.
bool TakeStoredGroupName(CDataService &service, const QString &table, CADORecordset &stored);
