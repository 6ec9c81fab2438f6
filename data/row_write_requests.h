#pragma once

#include <QString>

class CADORecordset;
class CDataService;
class CGetData;
class CSendData;

// Commands 3, 4 and 5: one row of TableName inserted, updated or deleted (by
// KeyField and KeyValue) in one transaction under the service mutex, with the
// rules of the writing control (Number1 node, FileName control): triggers, the
// automatic field (insert), SQL calculations (result in Text4), workflow and
// SMS rules (business tables only; messages queued once committed). Status 1
// only when the write committed; otherwise Message holds the database's words
// and nothing of the write is left, attachment files included.
void ExecuteInsertRow(CDataService &service, CSendData &request, CGetData &reply);
void ExecuteUpdateRow(CDataService &service, CSendData &request, CGetData &reply);
void ExecuteDeleteRow(CDataService &service, CSendData &request, CGetData &reply);

// A key value read back from a record as it stands in SQL: numbers of number
// columns as they are, anything else as a quoted literal.
QString KeyLiteral(CADORecordset &recordset, const QString &keyField, const QString &value);

// The key a reply names the row by after an update by `keyLiteral`: the key
// as sent while the stored record (`stored`, as the write left it) still holds
// it, else the key the record holds now (an update that changed the row's own
// key, or a trigger of the table that did).
QString StoredRowKey(CADORecordset &stored, const QString &keyField, const QString &keyLiteral);
