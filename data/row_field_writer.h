#pragma once

#include <QSet>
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
// but those the database numbers itself and those that key it (its primary key
// and `keyField`); an empty value of a key column is left out too. Long binary values of design tables
// are Base64; of business tables attachments ("name:stored name", the file
// moved from "Temporary" into "UserData" through the journal). False, with the
// reason as LastDatabaseError, for a value that cannot be written (an
// unreadable date or amount, a column of another type, a failed copy).
// `storedOtherwise` gets the lower-case keys of the items not written as sent
// (an empty key of a new record, a stamped "Level", a value the store converts:
// StoredAsSent): the rules after the store take those from the stored row.
bool WriteRowFields(CADORecordset &recordset, const QString &rowDocument, int stampLevel, bool designTable,
                    AttachmentJournal &journal, const QString &keyField = QString(),
                    QSet<QString> *storedOtherwise = nullptr);

// The lower-case names of the columns that key a new record of the
// recordset's table: its primary key and `keyField` (when a column). An empty
// value of one is no key: it is left out, never stored as 0.
QStringList NewRecordKeyColumns(CADORecordset &recordset, const QString &keyField);

// Whether the record being added has a value in each column that keys it (its
// table's primary key and `keyField`), or the database gives it one (a
// numbered column, a default). The key columns get no neutral value: a key is
// typed or made by the database. False, with a refusal naming the key as
// LastDatabaseError, when one is left without. True for a record not added.
bool NewRecordHasKey(CADORecordset &recordset, const QString &keyField);

// Run once a new record is stored: whether its key (`keyField`) holds the key
// the row document typed for it, as sent. A column that cannot hold that key
// exactly (SQLite keeps a decimal beyond 64 bits as the real nearest it) has
// stored another key, a neighbour's: false then, with a refusal naming the
// key as LastDatabaseError. True when the document types no key.
bool NewKeyStoredAsSent(CADORecordset &recordset, const QString &keyField, const QString &rowDocument);

// The automatic field of a new record: column Text9 filled with the first
// value of query Text10 ("?" words from XmlData, as the store writes them:
// ItemsAsStoreWrites). True without one; false when
// the query fails, gives nothing or the column is not a text column. The
// column's key goes into `storedOtherwise` (see WriteRowFields).
bool ComputeAutoField(CDataService &service, CADORecordset &recordset, const CSendData &request, QString &value,
                      QSet<QString> *storedOtherwise = nullptr);
