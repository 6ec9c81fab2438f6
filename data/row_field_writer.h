#pragma once

#include <QString>

class AttachmentJournal;
class CADORecordset;
class CDataService;
class CSendData;

// Writes the values of a row document ("Contents", "ITEM" per column keyed by
// "KEY", letter case of the column ignored, values trimmed) into the record
// the recordset adds (EditMode 1) or edits (2), each by its column's type. A
// new record also gets the group code in "Level" when `stampLevel` is not 0,
// and a neutral value (0, empty) in every other column the document leaves out
// but those the database numbers itself. Long binary values of design tables
// are Base64; of business tables attachments ("name:stored name", the file
// moved from "Temporary" into "UserData" through the journal). False, with the
// reason as LastDatabaseError, for a value that cannot be written (an
// unreadable date or amount, a column of another type, a failed copy).
bool WriteRowFields(CADORecordset &recordset, const QString &rowDocument, int stampLevel, bool designTable,
                    AttachmentJournal &journal);

// The automatic field of a new record: column Text9 filled with the first
// value of query Text10 ("?" words from XmlData). True without one; false when
// the query fails, gives nothing or the column is not a text column.
bool ComputeAutoField(CDataService &service, CADORecordset &recordset, const CSendData &request, QString &value);
